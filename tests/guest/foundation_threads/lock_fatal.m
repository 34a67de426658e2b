/* A lock relocked by the thread that holds it. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_nslock_relock)
    NSLock *l = [[NSLock alloc] init];
#else
    NSCondition *l = [[NSCondition alloc] init];
#endif
    [l lock];
    [l lock];
    printf("after\n");
    return 0;
}
