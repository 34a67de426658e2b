/* CADisplayLink in a launched app: firings over one second (of the links' own timestamps, and at
   least ten firings) at frame intervals 1 and 2, the stored interval and duration, the run loop's
   retain, and a link invalidated or removed by an earlier link's callback in the same frame. One
   line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <stdlib.h>

@interface Counter : NSObject {
@public
    int fired;
    double first, last;
}
- (void)step:(CADisplayLink *)link;
@end
@implementation Counter
- (void)step:(CADisplayLink *)link {
    if (fired == 0) first = [link timestamp];
    last = [link timestamp];
    fired++;
}
@end

static CADisplayLink *removed_link, *invalidated_link;

/* The link at interval 1: once it has fired ten times over at least 0.99 s of its timestamps, the
   counting ends (a loaded machine gives fewer frames a second, and the window grows with it). */
@interface Timing : Counter
@end
@implementation Timing
- (void)step:(CADisplayLink *)link {
    [super step:link];
    if (fired >= 10 && last - first >= 0.99) {
        id app = [[UIApplication sharedApplication] delegate];
        [app performSelector:@selector(stopCounting)];
        [app performSelector:@selector(finish) withObject:nil afterDelay:0];
    }
}
@end

/* On its first firing it removes one later link from its run loop and invalidates another. */
@interface Killer : Counter
@end
@implementation Killer
- (void)step:(CADisplayLink *)link {
    if (fired == 0) {
        [removed_link removeFromRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
        [invalidated_link invalidate];
    }
    [super step:link];
}
@end

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
    Counter *every, *second, *removed, *invalidated;
    CADisplayLink *every_link, *second_link;
}
@end

static CADisplayLink *added(id target) {
    CADisplayLink *l = [CADisplayLink displayLinkWithTarget:target selector:@selector(step:)];
    [l addToRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
    return l;
}

@implementation Delegate
- (void)finish {
    /* Firings over one second. A loaded machine may give the run loop fewer than 60 frames a
       second; the link at interval 2 still fires on at least every other frame that the link at
       interval 1 fires on, and neither fires faster than its rate. */
    printf("interval 1: at most 60 firings a second, and some %d\n",
           every->fired >= 10 && every->fired - 1 <= 61 * (every->last - every->first));
    printf("interval 2: at most 30 a second, at least every other firing of interval 1 %d\n",
           second->fired <= 32 && second->fired <= every->fired && 2 * second->fired + 2 >= every->fired);
    printf("removed by an earlier link's callback: fired that frame only %d\n", removed->fired);
    printf("invalidated by an earlier link's callback: fired %d\n", invalidated->fired);
    exit(0);
}
- (void)stopCounting {
    [every_link invalidate];
    [second_link invalidate];
}
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];

    CADisplayLink *l = [CADisplayLink displayLinkWithTarget:[[Counter new] autorelease] selector:@selector(step:)];
    printf("new link: frameInterval %d, paused %d, timestamp %g\n", (int)[l frameInterval], [l isPaused], [l timestamp]);
    [l setFrameInterval:0];
    printf("frameInterval 0 stored as %d\n", (int)[l frameInterval]);
    [l setFrameInterval:-3];
    printf("frameInterval -3 stored as %d\n", (int)[l frameInterval]);
    [l setFrameInterval:4];
    printf("duration at interval 4: %.9f\n", [l duration]);
    unsigned before = (unsigned)[l retainCount];
    [l addToRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
    [l addToRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
    printf("two adds: retainCount +%u\n", (unsigned)[l retainCount] - before);
    [l removeFromRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
    printf("one remove: retainCount +%u\n", (unsigned)[l retainCount] - before);
    [l setPaused:YES];
    printf("setPaused:YES: %d\n", [l isPaused]);
    CADisplayLink *plain = [[CADisplayLink alloc] init];
    printf("a link without state: frameInterval %d, timestamp %g\n", (int)[plain frameInterval], [plain timestamp]);

    Killer *killer = [Killer new];
    removed = [Counter new];
    invalidated = [Counter new];
    added(killer);
    removed_link = [added(removed) retain];
    invalidated_link = [added(invalidated) retain];

    every = [Timing new];
    second = [Counter new];
    every_link = added(every);
    second_link = added(second);
    [second_link setFrameInterval:2];
    return YES;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
