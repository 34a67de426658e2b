/* Foundation's lock figures from guest code: NSLock and @synchronized pairs against pthread mutex
   pairs, and 1,000 block operations through a created queue of limit 1. */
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
int main(void) { return 0; }
