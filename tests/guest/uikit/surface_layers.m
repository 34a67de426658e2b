/* Core Animation's names and functions as apps use them: the string constants with their values
   (the layers and animations take them where they take the strings), the CATransform3D functions,
   and the layer, animation and transaction members. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <math.h>
#include <stdio.h>

static void matrix(const char *what, CATransform3D m) {
    printf("%s %g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g\n", what, m.m11, m.m12, m.m13, m.m14, m.m21,
           m.m22, m.m23, m.m24, m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44);
}
/* Rounded to 4 places, with -0 shown as 0. */
static double r4(double v) {
    double r = round(v * 10000) / 10000;
    return r == 0 ? 0 : r;
}
static void matrix4(const char *what, CATransform3D m) {
    printf("%s %g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g\n", what, r4(m.m11), r4(m.m12), r4(m.m13),
           r4(m.m14), r4(m.m21), r4(m.m22), r4(m.m23), r4(m.m24), r4(m.m31), r4(m.m32), r4(m.m33), r4(m.m34),
           r4(m.m41), r4(m.m42), r4(m.m43), r4(m.m44));
}

static void constants(void) {
    struct {
        const char *name;
        NSString *value;
    } names[] = {
        {"kCAGravityCenter", kCAGravityCenter}, {"kCAGravityTop", kCAGravityTop},
        {"kCAGravityBottom", kCAGravityBottom}, {"kCAGravityLeft", kCAGravityLeft},
        {"kCAGravityRight", kCAGravityRight}, {"kCAGravityTopLeft", kCAGravityTopLeft},
        {"kCAGravityTopRight", kCAGravityTopRight}, {"kCAGravityBottomLeft", kCAGravityBottomLeft},
        {"kCAGravityBottomRight", kCAGravityBottomRight}, {"kCAGravityResize", kCAGravityResize},
        {"kCAGravityResizeAspect", kCAGravityResizeAspect},
        {"kCAGravityResizeAspectFill", kCAGravityResizeAspectFill},
        {"kCAMediaTimingFunctionLinear", kCAMediaTimingFunctionLinear},
        {"kCAMediaTimingFunctionEaseIn", kCAMediaTimingFunctionEaseIn},
        {"kCAMediaTimingFunctionEaseOut", kCAMediaTimingFunctionEaseOut},
        {"kCAMediaTimingFunctionEaseInEaseOut", kCAMediaTimingFunctionEaseInEaseOut},
        {"kCAMediaTimingFunctionDefault", kCAMediaTimingFunctionDefault},
        {"kCAFillModeRemoved", kCAFillModeRemoved}, {"kCAFillModeForwards", kCAFillModeForwards},
        {"kCAFillModeBackwards", kCAFillModeBackwards}, {"kCAFillModeBoth", kCAFillModeBoth},
        {"kCAFillRuleNonZero", kCAFillRuleNonZero}, {"kCAFillRuleEvenOdd", kCAFillRuleEvenOdd},
        {"kCALineCapButt", kCALineCapButt}, {"kCALineCapRound", kCALineCapRound},
        {"kCALineCapSquare", kCALineCapSquare}, {"kCALineJoinMiter", kCALineJoinMiter},
        {"kCALineJoinRound", kCALineJoinRound}, {"kCALineJoinBevel", kCALineJoinBevel},
        {"kCAAnimationLinear", kCAAnimationLinear}, {"kCAAnimationDiscrete", kCAAnimationDiscrete},
        {"kCAAnimationPaced", kCAAnimationPaced}, {"kCAAnimationCubic", kCAAnimationCubic},
        {"kCAAnimationCubicPaced", kCAAnimationCubicPaced},
        {"kCAAnimationRotateAuto", kCAAnimationRotateAuto},
        {"kCAAnimationRotateAutoReverse", kCAAnimationRotateAutoReverse},
        {"kCAOnOrderIn", kCAOnOrderIn}, {"kCAOnOrderOut", kCAOnOrderOut}, {"kCATransition", kCATransition},
        {"kCAGradientLayerAxial", kCAGradientLayerAxial},
    };
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++)
        printf("%s = %s\n", names[i].name, [names[i].value UTF8String]);

    /* The timing functions named by the constants are the documented curves. */
    NSString *functions[] = {kCAMediaTimingFunctionLinear, kCAMediaTimingFunctionEaseIn, kCAMediaTimingFunctionEaseOut,
                             kCAMediaTimingFunctionEaseInEaseOut, kCAMediaTimingFunctionDefault};
    for (unsigned i = 0; i < 5; i++) {
        float a[2], b[2];
        CAMediaTimingFunction *f = [CAMediaTimingFunction functionWithName:functions[i]];
        [f getControlPointAtIndex:1 values:a];
        [f getControlPointAtIndex:2 values:b];
        printf("timing function %s: %g %g %g %g\n", [functions[i] UTF8String], a[0], a[1], b[0], b[1]);
    }
}

