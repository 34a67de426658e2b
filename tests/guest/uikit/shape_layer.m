/* CAShapeLayer from the app's side: defaults, and drawInContext: into the app's own bitmap with
   the stroke trimmed by strokeStart and strokeEnd. Columns of the 50 x 10 bitmap that the stroke
   touched are printed as runs. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <string.h>

static unsigned char pixels[50 * 10 * 4];

static void draw(const char *what, CAShapeLayer *l) {
    memset(pixels, 0, sizeof pixels);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(pixels, 50, 10, 8, 200, rgb, kCGImageAlphaPremultipliedLast);
    [l drawInContext:c];
    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
    printf("%s: columns", what);
    int start = -1;
    for (int x = 0; x <= 50; x++) {
        int on = 0;
        for (int y = 0; x < 50 && y < 10; y++) on |= pixels[(y * 50 + x) * 4 + 3] != 0;
        if (on && start < 0) start = x;
        if (!on && start >= 0) {
            printf(" %d-%d", start, x - 1);
            start = -1;
        }
    }
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        CAShapeLayer *l = [[CAShapeLayer alloc] init];
        CGFloat comp[4] = {-1, -1, -1, -1};
        [(UIColor *)[l fillColor] getRed:&comp[0] green:&comp[1] blue:&comp[2] alpha:&comp[3]];
        printf("new: lineWidth %g strokeStart %g strokeEnd %g miterLimit %g path nil %d strokeColor nil %d "
               "fill %g %g %g %g\n",
               [l lineWidth], [l strokeStart], [l strokeEnd], [l miterLimit], [l path] == NULL,
               [l strokeColor] == NULL, comp[0], comp[1], comp[2], comp[3]);
        draw("no path", l);

        /* Four segments of 10 along y = 5, from x = 5 to x = 45. */
        CGMutablePathRef p = CGPathCreateMutable();
        CGPathMoveToPoint(p, NULL, 5, 5);
        for (int i = 1; i <= 4; i++) CGPathAddLineToPoint(p, NULL, 5 + 10 * i, 5);
        [l setPath:p];
        CGPathRelease(p);
        [l setFillColor:NULL];
        [l setStrokeColor:[[UIColor redColor] CGColor]];
        [l setLineWidth:2];
        [l setLineCap:@"round"];
        draw("whole stroke", l);
        [l setStrokeEnd:0.5f];
        draw("strokeEnd 0.5", l);
        [l setStrokeStart:0.25f];
        [l setStrokeEnd:0.75f];
        draw("strokeStart 0.25 to 0.75", l);
        [l setStrokeStart:0.5f];
        [l setStrokeEnd:0.5f];
        draw("start equal to end", l);
        [l setStrokeStart:0];
        [l setStrokeEnd:1.2f];
        draw("strokeEnd 1.2", l);

        CGMutablePathRef two = CGPathCreateMutable();
        CGPathMoveToPoint(two, NULL, 0, 2);
        CGPathAddLineToPoint(two, NULL, 20, 2);
        CGPathMoveToPoint(two, NULL, 30, 8);
        CGPathAddLineToPoint(two, NULL, 50, 8);
        [l setPath:two];
        CGPathRelease(two);
        [l setStrokeEnd:0.75f];
        draw("two lines, strokeEnd 0.75", l);

        CAShapeLayer *box = [[CAShapeLayer alloc] init];
        [box setPath:[[UIBezierPath bezierPathWithRect:CGRectMake(10, 2, 10, 6)] CGPath]];
        draw("rectangle, fill only", box);
        [box setLineDashPattern:[NSArray array]];
        [box setFillRule:@"non-zero"];
        draw("empty dash pattern and non-zero rule", box);
        /* A frame: the inner rectangle is a hole under the even-odd rule only. */
        CGMutablePathRef frame = CGPathCreateMutable();
        CGPathAddRect(frame, NULL, CGRectMake(10, 0, 30, 10));
        CGPathAddRect(frame, NULL, CGRectMake(20, 0, 10, 10));
        [box setPath:frame];
        CGPathRelease(frame);
        draw("nested rectangles, non-zero", box);
        [box setFillRule:kCAFillRuleEvenOdd];
        draw("nested rectangles, even-odd", box);

        CGMutablePathRef line = CGPathCreateMutable();
        CGPathMoveToPoint(line, NULL, 0, 5);
        CGPathAddLineToPoint(line, NULL, 50, 5);
        [l setPath:line];
        CGPathRelease(line);
        [l setStrokeStart:0];
        [l setStrokeEnd:1];
        [l setLineDashPattern:[NSArray arrayWithObjects:@10, @5, nil]];
        draw("dashed 10 on 5 off", l);
        [l setLineDashPhase:5];
        draw("the same from phase 5", l);
        [l setStrokeEnd:0.5f];
        draw("dashed, strokeEnd 0.5", l);
        [box release];
        [l release];
    }
    return 0;
}
