/* The compositor seen in screenshots: one scene per build (SCENE_VIEWS, SCENE_GRADIENT,
   SCENE_FRAMES), each a window under UIApplicationMain. The pixels the scenes must show are in the
   .pixels files beside this one; what the app counts is printed before it exits. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <stdlib.h>

static UIColor *rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGFloat c[4] = {r, g, b, a};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    return (UIColor *)CGColorCreate(space, c);
}

static __attribute__((unused)) UIView *add_view(UIView *parent, CGRect frame, UIColor *color) {
    UIView *v = [[UIView alloc] initWithFrame:frame];
    if (color) [v setBackgroundColor:color];
    [parent addSubview:v];
    return v;
}

static __attribute__((unused)) CALayer *add_layer(CALayer *parent, CGRect bounds, CGPoint position, UIColor *color) {
    CALayer *l = [[CALayer alloc] init];
    [l setBounds:bounds];
    [l setPosition:position];
    if (color) [l setBackgroundColor:(CGColorRef)color];
    [parent addSublayer:l];
    return l;
}

@interface Delegate : NSObject <UIApplicationDelegate> {
@public
    UIWindow *window;
}
- (void)frameDrawn:(int)frame;
@end

static Delegate *app_delegate;

/* Draws nothing; counts the frames that draw it and asks to be drawn again each time. */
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

/* Fills its bounds with a colour and counts its drawRect: calls. */
@interface FillView : UIView {
@public
    int draws;
    CGFloat red, green, blue;
}
@end
@implementation FillView
- (void)drawRect:(CGRect)rect {
    draws++;
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), red, green, blue, 1);
    UIRectFill([self bounds]);
}
@end

/* A layer delegate that paints its layer blue and counts the calls. */
@interface Painter : NSObject {
@public
    int draws;
}
@end
@implementation Painter
- (void)drawLayer:(CALayer *)layer inContext:(CGContextRef)ctx {
    draws++;
    CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
    CGContextFillRect(ctx, [layer bounds]);
}
@end

