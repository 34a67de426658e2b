/* Core Animation layers from the app's side: geometry of standalone and view-backed layers, the
   layer tree with its reference counts, appearance defaults and view-backed paths, freeing, and
   gradient layers. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <math.h>
#include <stdio.h>

@interface UIView (LayerTest)
- (CALayer *)layer;
- (CGPoint)center;
- (CGFloat)alpha;
- (UIColor *)backgroundColor;
@end

/* A view that counts its removals, so the layer's view-backed path shows it sent the message. */
@interface CountingView : UIView
@end
static int removals = 0;
@implementation CountingView
- (void)removeFromSuperview {
    removals++;
    [super removeFromSuperview];
}
@end

/* A colour that is no plain colour: the layer must not hand it to the view. */
@interface OddColor : NSObject
@end
@implementation OddColor
@end

static void rect(const char *what, CGRect r) {
    printf("%s %g, %g, %g, %g\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static unsigned rc(id o) { return (unsigned)[o retainCount]; }
static CATransform3D identity3d(void) {
    CATransform3D m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return m;
}
/* The sublayers as indexes into the given layers (? for any other). */
static void order(const char *what, NSArray *got, CALayer **names, int n) {
    printf("%s", what);
    if (!got) printf(" nil");
    for (NSUInteger i = 0; i < [got count]; i++) {
        id l = [got objectAtIndex:i];
        int k = -1;
        for (int j = 0; j < n; j++)
            if (names[j] == l) k = j;
        if (k < 0) printf(" ?");
        else printf(" %d", k);
    }
    printf("\n");
}

static void geometry(void) {
    CALayer *l = [CALayer layer];
    CATransform3D m = [l transform];
    CGPoint a = [l anchorPoint];
    rect("new layer: frame", [l frame]);
    printf("new layer: anchor %g, %g, transform %g %g %g %g m33 %g m44 %g\n", a.x, a.y, m.m11, m.m12, m.m21, m.m22,
           m.m33, m.m44);

    [l setBounds:CGRectMake(0, 0, 100, 50)];
    [l setPosition:CGPointMake(10, 20)];
    rect("bounds 100x50 at 10,20: frame", [l frame]);
    [l setAnchorPoint:CGPointMake(0, 0)];
    CGPoint p = [l position];
    rect("anchor 0,0: frame", [l frame]);
    printf("anchor 0,0: position %g, %g\n", p.x, p.y);

    [l setAnchorPoint:CGPointMake(0.5, 0.5)];
    [l setAffineTransform:CGAffineTransformMake(2, 0, 0, 3, 0, 0)];
    rect("scale 2x3: frame", [l frame]);
    [l setFrame:CGRectMake(10, 20, 100, 50)];
    p = [l position];
    CGRect b = [l bounds];
    CGAffineTransform t = [l affineTransform];
    printf("setFrame: 10,20,100,50 under scale: position %g, %g, bounds size %g x %g, scale kept %g %g\n", p.x, p.y,
           b.size.width, b.size.height, t.a, t.d);

    /* A NaN coordinate is skipped in the box, not spread over it. */
    [l setAffineTransform:CGAffineTransformMake(1, 0, 0, 1, 0, NAN)];
    CGRect f = [l frame];
    printf("ty NaN: frame x %g, width %g, y is NaN %d\n", f.origin.x, f.size.width, f.origin.y != f.origin.y);

    CATransform3D persp = identity3d();
    persp.m11 = 2;
    persp.m34 = -0.002f;
    persp.m43 = 7;
    persp.m41 = 5;
    [l setTransform:persp];
    m = [l transform];
    printf("setTransform: with m34, m43: m11 %g m41 %g m34 %g m43 %g m33 %g\n", m.m11, m.m41, m.m34, m.m43, m.m33);

    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 40, 20)];
    CALayer *vl = [v layer];
    [vl setPosition:CGPointMake(100, 200)];
    CGPoint c = [v center];
    printf("view layer setPosition: view center %g, %g\n", c.x, c.y);
    [vl setAnchorPoint:CGPointMake(0, 0)];
    rect("view layer setAnchorPoint: view frame", [v frame]);
    [vl setBounds:CGRectMake(0, 0, 60, 30)];
    rect("view layer setBounds: layer frame", [vl frame]);
    [vl setFrame:CGRectMake(1, 2, 3, 4)];
    rect("view layer setFrame: view frame", [v frame]);
    [v release];
}

