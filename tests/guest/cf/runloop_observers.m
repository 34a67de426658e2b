/* CF run-loop observers and the rest of the run-loop functions: the activities a run tells at its
   documented points (entry, before timers, before sources, before waiting, after waiting, exit),
   observers' order, modes, one-shot and block observers, blocks performed by a run loop, the
   context and order getters and the type identifiers. One line per case. */
#import <Foundation/Foundation.h>
#include "cf_cases.h"

static char g_log[1024];
static void note(const char *what) {
    if (strlen(g_log) + strlen(what) + 3 < sizeof g_log) {
        if (g_log[0]) strcat(g_log, ", ");
        strcat(g_log, what);
    }
}
static void show(const char *label) {
    printf("%s: %s\n", label, g_log[0] ? g_log : "(none)");
    g_log[0] = 0;
}
static const char *activity_name(CFRunLoopActivity a) {
    switch (a) {
    case kCFRunLoopEntry: return "entry";
    case kCFRunLoopBeforeTimers: return "before timers";
    case kCFRunLoopBeforeSources: return "before sources";
    case kCFRunLoopBeforeWaiting: return "before waiting";
    case kCFRunLoopAfterWaiting: return "after waiting";
    case kCFRunLoopExit: return "exit";
    default: return "?";
    }
}

static void record(CFRunLoopObserverRef observer, CFRunLoopActivity activity, void *info) {
    (void)observer, (void)info;
    note(activity_name(activity));
}
static void named(CFRunLoopObserverRef observer, CFRunLoopActivity activity, void *info) {
    (void)observer, (void)activity;
    note((const char *)info);
}
static int g_released;
static const void *retain_replacing(const void *info) {
    (void)info;
    return (const void *)0x1234;
}
static void release_info(const void *info) {
    printf("  release callback with %p\n", info);
    g_released++;
}
static void stop_timer(CFRunLoopTimerRef timer, void *info) {
    (void)timer, (void)info;
    note("timer");
    CFRunLoopStop(CFRunLoopGetMain());
}
static void perform(void *info) { (void)info; }

