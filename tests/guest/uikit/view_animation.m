/* UIView animation blocks from a launched app: when completion blocks run (after the duration,
   never for an endless repeat, after one duration with autoreverse, at the delay for duration 0,
   a completion started by a completion a frame later), the model values stored at once, and
   areAnimationsEnabled. A display link counts the frames and ends the app once every completion
   that should run has run, however slowly the frames come. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <objc/message.h>
#include <stdio.h>
#include <stdlib.h>

static int frame;
static NSDate *start;
static UIView *box;
static int outer_returned, stop_seen;
static id app;
static int plain_done, reverse_done, repeat_called, zero_done, order_step;
/* What each completion saw, printed at the end in a fixed order. */
static char lines[6][128];

static double since_start(void) { return [[NSDate date] timeIntervalSinceDate:start]; }

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@end

@implementation Delegate
- (void)stopped {
    stop_seen = 1;
}
- (void)tick:(CADisplayLink *)link {
    frame++;
    int ran = 0;
    for (int i = 0; i < 5; i++) ran += lines[i][0] != 0;
    if (ran == 5) [self finish];
}
- (void)finish {
    for (int i = 0; i < 5; i++) printf("%s\n", lines[i][0] ? lines[i] : "(a completion did not run)");
    printf("repeating animation: completion called %d\n", repeat_called);
    printf("completions in order: autoreverse %d, plain %d\n", reverse_done, plain_done);
    exit(0);
}
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    box = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [window addSubview:box];
    [window makeKeyAndVisible];
    [[CADisplayLink displayLinkWithTarget:self selector:@selector(tick:)] addToRunLoop:[NSRunLoop mainRunLoop]
                                                                               forMode:NSDefaultRunLoopMode];
    start = [[NSDate date] retain];
    app = self;

    printf("animations enabled at start: %d\n", [UIView areAnimationsEnabled]);
    [UIView setAnimationsEnabled:NO];
    printf("after setAnimationsEnabled:NO: %d\n", [UIView areAnimationsEnabled]);
    /* The low byte of the BOOL word counts. */
    ((void (*)(id, SEL, unsigned))objc_msgSend)([UIView class], @selector(setAnimationsEnabled:), 0x100);
    printf("after setAnimationsEnabled:0x100: %d\n", [UIView areAnimationsEnabled]);
    [UIView setAnimationsEnabled:YES];

    [UIView animateWithDuration:0.2 animations:^{
        [box setCenter:CGPointMake(100, 100)];
    }];
    printf("block form: center stored at once %g,%g\n", [box center].x, [box center].y);

    int launch_frame = frame;
    [UIView animateWithDuration:0.2 delay:0 options:UIViewAnimationOptionAutoreverse
                     animations:^{ [box setAlpha:0.5]; }
                     completion:^(BOOL finished) {
                         reverse_done = ++order_step;
                         snprintf(lines[0], 128, "autoreverse: finished %d, waited the duration %d", finished,
                                  since_start() >= 0.2);
                     }];
    [UIView animateWithDuration:0.3 animations:^{ [box setBounds:CGRectMake(0, 0, 40, 40)]; }
                     completion:^(BOOL finished) {
                         plain_done = ++order_step;
                         snprintf(lines[1], 128, "plain: finished %d, waited the duration %d, in a later frame %d",
                                  finished, since_start() >= 0.3, frame > launch_frame);
                     }];
    [UIView animateWithDuration:0.1 delay:0 options:UIViewAnimationOptionRepeat
                     animations:^{ [box setTransform:CGAffineTransformMakeScale(2, 2)]; }
                     completion:^(BOOL finished) { repeat_called = 1; }];
    [UIView animateWithDuration:0 delay:0.1 options:0 animations:^{ [box setCenter:CGPointMake(5, 5)]; }
                     completion:^(BOOL finished) {
                         zero_done = 1;
                         snprintf(lines[2], 128, "duration 0: finished %d, at the delay %d", finished,
                                  since_start() >= 0.1);
                         outer_returned = 0;
                         /* A stop message due at once: the next frame tick sends it before its
                            completions, so the inner completion must come after it. */
                         [UIView beginAnimations:nil context:NULL];
                         [UIView setAnimationDuration:0];
                         [UIView setAnimationDelegate:app];
                         [UIView setAnimationDidStopSelector:@selector(stopped)];
                         [UIView commitAnimations];
                         [UIView animateWithDuration:0 animations:^{}
                                          completion:^(BOOL f) {
                                              snprintf(lines[3], 128,
                                                       "completion from a completion: after the first returned %d, "
                                                       "in a later frame %d",
                                                       outer_returned, stop_seen);
                                          }];
                         outer_returned = 1;
                     }];
    [UIView transitionWithView:box duration:0.05 options:UIViewAnimationOptionTransitionFlipFromLeft
                    animations:nil
                    completion:^(BOOL finished) { snprintf(lines[4], 128, "transition: finished %d", finished); }];
    printf("before the first frame: no completion ran %d\n", !plain_done && !reverse_done && !zero_done);
    return YES;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
