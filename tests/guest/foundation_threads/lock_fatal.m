/* A lock relocked by the thread that holds it; the main thread's untimed wait on a condition
   that no other thread can signal. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_nslock_relock)
    NSLock *l = [[NSLock alloc] init];
    [l lock];
    [l lock];
#elif defined(FATAL_condition_wait)
    NSCondition *l = [[NSCondition alloc] init];
    [l lock];
    [l wait];
#else
    NSCondition *l = [[NSCondition alloc] init];
    [l lock];
    [l lock];
#endif
    printf("after\n");
    return 0;
}
