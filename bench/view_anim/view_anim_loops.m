/* Loops the UIView animation benchmark times from the host. */
#import <UIKit/UIKit.h>

/* -[UIDevice systemVersion], n times. */
unsigned bench_system_version(unsigned n) {
    UIDevice *d = [UIDevice currentDevice];
    unsigned same = 0;
    NSString *first = [d systemVersion];
    for (unsigned i = 0; i < n; i++) same += [d systemVersion] == first;
    return same;
}

/* A host method answering a constant, n times. */
unsigned bench_constant(unsigned n) {
    UIDevice *d = [UIDevice currentDevice];
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (unsigned)[d batteryState];
    return sum;
}
int main(void) { return 0; }