/* A run of the main run loop for at most a second that the timer or block stops. */
static SInt32 run_once(void) { return CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, 0); }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    CFRunLoopRef main_loop = CFRunLoopGetMain();

    /* type identifiers */
    CFRunLoopObserverContext context = {0, (void *)0x99, retain_replacing, release_info, NULL};
    CFRunLoopObserverRef all = CFRunLoopObserverCreate(NULL, kCFRunLoopAllActivities, 1, 0, record, NULL);
    CFRunLoopTimerContext timer_context = {0, (void *)0x77, NULL, NULL, NULL};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(NULL, CFAbsoluteTimeGetCurrent(), 0, 0, 5, stop_timer, &timer_context);
    CFRunLoopSourceContext source_context = {0, (void *)0x55, NULL, NULL, NULL, NULL, NULL, NULL, NULL, perform};
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(NULL, 3, &source_context);
    printf("type ids match: run loop %d, observer %d, timer %d, source %d\n",
           CFGetTypeID(main_loop) == CFRunLoopGetTypeID(), CFGetTypeID(all) == CFRunLoopObserverGetTypeID(),
           CFGetTypeID(timer) == CFRunLoopTimerGetTypeID(), CFGetTypeID(source) == CFRunLoopSourceGetTypeID());
    printf("type ids differ: %d\n", CFRunLoopGetTypeID() != CFRunLoopObserverGetTypeID() &&
                                        CFRunLoopObserverGetTypeID() != CFRunLoopTimerGetTypeID() &&
                                        CFRunLoopTimerGetTypeID() != CFRunLoopSourceGetTypeID());

    /* getters */
    CFRunLoopObserverRef held = CFRunLoopObserverCreate(NULL, kCFRunLoopEntry | kCFRunLoopExit, 0, 9, record, &context);
    CFRunLoopObserverContext got = {7, NULL, NULL, NULL, NULL};
    CFRunLoopObserverGetContext(held, &got);
    printf("observer: activities %lu, repeats %d, order %ld, valid %d, context version %ld info %p retain %d release %d\n",
           (unsigned long)CFRunLoopObserverGetActivities(held), CFRunLoopObserverDoesRepeat(held),
           (long)CFRunLoopObserverGetOrder(held), CFRunLoopObserverIsValid(held), (long)got.version, got.info,
           got.retain == retain_replacing, got.release == release_info);
    CFRunLoopTimerContext timer_got = {9, NULL, NULL, NULL, NULL};
    CFRunLoopTimerGetContext(timer, &timer_got);
    printf("timer: order %ld, context version %ld info %p\n", (long)CFRunLoopTimerGetOrder(timer),
           (long)timer_got.version, timer_got.info);
    CFRunLoopSourceContext source_got;
    memset(&source_got, 0xFF, sizeof source_got);
    CFRunLoopSourceGetContext(source, &source_got);
    printf("source: order %ld, context version %ld info %p perform %d\n", (long)CFRunLoopSourceGetOrder(source),
           (long)source_got.version, source_got.info, source_got.perform == perform);
    CFRelease(source);
    printf("main run loop waiting: %d\n", CFRunLoopIsWaiting(main_loop));

    /* the activities of one run that a due timer stops */
    CFRunLoopAddObserver(main_loop, all, kCFRunLoopDefaultMode);
    printf("contains in default %d, common %d, other %d\n", CFRunLoopContainsObserver(main_loop, all, kCFRunLoopDefaultMode),
           CFRunLoopContainsObserver(main_loop, all, kCFRunLoopCommonModes),
           CFRunLoopContainsObserver(main_loop, all, CFSTR("OtherMode")));
    CFRunLoopAddTimer(main_loop, timer, kCFRunLoopDefaultMode);
    SInt32 stopped = run_once();
    show("a run the timer stops");
    CFRelease(timer);

    /* a block performed at the next pass, then a run with nothing to do */
    __block int blocks = 0;
    CFRunLoopPerformBlock(main_loop, kCFRunLoopDefaultMode, ^{
        blocks++;
        note("block");
        CFRunLoopStop(CFRunLoopGetMain());
    });
    CFRunLoopPerformBlock(main_loop, CFSTR("OtherMode"), ^{
        blocks += 100;
    });
    printf("block not called before the run: %d\n", blocks == 0);
    run_once();
    show("a run the block stops");
    SInt32 timed_out = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, 0);
    g_log[67] = 0; /* the first turns; how many follow depends on the clock */
    show("an idle run begins");
    printf("returned: stopped %d (kCFRunLoopRunStopped %d), timed out %d (kCFRunLoopRunTimedOut %d)\n", (int)stopped,
           kCFRunLoopRunStopped, (int)timed_out, kCFRunLoopRunTimedOut);
    printf("blocks called: %d (the one for a mode that never runs: never)\n", blocks);
    CFRunLoopRemoveObserver(main_loop, all, kCFRunLoopDefaultMode);
    printf("contains after remove: %d, still valid %d\n", CFRunLoopContainsObserver(main_loop, all, kCFRunLoopDefaultMode),
           CFRunLoopObserverIsValid(all));

    /* order, a one-shot observer, a block observer */
    CFRunLoopObserverRef late = CFRunLoopObserverCreate(NULL, kCFRunLoopEntry, 1, 2, named, &(CFRunLoopObserverContext){0, "order 2", NULL, NULL, NULL});
    CFRunLoopObserverRef early = CFRunLoopObserverCreate(NULL, kCFRunLoopEntry, 1, 1, named, &(CFRunLoopObserverContext){0, "order 1", NULL, NULL, NULL});
    __block CFRunLoopObserverRef seen = NULL;
    CFRunLoopObserverRef handler = CFRunLoopObserverCreateWithHandler(NULL, kCFRunLoopExit, 1, 0,
                                                                      ^(CFRunLoopObserverRef o, CFRunLoopActivity a) {
                                                                          seen = o;
                                                                          note(a == kCFRunLoopExit ? "block exit" : "block ?");
                                                                      });
    CFRunLoopAddObserver(main_loop, late, kCFRunLoopCommonModes);
    CFRunLoopAddObserver(main_loop, early, kCFRunLoopDefaultMode);
    CFRunLoopAddObserver(main_loop, held, kCFRunLoopDefaultMode);
    CFRunLoopAddObserver(main_loop, handler, kCFRunLoopDefaultMode);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    show("entry by order, then exit");
    printf("handler given its observer %d; one-shot valid after its call %d, contained %d\n", seen == handler,
           CFRunLoopObserverIsValid(held), CFRunLoopContainsObserver(main_loop, held, kCFRunLoopDefaultMode));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    show("the one-shot is not called again");
    CFRelease(held);
    printf("released the one-shot: release callbacks %d\n", g_released);

    /* modes: an observer of a mode the run loop does not run, until that mode is made common */
    CFRunLoopObserverInvalidate(early);
    CFRunLoopObserverInvalidate(late);
    CFRunLoopObserverInvalidate(handler);
    printf("invalidated: valid %d, contained %d\n", CFRunLoopObserverIsValid(early),
           CFRunLoopContainsObserver(main_loop, early, kCFRunLoopDefaultMode));
    CFRunLoopObserverRef other = CFRunLoopObserverCreate(NULL, kCFRunLoopEntry, 1, 0, named, &(CFRunLoopObserverContext){0, "other mode", NULL, NULL, NULL});
    CFRunLoopAddObserver(main_loop, other, CFSTR("OtherMode"));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    show("an observer of another mode");
    CFRunLoopAddCommonMode(main_loop, CFSTR("OtherMode"));
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    show("after that mode is made common");
    CFArrayRef modes = CFRunLoopCopyAllModes(main_loop);
    printf("all modes: %ld\n", (long)CFArrayGetCount(modes));
    CFRelease(modes);
    CFRunLoopObserverInvalidate(other);

    /* a timer with a block */
    __block CFRunLoopTimerRef fired_with = NULL;
    CFRunLoopTimerRef block_timer = CFRunLoopTimerCreateWithHandler(NULL, CFAbsoluteTimeGetCurrent(), 0, 0, 4,
                                                                    ^(CFRunLoopTimerRef t) {
                                                                        fired_with = t;
                                                                        CFRunLoopStop(CFRunLoopGetMain());
                                                                    });
    printf("block timer: order %ld\n", (long)CFRunLoopTimerGetOrder(block_timer));
    CFRunLoopAddTimer(main_loop, block_timer, kCFRunLoopDefaultMode);
    run_once();
    printf("block timer fired with itself: %d\n", fired_with == block_timer);
    CFRelease(block_timer);
    CFRelease(all);
    CFRelease(early);
    CFRelease(late);
    CFRelease(handler);
    CFRelease(other);
    [pool release];
    return 0;
}
