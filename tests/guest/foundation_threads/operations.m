/* NSOperation, NSInvocationOperation, NSBlockOperation and NSOperationQueue: flags and their
   notifications, dependencies, blocks on one thread, results, queue limits, priorities,
   suspension, the current queue and the main queue. One line per case. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <libkern/OSAtomic.h>
#include <stdio.h>
#include <string.h>

static char log_text[512];
static void note(const char *s) {
    if (log_text[0]) strcat(log_text, " ");
    strcat(log_text, s);
}
static void print_log(const char *label) {
    printf("%s: %s\n", label, log_text);
    log_text[0] = 0;
}
/* A look for what must not happen: the other threads get 50 ms to do it. What must happen is
   waited for (wait_until), bounded at 10 s. */
static void let_threads_run(void) { [NSThread sleepForTimeInterval:0.05]; }
static void wait_until(volatile int32_t *value, int32_t at_least) {
    for (int k = 0; k < 2000 && *value < at_least; k++) [NSThread sleepForTimeInterval:0.005];
}
static void run_main_loop_turn(void) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}

@interface Logged : NSOperation
@end
@implementation Logged
- (void)willChangeValueForKey:(NSString *)key {
    char s[64];
    snprintf(s, sizeof s, "will-%s", [key UTF8String]);
    note(s);
    [super willChangeValueForKey:key];
}
- (void)didChangeValueForKey:(NSString *)key {
    char s[64];
    snprintf(s, sizeof s, "did-%s", [key UTF8String]);
    note(s);
    [super didChangeValueForKey:key];
}
- (void)main { note("main"); }
@end

@interface Target : NSObject
@end
@implementation Target
- (unsigned char)uchar200 { return 200; }
- (signed char)scharMinus1 { return -1; }
- (void)nothing { note("void-ran"); }
- (int)noArgument { return 5; }
@end

@interface MyBlockOp : NSBlockOperation
@end
@implementation MyBlockOp
@end

/* Counted and appended atomically: a time slice may end between a load and its store, and two
   operations of a queue run at once. */
static volatile int32_t started_count, order_length;
static volatile int release_gate;
static char order[64];
static void clear_order(void) {
    memset(order, 0, sizeof order);
    order_length = 0;
}
static NSOperationQueue *seen_queue;
static volatile int seen_done;

@interface Runner : NSObject
@end
@implementation Runner
- (void)startThreeBlocks:(NSBlockOperation *)op {
    [op start];
    note("start-returned");
    note([NSThread isMainThread] ? "on-main" : "on-secondary");
}
- (void)addAndWait:(NSOperationQueue *)q {
    NSBlockOperation *a = [NSBlockOperation blockOperationWithBlock:^{ note("a"); }];
    NSBlockOperation *b = [NSBlockOperation blockOperationWithBlock:^{ note("b"); }];
    [q addOperations:[NSArray arrayWithObjects:a, b, nil] waitUntilFinished:YES];
    note([a isFinished] && [b isFinished] ? "both-finished" : "not-finished");
    seen_done = 1;
}
- (void)askQueue { seen_queue = [NSOperationQueue currentQueue]; seen_done = 1; }
@end

static NSBlockOperation *gated(int tag) {
    return [NSBlockOperation blockOperationWithBlock:^{
        OSAtomicIncrement32(&started_count);
        int32_t at = OSAtomicIncrement32(&order_length) - 1;
        if (at < (int32_t)sizeof order - 1) order[at] = (char)('0' + tag);
        while (!release_gate) [NSThread sleepForTimeInterval:0.001];
    }];
}

static void count_started(NSInteger limit, int expected, const char *label) {
    NSOperationQueue *q = [[NSOperationQueue alloc] init];
    if (limit != -1) [q setMaxConcurrentOperationCount:limit];
    started_count = 0;
    release_gate = 0;
    for (int i = 0; i < 10; i++) [q addOperation:gated(i)];
    wait_until(&started_count, expected);
    let_threads_run();  // no more than that many start
    printf("%s: max %ld, started %d\n", label, (long)[q maxConcurrentOperationCount], started_count);
    release_gate = 1;
    [q waitUntilAllOperationsAreFinished];
}

