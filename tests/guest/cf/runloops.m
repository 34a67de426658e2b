#include <math.h>
/* CF run loops from guest C: timers with their contexts, version-0 sources, CFRunLoopRun and
   RunInMode with Stop, and CF notification callbacks. One line per case. */
#import <Foundation/Foundation.h>
#include "cf_cases.h"
#include <unistd.h>

static int g_fired, g_released;
static const void *retain_replacing(const void *info) {
    (void)info;
    return (const void *)0x1234;
}
static void release_info(const void *info) {
    printf("  release callback with %p\n", info);
    g_released++;
}
static void once(CFRunLoopTimerRef timer, void *info) {
    g_fired++;
    printf("  timer fired with info %p\n", info);
    (void)timer;
}
static CFRunLoopTimerRef g_repeating;
static void repeating(CFRunLoopTimerRef timer, void *info) {
    g_fired++;
    if (g_fired == 1) printf("  repeating: first argument is the timer %d, info %p\n", timer == g_repeating, info);
    if (g_fired == 3) CFRunLoopStop(CFRunLoopGetCurrent());
}

static int g_performs;
static CFRunLoopSourceRef g_source;
static void perform(void *info) {
    g_performs++;
    printf("  perform %d with %s\n", g_performs, (const char *)info);
    if (g_performs == 1) CFRunLoopSourceSignal(g_source);
}
static void schedule(void *info, CFRunLoopRef rl, CFStringRef mode) {
    printf("  schedule %s in %s\n", (const char *)info, CFStringCompare(mode, kCFRunLoopDefaultMode, 0) == 0 ? "default" : "other");
    (void)rl;
}
static void cancel(void *info, CFRunLoopRef rl, CFStringRef mode) {
    printf("  cancel %s in %s\n", (const char *)info, CFStringCompare(mode, kCFRunLoopDefaultMode, 0) == 0 ? "default" : "other");
    (void)rl;
}

static void stop_now(CFRunLoopTimerRef timer, void *info) {
    (void)timer;
    (void)info;
    CFRunLoopStop(CFRunLoopGetMain());
}

static int g_notes;
static CFStringRef g_sender = CFSTR("sender");
static void noted(CFNotificationCenterRef center, void *observer, CFStringRef name, const void *object,
                  CFDictionaryRef info) {
    g_notes++;
    printf("  notification %s to %p, from the sender %d, center given %d\n", TEXT(name), observer, object == g_sender,
           center != NULL);
    (void)info;
}

