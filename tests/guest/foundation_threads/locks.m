/* NSLock, NSRecursiveLock, NSConditionLock, NSCondition and @synchronized, within one thread and
   across pthreads. One line per case. */
#import <Foundation/Foundation.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

int objc_sync_enter(id obj);
int objc_sync_exit(id obj);

static NSLock *held_lock;
static NSConditionLock *cond_lock;
static NSCondition *condition;
static int order[4], order_count;

static NSLock *contended;
static volatile int contended_got;
static void *wait_for_lock(void *arg) {
    (void)arg;
    [contended lock];
    contended_got = 1;
    [contended unlock];
    return NULL;
}

static void *hold_lock(void *arg) {
    (void)arg;
    [held_lock lock];
    return NULL;
}

static void *set_condition_five(void *arg) {
    (void)arg;
    [cond_lock lock];
    [cond_lock unlockWithCondition:5];
    return NULL;
}

static void *waiter(void *arg) {
    [condition lock];
    [condition wait];
    order[order_count++] = (int)(intptr_t)arg;
    [condition unlock];
    return NULL;
}

static volatile int signaller_unlocked, late_resumed, late_saw_unlock, late_result;
static void *late_waiter(void *arg) {
    (void)arg;
    [condition lock];
    late_result = [condition waitUntilDate:[NSDate dateWithTimeIntervalSinceNow:10]];
    late_resumed = 1;
    late_saw_unlock = signaller_unlocked;
    [condition unlock];
    return NULL;
}

static double timed_wait_seconds;
static void *timed_waiter(void *arg) {
    (void)arg;
    NSCondition *alone = [[NSCondition alloc] init];
    [alone lock];
    NSDate *start = [NSDate date];
    late_result = [alone waitUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]];
    timed_wait_seconds = [[NSDate date] timeIntervalSinceDate:start];
    late_saw_unlock = ![alone tryLock];
    [alone unlock];
    return NULL;
}

/* An NSCondition whose init gives it no state of its own. */
@interface PlainCondition : NSCondition
- (id)initPlain;
@end
@implementation PlainCondition
- (id)initPlain { return self; }
@end

static void *try_lock(void *arg) { return (void *)(intptr_t)[(NSLock *)arg tryLock]; }

static int other_try(id lock) {
    pthread_t t;
    void *result;
    pthread_create(&t, NULL, try_lock, lock);
    pthread_join(t, &result);
    return (int)(intptr_t)result;
}

@interface Named : NSObject
@end
@implementation Named
- (id)copyWithZone:(NSZone *)zone {
    (void)zone;
    printf("name copied\n");
    return [self retain];
}
@end

