/* A layer program error ends the run with its text and status 101: moving a view's backing
   layer under a standalone layer (FATAL_tree). */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>

@interface UIView (LayerFatal)
- (CALayer *)layer;
@end

int main(void) {
    CALayer *standalone = [CALayer layer];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_tree
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 1, 1)];
    [standalone addSublayer:[v layer]];
#endif
    printf("not reached\n");
    return 0;
}
