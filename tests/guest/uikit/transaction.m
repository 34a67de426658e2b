/* CATransaction from the app's side: defaults, nesting, the value search, the implicit frame and
   completion blocks by when their animations end. One line per case; the run loop turns briefly. */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include <math.h>
#include <stdio.h>

static int ran[4];
static void turn(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]]; }
static CABasicAnimation *fade(void) {
    CABasicAnimation *a = [CABasicAnimation animationWithKeyPath:@"opacity"];
    [a setToValue:[NSNumber numberWithFloat:0]];
    return a;
}

int main(void) {
    @autoreleasepool {
        printf("no frame: duration %g disableActions %d timing function nil %d value nil %d block nil %d\n",
               [CATransaction animationDuration], [CATransaction disableActions],
               [CATransaction animationTimingFunction] == nil, [CATransaction valueForKey:@"x"] == nil,
               [CATransaction completionBlock] == nil);
        [CATransaction commit];
        printf("commit with no frame: nothing\n");

        [CATransaction begin];
        [CATransaction setAnimationDuration:1];
        [CATransaction begin];
        [CATransaction setAnimationDuration:2];
        printf("nested: inner %g", [CATransaction animationDuration]);
        [CATransaction commit];
        printf(", outer %g", [CATransaction animationDuration]);
        [CATransaction setValue:@"1.5" forKey:@"animationDuration"];
        printf(", a string that reads as a number %g", [CATransaction animationDuration]);
        [CATransaction setValue:[NSNull null] forKey:@"animationDuration"];
        printf(", an object that is no number %g", [CATransaction animationDuration]);
        [CATransaction setDisableActions:YES];
        printf(", disableActions by key %d\n", [[CATransaction valueForKey:kCATransactionDisableActions] boolValue]);
        NSObject *kept = [[NSObject alloc] init];
        unsigned before = (unsigned)[kept retainCount];
        [CATransaction setValue:kept forKey:@"mine"];
        [CATransaction setValue:kept forKey:@"mine"];
        printf("the same value twice: count +%u\n", (unsigned)[kept retainCount] - before);
        [CATransaction commit];
        printf("after commit: duration %g, value released %d\n", [CATransaction animationDuration],
               [kept retainCount] == before);
        [kept release];

        CALayer *l = [CALayer layer];
        [CATransaction begin];
        [CATransaction setCompletionBlock:^{ ran[0] = 1; }];
        [CATransaction commit];
        [CATransaction begin];
        [CATransaction setCompletionBlock:^{ ran[1] = 1; }];
        CABasicAnimation *later = fade();
        [later setBeginTime:CACurrentMediaTime() + 1000];
        [l addAnimation:later forKey:nil];
        [CATransaction commit];
        [CATransaction begin];
        [CATransaction setCompletionBlock:^{ ran[2] = 1; }];
        CABasicAnimation *forever = fade();
        [forever setRepeatCount:INFINITY];
        [l addAnimation:forever forKey:nil];
        [CATransaction commit];
        [CATransaction setCompletionBlock:^{ ran[3] = 1; }];
        printf("implicit frame: block set %d, not yet run %d\n", [CATransaction completionBlock] != nil, !ran[3]);
        turn();
        turn();
        printf("after run-loop turns: no animation %d, one ending in 1000 s %d, never-ending %d, implicit %d\n",
               ran[0], ran[1], ran[2], ran[3]);
        printf("the implicit frame was committed: block nil %d\n", [CATransaction completionBlock] == nil);
    }
    return 0;
}