static void transforms(void) {
    CATransform3D t = CATransform3DMakeTranslation(1, 2, 3);
    matrix("make translation 1 2 3:", t);
    matrix("make scale 2 3 4:", CATransform3DMakeScale(2, 3, 4));
    matrix4("make rotation pi/2 about z:", CATransform3DMakeRotation(M_PI_2, 0, 0, 1));
    matrix("make rotation about the zero vector:", CATransform3DMakeRotation(1, 0, 0, 0));
    /* Concat(a, b) applies a first: scale then translate keeps the translation unscaled. */
    matrix("concat scale 2 then translate 5:",
           CATransform3DConcat(CATransform3DMakeScale(2, 2, 2), CATransform3DMakeTranslation(5, 0, 0)));
    matrix("concat translate 5 then scale 2:",
           CATransform3DConcat(CATransform3DMakeTranslation(5, 0, 0), CATransform3DMakeScale(2, 2, 2)));
    CATransform3D m = CATransform3DRotate(CATransform3DMakeScale(2, 4, 8), 0.5, 1, 1, 0);
    m = CATransform3DTranslate(m, 3, -1, 2);
    m.m34 = -1.0f / 500;
    CATransform3D inv = CATransform3DInvert(m);
    matrix4("invert, times the matrix:", CATransform3DConcat(m, inv));
    matrix4("invert of translate 1 2 3:", CATransform3DInvert(t));
    CATransform3D singular = CATransform3DMakeScale(1, 0, 1);
    printf("invert of a singular matrix is the matrix: %d\n",
           CATransform3DEqualToTransform(CATransform3DInvert(singular), singular));
    printf("is identity: identity %d, scale 1 1 1 %d, translate 0 0 1 %d\n",
           CATransform3DIsIdentity(CATransform3DIdentity), CATransform3DIsIdentity(CATransform3DMakeScale(1, 1, 1)),
           CATransform3DIsIdentity(CATransform3DMakeTranslation(0, 0, 1)));
    CATransform3D perspective = CATransform3DIdentity;
    perspective.m34 = -0.002f;
    printf("is affine: translate 4 5 0 %d, rotation about z %d, rotation about x %d, translate z %d, perspective %d\n",
           CATransform3DIsAffine(CATransform3DMakeTranslation(4, 5, 0)),
           CATransform3DIsAffine(CATransform3DMakeRotation(0.3f, 0, 0, 1)),
           CATransform3DIsAffine(CATransform3DMakeRotation(0.3f, 1, 0, 0)),
           CATransform3DIsAffine(CATransform3DMakeTranslation(0, 0, 1)), CATransform3DIsAffine(perspective));
    CATransform3D nan_matrix = CATransform3DIdentity;
    nan_matrix.m11 = NAN;
    printf("equal: same %d, other %d, with NaN to itself %d\n", CATransform3DEqualToTransform(t, t),
           CATransform3DEqualToTransform(t, CATransform3DMakeTranslation(1, 2, 4)),
           CATransform3DEqualToTransform(nan_matrix, nan_matrix));
    CGAffineTransform a = CGAffineTransformMake(1, 2, 3, 4, 5, 6);
    CATransform3D wide = CATransform3DMakeAffineTransform(a);
    matrix("make affine 1 2 3 4 5 6:", wide);
    CGAffineTransform back = CATransform3DGetAffineTransform(CATransform3DTranslate(wide, 0, 0, 9));
    printf("get affine: %g %g %g %g %g %g\n", back.a, back.b, back.c, back.d, back.tx, back.ty);
}

int main(void) {
    @autoreleasepool {
        constants();
        transforms();
    }
    return 0;
}
