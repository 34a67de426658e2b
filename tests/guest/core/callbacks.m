/* Guest code called back from host functions: a guest exception thrown two host frames down
   reaches the app's @catch, a callback that waits for a lock held by another guest thread goes
   on once the lock is free, and the callback's own host calls show in the trace. */
#import <Foundation/Foundation.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int by_value(const void *a, const void *b) { return *(const int *)a - *(const int *)b; }

static int thrown_at;

static int compare_throwing(const void *a, const void *b) {
    thrown_at = *(const int *)a + *(const int *)b;
    @throw [NSException exceptionWithName:@"Inner" reason:@"two host frames down" userInfo:nil];
    return 0;
}

static int compare_nesting(const void *a, const void *b) {
    int pair[2] = {2, 1};
    qsort(pair, 2, sizeof pair[0], compare_throwing);
    return by_value(a, b);
}

static void exception_through_host_frames(void) {
    int outer[2] = {5, 4};
    int kept = 1234;
    @try {
        qsort(outer, 2, sizeof outer[0], compare_nesting);
        printf("exception: not thrown\n");
    } @catch (NSException *e) {
        printf("exception: caught %s (%s) at %d, local %d\n", [[e name] UTF8String], [[e reason] UTF8String],
               thrown_at, kept);
    }
    qsort(outer, 2, sizeof outer[0], by_value);
    printf("exception: sorting afterwards gives %d %d\n", outer[0], outer[1]);
}

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static volatile int held, entered;
static int locked_compares;

static void *hold_lock(void *arg) {
    (void)arg;
    pthread_mutex_lock(&lock);
    held = 1;
    while (!entered) sched_yield();
    usleep(20000);  /* the callback is waiting for the lock by now */
    pthread_mutex_unlock(&lock);
    return NULL;
}

static int compare_locking(const void *a, const void *b) {
    entered = 1;
    pthread_mutex_lock(&lock);
    locked_compares++;
    pthread_mutex_unlock(&lock);
    return by_value(a, b);
}

static void callback_waits_for_lock(void) {
    pthread_t t;
    pthread_create(&t, NULL, hold_lock, NULL);
    while (!held) sched_yield();
    int pair[2] = {3, 1};
    qsort(pair, 2, sizeof pair[0], compare_locking);
    pthread_join(t, NULL);
    printf("lock: the callback went on after the lock, sorted %d %d, %s\n", pair[0], pair[1],
           locked_compares > 0 ? "compared" : "never compared");
}

static int compare_names(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static void callback_host_calls(void) {
    const char *names[3] = {"pear", "apple", "fig"};
    qsort(names, 3, sizeof names[0], compare_names);
    printf("names: %s %s %s\n", names[0], names[1], names[2]);
}

int main(void) {
    @autoreleasepool {
        exception_through_host_frames();
        callback_waits_for_lock();
        callback_host_calls();
    }
    return 0;
}