static void tree(void) {
    CALayer *parent = [CALayer layer];
    CALayer *l[4];
    for (int i = 0; i < 4; i++) l[i] = [CALayer layer];
    order("no sublayers:", [parent sublayers], l, 4);
    [parent addSublayer:l[0]];
    [parent addSublayer:l[1]];
    [parent insertSublayer:l[2] atIndex:7];
    order("index 7 appends:", [parent sublayers], l, 4);
    /* Counts are taken before sublayers is asked again: each answer holds its own references. */
    unsigned before = rc(l[2]);
    [parent addSublayer:l[2]];
    int change = (int)rc(l[2]) - (int)before;
    order("re-adding the last:", [parent sublayers], l, 4);
    printf("re-adding the last: count change %d\n", change);
    [parent addSublayer:l[0]];
    order("re-adding the first:", [parent sublayers], l, 4);
    [parent insertSublayer:l[3] above:l[1]];
    order("above 1:", [parent sublayers], l, 4);
    [parent insertSublayer:l[3] below:l[2]];
    order("below 2:", [parent sublayers], l, 4);
    [parent insertSublayer:l[3] below:parent];
    order("below a stranger:", [parent sublayers], l, 4);
    [parent insertSublayer:l[3] above:parent];
    order("above a stranger:", [parent sublayers], l, 4);
    printf("superlayer: %d, of the parent nil %d\n", [l[3] superlayer] == parent, [parent superlayer] == nil);

    CALayer *outsider = [CALayer layer];
    [parent replaceSublayer:[CALayer layer] with:outsider];
    printf("replacing a stranger: outsider has superlayer %d\n", [outsider superlayer] != nil);
    [l[1] retain];
    before = rc(l[1]);
    [parent replaceSublayer:l[1] with:outsider];
    order("replace 1 by outsider:", [parent sublayers], l, 4);
    printf("replaced: old superlayer nil %d, count change %d, new at old place %d\n", [l[1] superlayer] == nil,
           (int)rc(l[1]) - (int)before, [[parent sublayers] objectAtIndex:0] == outsider);
    before = rc(outsider);
    [parent replaceSublayer:outsider with:outsider];
    printf("replace with itself: still there %d, count change %d\n", [outsider superlayer] == parent,
           (int)rc(outsider) - (int)before);
    [l[1] release];
    [parent addSublayer:nil];
    printf("adding nil: %u sublayers\n", (unsigned)[[parent sublayers] count]);

    [l[0] retain];
    before = rc(l[0]);
    [l[0] removeFromSuperlayer];
    printf("removeFromSuperlayer: count change %d, superlayer nil %d\n", (int)rc(l[0]) - (int)before,
           [l[0] superlayer] == nil);
    [l[0] release];

    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    UIView *s1 = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    CountingView *s2 = [[CountingView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    CALayer *own = [CALayer layer];
    [[v layer] addSublayer:own];
    [v addSubview:s1];
    [v addSubview:s2];
    CALayer *names[4] = {[s1 layer], [s2 layer], own, [v layer]};
    order("view with two subviews and a layer:", [[v layer] sublayers], names, 4);
    printf("superlayers: subview's is the view's %d, standalone's is the view's %d\n",
           [[s1 layer] superlayer] == [v layer], [own superlayer] == [v layer]);
    [[s2 layer] removeFromSuperlayer];
    printf("view layer removeFromSuperlayer: removals %d, subviews %u, superview nil %d\n", removals,
           (unsigned)[[v subviews] count], [s2 superview] == nil);
    [[v layer] addSublayer:[s2 layer]];
    printf("view layer addSublayer: subviews %u, last is it %d\n", (unsigned)[[v subviews] count],
           [[v subviews] lastObject] == s2);
    [[v layer] insertSublayer:[s2 layer] atIndex:0];
    printf("view layer insertSublayer:atIndex:0: first is it %d\n", [[v subviews] objectAtIndex:0] == s2);
    [s1 release];
    [s2 release];
    [v release];
}

static void appearance(void) {
    CALayer *l = [[CALayer alloc] init];
    CGSize so = [l shadowOffset];
    printf("defaults: opacity %g shadowOpacity %g shadowRadius %g shadowOffset %g, %g cornerRadius %g borderWidth %g "
           "masksToBounds %d hidden %d zPosition %g\n",
           [l opacity], [l shadowOpacity], [l shadowRadius], so.width, so.height, [l cornerRadius], [l borderWidth],
           [l masksToBounds], [l isHidden], [l zPosition]);
    printf("defaults: objects nil %d\n", [l backgroundColor] == NULL && [l borderColor] == NULL &&
                                             [l shadowColor] == NULL && [l mask] == nil && [l name] == nil &&
                                             [l contentsGravity] == nil && [l delegate] == nil);
    NSMutableString *name = [NSMutableString stringWithString:@"first"];
    [l setName:name];
    [name appendString:@"+more"];
    printf("mutable name: same object %d, reads %s\n", [l name] == name, [[l name] UTF8String]);
    printf("filters: %s %s, the constant itself %d", [[l magnificationFilter] UTF8String],
           [[l minificationFilter] UTF8String], [l magnificationFilter] == kCAFilterLinear);
    [l setMagnificationFilter:kCAFilterNearest];
    [l setMinificationFilter:kCAFilterTrilinear];
    printf("; set: %s %s\n", [[l magnificationFilter] UTF8String], [[l minificationFilter] UTF8String]);
    UIColor *red = [UIColor colorWithRed:1 green:0 blue:0 alpha:1];
    unsigned before = rc(red);
    [l setBorderColor:(CGColorRef)red];
    [l setBorderColor:(CGColorRef)red];
    printf("borderColor: stored twice, count change %d\n", (int)rc(red) - (int)before);
    [l setOpacity:2];
    [l setCornerRadius:-1];
    printf("unvalidated: opacity %g cornerRadius %g\n", [l opacity], [l cornerRadius]);
    [l release];
    printf("freed layer: borderColor count back %d\n", rc(red) == before);

    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    CALayer *vl = [v layer];
    [vl setOpacity:0.5f];
    printf("view layer opacity 0.5: view alpha %g, layer opacity %g\n", [v alpha], [vl opacity]);
    [vl setHidden:YES];
    printf("view layer hidden: layer %d\n", [vl isHidden]);
    [vl setBackgroundColor:(CGColorRef)red];
    printf("view layer plain colour: the view has it %d, layer answers it %d\n", [v backgroundColor] == red,
           (id)[vl backgroundColor] == red);
    UIColor *pattern = [UIColor colorWithPatternImage:[UIImage imageWithCGImage:NULL]];
    [vl setBackgroundColor:(CGColorRef)pattern];
    UIColor *bg = [v backgroundColor];
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [bg getRed:&r green:&g blue:&b alpha:&a];
    printf("view layer pattern colour: view colour is new %d, %g %g %g %g\n", bg != nil && bg != pattern, r, g, b, a);
    OddColor *odd = [[OddColor alloc] init];
    [vl setBackgroundColor:(CGColorRef)odd];
    bg = [v backgroundColor];
    printf("view layer other object: view colour is a new colour %d\n",
           bg != nil && (id)bg != odd && [bg isKindOfClass:[UIColor class]]);
    [vl setBackgroundColor:NULL];
    printf("view layer nil colour: view colour nil %d\n", [v backgroundColor] == nil);
    printf("view layer delegate: the view %d\n", [vl delegate] == v);
    [odd release];

    /* A layer that outlives its view acts as a free standalone layer. */
    [vl retain];
    [v release];
    rect("layer after its view: frame", [vl frame]);
    [vl setPosition:CGPointMake(3, 4)];
    [vl setOpacity:0.25f];
    CGPoint p = [vl position];
    printf("layer after its view: position %g, %g, opacity %g, delegate nil %d\n", p.x, p.y, [vl opacity],
           [vl delegate] == nil);
    [vl release];

    CALayer *parent = [[CALayer alloc] init];
    CALayer *s1 = [CALayer layer], *s2 = [CALayer layer];
    [parent addSublayer:s1];
    [parent addSublayer:s2];
    [s1 retain];
    [s2 retain];
    unsigned c1 = rc(s1), c2 = rc(s2);
    [parent release];
    printf("freed parent: counts -%d -%d, superlayers nil %d %d\n", (int)(c1 - rc(s1)), (int)(c2 - rc(s2)),
           [s1 superlayer] == nil, [s2 superlayer] == nil);
    [s1 release];
    [s2 release];
}

static void gradient(void) {
    CAGradientLayer *gl = [CAGradientLayer layer];
    CGPoint s = [gl startPoint], e = [gl endPoint];
    printf("new gradient: start %g, %g end %g, %g colors nil %d locations nil %d\n", s.x, s.y, e.x, e.y,
           [gl colors] == nil, [gl locations] == nil);
    NSMutableArray *colors = [NSMutableArray arrayWithObject:[UIColor colorWithRed:1 green:0 blue:0 alpha:1]];
    [gl setColors:colors];
    [colors addObject:[UIColor colorWithRed:0 green:0 blue:1 alpha:1]];
    printf("setColors: a copy: %u colours, same object %d\n", (unsigned)[[gl colors] count], [gl colors] == colors);
    [gl setLocations:[NSArray arrayWithObject:[NSNumber numberWithFloat:0.25f]]];
    printf("locations: %g\n", [[[gl locations] objectAtIndex:0] floatValue]);
    CAGradientLayer *lazy = [[CAGradientLayer alloc] init];
    [lazy setStartPoint:CGPointMake(0, 0)];
    e = [lazy endPoint];
    printf("start point set first: end %g, %g\n", e.x, e.y);
    [lazy release];
}

int main(void) {
    geometry();
    tree();
    appearance();
    gradient();
    return 0;
}
