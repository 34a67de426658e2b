/* Core Animation's names and functions as apps use them: the string constants with their values
   (the layers and animations take them where they take the strings), the CATransform3D functions,
   and the layer, animation and transaction members. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <math.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <string.h>

/* A layer and an animation class with a default of their own for a key no property has. */
@interface GlowLayer : CALayer
@end
@implementation GlowLayer
+ (id)defaultValueForKey:(NSString *)key {
    return [key isEqualToString:@"glow"] ? [NSNumber numberWithInt:5] : [super defaultValueForKey:key];
}
@end
@interface GlowAnimation : CABasicAnimation
@end
@implementation GlowAnimation
+ (id)defaultValueForKey:(NSString *)key {
    return [key isEqualToString:@"glow"] ? [NSNumber numberWithInt:6] : [super defaultValueForKey:key];
}
@end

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

static void rect(const char *what, CGRect r) {
    printf("%s %g, %g, %g, %g\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static unsigned rc(id o) { return (unsigned)[o retainCount]; }

/* A layer that counts its layout passes; a delegate that says what it was asked. */
@interface CountingLayer : CALayer
@end
static int layouts = 0;
@implementation CountingLayer
- (void)layoutSublayers {
    layouts++;
}
@end
@interface Helper : NSObject
@end
static char heard[256];
@implementation Helper
- (void)displayLayer:(CALayer *)layer {
    strcat(heard, " displayLayer");
}
- (void)drawLayer:(CALayer *)layer inContext:(CGContextRef)ctx {
    strcat(heard, ctx ? " drawLayer:inContext:" : " drawLayer:inContext: without a context");
}
- (id)actionForLayer:(CALayer *)layer forKey:(NSString *)key {
    if ([key isEqualToString:@"fromDelegate"]) return @"delegate's action";
    if ([key isEqualToString:@"nullFromDelegate"]) return [NSNull null];
    return nil;
}
@end

static void layer_settings(void) {
    CALayer *l = [CALayer layer];
    CATransform3D st = [l sublayerTransform];
    rect("new layer: contentsRect", [l contentsRect]);
    rect("new layer: contentsCenter", [l contentsCenter]);
    printf("new layer: speed %g, repeatCount %g, duration %g, beginTime %g, timeOffset %g, autoreverses %d, fillMode %s\n",
           [l speed], [l repeatCount], [l duration], [l beginTime], [l timeOffset], [l autoreverses],
           [[l fillMode] UTF8String]);
    printf("new layer: edgeAntialiasingMask %u, rasterizationScale %g, shouldRasterize %d, geometryFlipped %d, "
           "anchorPointZ %g, sublayerTransform identity %d, needsLayout %d, actions %s, modelLayer itself %d\n",
           [l edgeAntialiasingMask], [l rasterizationScale], [l shouldRasterize], [l isGeometryFlipped],
           [l anchorPointZ], CATransform3DIsIdentity(st), [l needsLayout], [l actions] ? "set" : "nil",
           [l modelLayer] == l);
    [l setSpeed:2];
    [l setFillMode:kCAFillModeBoth];
    [l setContentsRect:CGRectMake(0.5f, 0, 0.5f, 0.25f)];
    [l setSublayerTransform:CATransform3DMakeScale(1, 1, 3)];
    [l setEdgeAntialiasingMask:3];
    printf("set: speed %g, fillMode %s, contentsRect %g %g %g %g, sublayerTransform m33 %g, edge mask %u\n", [l speed],
           [[l fillMode] UTF8String], [l contentsRect].origin.x, [l contentsRect].origin.y,
           [l contentsRect].size.width, [l contentsRect].size.height, [l sublayerTransform].m33,
           [l edgeAntialiasingMask]);
    NSValue *anchor = [CALayer defaultValueForKey:@"anchorPoint"];
    printf("defaultValueForKey: anchorPoint %g %g, opacity %g, shadowRadius %g, name %s; defaultActionForKey: position %s; "
           "needsDisplayForKey: bounds %d\n",
           [anchor CGPointValue].x, [anchor CGPointValue].y, [[CALayer defaultValueForKey:@"opacity"] floatValue],
           [[CALayer defaultValueForKey:@"shadowRadius"] floatValue], [CALayer defaultValueForKey:@"name"] ? "set" : "nil",
           [CALayer defaultActionForKey:@"position"] ? "set" : "nil", [CALayer needsDisplayForKey:@"bounds"]);
    {
        /* any key keeps its value, as a key-value container does; a key never set answers the default */
        GlowLayer *g = [GlowLayer layer];
        [g setValue:@"kept" forKey:@"tag"];
        [g setValue:[NSNumber numberWithInt:2] forKeyPath:@"level"];
        NSString *before = [g valueForKey:@"tag"];
        [g setValue:nil forKey:@"tag"];
        CAAnimation *a = [GlowAnimation animation];
        [a setValue:@"held" forKey:@"tag"];
        printf("undefined keys: layer tag %s, level %d, glow default %d, other %s, tag after nil %s; "
               "animation tag %s, glow default %d, other %s\n",
               [before UTF8String], [[g valueForKey:@"level"] intValue], [[g valueForKey:@"glow"] intValue],
               [g valueForKey:@"other"] ? "set" : "nil", [g valueForKey:@"tag"] ? "set" : "nil",
               [[a valueForKey:@"tag"] UTF8String], [[a valueForKey:@"glow"] intValue],
               [a valueForKey:@"other"] ? "set" : "nil");
    }
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathAddRect(path, NULL, CGRectMake(0, 0, 4, 4));
    [l setShadowPath:path];
    CGPathRelease(path);
    printf("shadowPath kept after the app's release: %d\n", CGPathIsEmpty([l shadowPath]) == 0);
}

static void layer_geometry(void) {
    CALayer *parent = [CALayer layer], *child = [CALayer layer], *grandchild = [CALayer layer];
    [parent setFrame:CGRectMake(0, 0, 200, 200)];
    [child setFrame:CGRectMake(10, 20, 50, 50)];
    [grandchild setFrame:CGRectMake(5, 5, 10, 10)];
    [parent addSublayer:child];
    [child addSublayer:grandchild];
    CGPoint p = [child convertPoint:CGPointMake(0, 0) toLayer:parent];
    CGPoint q = [parent convertPoint:CGPointMake(15, 25) toLayer:grandchild];
    CGPoint r = [grandchild convertPoint:CGPointMake(1, 1) toLayer:nil];
    printf("convertPoint: child origin in parent %g %g, parent 15 25 in grandchild %g %g, grandchild 1 1 at the top %g %g\n",
           p.x, p.y, q.x, q.y, r.x, r.y);
    CGPoint back = [parent convertPoint:CGPointMake(1, 1) fromLayer:grandchild];
    printf("convertPoint:fromLayer: grandchild 1 1 in parent %g %g\n", back.x, back.y);
    [child setAffineTransform:CGAffineTransformMakeScale(2, 2)];
    rect("scaled child: its bounds in the parent", [child convertRect:[child bounds] toLayer:parent]);
    rect("scaled child: parent rect -15 -5 50 50 in the child", [child convertRect:CGRectMake(-15, -5, 50, 50) fromLayer:parent]);
    [parent setName:@"parent"];
    [child setName:@"child"];
    [grandchild setName:@"grandchild"];
    printf("hitTest with the child scaled: 0 0 %s, 5 15 %s, 90 90 %s, 250 10 %s\n",
           [[[parent hitTest:CGPointMake(0, 0)] name] UTF8String], [[[parent hitTest:CGPointMake(5, 15)] name] UTF8String],
           [[[parent hitTest:CGPointMake(90, 90)] name] UTF8String], [parent hitTest:CGPointMake(250, 10)] ? "a layer" : "nil");
    [child setAffineTransform:CGAffineTransformIdentity];
    printf("hitTest after unscaling: 17 27 is the grandchild %d, 12 22 the child %d, 100 100 the parent %d\n",
           [parent hitTest:CGPointMake(17, 27)] == grandchild, [parent hitTest:CGPointMake(12, 22)] == child,
           [parent hitTest:CGPointMake(100, 100)] == parent);
    [grandchild setHidden:YES];
    printf("hitTest on a hidden grandchild finds the child %d; containsPoint: 0 0 %d, 50 50 %d, -1 0 %d\n",
           [parent hitTest:CGPointMake(17, 27)] == child, [child containsPoint:CGPointMake(0, 0)],
           [child containsPoint:CGPointMake(50, 50)], [child containsPoint:CGPointMake(-1, 0)]);
    [child setBeginTime:1];
    [child setSpeed:2];
    [child setTimeOffset:0.5];
    printf("convertTime: 5 from the top into the child %g, 8.5 from the child to the top %g, to the grandchild %g\n",
           [child convertTime:5 fromLayer:nil], [child convertTime:8.5 toLayer:nil],
           [child convertTime:3 toLayer:grandchild]);
    rect("visibleRect", [child visibleRect]);
    CGSize preferred = [child preferredFrameSize];
    printf("preferredFrameSize %g %g; contentsAreFlipped: %d, with the parent flipped %d, both flipped %d\n",
           preferred.width, preferred.height, [grandchild contentsAreFlipped],
           ([parent setGeometryFlipped:YES], [grandchild contentsAreFlipped]),
           ([child setGeometryFlipped:YES], [grandchild contentsAreFlipped]));

    CALayer *box = [CALayer layer], *wide = [CALayer layer], *fixed = [CALayer layer];
    [box setBounds:CGRectMake(0, 0, 100, 100)];
    [wide setFrame:CGRectMake(10, 10, 20, 20)];
    [wide setAutoresizingMask:2 | 32];
    [fixed setFrame:CGRectMake(10, 10, 20, 20)];
    [box addSublayer:wide];
    [box addSublayer:fixed];
    [box setBounds:CGRectMake(0, 0, 200, 150)];
    [box resizeSublayersWithOldSize:CGSizeMake(100, 100)];
    rect("autoresized: width and top margin flexible", [wide frame]);
    rect("autoresized: nothing flexible", [fixed frame]);
}

static void layer_requests(void) {
    Helper *helper = [[Helper alloc] init];
    CountingLayer *l = [CountingLayer layer];
    [l setNeedsLayout];
    printf("layout: needsLayout %d", [l needsLayout]);
    [l layoutIfNeeded];
    printf(", after layoutIfNeeded %d with %d pass", [l needsLayout], layouts);
    [l layoutIfNeeded];
    printf(", again %d pass\n", layouts);
    CALayer *d = [CALayer layer];
    printf("display: needsDisplay %d", [d needsDisplay]);
    [d setNeedsDisplay];
    printf(", after setNeedsDisplay %d\n", [d needsDisplay]);
    [d setDelegate:helper];
    [d display];
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    [d drawInContext:UIGraphicsGetCurrentContext()];
    UIGraphicsEndImageContext();
    printf("the delegate heard:%s\n", heard);

    CABasicAnimation *fade = [CABasicAnimation animationWithKeyPath:@"opacity"];
    [d setActions:[NSDictionary dictionaryWithObjectsAndKeys:fade, @"opacity", [NSNull null], @"position", nil]];
    [d setStyle:[NSDictionary dictionaryWithObject:[NSDictionary dictionaryWithObject:@"style's action" forKey:@"bounds"]
                                            forKey:@"actions"]];
    printf("actionForKey: opacity is the animation %d, position (NSNull) %s, bounds %s, fromDelegate %s, "
           "nullFromDelegate %s, other %s\n",
           [d actionForKey:@"opacity"] == fade, [d actionForKey:@"position"] ? "set" : "nil",
           [[d actionForKey:@"bounds"] UTF8String], [[d actionForKey:@"fromDelegate"] UTF8String],
           [d actionForKey:@"nullFromDelegate"] ? "set" : "nil", [d actionForKey:@"other"] ? "set" : "nil");
    [d setDelegate:nil];
    [helper release];
}

static void layer_copies(void) {
    CALayer *parent = [CALayer layer], *a = [CALayer layer], *b = [CALayer layer];
    unsigned before = rc(a);
    @autoreleasepool {
        [parent setSublayers:[NSArray arrayWithObjects:a, b, nil]];
    }
    unsigned count = rc(a);
    @autoreleasepool {
        printf("setSublayers: count %u, parents set %d, a retained %d\n", (unsigned)[[parent sublayers] count],
               [a superlayer] == parent && [b superlayer] == parent, count == before + 1);
    }
    @autoreleasepool {
        [parent setSublayers:[NSArray arrayWithObject:b]];
    }
    count = rc(a);
    printf("setSublayers: again: count %u, a free %d, count back %d\n", (unsigned)[[parent sublayers] count],
           [a superlayer] == nil, count == before);
    [parent setSublayers:nil];
    printf("setSublayers: nil: sublayers %s, b free %d\n", [parent sublayers] ? "set" : "nil", [b superlayer] == nil);

    [a setBounds:CGRectMake(0, 0, 30, 40)];
    [a setPosition:CGPointMake(5, 6)];
    [a setOpacity:0.5f];
    [a setName:@"original"];
    [a addSublayer:b];
    CALayer *copy = [[CALayer alloc] initWithLayer:a];
    printf("initWithLayer: bounds %g x %g, position %g %g, opacity %g, name %s, sublayers %s, superlayer %s\n",
           [copy bounds].size.width, [copy bounds].size.height, [copy position].x, [copy position].y, [copy opacity],
           [[copy name] UTF8String], [copy sublayers] ? "set" : "nil", [copy superlayer] ? "set" : "nil");
    [copy release];

    CABasicAnimation *held = [CABasicAnimation animationWithKeyPath:@"opacity"];
    [held setFromValue:[NSNumber numberWithFloat:0.25f]];
    [held setToValue:[NSNumber numberWithFloat:0.25f]];
    [held setDuration:1000];
    [a addAnimation:held forKey:@"fade"];
    CALayer *shown = [a presentationLayer];
    printf("presentationLayer: opacity %g (model %g), class %s, a new object %d, bounds %g x %g\n", [shown opacity],
           [a opacity], object_getClassName(shown), shown != a, [shown bounds].size.width, [shown bounds].size.height);
    [a removeAllAnimations];
}

static void animation_members(void) {
    CALayer *l = [CALayer layer];
    CABasicAnimation *move = [CABasicAnimation animationWithKeyPath:@"position"];
    [move runActionForKey:@"moved" object:l arguments:nil];
    printf("runActionForKey: added under the key %d\n", [[l animationForKey:@"moved"] isKindOfClass:[CABasicAnimation class]]);
    [l removeAllAnimations];
    printf("CAAnimation defaultValueForKey: speed %g, removedOnCompletion %d, duration %s\n",
           [[CAAnimation defaultValueForKey:@"speed"] floatValue],
           [[CAAnimation defaultValueForKey:@"removedOnCompletion"] boolValue],
           [CAAnimation defaultValueForKey:@"duration"] ? "set" : "nil");
    CAKeyframeAnimation *k = [CAKeyframeAnimation animationWithKeyPath:@"position"];
    NSMutableArray *tension = [NSMutableArray arrayWithObject:[NSNumber numberWithFloat:0.5f]];
    [k setTensionValues:tension];
    [tension addObject:@1];
    [k setBiasValues:[NSArray arrayWithObject:@2]];
    printf("keyframe: tension a copy with %u value, bias %d, continuity %s\n", (unsigned)[[k tensionValues] count],
           [[[k biasValues] objectAtIndex:0] intValue], [k continuityValues] ? "set" : "nil");
    CATransition *t = [CATransition animation];
    [t setFilter:@"a filter"];
    printf("transition filter %s\n", [[t filter] UTF8String]);
    CAGradientLayer *g = [CAGradientLayer layer];
    printf("gradient type %s", [[g type] UTF8String]);
    NSMutableString *type = [NSMutableString stringWithString:@"radial"];
    [g setType:type];
    [type appendString:@"!"];
    printf(", set %s\n", [[g type] UTF8String]);
    CAShapeLayer *s = [CAShapeLayer layer];
    printf("shape lineDashPhase %g", [s lineDashPhase]);
    [s setLineDashPhase:2.5f];
    printf(", set %g\n", [s lineDashPhase]);
    CATransform3D m = CATransform3DMakeTranslation(1, 2, 3);
    NSValue *v = [NSValue valueWithCATransform3D:m];
    printf("NSValue: objCType %s, round trip %d, equal to another of the same %d\n", [v objCType],
           CATransform3DEqualToTransform([v CATransform3DValue], m),
           [v isEqualToValue:[NSValue valueWithCATransform3D:m]]);
    [CATransaction lock];
    [CATransaction unlock];
    printf("CATransaction lock and unlock return\n");
}

/* renderInContext: into a 20 x 20 bitmap whose CTM flips it as UIKit's contexts are: the layer's
   top-left at the bitmap's first row. */
@interface CrossLayer : CALayer
@end
@implementation CrossLayer
- (void)drawInContext:(CGContextRef)ctx {
    CGContextSetRGBFillColor(ctx, 0, 1, 0, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 2, 2));
}
@end
static unsigned char pixels[20 * 20 * 4];
static void pixel(const char *what, int x, int y) {
    const unsigned char *p = pixels + (y * 20 + x) * 4;
    printf("  %s (%d, %d): %u %u %u %u\n", what, x, y, p[0], p[1], p[2], p[3]);
}
static void render(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef ctx = CGBitmapContextCreate(pixels, 20, 20, 8, 80, rgb, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(rgb);
    CGContextTranslateCTM(ctx, 0, 20);
    CGContextScaleCTM(ctx, 1, -1);
    CALayer *root = [CALayer layer], *blue = [CALayer layer], *hidden = [CALayer layer], *clipped = [CALayer layer];
    CrossLayer *drawn = [CrossLayer layer];
    CALayer *overhang = [CALayer layer];
    [root setBounds:CGRectMake(0, 0, 20, 20)];
    [root setBackgroundColor:[[UIColor redColor] CGColor]];
    [blue setFrame:CGRectMake(10, 0, 10, 10)];
    [blue setBackgroundColor:[[UIColor blueColor] CGColor]];
    [blue setOpacity:0.5f];
    [hidden setFrame:CGRectMake(0, 0, 5, 5)];
    [hidden setBackgroundColor:[[UIColor whiteColor] CGColor]];
    [hidden setHidden:YES];
    [drawn setFrame:CGRectMake(0, 10, 4, 4)];
    [clipped setFrame:CGRectMake(10, 10, 5, 5)];
    [clipped setMasksToBounds:YES];
    [clipped setBorderColor:[[UIColor blackColor] CGColor]];
    [clipped setBorderWidth:1];
    [overhang setFrame:CGRectMake(3, 3, 10, 10)];
    [overhang setBackgroundColor:[[UIColor whiteColor] CGColor]];
    [clipped addSublayer:overhang];
    [root setSublayers:[NSArray arrayWithObjects:blue, hidden, drawn, clipped, nil]];
    [root renderInContext:ctx];
    printf("renderInContext:\n");
    pixel("the background", 2, 2);
    pixel("the half-transparent blue sublayer, top right", 15, 2);
    pixel("what the sublayer drew, in its own coordinates", 0, 10);
    pixel("beside it, the background", 3, 12);
    pixel("the border of the clipping layer", 10, 10);
    pixel("its sublayer inside it", 14, 14);
    pixel("its sublayer outside it, clipped", 16, 16);
    CGContextRelease(ctx);

    CGColorRef half = CGColorCreateCopyWithAlpha([[UIColor blueColor] CGColor], 0.25f);
    CGColorRef copy = CGColorCreateCopy(half);
    const CGFloat *c = CGColorGetComponents(copy);
    printf("CGColor: alpha of red %g, copy with alpha 0.25: %g %g %g %g, its copy equal %d\n",
           CGColorGetAlpha([[UIColor redColor] CGColor]), c[0], c[1], c[2], CGColorGetAlpha(half),
           CGColorEqualToColor(copy, half));
    CGColorRelease(copy);
    CGColorRelease(half);
}

/* Layers, animations and timing functions through a keyed archive and back. */
static void archives(void) {
    CALayer *l = [CALayer layer], *sub = [CALayer layer];
    [l setBounds:CGRectMake(0, 0, 30, 40)];
    [l setPosition:CGPointMake(5, 6)];
    [l setAnchorPoint:CGPointMake(0, 1)];
    [l setOpacity:0.5f];
    [l setCornerRadius:4];
    [l setMasksToBounds:YES];
    [l setName:@"archived"];
    [l setAffineTransform:CGAffineTransformMakeScale(2, 3)];
    [sub setName:@"inner"];
    [l addSublayer:sub];
    CALayer *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:l]];
    CGAffineTransform t = [back affineTransform];
    printf("layer from an archive: bounds %g x %g, position %g %g, anchor %g %g, opacity %g, corner %g, masks %d, "
           "name %s, scale %g %g, sublayer %s, its parent %d\n",
           [back bounds].size.width, [back bounds].size.height, [back position].x, [back position].y,
           [back anchorPoint].x, [back anchorPoint].y, [back opacity], [back cornerRadius], [back masksToBounds],
           [[back name] UTF8String], t.a, t.d, [[[[back sublayers] objectAtIndex:0] name] UTF8String],
           [[[back sublayers] objectAtIndex:0] superlayer] == back);
    CABasicAnimation *a = [CABasicAnimation animationWithKeyPath:@"position.x"];
    [a setDuration:2.5];
    [a setToValue:[NSNumber numberWithInt:7]];
    [a setAutoreverses:YES];
    [a setTimingFunction:[CAMediaTimingFunction functionWithControlPoints:0.1f :0.2f :0.3f :0.4f]];
    CABasicAnimation *b = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:a]];
    float p1[2], p2[2];
    [[b timingFunction] getControlPointAtIndex:1 values:p1];
    [[b timingFunction] getControlPointAtIndex:2 values:p2];
    printf("animation from an archive: class %s, key path %s, duration %g, to %d, autoreverses %d, timing %g %g %g %g\n",
           object_getClassName(b), [[b keyPath] UTF8String], [b duration], [[b toValue] intValue], [b autoreverses],
           p1[0], p1[1], p2[0], p2[1]);
}

int main(void) {
    @autoreleasepool {
        constants();
        transforms();
        layer_settings();
        layer_geometry();
        layer_requests();
        layer_copies();
        animation_members();
        render();
        archives();
    }
    return 0;
}
