/* UIBezierPath from the app's side: constructors, bounds, containment edges, current points,
   closing, transforms, appending, the CGPath link, copies and drawing without a context. One
   line per case. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>

static void rect(const char *what, CGRect r) {
    printf("%s %g, %g, %g, %g\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static void point(const char *what, CGPoint p) { printf("%s %g, %g\n", what, p.x, p.y); }

int main(void) {
    @autoreleasepool {
        UIBezierPath *r = [UIBezierPath bezierPathWithRect:CGRectMake(10, 20, -4, -6)];
        rect("negative rect: bounds", [r bounds]);
        point("negative rect: current point", [r currentPoint]);

        UIBezierPath *sq = [UIBezierPath bezierPathWithRect:CGRectMake(0, 0, 10, 10)];
        printf("rect contains: left %d top %d right %d bottom %d centre %d\n", [sq containsPoint:CGPointMake(0, 5)],
               [sq containsPoint:CGPointMake(5, 0)], [sq containsPoint:CGPointMake(10, 5)],
               [sq containsPoint:CGPointMake(5, 10)], [sq containsPoint:CGPointMake(5, 5)]);

        UIBezierPath *oval = [UIBezierPath bezierPathWithOvalInRect:CGRectMake(0, 0, 100, 50)];
        point("oval: current point", [oval currentPoint]);
        rect("oval: bounds", [oval bounds]);
        printf("oval contains: centre %d corner %d\n", [oval containsPoint:CGPointMake(50, 25)],
               [oval containsPoint:CGPointMake(1, 1)]);

        rect("stadium: bounds",
             [[UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 0, 100, 20) cornerRadius:50] bounds]);
        UIBezierPath *stadium = [UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 0, 100, 20) cornerRadius:50];
        printf("stadium contains: corner %d, at radius 10 %d\n", [stadium containsPoint:CGPointMake(0.5f, 0.5f)],
               [stadium containsPoint:CGPointMake(10, 10)]);
        UIBezierPath *plain = [UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 0, 10, 10) cornerRadius:-3];
        printf("negative radius: corner point inside %d\n", [plain containsPoint:CGPointMake(0.1f, 0.1f)]);
        UIBezierPath *tr = [UIBezierPath bezierPathWithRoundedRect:CGRectMake(0, 0, 40, 40)
                                                 byRoundingCorners:UIRectCornerTopRight
                                                       cornerRadii:CGSizeMake(5, 9)];
        /* (38, 2) lies inside a corner of radius 5 and outside one of radius 9. */
        printf("top-right corner radius 9: (38, 2) %d, (0.5, 0.5) %d, (39.5, 39.5) %d, (33, 4) %d\n",
               [tr containsPoint:CGPointMake(38, 2)], [tr containsPoint:CGPointMake(0.5f, 0.5f)],
               [tr containsPoint:CGPointMake(39.5f, 39.5f)], [tr containsPoint:CGPointMake(33, 4)]);

        UIBezierPath *cw = [UIBezierPath bezierPathWithArcCenter:CGPointMake(0, 0) radius:10 startAngle:0
                                                        endAngle:(float)M_PI_2 clockwise:YES];
        rect("quarter arc clockwise: bounds", [cw bounds]);
        point("quarter arc clockwise: end", [cw currentPoint]);
        UIBezierPath *ccw = [UIBezierPath bezierPathWithArcCenter:CGPointMake(0, 0) radius:10 startAngle:0
                                                         endAngle:(float)M_PI_2 clockwise:NO];
        rect("quarter arc counter-clockwise: bounds", [ccw bounds]);
        UIBezierPath *wild = [UIBezierPath bezierPath];
        [wild addArcWithCenter:CGPointMake(0, 0) radius:1 startAngle:0 endAngle:INFINITY clockwise:NO];
        [wild addArcWithCenter:CGPointMake(0, 0) radius:1 startAngle:0 endAngle:1e30f clockwise:YES];
        printf("infinite and huge arc angles return: empty %d\n", [wild isEmpty]);

        UIBezierPath *p = [UIBezierPath bezierPath];
        rect("empty: bounds", [p bounds]);
        printf("empty: isEmpty %d\n", [p isEmpty]);
        [p moveToPoint:CGPointMake(3, 4)];
        rect("one move: bounds", [p bounds]);
        printf("one move: isEmpty %d\n", [p isEmpty]);
        [p removeAllPoints];
        printf("removeAllPoints: isEmpty %d\n", [p isEmpty]);
        point("removeAllPoints: current point", [p currentPoint]);

        UIBezierPath *q = [UIBezierPath bezierPath];
        [q addQuadCurveToPoint:CGPointMake(16, 0) controlPoint:CGPointMake(0, 16)];
        rect("quad curve without a current point: bounds", [q bounds]);
        point("quad curve: current point", [q currentPoint]);
        UIBezierPath *c = [UIBezierPath bezierPath];
        [c moveToPoint:CGPointMake(0, 0)];
        [c addCurveToPoint:CGPointMake(20, 0) controlPoint1:CGPointMake(0, 20) controlPoint2:CGPointMake(20, 20)];
        rect("cubic curve: bounds", [c bounds]);

        UIBezierPath *t = [UIBezierPath bezierPath];
        [t moveToPoint:CGPointMake(1, 1)];
        [t addLineToPoint:CGPointMake(5, 1)];
        [t addLineToPoint:CGPointMake(5, 5)];
        [t closePath];
        point("closePath: current point", [t currentPoint]);
        [t addLineToPoint:CGPointMake(1, 9)];
        rect("line after closing continues: bounds", [t bounds]);
        [t applyTransform:CGAffineTransformMake(1, 0, 0, 1, 5, 0)];
        point("translated by 5, 0: current point", [t currentPoint]);

        CGMutablePathRef cg = CGPathCreateMutable();
        CGPathAddRect(cg, NULL, CGRectMake(0, 0, 4, 4));
        UIBezierPath *from = [UIBezierPath bezierPath];
        [from setCGPath:cg];
        CGPathAddRect(cg, NULL, CGRectMake(0, 0, 40, 40));
        rect("setCGPath: then the app's path grows: bounds", [from bounds]);
        CGPathRelease(cg);
        CGPathAddRect((CGMutablePathRef)[from CGPath], NULL, CGRectMake(0, 0, 8, 8));
        rect("the path answered by CGPath grows: bounds", [from bounds]);
        UIBezierPath *copy = [from copy];
        [copy moveToPoint:CGPointMake(100, 100)];
        rect("copy moved: source bounds", [from bounds]);
        rect("copy moved: copy bounds", [copy bounds]);
        [copy release];

        [from setLineWidth:4];
        [from setLineCapStyle:1];
        printf("properties: lineWidth %g lineCap %d lineJoin %d miterLimit %g flatness %g\n", [from lineWidth],
               (int)[from lineCapStyle], (int)[from lineJoinStyle], [from miterLimit], [from flatness]);
        [from fill];
        [from stroke];
        [from addClip];
        printf("drawing without a context: nothing happened\n");
    }
    return 0;
}
