/* Loops the views benchmark times from the host. */
#import <UIKit/UIKit.h>

volatile float g_sink;

/* -[UIView frame] of a view with the identity transform, n times. */
unsigned bench_view_frame(unsigned n) {
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(10, 20, 100, 50)];
    float sum = 0;
    for (unsigned i = 0; i < n; i++) sum += [v frame].origin.x;
    [v release];
    g_sink = sum;
    return n;
}

/* -[UIScreen bounds], a constant rectangle from a host method, n times. */
unsigned bench_screen_bounds(unsigned n) {
    UIScreen *s = [UIScreen mainScreen];
    float sum = 0;
    for (unsigned i = 0; i < n; i++) sum += [s bounds].origin.x;
    g_sink = sum;
    return n;
}

int main(void) { return 0; }
