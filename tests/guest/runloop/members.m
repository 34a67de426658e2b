/* The run loop's ordered performs and its other members, and the delayed perform for modes:
   lower orders first, cancels by selector, argument or target, a perform for no mode never sent,
   the CF run loop of an NSRunLoop, and the limit date of a loop with a timer or with nothing. */
#include <math.h>
#include <stdio.h>
#import <Foundation/Foundation.h>
#include <CoreFoundation/CFRunLoop.h>

static void turn(void) {
    [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
}

@interface Sink : NSObject
@end
@implementation Sink
- (void)note:(id)what {
    printf("  sent %s\n", [[what description] UTF8String]);
}
- (void)tick:(NSTimer *)t {
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSRunLoop *loop = [NSRunLoop currentRunLoop];
    Sink *sink = [[Sink alloc] init];
    NSArray *modes = [NSArray arrayWithObject:NSDefaultRunLoopMode];

    printf("getCFRunLoop is CFRunLoopGetCurrent: %d, main: %d\n", [loop getCFRunLoop] == CFRunLoopGetCurrent(),
           [[NSRunLoop mainRunLoop] getCFRunLoop] == CFRunLoopGetMain());

    printf("ordered performs 30, 10, 20 then a delayed one:\n");
    [sink performSelector:@selector(note:) withObject:@"delayed" afterDelay:0];
    [loop performSelector:@selector(note:) target:sink argument:@"order 30" order:30 modes:modes];
    [loop performSelector:@selector(note:) target:sink argument:@"order 10" order:10 modes:modes];
    [loop performSelector:@selector(note:) target:sink argument:@"order 20" order:20 modes:modes];
    turn();

    printf("cancelPerformSelector:target:argument: takes only its argument's perform:\n");
    NSString *keep = @"kept", *drop = @"dropped";
    [loop performSelector:@selector(note:) target:sink argument:drop order:0 modes:modes];
    [loop performSelector:@selector(note:) target:sink argument:keep order:0 modes:modes];
    [loop cancelPerformSelector:@selector(note:) target:sink argument:drop];
    turn();

    printf("cancelPerformSelectorsWithTarget: leaves the delayed performs:\n");
    [loop performSelector:@selector(note:) target:sink argument:@"ordered" order:0 modes:modes];
    [sink performSelector:@selector(note:) withObject:@"delayed, kept" afterDelay:0];
    [loop cancelPerformSelectorsWithTarget:sink];
    turn();

    printf("cancelPreviousPerformRequestsWithTarget: leaves the ordered performs:\n");
    [loop performSelector:@selector(note:) target:sink argument:@"ordered, kept" order:0 modes:modes];
    [sink performSelector:@selector(note:) withObject:@"delayed" afterDelay:0];
    [NSObject cancelPreviousPerformRequestsWithTarget:sink];
    turn();

    printf("afterDelay:inModes: with modes, with an empty array and with nil:\n");
    [sink performSelector:@selector(note:) withObject:@"in modes" afterDelay:0 inModes:modes];
    [sink performSelector:@selector(note:) withObject:@"no modes" afterDelay:0 inModes:[NSArray array]];
    [sink performSelector:@selector(note:) withObject:@"nil modes" afterDelay:0 inModes:nil];
    [loop performSelector:@selector(note:) target:sink argument:@"ordered, no modes" order:0 modes:[NSArray array]];
    turn();
    turn();

    printf("limitDateForMode: with nothing queued: %s\n", [loop limitDateForMode:NSDefaultRunLoopMode] ? "a date" : "nil");
    NSTimer *t = [NSTimer scheduledTimerWithTimeInterval:30 target:sink selector:@selector(tick:) userInfo:nil repeats:NO];
    NSDate *limit = [loop limitDateForMode:NSDefaultRunLoopMode];
    printf("limitDateForMode: with a timer in 30 s: the fire date %d\n",
           limit && fabs([limit timeIntervalSinceDate:[t fireDate]]) < 0.01);
    [t invalidate];
    [loop performSelector:@selector(note:) target:sink argument:@"by acceptInputForMode:beforeDate:" order:0 modes:modes];
    [loop acceptInputForMode:NSDefaultRunLoopMode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];

    [sink release];
    [pool release];
    return 0;
}
