/* Layer animations run by the frame tick of a launched app: the delegate's start and stop with
   the private copy as argument, an animation that starts and stops within one tick, one kept by
   removedOnCompletion NO stopping once, a transition's end, and a transaction's completion block.
   Each case waits for its callbacks (for at most a few seconds); one line per event. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <stdlib.h>

static int stops, completions;

@interface Watcher : NSObject {
@public
    const char *name;
    CALayer *layer;
    NSString *key;
}
@end
@implementation Watcher
- (void)animationDidStart:(CAAnimation *)anim {
    if (key) printf("%s started, the layer's copy %d\n", name, anim == [layer animationForKey:key]);
    else printf("%s started\n", name);
}
- (void)animationDidStop:(CAAnimation *)anim finished:(BOOL)flag {
    printf("%s stopped, finished %d\n", name, flag);
    ++stops;
}
@end

static Watcher *watcher(const char *name, CALayer *layer, NSString *key) {
    Watcher *w = [[Watcher alloc] init];
    w->name = name;
    w->layer = layer;
    w->key = key;
    return w;
}

static CABasicAnimation *move(double duration, id delegate) {
    CABasicAnimation *a = [CABasicAnimation animationWithKeyPath:@"position"];
    [a setToValue:[NSValue valueWithCGPoint:CGPointMake(200, 200)]];
    [a setDuration:duration];
    [a setDelegate:delegate];
    return a;
}

/* Runs the run loop until `count` stops have been seen or 5 s have passed. */
static void wait_for_stops(int count) {
    for (int i = 0; i < 500 && stops < count; ++i)
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}

static void keys(const char *what, CALayer *l) {
    NSArray *k = [l animationKeys];
    printf("%s:", what);
    if (!k) printf(" nil");
    for (NSUInteger i = 0; i < [k count]; i++) printf(" %s", [[k objectAtIndex:i] UTF8String]);
    printf("\n");
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIView *view = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    [window addSubview:view];
    [window makeKeyAndVisible];
    CALayer *layer = [view layer];

    CABasicAnimation *mine = move(0.05, watcher("short", layer, @"m"));
    [layer addAnimation:mine forKey:@"m"];
    printf("the app's object is not the layer's: %d\n", [layer animationForKey:@"m"] != mine);
    wait_for_stops(1);
    keys("after the stop", layer);

    /* Shorter than a tick: the first tick sends both callbacks, start first. */
    [layer addAnimation:move(0.0001, watcher("instant", layer, nil)) forKey:@"i"];
    wait_for_stops(2);

    /* Kept when finished: one stop, and the key stays. */
    CABasicAnimation *kept = move(0.05, watcher("kept", layer, @"k"));
    [kept setRemovedOnCompletion:NO];
    [kept setFillMode:kCAFillModeForwards];
    [layer addAnimation:kept forKey:@"k"];
    wait_for_stops(3);
    for (int i = 0; i < 10; ++i) [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
    printf("kept stops once: %d\n", stops == 3);
    keys("kept", layer);
    [layer removeAllAnimations];

    /* A transition ends by the tick too. */
    CATransition *fade = [CATransition animation];
    [fade setDuration:0.05];
    [fade setDelegate:watcher("transition", layer, nil)];
    [layer addAnimation:fade forKey:nil];
    wait_for_stops(4);

    /* A transaction's completion block runs once its animation has ended. */
    [CATransaction begin];
    [CATransaction setCompletionBlock:^{ ++completions; }];
    [layer addAnimation:move(0.05, watcher("in a transaction", layer, nil)) forKey:nil];
    [CATransaction commit];
    wait_for_stops(5);
    for (int i = 0; i < 300 && completions == 0; ++i)
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
    printf("completion block ran: %d\n", completions);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