@implementation Delegate {
    FillView *drawn, *wide, *frame_view;
    Painter *painter;
    CALayer *painted;
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    app_delegate = self;
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIColor *white = rgba(1, 1, 1, 1), *red = rgba(1, 0, 0, 1), *green = rgba(0, 1, 0, 1), *blue = rgba(0, 0, 1, 1);
#if defined(SCENE_VIEWS)
    /* A 0.5 view in a 0.5 view: white at a quarter. */
    UIView *outer = add_view(window, CGRectMake(0, 0, 100, 100), nil);
    [outer setAlpha:0.5];
    [add_view(outer, CGRectMake(0, 0, 100, 100), white) setAlpha:0.5];
    /* A hidden view and a view of alpha 0 hide their visible children; a plain one beside them. */
    [add_view(window, CGRectMake(100, 0, 50, 50), white) setHidden:YES];
    add_view([[window subviews] lastObject], CGRectMake(0, 0, 50, 50), white);
    [add_view(window, CGRectMake(150, 0, 50, 50), nil) setAlpha:0];
    add_view([[window subviews] lastObject], CGRectMake(0, 0, 50, 50), white);
    add_view(window, CGRectMake(200, 0, 50, 50), white);
    /* A 200 x 200 pixel image at contentsScale 2 in a 100 x 50 view, aspect fit. */
    CGContextRef ctx = CGBitmapContextCreate(NULL, 200, 200, 8, 800, CGColorSpaceCreateDeviceRGB(),
                                             kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 200, 200));
    UIView *fit = add_view(window, CGRectMake(0, 120, 100, 50), nil);
    [fit setContentMode:1];  /* aspect fit */
    [[fit layer] setContents:(id)CGBitmapContextCreateImage(ctx)];
    [[fit layer] setContentsScale:2];
    /* drawRect: once, then once more after one setNeedsDisplay; a view too wide to draw. */
    drawn = [[FillView alloc] initWithFrame:CGRectMake(120, 120, 50, 50)];
    drawn->green = 1;
    [window addSubview:drawn];
    wide = [[FillView alloc] initWithFrame:CGRectMake(0, 200, 3000, 10)];
    wide->red = wide->green = wide->blue = 1;
    [window addSubview:wide];
    /* A standalone layer masking to its bounds clips its sublayer, not its own border. */
    UIView *host = add_view(window, CGRectMake(200, 120, 100, 100), nil);
    CALayer *mask = add_layer([host layer], CGRectMake(0, 0, 50, 50), CGPointMake(25, 25), nil);
    [mask setMasksToBounds:YES];
    [mask setBorderWidth:5];
    [mask setBorderColor:(CGColorRef)blue];
    add_layer(mask, CGRectMake(0, 0, 50, 50), CGPointMake(50, 50), red);
    /* zPosition 1 is drawn over zPosition 0 whatever the list order. */
    UIView *z = add_view(window, CGRectMake(0, 250, 100, 100), nil);
    [add_layer([z layer], CGRectMake(0, 0, 60, 60), CGPointMake(30, 30), red) setZPosition:1];
    add_layer([z layer], CGRectMake(0, 0, 60, 60), CGPointMake(50, 50), green);
    /* 34 nested standalone layers: the 33rd (green) is drawn, the 34th (red, beside it) is not. */
    UIView *deep = add_view(window, CGRectMake(150, 250, 100, 100), nil);
    CALayer *level = [deep layer];
    for (int i = 1; i <= 34; i++)
        level = add_layer(level, CGRectMake(0, 0, 10, 10), CGPointMake(i == 34 ? 25 : 5, 5),
                          i == 33 ? green : i == 34 ? red : nil);
    /* A standalone layer drawn by its delegate: once, then once more after one setNeedsDisplay. */
    UIView *canvas = add_view(window, CGRectMake(260, 260, 50, 50), nil);
    painter = [[Painter alloc] init];
    painted = add_layer([canvas layer], CGRectMake(0, 0, 50, 50), CGPointMake(25, 25), nil);
    [painted setDelegate:painter];
#elif defined(SCENE_GRADIENT)
    /* A full-screen gradient from red at the top to blue at the bottom. */
    UIView *host = add_view(window, CGRectMake(0, 0, 320, 480), nil);
    CAGradientLayer *g = [[CAGradientLayer alloc] init];
    [g setBounds:CGRectMake(0, 0, 320, 480)];
    [g setPosition:CGPointMake(160, 240)];
    [g setColors:[NSArray arrayWithObjects:(id)red, (id)blue, nil]];
    [[host layer] addSublayer:g];
    (void)white, (void)green;
#elif defined(SCENE_FRAMES)
    /* Frame k shows the grey 2k / 255. */
    frame_view = [[FillView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    frame_view->red = frame_view->green = frame_view->blue = 2.0 / 255;
    [window addSubview:frame_view];
    (void)white, (void)red, (void)green, (void)blue;
#endif
    [window addSubview:[[Ticker alloc] initWithFrame:CGRectMake(319, 479, 1, 1)]];
    [window makeKeyAndVisible];
}
- (void)frameDrawn:(int)frame {
#if defined(SCENE_FRAMES)
    frame_view->red = frame_view->green = frame_view->blue = 2.0 * (frame + 1) / 255;
    [frame_view setNeedsDisplay];
    if (frame == 125) [self performSelector:@selector(finish) withObject:nil afterDelay:0];
#else
    if (frame == 2) {
        [drawn setNeedsDisplay];
        [painted setNeedsDisplay];
    }
    if (frame == 8) [self performSelector:@selector(finish) withObject:nil afterDelay:0];
#endif
}
- (void)finish {
#if defined(SCENE_VIEWS)
    printf("drawRect: calls after one setNeedsDisplay: %d\n", drawn->draws);
    printf("drawRect: calls of the 3000-point view: %d\n", wide->draws);
    printf("drawLayer:inContext: calls after one setNeedsDisplay: %d\n", painter->draws);
#endif
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
