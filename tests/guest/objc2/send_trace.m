/* With --trace every send reaches the host and its trace line, also a guest method sent again
   and again (which would otherwise be answered in guest code). */
#import <Foundation/Foundation.h>
#include <stdio.h>

@interface Echo : NSObject
- (int)echo:(int)x;
@end
@implementation Echo
- (int)echo:(int)x {
    return x;
}
@end

__attribute__((noinline)) static int three_sends(Echo *e) {
    int sum = 0;
    for (int i = 1; i <= 3; i++) sum += [e echo:i];
    return sum;
}

int main(void) {
    Echo *e = [[Echo alloc] init];
    [e echo:0];
    printf("sum %d\n", three_sends(e));
    fflush(stdout);
    [e release];
    return 0;
}
