/* Layer animations held still for a screenshot: speed 0 with a timeOffset shows an animation at
   one chosen time whatever the clock says, and a transition with startProgress 0.5 and
   endProgress 0.5001 over 1000 s stays at p = 0.5. The pixels the window must show are in
   frozen_animation.pixels. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <stdlib.h>

static UIColor *rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGFloat c[4] = {r, g, b, a};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    return (UIColor *)CGColorCreate(space, c);
}

static UIView *add_view(UIView *parent, CGRect frame, UIColor *color) {
    UIView *v = [[UIView alloc] initWithFrame:frame];
    if (color) [v setBackgroundColor:color];
    [parent addSubview:v];
    return v;
}

/* An animation of the key path frozen at `offset` seconds of its 1 s duration. */
static CABasicAnimation *frozen(NSString *key_path, id from, id to, CFTimeInterval offset) {
    CABasicAnimation *a = [CABasicAnimation animationWithKeyPath:key_path];
    [a setFromValue:from];
    [a setToValue:to];
    [a setDuration:1];
    [a setSpeed:0];
    [a setTimeOffset:offset];
    return a;
}

/* The square (10, 10) to (90, 90) as four segments, stroked in white 6 points wide, unfilled. */
static CAShapeLayer *add_square(UIView *host) {
    CGMutablePathRef path = CGPathCreateMutable();
    CGPathMoveToPoint(path, NULL, 10, 10);
    CGPathAddLineToPoint(path, NULL, 90, 10);
    CGPathAddLineToPoint(path, NULL, 90, 90);
    CGPathAddLineToPoint(path, NULL, 10, 90);
    CGPathCloseSubpath(path);
    CAShapeLayer *s = [[CAShapeLayer alloc] init];
    [s setBounds:CGRectMake(0, 0, 100, 100)];
    [s setPosition:CGPointMake(50, 50)];
    [s setPath:path];
    [s setFillColor:NULL];
    [s setStrokeColor:(CGColorRef)rgba(1, 1, 1, 1)];
    [s setLineWidth:6];
    [[host layer] addSublayer:s];
    return s;
}

@interface Delegate : NSObject <UIApplicationDelegate>
- (void)frameDrawn:(int)frame;
@end

static Delegate *app_delegate;

/* Draws nothing; tells the delegate about every frame that draws it and asks to be drawn again. */
@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    frames++;
    [self setNeedsDisplay];
    [app_delegate frameDrawn:frames];
}
@end

@implementation Delegate {
    UIWindow *window;
    UIView *pushed;
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    app_delegate = self;
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIColor *white = rgba(1, 1, 1, 1), *red = rgba(1, 0, 0, 1);

    /* Position from (40, 40) to (240, 40) at 25 %: centred at (90, 40), away from its model (280, 40). */
    UIView *moving = add_view(window, CGRectMake(260, 20, 40, 40), red);
    [[moving layer] addAnimation:frozen(@"position", [NSValue valueWithCGPoint:CGPointMake(40, 40)],
                                        [NSValue valueWithCGPoint:CGPointMake(240, 40)], 0.25)
                          forKey:@"move"];

    /* An additive opacity animation from 0 to 0.4 at half time over the model's 0.5: 0.7. */
    UIView *faded = add_view(window, CGRectMake(0, 80, 60, 60), white);
    [faded setAlpha:0.5];
    CABasicAnimation *fade = frozen(@"opacity", [NSNumber numberWithFloat:0], [NSNumber numberWithFloat:0.4], 0.5);
    [fade setAdditive:YES];
    [[faded layer] addAnimation:fade forKey:nil];

    /* A red view that a push from the right turns green (after the first frame, below). */
    pushed = add_view(window, CGRectMake(0, 160, 160, 80), red);

    /* A filled rectangle of a shape layer. */
    UIView *filled = add_view(window, CGRectMake(200, 80, 100, 100), nil);
    CGMutablePathRef rect = CGPathCreateMutable();
    CGPathAddRect(rect, NULL, CGRectMake(10, 10, 60, 40));
    CAShapeLayer *box = [[CAShapeLayer alloc] init];
    [box setBounds:CGRectMake(0, 0, 100, 100)];
    [box setPosition:CGPointMake(50, 50)];
    [box setPath:rect];
    [box setFillColor:(CGColorRef)rgba(0, 0, 1, 1)];
    [[filled layer] addSublayer:box];

    /* strokeEnd animated from 0 to 1, held at half: the first two of the four sides. */
    CAShapeLayer *half = add_square(add_view(window, CGRectMake(0, 300, 100, 100), nil));
    [half addAnimation:frozen(@"strokeEnd", [NSNumber numberWithFloat:0], [NSNumber numberWithFloat:1], 0.5)
                forKey:@"draw"];

    /* strokeStart 0.25 to strokeEnd 0.75: the right and bottom sides as one piece, joined at the corner. */
    CAShapeLayer *middle = add_square(add_view(window, CGRectMake(160, 300, 100, 100), nil));
    [middle setStrokeStart:0.25];
    [middle setStrokeEnd:0.75];

    [window addSubview:[[Ticker alloc] initWithFrame:CGRectMake(319, 479, 1, 1)]];
    [window makeKeyAndVisible];
}
- (void)frameDrawn:(int)frame {
    if (frame == 1) [self performSelector:@selector(push) withObject:nil afterDelay:0];
    if (frame == 8) [self performSelector:@selector(finish) withObject:nil afterDelay:0];
}
/* After a frame showed the red view: the push starts and the view's model turns green. */
- (void)push {
    CATransition *t = [CATransition animation];
    [t setType:kCATransitionPush];
    [t setSubtype:kCATransitionFromRight];
    [t setStartProgress:0.5];
    [t setEndProgress:0.5001];
    [t setDuration:1000];
    [[pushed layer] addAnimation:t forKey:nil];
    [pushed setBackgroundColor:rgba(0, 1, 0, 1)];
}
- (void)finish {
    printf("animations kept: %d\n", (int)[[[[[window subviews] objectAtIndex:0] layer] animationKeys] count]);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
