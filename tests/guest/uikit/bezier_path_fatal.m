/* UIBezierPath's program errors: a line with no current point (FATAL_line) and a fill with a
   blend mode other than normal, even without a context (FATAL_blend). */
#import <UIKit/UIKit.h>
#include <stdio.h>

int main(void) {
    UIBezierPath *p = [UIBezierPath bezierPath];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_line
    [p addLineToPoint:CGPointMake(1, 1)];
#endif
#ifdef FATAL_blend
    [p fillWithBlendMode:kCGBlendModeMultiply alpha:1];
#endif
    printf("not reached\n");
    return 0;
}
