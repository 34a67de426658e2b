/* The main and background run loops from the app's side: the order of deferred work and delayed
   performs across passes, one turn for a past date, filtered cancels, and NSTimer's firing,
   re-arming, lateness, invalidation and -fire. Probe objects log their dealloc, so the lines
   show each release of what the run loop held. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include "log.h"

/* One turn of the main run loop that did work (or a 50 ms wait for some). */
static void turn(void) {
    [[NSRunLoop currentRunLoop] runMode:nil beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
}

@interface Probe : NSObject {
@public
    const char *name;
    int fired;
    NSTimer *last;
    id mode;
    NSTimeInterval moved_at;
}
+ (Probe *)named:(const char *)n;
@end

@implementation Probe
+ (Probe *)named:(const char *)n {
    Probe *p = [[Probe alloc] init];
    p->name = n;
    return p;
}
- (void)dealloc {
    printf("  dealloc %s\n", name);
    [super dealloc];
}
- (void)word:(id)w {
    note(w ? [w UTF8String] : name);
}
- (void)chain:(id)w {
    note("first");
    [self performSelector:@selector(word:) withObject:@"later" afterDelay:0];
}
- (void)tick:(NSTimer *)t {
    fired++;
    last = t;
    if (mode && !strcmp([mode UTF8String], "stop-at-3") && fired == 3) [t invalidate];
    if (mode && !strcmp([mode UTF8String], "move") && fired == 1) {
        moved_at = now();
        [t setFireDate:[NSDate dateWithTimeIntervalSinceNow:0.2]];
    }
}
@end

static void deferred_order(void) {
    dispatch_async(dispatch_get_main_queue(), ^{
        note("A");
        dispatch_async(dispatch_get_main_queue(), ^{ note("C"); });
    });
    dispatch_async(dispatch_get_main_queue(), ^{ note("B"); });
    note("queued");
    turn();
    show("deferred, first pass");
    turn();
    show("deferred, second pass");

    Probe *p = [Probe named:"performer"];
    [p performSelector:@selector(chain:) withObject:nil afterDelay:0];
    [p performSelector:@selector(word:) withObject:@"same-due" afterDelay:0];
    turn();
    show("zero-delay perform from a perform, first pass");
    turn();
    show("zero-delay perform from a perform, second pass");

    dispatch_async(dispatch_get_main_queue(), ^{
        note("X");
        dispatch_async(dispatch_get_main_queue(), ^{ note("Z"); });
    });
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate distantPast]];
    show("runUntilDate: past, one turn");
    turn();
    g_log[0] = 0;

    NSString *arg = [NSString stringWithFormat:@"%s", "kept"];
    NSString *equal = [NSString stringWithFormat:@"%s", "kept"];
    [p performSelector:@selector(word:) withObject:arg afterDelay:0];
    [p performSelector:@selector(word:) withObject:@"cancelled" afterDelay:0];
    [NSObject cancelPreviousPerformRequestsWithTarget:p selector:@selector(word:) object:equal];
    [NSObject cancelPreviousPerformRequestsWithTarget:p selector:@selector(word:) object:@"cancelled"];
    turn();
    show("filtered cancel keeps an equal argument");
    [p performSelector:@selector(word:) withObject:nil afterDelay:10];
    [NSObject cancelPreviousPerformRequestsWithTarget:p];
    printf("cancel all, then the last release:\n");
    [p release];
}

/* Runs the loop in short spans until the probe has fired n times: a loaded machine may give a
   timer fewer turns than a fixed span holds intervals (at most ten seconds). */
static void run_until_fired(Probe *p, int n) {
    NSDate *limit = [NSDate dateWithTimeIntervalSinceNow:10];
    while (p->fired < n && [limit timeIntervalSinceNow] > 0)
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}