int main(void) {
    NSRecursiveLock *r = [[NSRecursiveLock alloc] init];
    [r lock];
    [r lock];
    [r lock];
    [r unlock];
    [r unlock];
    printf("recursive lock after 3 locks, 2 unlocks: another thread's tryLock %d\n", other_try(r));
    [r unlock];
    printf("recursive lock after 3 unlocks: another thread's tryLock %d\n", other_try(r));
    [r unlock];
    printf("a fourth unlock leaves the other thread's hold: tryLock %d\n", [r tryLock]);

    NSLock *l = [[NSLock alloc] init];
    [l lock];
    printf("tryLock on a held NSLock: %d\n", [l tryLock]);
    [l init];
    printf("init on a held lock: tryLock %d\n", [l tryLock]);
    printf("lockBeforeDate: past, held by me: %d\n", [l lockBeforeDate:[NSDate distantPast]]);
    [l unlock];
    printf("lockBeforeDate: past, free: %d\n", [l lockBeforeDate:[NSDate distantPast]]);
    [l unlock];

    held_lock = [[NSLock alloc] init];
    pthread_t t;
    pthread_create(&t, NULL, hold_lock, NULL);
    pthread_join(t, NULL);
    printf("lockBeforeDate: past, held by a finished thread: %d\n",
           [held_lock lockBeforeDate:[NSDate dateWithTimeIntervalSinceNow:-1]]);
    [held_lock unlock];
    printf("unlock by a non-owner changes nothing: tryLock %d\n", [held_lock tryLock]);

    NSConditionLock *c = [[NSConditionLock alloc] initWithCondition:2];
    printf("condition lock: tryLockWhenCondition 1: %d\n", [c tryLockWhenCondition:1]);
    printf("condition lock: tryLockWhenCondition 2: %d\n", [c tryLockWhenCondition:2]);
    printf("condition lock: tryLockWhenCondition 2 while held: %d\n", [c tryLockWhenCondition:2]);
    [c unlockWithCondition:5];
    printf("condition lock: condition %d\n", (int)[c condition]);

    cond_lock = [[NSConditionLock alloc] initWithCondition:4];
    pthread_create(&t, NULL, set_condition_five, NULL);
    [cond_lock lockWhenCondition:5];
    printf("lockWhenCondition 5 after another thread's unlockWithCondition 5: %d\n", (int)[cond_lock condition]);
    [cond_lock unlock];
    pthread_join(t, NULL);
    printf("lockWhenCondition:beforeDate: 9, short deadline: %d\n",
           [cond_lock lockWhenCondition:9 beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.05]]);

    Named *n1 = [[Named alloc] init], *n2 = [[Named alloc] init];
    [l setName:(NSString *)n1];
    [l setName:(NSString *)n2];
    printf("setName twice: retain count of the first %u, name is the second %d\n", (unsigned)[n1 retainCount],
           [l name] == (NSString *)n2);

    condition = [[NSCondition alloc] init];
    [condition lock];
    NSDate *before = [NSDate date];
    BOOL signalled = [condition waitUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.2]];
    double waited = [[NSDate date] timeIntervalSinceDate:before];
    printf("waitUntilDate: with no other thread: %d, waited about the deadline %d, lock held again %d\n", signalled,
           waited > 0.15 && waited < 2.0, ![condition tryLock]);
    [condition unlock];

    pthread_t w1, w2;
    pthread_create(&w1, NULL, waiter, (void *)1);
    pthread_create(&w2, NULL, waiter, (void *)2);
    usleep(20000);
    [condition lock];
    [condition signal];
    [condition unlock];
    usleep(20000);
    printf("signal wakes the earliest waiter: %d woke, %d in all\n", order[0], order_count);
    [condition lock];
    [condition broadcast];
    [condition unlock];
    pthread_join(w1, NULL);
    pthread_join(w2, NULL);
    printf("broadcast wakes the rest: %d in all\n", order_count);

    pthread_create(&w1, NULL, late_waiter, NULL);
    usleep(20000);
    [condition lock];
    [condition signal];
    usleep(20000);
    printf("signalled while the signaller holds the lock: resumed %d", late_resumed);
    signaller_unlocked = 1;
    [condition unlock];
    pthread_join(w1, NULL);
    printf("; after its unlock: result %d, saw the unlock %d\n", late_result, late_saw_unlock);

    pthread_create(&w1, NULL, timed_waiter, NULL);
    pthread_join(w1, NULL);
    printf("a secondary thread's waitUntilDate: 0.1 s, never signalled: %d, waited about the deadline %d, holds the "
           "lock %d\n",
           late_result, timed_wait_seconds > 0.08 && timed_wait_seconds < 2.0, late_saw_unlock);

    [condition lock];
    BOOL past = [condition waitUntilDate:[NSDate distantPast]];
    printf("waitUntilDate: in the past: %d, lock held %d\n", past, !other_try(condition));
    [condition unlock];
    NSCondition *unheld = [[NSCondition alloc] init];
    past = [unheld waitUntilDate:[NSDate dateWithTimeIntervalSinceNow:-1]];
    printf("waiting without the lock: %d, holds it afterwards %d\n", past, !other_try(unheld));
    [unheld unlock];
    PlainCondition *plain = [[PlainCondition alloc] initPlain];
    [plain lock];
    printf("a condition without init's state: locks, another thread's tryLock %d\n", other_try(plain));
    [plain unlock];

    id o = [[NSObject alloc] init];
    int e1 = objc_sync_enter(nil), e2 = objc_sync_enter(o), e3 = objc_sync_enter(o);
    int x1 = objc_sync_exit(o), x2 = objc_sync_exit(o), x3 = objc_sync_exit(o), x4 = objc_sync_exit(nil);
    printf("sync: enter nil %d, twice %d %d; exits %d %d %d; exit nil %d\n", e1, e2, e3, x1, x2, x3, x4);
    @synchronized(o) {
        @synchronized(o) {
            printf("@synchronized nested on one object: ok\n");
        }
    }

    contended = [[NSLock alloc] init];
    [contended lock];
    pthread_t waiting;
    pthread_create(&waiting, NULL, wait_for_lock, NULL);
    usleep(20000);
    printf("a thread's lock of a held NSLock waits: got it %d before the unlock,", contended_got);
    [contended unlock];
    pthread_join(waiting, NULL);
    printf(" %d after\n", contended_got);
    return 0;
}
