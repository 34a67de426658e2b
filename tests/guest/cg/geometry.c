/* Rectangle and affine-transform functions and the geometry constants, printed as bit patterns. */
#include <CoreGraphics/CoreGraphics.h>
#include <math.h>
#include <stdio.h>

/* UIKit's constant, declared here as the C program cannot include the Objective-C header. */
typedef struct { CGFloat top, left, bottom, right; } Insets;
extern const Insets UIEdgeInsetsZero;

static void rect(const char *label, CGRect r) {
    printf("%s %a %a %a %a\n", label, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static void xform(const char *label, CGAffineTransform t) {
    printf("%s %a %a %a %a %a %a\n", label, t.a, t.b, t.c, t.d, t.tx, t.ty);
}

int main(void) {
    const float inf = INFINITY, nan = NAN;
    CGRect neg = CGRectMake(10, 0, -10, 5), pos = CGRectMake(0, 0, 10, 5);

    printf("getters %a %a %a %a %a %a %a %a\n", CGRectGetMinX(neg), CGRectGetMaxX(neg), CGRectGetMidX(neg),
           CGRectGetWidth(neg), CGRectGetMinY(CGRectMake(0, 3, 1, -2)), CGRectGetMaxY(CGRectMake(0, 3, 1, -2)),
           CGRectGetMidY(CGRectMake(0, 3, 1, -2)), CGRectGetHeight(CGRectMake(0, 3, 1, -2)));
    printf("null %d %d %d %d\n", CGRectIsNull(CGRectNull), CGRectIsNull(CGRectMake(0, -inf, 1, 1)),
           CGRectIsNull(CGRectMake(nan, 0, 1, 1)), CGRectIsNull(CGRectZero));
    printf("empty %d %d %d %d\n", CGRectIsEmpty(CGRectMake(0, 0, -5, 5)), CGRectIsEmpty(CGRectNull),
           CGRectIsEmpty(CGRectMake(0, 0, 5, 0)), CGRectIsEmpty(CGRectMake(0, 0, nan, 5)));
    printf("equal %d %d %d %d\n", CGRectEqualToRect(neg, pos),
           CGRectEqualToRect(CGRectMake(inf, 0, 1, 1), CGRectNull), CGRectEqualToRect(CGRectNull, pos),
           CGRectEqualToRect(CGRectMake(nan, 0, 1, 1), CGRectMake(nan, 0, 1, 1)));
    rect("standardize", CGRectStandardize(CGRectMake(1, 2, -3, -4)));
    rect("standardize-null", CGRectStandardize(CGRectMake(inf, 0, -3, -4)));
    rect("standardize-negzero", CGRectStandardize(CGRectMake(1, 2, -0.0f, nan)));
    rect("inset6", CGRectInset(CGRectMake(0, 0, 10, 10), 6, 0));
    rect("inset5", CGRectInset(CGRectMake(0, 0, 10, 10), 5, 0));
    rect("inset-neg", CGRectInset(CGRectMake(10, 10, -10, -10), -1, 2));
    rect("offset", CGRectOffset(CGRectMake(0, 0, -10, 10), 1, 1));
    rect("offset-negzero", CGRectOffset(CGRectMake(0, 0, -0.0f, 2), 1, 1));
    rect("integral1", CGRectIntegral(CGRectMake(0.5f, 0.5f, 1, 1)));
    rect("integral2", CGRectIntegral(CGRectMake(0, 0, -1.5f, 1)));
    rect("integral-null", CGRectIntegral(CGRectMake(-inf, 1.5f, 2, 2)));
    rect("union-null", CGRectUnion(CGRectNull, CGRectMake(0, 0, -4, 4)));
    rect("union-null2", CGRectUnion(CGRectMake(0, 0, -4, 4), CGRectNull));
    rect("union", CGRectUnion(CGRectMake(0, 0, 2, 2), CGRectMake(5, -1, -1, 1)));
    rect("union-nan2", CGRectUnion(CGRectMake(0, 0, 2, 2), CGRectMake(nan, 1, 5, nan)));
    rect("union-nan1", CGRectUnion(CGRectMake(nan, 0, 2, 2), CGRectMake(1, 1, 5, 5)));
    rect("intersect-touch", CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(5, 0, 5, 5)));
    rect("intersect-apart", CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(6, 0, 5, 5)));
    rect("intersect-null", CGRectIntersection(CGRectNull, CGRectMake(0, 0, 5, 5)));
    rect("intersect", CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(4, 6, -2, -3)));
    rect("intersect-nan2", CGRectIntersection(CGRectMake(0, 0, 5, 5), CGRectMake(nan, 1, 2, nan)));
    rect("intersect-nan1", CGRectIntersection(CGRectMake(nan, 0, 5, 5), CGRectMake(1, 1, 2, 2)));
    printf("intersects %d %d %d\n", CGRectIntersectsRect(CGRectMake(0, 0, 5, 5), CGRectMake(5, 0, 5, 5)),
           CGRectIntersectsRect(CGRectMake(0, 0, 5, 5), CGRectMake(6, 4, -2, -1)),
           CGRectIntersectsRect(CGRectNull, CGRectMake(0, 0, 5, 5)));
    printf("contains-rect %d %d %d %d\n", CGRectContainsRect(pos, pos), CGRectContainsRect(pos, neg),
           CGRectContainsRect(pos, CGRectMake(1, 1, 10, 1)), CGRectContainsRect(CGRectNull, CGRectNull));
    printf("contains-point %d %d %d %d\n", CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(10, 5)),
           CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(0, 0)),
           CGRectContainsPoint(CGRectMake(10, 0, -10, 10), CGPointMake(5, 5)),
           CGRectContainsPoint(CGRectMake(0, 0, 10, 10), CGPointMake(5, 10)));
    rect("apply-rot", CGRectApplyAffineTransform(CGRectMake(0, 0, 10, 20), CGAffineTransformMakeRotation(M_PI_2)));
    rect("apply-scale", CGRectApplyAffineTransform(CGRectMake(1, 1, -2, 3), CGAffineTransformMakeScale(-2, 0.5f)));
    rect("apply-null", CGRectApplyAffineTransform(CGRectNull, CGAffineTransformMakeScale(2, 2)));
    rect("apply-inf", CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMake(inf, 0, 0, 1, 0, 0)));
    rect("apply-nan", CGRectApplyAffineTransform(CGRectMake(0, 0, 1, 1), CGAffineTransformMake(nan, 0, 0, 1, 0, 0)));

    CGAffineTransform t = CGAffineTransformMake(1, 2, 3, 4, 5, 6);
    xform("make-translation", CGAffineTransformMakeTranslation(3, -4));
    xform("make-scale", CGAffineTransformMakeScale(2, -0.5f));
    xform("make-rotation", CGAffineTransformMakeRotation(1));
    xform("translate", CGAffineTransformTranslate(t, 10, 100));
    xform("scale", CGAffineTransformScale(t, 2, 3));
    xform("rotate", CGAffineTransformRotate(t, M_PI_2));
    xform("concat", CGAffineTransformConcat(t, CGAffineTransformMake(2, 0, 1, 3, 7, 9)));
    CGAffineTransform infinite = CGAffineTransformMake(inf, 0, 0, 1, 0, 0);
    xform("scale-inf", CGAffineTransformScale(infinite, 2, 2));
    xform("translate-inf", CGAffineTransformTranslate(infinite, 1, 1));
    xform("rotate-inf", CGAffineTransformRotate(infinite, 0));
    /* The inverse times the original is the identity; a singular transform comes back unchanged. */
    CGAffineTransform inv = CGAffineTransformInvert(t);
    xform("invert", inv);
    xform("invert-product", CGAffineTransformConcat(inv, t));
    xform("invert-scale", CGAffineTransformInvert(CGAffineTransformMake(2, 0, 0, 4, 6, 8)));
    CGAffineTransform turn = CGAffineTransformTranslate(CGAffineTransformMakeRotation(0.5f), 30, -12);
    CGAffineTransform back = CGAffineTransformConcat(turn, CGAffineTransformInvert(turn));
    printf("invert-rotation-product %.5f %.5f %.5f %.5f %.5f %.5f\n", back.a, back.b + 0.0f, back.c + 0.0f, back.d,
           back.tx + 0.0f, back.ty + 0.0f);
    xform("invert-singular", CGAffineTransformInvert(CGAffineTransformMake(1, 2, 2, 4, 5, 6)));
    xform("invert-zero", CGAffineTransformInvert(CGAffineTransformMake(0, 0, 0, 0, 7, 9)));
    printf("equal-transform %d %d %d\n", CGAffineTransformEqualToTransform(t, CGAffineTransformMake(1, 2, 3, 4, 5, 6)),
           CGAffineTransformEqualToTransform(t, inv),
           CGAffineTransformEqualToTransform(CGAffineTransformMake(nan, 0, 0, 1, 0, 0), CGAffineTransformMake(nan, 0, 0, 1, 0, 0)));
    CGPoint p = CGPointApplyAffineTransform(CGPointMake(1, 1), t);
    CGSize sz = CGSizeApplyAffineTransform(CGSizeMake(1, 1), t);
    printf("apply-point %a %a size %a %a\n", p.x, p.y, sz.width, sz.height);
    printf("identity %d %d %d\n", CGAffineTransformIsIdentity(CGAffineTransformMake(1, -0.0f, 0, 1, 0, -0.0f)),
           CGAffineTransformIsIdentity(CGAffineTransformIdentity),
           CGAffineTransformIsIdentity(CGAffineTransformMakeTranslation(0, 1e-30f)));

    rect("const-zero", CGRectZero);
    rect("const-null", CGRectNull);
    rect("const-infinite", CGRectInfinite);
    printf("infinite %d %d %d %d\n", CGRectIsInfinite(CGRectInfinite), CGRectIsInfinite(CGRectNull),
           CGRectIsInfinite(CGRectMake(-inf, -inf, inf, inf)), CGRectIsNull(CGRectInfinite));
    rect("intersect-infinite", CGRectIntersection(CGRectInfinite, CGRectMake(1, 2, 3, 4)));
    xform("const-identity", CGAffineTransformIdentity);
    printf("const-small %a %a %a %a\n", CGPointZero.x, CGPointZero.y, CGSizeZero.width, CGSizeZero.height);
    printf("const-insets %a %a %a %a\n", UIEdgeInsetsZero.top, UIEdgeInsetsZero.left, UIEdgeInsetsZero.bottom,
           UIEdgeInsetsZero.right);
    return 0;
}
