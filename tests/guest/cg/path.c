/* CGPath objects as the app sees them: current point, bounding box and containment. */
#include <CoreGraphics/CoreGraphics.h>
#include <math.h>
#include <stdio.h>

static void point(const char *label, CGPoint p) { printf("%s %a %a\n", label, p.x, p.y); }
static void box(const char *label, CGPathRef p) {
    CGRect r = CGPathGetBoundingBox(p);
    printf("%s %a %a %a %a\n", label, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static void square(CGMutablePathRef p, CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1) {
    CGPathMoveToPoint(p, NULL, x0, y0);
    CGPathAddLineToPoint(p, NULL, x1, y0);
    CGPathAddLineToPoint(p, NULL, x1, y1);
    CGPathAddLineToPoint(p, NULL, x0, y1);
    CGPathCloseSubpath(p);
}
static void inside(const char *label, CGPathRef p, const CGAffineTransform *m, CGFloat x, CGFloat y) {
    printf("%s %d %d\n", label, CGPathContainsPoint(p, m, CGPointMake(x, y), false),
           CGPathContainsPoint(p, m, CGPointMake(x, y), true));
}

int main(void) {
    const CGAffineTransform scale2 = CGAffineTransformMakeScale(2, 2), shift = CGAffineTransformMakeTranslation(10, 0);
    CGMutablePathRef p = CGPathCreateMutable();
    printf("empty %d %d\n", CGPathIsEmpty(NULL), CGPathIsEmpty(p));
    point("no-current", CGPathGetCurrentPoint(p));
    box("box-empty", p);
    CGPathMoveToPoint(p, &scale2, 1, 1);
    point("move-scaled", CGPathGetCurrentPoint(p));
    printf("move-not-empty %d\n", CGPathIsEmpty(p));
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, 5, 5);
    box("box-move", p);
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathAddQuadCurveToPoint(p, NULL, 0, 0, 16, 16);
    box("quad-new", p);
    point("quad-current", CGPathGetCurrentPoint(p));
    CGPathRelease(p);
    p = CGPathCreateMutable();
    CGPathAddCurveToPoint(p, &scale2, 0, 0, 0, 10, 10, 10);
    box("cubic-new", p);
    point("cubic-current", CGPathGetCurrentPoint(p));
    CGPathRelease(p);

    /* The path's own box holds the curve, not its control points (the arch tops out at 30). */
    p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, 0, 0);
    CGPathAddCurveToPoint(p, NULL, 0, 40, 40, 40, 40, 0);
    CGRect pb = CGPathGetPathBoundingBox(p);
    printf("path-box %a %a %a %a\n", pb.origin.x, pb.origin.y, pb.size.width, pb.size.height);
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathAddRect(p, NULL, CGRectMake(10, 0, -10, 10));
    point("rect-current", CGPathGetCurrentPoint(p));
    inside("rect-edges", p, NULL, 0, 5);
    inside("rect-right", p, NULL, 10, 5);
    inside("rect-mapped", p, &shift, -5, 5);
    CGPathCloseSubpath(p);
    point("rect-closed", CGPathGetCurrentPoint(p));
    CGPathAddPath(p, NULL, p);
    inside("self-add", p, NULL, 5, 5);
    CGPathAddPath(p, &shift, p);
    box("self-add-shifted", p);
    CGMutablePathRef copy = CGPathCreateMutableCopy(p);
    CGPathAddRect(p, NULL, CGRectMake(100, 100, 1, 1));
    box("copy-apart", copy);
    CGPathRelease(copy);
    CGPathRelease(p);

    p = CGPathCreateMutable();
    square(p, 0, 0, 10, 10);
    square(p, 2, 2, 8, 8);
    inside("nested-same", p, NULL, 5, 5);
    inside("nested-ring", p, NULL, 1, 5);
    CGPathRelease(p);
    p = CGPathCreateMutable();
    square(p, 0, 0, 10, 10);
    square(p, 2, 8, 8, 2);
    inside("nested-opposite", p, NULL, 5, 5);
    inside("outside", p, NULL, -1, 5);
    CGPathRelease(p);

    CGPathRef r = CGPathCreateWithRect(CGRectMake(1, 2, 3, 4), &scale2);
    box("with-rect", r);
    point("with-rect-current", CGPathGetCurrentPoint(r));
    CGPathRelease(CGPathRetain(r));
    CGPathRelease(r);

    p = CGPathCreateMutable();
    CGPathAddEllipseInRect(p, NULL, CGRectMake(0, 0, 20, 10));
    box("ellipse", p);
    point("ellipse-current", CGPathGetCurrentPoint(p));
    inside("ellipse-in", p, NULL, 10, 5);
    inside("ellipse-corner", p, NULL, 1, 1);
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathAddArc(p, NULL, 0, 0, 10, 0, 6.2831855f, false);
    box("arc-full", p);
    point("arc-full-current", CGPathGetCurrentPoint(p));
    CGPathRelease(p);
    p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, -20, 0);
    CGPathAddArc(p, &shift, 0, 0, 10, 0, 1.5707964f, true);
    box("arc-clockwise", p);
    point("arc-clockwise-current", CGPathGetCurrentPoint(p));
    CGPathAddArc(p, NULL, 0, 0, 1, 0, INFINITY, true);
    point("arc-infinite", CGPathGetCurrentPoint(p));
    CGPathAddArc(p, NULL, 0, 0, 1, 0, 1e9f, true);
    point("arc-huge", CGPathGetCurrentPoint(p));
    CGPathAddArc(p, NULL, 0, 0, 1, 0, NAN, false);
    point("arc-nan", CGPathGetCurrentPoint(p));
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, 0, 0);
    CGPathAddArcToPoint(p, NULL, 10, 0, 10, 10, 5);
    point("arc-to", CGPathGetCurrentPoint(p));
    box("arc-to-box", p);
    CGPathAddArcToPoint(p, &scale2, 20, 0, 30, 0, 5);
    point("arc-to-scaled", CGPathGetCurrentPoint(p));
    CGPathAddArcToPoint(p, NULL, 50, 0, 60, 0, 5);
    point("arc-to-collinear", CGPathGetCurrentPoint(p));
    CGPathAddArcToPoint(p, NULL, 1, 2, 3, 4, 0);
    point("arc-to-radius0", CGPathGetCurrentPoint(p));
    CGPathRelease(p);

    p = CGPathCreateMutable();
    CGPathMoveToPoint(p, NULL, NAN, 1);
    CGPathAddLineToPoint(p, NULL, 2, 3);
    CGPathAddLineToPoint(p, NULL, 4, NAN);
    box("box-nan", p);
    CGPathRelease(p);
    return 0;
}
