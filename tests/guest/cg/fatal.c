/* Programming errors end the emulation with their text and status 101; FATAL_<name> picks one. */
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>

int main(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(NULL, 4, 4, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    CGMutablePathRef p = CGPathCreateMutable();
    (void)c, (void)p;
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_context)
    CGContextSaveGState(NULL);
#elif defined(FATAL_context_object)
    CGContextSetLineWidth((CGContextRef)rgb, 1);
#elif defined(FATAL_bits)
    CGBitmapContextCreate(NULL, 4, 4, 16, 0, rgb, kCGImageAlphaPremultipliedLast);
#elif defined(FATAL_cap)
    CGContextSetLineCap(NULL, 3);
#elif defined(FATAL_join)
    CGContextSetLineJoin(c, -1);
#elif defined(FATAL_text_mode)
    CGContextSetTextDrawingMode(NULL, 4);
#elif defined(FATAL_interpolation)
    CGContextSetInterpolationQuality(NULL, 5);
#elif defined(FATAL_antialias)
    CGContextSetShouldAntialias(c, false);
#elif defined(FATAL_allows_antialiasing)
    CGContextSetAllowsAntialiasing(c, false);
#elif defined(FATAL_path)
    CGPathGetCurrentPoint(NULL);
#elif defined(FATAL_path_object)
    CGPathAddRect((CGMutablePathRef)c, NULL, CGRectZero);
#elif defined(FATAL_line_no_point)
    CGPathAddLineToPoint(p, NULL, 1, 1);
#elif defined(FATAL_arc_to_no_point)
    CGPathAddArcToPoint(p, NULL, 1, 1, 2, 2, 1);
#elif defined(FATAL_blend_mode)
    CGContextSetBlendMode(c, kCGBlendModeMultiply);
#elif defined(FATAL_paint_not_context)
    CGContextFillRect((CGContextRef)rgb, CGRectMake(0, 0, 1, 1));
#elif defined(FATAL_gradient_not_context)
    CGFloat comps[4] = {0, 0, 0, 1};
    CGContextDrawLinearGradient((CGContextRef)rgb, CGGradientCreateWithColorComponents(rgb, comps, NULL, 1),
                                CGPointMake(0, 0), CGPointMake(1, 0), 0);
#endif
    printf("not reached\n");
    return 0;
}
