/* CAShapeLayer's drawing errors: a dash pattern (FATAL_dash) and the even-odd rule (FATAL_evenodd),
   both reported when the layer is drawn, not when they are set. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>

int main(void) {
    CAShapeLayer *l = [[CAShapeLayer alloc] init];
    [l setPath:[[UIBezierPath bezierPathWithRect:CGRectMake(0, 0, 4, 4)] CGPath]];
#ifdef FATAL_dash
    [l setLineDashPattern:[NSArray arrayWithObject:[NSNumber numberWithInt:2]]];
#endif
#ifdef FATAL_evenodd
    [l setFillRule:@"even-odd"];
#endif
    printf("before\n");
    fflush(stdout);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(NULL, 4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    [l drawInContext:c];
    printf("not reached\n");
    return 0;
}