int main(void) {
    @autoreleasepool {
        Logged *c = [[Logged alloc] init];
        [c cancel];
        print_log("cancel");
        [c cancel];
        print_log("cancel twice");
        [c start];
        printf("start cancelled: %s, executing %d finished %d\n", log_text, [c isExecuting], [c isFinished]);
        log_text[0] = 0;
        @try {
            [c start];
        } @catch (NSException *e) {
            printf("start finished: %s: %s; notifications '%s'\n", [[e name] UTF8String], [[e reason] UTF8String],
                   log_text);
        }

        NSOperation *plain = [[NSOperation alloc] init];
        NSOperation *dep = [[NSOperation alloc] init];
        printf("isReady: alone %d", [plain isReady]);
        [plain addDependency:dep];
        [plain addDependency:dep];
        printf(", waiting %d", [plain isReady]);
        [dep start];
        printf(", dependency finished %d", [plain isReady]);
        NSUInteger before = [dep retainCount];
        [plain removeDependency:dep];
        [plain removeDependency:dep];
        printf(", two removes release %lu, count %lu", (unsigned long)(before - [dep retainCount]),
               (unsigned long)[[plain dependencies] count]);
        [plain addDependency:nil];
        printf(", nil dependency %d\n", [plain isReady]);
        [plain main];
        printf("plain main returns: finished %d\n", [plain isFinished]);

        NSBlockOperation *three = [NSBlockOperation blockOperationWithBlock:^{ note("one"); }];
        [three addExecutionBlock:^{ note(strstr(log_text, "one") ? "two" : "two-early"); }];
        [three addExecutionBlock:^{ note([NSThread isMainThread] ? "three-main" : "three"); }];
        __block int completions = 0;
        [three setCompletionBlock:^{
            completions++;
            note([NSThread isMainThread] ? "completion-on-main" : "completion-elsewhere");
        }];
        Runner *r = [[Runner alloc] init];
        NSThread *t = [[NSThread alloc] initWithTarget:r selector:@selector(startThreeBlocks:) object:three];
        [t start];
        // The thread's work ends with the completion block (bounded: 10 s of waits).
        for (int k = 0; k < 200 && !strstr(log_text, "completion-"); k++) let_threads_run();
        printf("three blocks: %s; completion block now nil %d\n", log_text, [three completionBlock] == nil);
        log_text[0] = 0;
        run_main_loop_turn();
        run_main_loop_turn();
        printf("completion: %s, %d time(s)\n", log_text, completions);
        log_text[0] = 0;

        Target *target = [[Target alloc] init];
        NSInvocationOperation *u = [[NSInvocationOperation alloc] initWithTarget:target selector:@selector(uchar200)
                                                                          object:nil];
        NSInvocationOperation *s = [[NSInvocationOperation alloc] initWithTarget:target
                                                                        selector:@selector(scharMinus1) object:nil];
        NSInvocationOperation *n = [[NSInvocationOperation alloc] initWithTarget:target
                                                                        selector:@selector(noArgument) object:nil];
        [u start];
        [s start];
        [n start];
        printf("results: %s %s %s\n", [[[u result] description] UTF8String], [[[s result] description] UTF8String],
               [[[n result] description] UTF8String]);
        NSInvocationOperation *v = [[NSInvocationOperation alloc] initWithTarget:target selector:@selector(nothing)
                                                                          object:nil];
        [v start];
        @try {
            [v result];
        } @catch (NSException *e) {
            printf("void result (%s): %s: %s\n", log_text, [[e name] UTF8String], [[e reason] UTF8String]);
        }
        log_text[0] = 0;
        NSInvocationOperation *cancelled = [[NSInvocationOperation alloc] initWithTarget:target
                                                                                selector:@selector(uchar200)
                                                                                  object:nil];
        [cancelled cancel];
        [cancelled start];
        printf("cancelled result nil: %d\n", [cancelled result] == nil);
        id sub = [MyBlockOp blockOperationWithBlock:^{}];
        printf("subclass from blockOperationWithBlock: %s\n", [NSStringFromClass([sub class]) UTF8String]);

        count_started(-1, 8, "default limit");
        count_started(0, 1, "limit 0");
        NSOperationQueue *mainq = [NSOperationQueue mainQueue];
        [mainq setMaxConcurrentOperationCount:5];
        printf("main queue: max %ld, retainCount %lx\n", (long)[mainq maxConcurrentOperationCount],
               (unsigned long)[mainq retainCount]);

        NSOperationQueue *q = [[NSOperationQueue alloc] init];
        [q setMaxConcurrentOperationCount:1];
        [q setSuspended:YES];
        started_count = 0;
        release_gate = 1;
        clear_order();
        int priorities[10] = {0, 4, -4, 8, 0, 4, -8, 0, 8, 0};
        for (int i = 0; i < 10; i++) {
            NSBlockOperation *op = gated(i);
            [op setQueuePriority:priorities[i]];
            [q addOperation:op];
        }
        let_threads_run();
        printf("suspended: started %d, count %lu\n", started_count, (unsigned long)[q operationCount]);
        [q setSuspended:NO];
        [q waitUntilAllOperationsAreFinished];
        /* One at a time, so that the order the queue starts them in is the order of their tags:
           with two at once, two that start together append in whichever order their threads first
           run, whatever their priorities. */
        printf("priority order with limit 1: %s\n", order);

        NSOperationQueue *dq = [[NSOperationQueue alloc] init];
        NSBlockOperation *first = gated(1), *second = gated(2);
        clear_order();
        release_gate = 0;
        [second addDependency:first];
        int32_t started_before = started_count;
        [dq addOperation:second];
        [dq addOperation:first];
        wait_until(&started_count, started_before + 1);
        let_threads_run();  // the dependent one does not start
        printf("dependency gating: started %s", order);
        release_gate = 1;
        [dq waitUntilAllOperationsAreFinished];
        printf(", then %s\n", order);

        @try {
            NSBlockOperation *twice = [NSBlockOperation blockOperationWithBlock:^{}];
            [q addOperation:twice];
            [dq addOperation:twice];
        } @catch (NSException *e) {
            printf("second queue: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
        }

        /* The main thread only sleeps while it waits: the one slot of q, held by `twice` until the
           queue sees it finished, comes free without a run-loop turn. */
        seen_done = 0;
        [q addOperation:[[NSInvocationOperation alloc] initWithTarget:r selector:@selector(askQueue) object:nil]];
        while (!seen_done) let_threads_run();
        printf("currentQueue: in an operation %d", seen_queue == q);
        printf(", on the main thread %d", [NSOperationQueue currentQueue] == mainq);
        seen_done = 0;
        [[[NSThread alloc] initWithTarget:r selector:@selector(askQueue) object:nil] start];
        while (!seen_done) let_threads_run();
        printf(", on a plain thread nil %d\n", seen_queue == nil);

        // Each block notes how many operations the main queue still holds: the first runs while
        // both are listed, the second only after a later pump has dropped the first.
        [mainq addOperationWithBlock:^{ note([mainq operationCount] == 2 ? "m1-first-turn" : "m1"); }];
        [mainq addOperationWithBlock:^{ note([mainq operationCount] == 1 ? "m2-later-turn" : "m2"); }];
        printf("main queue before a turn: %lu pending, ran '%s'\n", (unsigned long)[mainq operationCount], log_text);
        run_main_loop_turn();
        run_main_loop_turn();
        printf("after the turns: '%s', count %lu\n", log_text, (unsigned long)[mainq operationCount]);
        log_text[0] = 0;

        NSOperationQueue *wq = [[NSOperationQueue alloc] init];
        [wq setMaxConcurrentOperationCount:1];  // a before b, however the threads' turns fall
        seen_done = 0;
        [[[NSThread alloc] initWithTarget:r selector:@selector(addAndWait:) object:wq] start];
        while (!seen_done) run_main_loop_turn();  // the run loop's pump starts what the thread added
        printf("addOperations:waitUntilFinished: on a secondary thread: %s\n", log_text);
    }
    return 0;
}
