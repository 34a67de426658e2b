/* Foundation's lock figures from guest code: NSLock and @synchronized pairs against pthread mutex
   pairs, 1,000 block operations through a created queue of limit 1, and a ping-pong between two
   threads through an NSCondition and through a pthread mutex and condition variable, and NSThreads
   started and ended by the thousand. */
#import <Foundation/Foundation.h>
#include <pthread.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSLock *g_lock;
static id g_object;
static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static volatile unsigned g_ran;

void bench_setup(void) {
    g_lock = [[NSLock alloc] init];
    g_object = [[NSObject alloc] init];
}

void bench_nslock_pairs(unsigned pairs) {
    for (unsigned i = 0; i < pairs; i++) {
        [g_lock lock];
        [g_lock unlock];
    }
}

void bench_synchronized_pairs(unsigned pairs) {
    for (unsigned i = 0; i < pairs; i++) {
        @synchronized(g_object) {
            g_ran++;
        }
    }
}

void bench_mutex_pairs(unsigned pairs) {
    for (unsigned i = 0; i < pairs; i++) {
        pthread_mutex_lock(&g_mutex);
        pthread_mutex_unlock(&g_mutex);
    }
}

unsigned bench_queue_ops(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    NSOperationQueue *q = [[NSOperationQueue alloc] init];
    [q setMaxConcurrentOperationCount:1];
    g_ran = 0;
    for (unsigned i = 0; i < n; i++) [q addOperationWithBlock:^{ g_ran++; }];
    [q waitUntilAllOperationsAreFinished];
    [q release];
    objc_autoreleasePoolPop(pool);
    return g_ran;
}
/* Player p waits for its turn, hands the turn over and counts a round each time player 0 plays. */
static NSCondition *g_condition;
static pthread_mutex_t g_ping_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_ping_cond = PTHREAD_COND_INITIALIZER;
static unsigned g_turn, g_rounds_left;

static void *condition_player(void *arg) {
    unsigned p = (unsigned)(unsigned long)arg;
    [g_condition lock];
    while (g_rounds_left) {
        while (g_turn != p && g_rounds_left) [g_condition wait];
        if (!g_rounds_left) break;
        if (p == 0) g_rounds_left--;
        g_turn = 1 - p;
        [g_condition signal];
    }
    [g_condition signal];
    [g_condition unlock];
    return 0;
}

static void *pthread_player(void *arg) {
    unsigned p = (unsigned)(unsigned long)arg;
    pthread_mutex_lock(&g_ping_mutex);
    while (g_rounds_left) {
        while (g_turn != p && g_rounds_left) pthread_cond_wait(&g_ping_cond, &g_ping_mutex);
        if (!g_rounds_left) break;
        if (p == 0) g_rounds_left--;
        g_turn = 1 - p;
        pthread_cond_signal(&g_ping_cond);
    }
    pthread_cond_signal(&g_ping_cond);
    pthread_mutex_unlock(&g_ping_mutex);
    return 0;
}

static void ping_pong(void *(*player)(void *), unsigned rounds) {
    pthread_t a, b;
    g_turn = 0;
    g_rounds_left = rounds;
    pthread_create(&a, 0, player, (void *)0);
    pthread_create(&b, 0, player, (void *)1);
    pthread_join(a, 0);
    pthread_join(b, 0);
}

void bench_condition_ping_pong(unsigned rounds) {
    if (!g_condition) g_condition = [[NSCondition alloc] init];
    ping_pong(condition_player, rounds);
}
void bench_pthread_ping_pong(unsigned rounds) { ping_pong(pthread_player, rounds); }

/* Thread churn: NSThreads started eight at a time, half with -start and half with
   performSelectorInBackground:, each asking for what a thread keeps of its own (its NSThread, its
   dictionary and name, its pthread_t and run loop) before it counts itself and ends; the main
   thread sleeps until the group has ended before it starts the next. */
static pthread_mutex_t g_churn_mutex = PTHREAD_MUTEX_INITIALIZER;
static unsigned g_churn_ended;

@interface ChurnWorker : NSObject
@end
@implementation ChurnWorker
- (void)run:(id)unused {
    @autoreleasepool {
        NSThread *me = [NSThread currentThread];
        [[me threadDictionary] setObject:@"x" forKey:@"k"];
        [me setName:@"worker"];
        (void)pthread_self();
        [NSRunLoop currentRunLoop];
        pthread_mutex_lock(&g_churn_mutex);
        g_churn_ended++;
        pthread_mutex_unlock(&g_churn_mutex);
    }
}
@end

unsigned bench_thread_churn(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    ChurnWorker *worker = [[ChurnWorker alloc] init];
    g_churn_ended = 0;
    unsigned started = 0;
    while (started < n) {
        for (unsigned i = 0; i < 8 && started < n; i++, started++) {
            if (i % 2) {
                NSThread *t = [[NSThread alloc] initWithTarget:worker selector:@selector(run:) object:nil];
                [t start];
                [t release];
            } else {
                [worker performSelectorInBackground:@selector(run:) withObject:nil];
            }
        }
        while (g_churn_ended < started) [NSThread sleepForTimeInterval:0.0002];
        if (started % 1024 == 0) {
            objc_autoreleasePoolPop(pool);
            pool = objc_autoreleasePoolPush();
        }
    }
    [worker release];
    objc_autoreleasePoolPop(pool);
    return g_churn_ended;
}

int main(void) { return 0; }
