/* NSThread: starting, entry messages, the current and main thread objects, priorities, the
   thread dictionary, sleeps, +exit, cancellation, background performs and a joinable pthread that
   asked for its NSThread object. One line per case. */
#import <Foundation/Foundation.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>

static volatile int ran_with, subclass_main_ran, background_ran, exit_reached_after, cancelled_seen;
static volatile int secondary_is_main, secondary_current_matches, on_thread_ran;
static NSThread *observed, *runloop_thread;
static volatile int runloop_ready, first_checked;

static void let_threads_run(void) { [NSThread sleepForTimeInterval:0.05]; }

static void try_start(NSThread *t, const char *label) {
    @try {
        [t start];
        printf("%s: started\n", label);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", label, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

@interface Worker : NSObject
@end
@implementation Worker
- (void)runWith:(NSNumber *)n {
    // The main thread's turn can end right after -start on a loaded host: wait until it has
    // looked at the thread before its first turn.
    while (!first_checked) [NSThread sleepForTimeInterval:0.001];
    ran_with = [n intValue];
    secondary_is_main = [NSThread isMainThread];
    secondary_current_matches = [NSThread currentThread] == observed;
}
- (void)background:(NSNumber *)n { background_ran = [n intValue]; }
- (void)exitEarly { [NSThread exit]; exit_reached_after = 1; }
- (void)watchCancel {
    while (![[NSThread currentThread] isCancelled]) [NSThread sleepForTimeInterval:0.001];
    cancelled_seen = 1;
}
- (void)serveRunLoop {
    runloop_ready = 1;
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.5]];
}
- (void)onThread:(NSNumber *)n { on_thread_ran = [n intValue] + ([NSThread currentThread] == runloop_thread); }
- (void)sleepForever { [NSThread sleepUntilDate:[NSDate distantFuture]]; }
@end

@interface OwnMain : NSThread
@end
@implementation OwnMain
- (void)main {
    [super main];  // no target: nothing
    subclass_main_ran = 1;
}
@end

static void *ask_for_thread(void *arg) {
    (void)arg;
    return [NSThread currentThread] != nil ? (void *)42 : (void *)1;
}

int main(void) {
    @autoreleasepool {
        Worker *w = [[Worker alloc] init];

        NSThread *t = [[NSThread alloc] initWithTarget:w selector:@selector(runWith:) object:@7];
        observed = t;
        [t start];
        printf("before first turn: executing %d finished %d\n", [t isExecuting], [t isFinished]);
        try_start(t, "start twice");
        first_checked = 1;
        for (int i = 0; i < 10000 && ![t isFinished]; i++) [NSThread sleepForTimeInterval:0.001];
        printf("target and argument: %d, finished %d executing %d\n", ran_with, [t isFinished], [t isExecuting]);
        printf("secondary: isMainThread %d, currentThread is the object %d\n", secondary_is_main,
               secondary_current_matches);
        try_start([NSThread mainThread], "start main thread");

        NSThread *main_thread = [NSThread mainThread];
        printf("main: currentThread is mainThread %d, isMainThread %d %d, object of a new thread %d\n",
               [NSThread currentThread] == main_thread, [main_thread isMainThread], [NSThread isMainThread],
               [t isMainThread]);

        OwnMain *own = [[OwnMain alloc] init];
        [own start];
        let_threads_run();
        printf("subclass main: %d, finished %d\n", subclass_main_ran, [own isFinished]);

        NSThread *fresh = [[NSThread alloc] init];
        printf("priority: %.1f", [fresh threadPriority]);
        [fresh setThreadPriority:0.9];
        printf(" then %.1f\n", [fresh threadPriority]);
        printf("same dictionary: %d\n", [fresh threadDictionary] == [fresh threadDictionary]);
        [fresh setName:@"worker"];
        [fresh setName:@"second"];
        printf("name: %s, cancelled %d\n", [[fresh name] UTF8String], [fresh isCancelled]);

        NSDate *before = [NSDate date];
        [NSThread sleepForTimeInterval:-5];
        printf("negative sleep returns at once: %d\n", [[NSDate date] timeIntervalSinceDate:before] < 0.5);

        NSThread *exiting = [[NSThread alloc] initWithTarget:w selector:@selector(exitEarly) object:nil];
        [exiting start];
        let_threads_run();
        printf("+exit: code after it ran %d, finished %d\n", exit_reached_after, [exiting isFinished]);

        NSThread *watch = [[NSThread alloc] initWithTarget:w selector:@selector(watchCancel) object:nil];
        [watch start];
        let_threads_run();
        printf("before cancel: seen %d executing %d\n", cancelled_seen, [watch isExecuting]);
        [watch cancel];
        let_threads_run();
        printf("after cancel: isCancelled %d, seen by the thread %d\n", [watch isCancelled], cancelled_seen);

        [w performSelectorInBackground:@selector(background:) withObject:@3];
        printf("multithreaded: %d\n", [NSThread isMultiThreaded]);
        let_threads_run();
        printf("performSelectorInBackground: %d\n", background_ran);

        runloop_thread = [[NSThread alloc] initWithTarget:w selector:@selector(serveRunLoop) object:nil];
        [runloop_thread start];
        while (!runloop_ready) let_threads_run();
        [w performSelector:@selector(onThread:) onThread:runloop_thread withObject:@10 waitUntilDone:YES];
        printf("performSelector:onThread: %d\n", on_thread_ran);

        pthread_t p;
        void *result = NULL;
        pthread_create(&p, NULL, ask_for_thread, NULL);
        let_threads_run();
        int rc = pthread_join(p, &result);
        printf("joinable pthread with an NSThread object: join %d, result %d\n", rc, (int)(intptr_t)result);

        NSThread *sleeper = [[NSThread alloc] initWithTarget:w selector:@selector(sleepForever) object:nil];
        [sleeper start];
        let_threads_run();
        printf("main thread ends while another sleeps until the distant future\n");
    }
    return 0;
}