static void timers(void) {
    Probe *p = [Probe named:"one-shot target"];
    Probe *info = [Probe named:"one-shot info"];
    NSTimer *t = [NSTimer scheduledTimerWithTimeInterval:0.01 target:p selector:@selector(tick:) userInfo:info
                                                 repeats:NO];
    [p release];
    [info release];
    [t retain];
    printf("one-shot: valid %d, interval %.1f\n", [t isValid], [t timeInterval]);
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    printf("one-shot after 50 ms: valid %d, userInfo %s\n", [t isValid], [t userInfo] ? "kept" : "nil");
    [t release];

    Probe *r = [Probe named:"repeater"];
    r->mode = @"stop-at-3";
    NSTimer *rt = [NSTimer scheduledTimerWithTimeInterval:0.005 target:r selector:@selector(tick:) userInfo:nil
                                                  repeats:YES];
    [rt retain];
    run_until_fired(r, 3);
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    printf("repeating, invalidated by its third callback: fired %d, valid %d\n", r->fired, [rt isValid]);
    [rt release];
    [r release];

    Probe *late = [Probe named:"late"];
    NSTimer *lt = [NSTimer scheduledTimerWithTimeInterval:0.01 target:late selector:@selector(tick:) userInfo:nil
                                                  repeats:YES];
    NSTimeInterval until = now() + 0.1;
    while (now() < until) {
    }
    // Measured from the moments around the turn, not from a later now: a loaded machine may
    // stall anywhere between the firing and the print.
    NSTimeInterval turn_from = now();
    turn();
    NSTimeInterval turn_to = now();
    NSTimeInterval next = [[lt fireDate] timeIntervalSinceReferenceDate];
    printf("ten intervals late: fired %d, next in one interval %d\n", late->fired,
           next > turn_from + 0.002 && next <= turn_to + 0.0101);
    [lt invalidate];
    [late release];

    Probe *mover = [Probe named:"mover"];
    mover->mode = @"move";
    NSTimer *mt = [NSTimer scheduledTimerWithTimeInterval:0.01 target:mover selector:@selector(tick:) userInfo:nil
                                                  repeats:YES];
    run_until_fired(mover, 1);
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.04]];
    // The new date counts from the callback that set it.
    NSTimeInterval moved = [[mt fireDate] timeIntervalSinceReferenceDate] - mover->moved_at;
    printf("setFireDate: in the callback: fired %d, next after the new date plus one interval %d\n", mover->fired,
           moved > 0.19 && moved <= 0.25);
    [mt invalidate];
    [mover release];

    Probe *zero = [Probe named:"zero"];
    NSTimer *zt = [NSTimer scheduledTimerWithTimeInterval:0 target:zero selector:@selector(tick:) userInfo:nil
                                                  repeats:YES];
    turn();
    turn();
    turn();
    printf("interval 0: timeInterval %g, fired in each of three turns %d\n", [zt timeInterval], zero->fired == 3);
    [zt invalidate];
    [zero release];

    Probe *twice = [Probe named:"twice"];
    NSTimer *tt = [NSTimer timerWithTimeInterval:0 target:twice selector:@selector(tick:) userInfo:nil repeats:YES];
    [twice release];
    [tt retain];
    [[NSRunLoop currentRunLoop] addTimer:tt forMode:nil];
    [[NSRunLoop mainRunLoop] addTimer:tt forMode:nil];
    turn();
    printf("scheduled twice: fired once in a turn %d\n", twice->fired == 1);
    printf("invalidate twice:\n");
    [tt invalidate];
    [tt invalidate];
    [[[NSRunLoop alloc] init] addTimer:tt forMode:nil];
    printf("invalid timer not scheduled again: valid %d\n", [tt isValid]);
    [tt release];

    Probe *manual = [Probe named:"manual"];
    NSTimer *ft = [NSTimer scheduledTimerWithTimeInterval:100 target:manual selector:@selector(tick:) userInfo:nil
                                                  repeats:YES];
    NSTimeInterval before = [[ft fireDate] timeIntervalSinceReferenceDate];
    [ft fire];
    printf("-fire repeating: fired %d, valid %d, fire date kept %d\n", manual->fired, [ft isValid],
           [[ft fireDate] timeIntervalSinceReferenceDate] - before < 0.001);
    [ft invalidate];
    NSTimer *once = [NSTimer timerWithTimeInterval:100 target:manual selector:@selector(tick:) userInfo:nil repeats:NO];
    [once fire];
    printf("-fire one-shot: fired %d, valid %d\n", manual->fired, [once isValid]);
    [manual release];
    printf("currentMode: %s\n", [[[NSRunLoop currentRunLoop] currentMode] UTF8String]);
}

static Probe *g_bg;
static int g_bg_result = -1;
static volatile int g_performed;

static void *background(void *arg) {
    (void)arg;
    @autoreleasepool {
        g_bg = [Probe named:"background"];
        [NSTimer scheduledTimerWithTimeInterval:0.01 target:g_bg selector:@selector(tick:) userInfo:nil repeats:NO];
        g_bg_result = [[NSRunLoop currentRunLoop] runMode:nil beforeDate:[NSDate distantFuture]];
        [g_bg performSelector:@selector(word:) onThread:nil withObject:@"on-main" waitUntilDone:YES];
        g_performed = 1;
    }
    return 0;
}

static void secondary(void) {
    pthread_t t;
    pthread_create(&t, 0, background, 0);
    NSTimeInterval give_up = now() + 2;
    while (!g_performed && now() < give_up) turn();
    pthread_join(t, 0);
    printf("secondary runMode:beforeDate: %d after its own timer fired %d; main performed for it: %s\n",
           g_bg_result, g_bg->fired, g_log);
    g_log[0] = 0;
    [g_bg release];
}

int main(void) {
    @autoreleasepool {
        deferred_order();
        timers();
        secondary();
    }
    return 0;
}