int main(void) {
    CFRunLoopRef main_loop = CFRunLoopGetMain();
    printf("main run loop is the current one: %d\n", main_loop == CFRunLoopGetCurrent());
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    printf("absolute time after 2020: %d\n", now > 600000000.0);

    /* a timer in the past with interval 0 fires once at the next pass */
    CFRunLoopTimerContext ctx = {0, (void *)0x42, retain_replacing, release_info, NULL};
    CFRunLoopTimerRef t = CFRunLoopTimerCreate(NULL, now - 10, 0, 0, 0, once, &ctx);
    CFRunLoopAddTimer(main_loop, t, kCFRunLoopDefaultMode);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("past timer fired %d times\n", g_fired);
    CFRelease(t);
    printf("after the last release: release callbacks %d\n", g_released);

    /* a repeating timer ends CFRunLoopRun through CFRunLoopStop */
    g_fired = 0;
    g_repeating = CFRunLoopTimerCreate(NULL, CFAbsoluteTimeGetCurrent(), 0.01, 0, 0, repeating, NULL);
    CFRunLoopAddTimer(main_loop, g_repeating, kCFRunLoopCommonModes);
    CFRunLoopRun();
    printf("CFRunLoopRun returned after %d firings\n", g_fired);
    CFRunLoopTimerInvalidate(g_repeating);
    CFRelease(g_repeating);

    /* A timer taken off the run loop stays valid and fires again once it is added back. */
    g_fired = 0;
    CFRunLoopTimerRef off = CFRunLoopTimerCreate(NULL, CFAbsoluteTimeGetCurrent() - 1, 0, 0, 0, once, NULL);
    CFRunLoopAddTimer(main_loop, off, kCFRunLoopDefaultMode);
    printf("contains the added timer %d\n", CFRunLoopContainsTimer(main_loop, off, kCFRunLoopDefaultMode));
    CFRunLoopRemoveTimer(main_loop, off, kCFRunLoopDefaultMode);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("removed timer: fired %d, valid %d, contained %d\n", g_fired, CFRunLoopTimerIsValid(off),
           CFRunLoopContainsTimer(main_loop, off, kCFRunLoopDefaultMode));
    CFRunLoopAddTimer(main_loop, off, kCFRunLoopDefaultMode);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("added back: fired %d\n", g_fired);
    CFRelease(off);

    /* sources */
    CFRunLoopSourceContext sc = {0};
    sc.info = "src";
    sc.perform = perform;
    sc.schedule = schedule;
    sc.cancel = cancel;
    g_source = CFRunLoopSourceCreate(NULL, 0, &sc);
    CFRunLoopAddSource(main_loop, g_source, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(main_loop, g_source, kCFRunLoopCommonModes);
    CFRunLoopSourceSignal(g_source);
    CFRunLoopSourceSignal(g_source);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("signalled twice, then again inside perform: %d performs\n", g_performs);
    printf("ContainsSource while added: %d\n", CFRunLoopContainsSource(main_loop, g_source, kCFRunLoopDefaultMode));
    CFRunLoopRemoveSource(main_loop, g_source, kCFRunLoopCommonModes);
    CFRunLoopSourceSignal(g_source);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("still listed in one mode: %d performs\n", g_performs);
    CFRunLoopSourceSignal(g_source);
    CFRunLoopSourceInvalidate(g_source);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, 0);
    printf("invalidated while signalled: %d performs, valid %d\n", g_performs, CFRunLoopSourceIsValid(g_source));
    CFRelease(g_source);

    /* RunInMode times out */
    CFAbsoluteTime before = CFAbsoluteTimeGetCurrent();
    SInt32 r = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, 0);
    CFAbsoluteTime took = CFAbsoluteTimeGetCurrent() - before;
    printf("RunInMode(0.5) answers %d after at least 0.45 s: %d\n", (int)r, took >= 0.45);
    CFRunLoopTimerRef stopper = CFRunLoopTimerCreate(NULL, CFAbsoluteTimeGetCurrent(), 0, 0, 0, stop_now, NULL);
    CFRunLoopAddTimer(main_loop, stopper, kCFRunLoopDefaultMode);
    before = CFAbsoluteTimeGetCurrent();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30, 0);
    printf("Stop from a timer ends RunInMode early: %d\n", CFAbsoluteTimeGetCurrent() - before < 5);
    CFRelease(stopper);

    /* notifications */
    CFNotificationCenterRef center = CFNotificationCenterGetLocalCenter();
    CFNotificationCenterAddObserver(center, (void *)0x10, noted, NULL, g_sender, 0);
    CFNotificationCenterAddObserver(center, (void *)0x20, noted, CFSTR("Ping"), NULL, 0);
    CFNotificationCenterAddObserver(center, (void *)0x20, noted, CFSTR("Ping"), NULL, 0);
    printf("posting Ping from the sender:\n");
    [[NSNotificationCenter defaultCenter] postNotificationName:@"Ping" object:(id)g_sender];
    CFNotificationCenterRemoveEveryObserver(center, (void *)0x20);
    printf("after removing 0x20, posting Other from the sender:\n");
    [[NSNotificationCenter defaultCenter] postNotificationName:@"Other" object:(id)g_sender];
    printf("callbacks: %d\n", g_notes);

    /* what a run loop and its timers tell */
    CFRunLoopRef here = CFRunLoopGetMain();
    printf("next timer fire date with none: %g\n", CFRunLoopGetNextTimerFireDate(here, kCFRunLoopDefaultMode));
    CFAbsoluteTime at = CFAbsoluteTimeGetCurrent() + 60;
    CFRunLoopTimerRef repeating = CFRunLoopTimerCreate(NULL, at, 2.5, 0, 0, stop_now, NULL);
    CFRunLoopTimerRef once = CFRunLoopTimerCreate(NULL, at + 30, 0, 0, 0, stop_now, NULL);
    CFRunLoopAddTimer(here, repeating, kCFRunLoopDefaultMode);
    CFRunLoopAddTimer(here, once, kCFRunLoopDefaultMode);
    printf("repeating: interval %g, repeats %d; once: interval %g, repeats %d\n", CFRunLoopTimerGetInterval(repeating),
           CFRunLoopTimerDoesRepeat(repeating), CFRunLoopTimerGetInterval(once), CFRunLoopTimerDoesRepeat(once));
    printf("next fire dates within 0.01 s: timer %d, run loop's earliest %d\n",
           fabs(CFRunLoopTimerGetNextFireDate(repeating) - at) < 0.01,
           fabs(CFRunLoopGetNextTimerFireDate(here, kCFRunLoopDefaultMode) - at) < 0.01);
    CFRunLoopTimerInvalidate(repeating);
    CFRunLoopTimerInvalidate(once);
    CFRelease(repeating);
    CFRelease(once);
    CFStringRef mode = CFRunLoopCopyCurrentMode(here);
    CFArrayRef modes = CFRunLoopCopyAllModes(here);
    printf("current mode is the default %d, all modes %ld\n", CFEqual(mode, kCFRunLoopDefaultMode),
           (long)CFArrayGetCount(modes));
    CFRelease(mode);
    CFRelease(modes);
    return 0;
}
