/* The dispatch library from the app's side: serial and global queues on their worker threads,
   the main queue from a secondary thread, delayed work, time values, labels, suspension,
   queue-specific chains, groups, semaphores, once across threads, timer sources, queues released
   while work for them waits, and a sync that respects a busy serial queue. */
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <libkern/OSAtomic.h>
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include "../runloop/log.h"

static void spin(NSTimeInterval seconds) {
    NSTimeInterval until = now() + seconds;
    while (now() < until) {
    }
}
static void run_for(NSTimeInterval seconds) {
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
}
/* Runs the main run loop until the flag is set (2 s at most). */
static void run_until(volatile int *flag) {
    NSTimeInterval give_up = now() + 2;
    while (!*flag && now() < give_up)
        [[NSRunLoop currentRunLoop] runMode:nil beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}

static pthread_t g_main;

static void queues(void) {
    dispatch_queue_t q = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    dispatch_group_t g = dispatch_group_create();
    __block pthread_t first = 0;
    __block int same = 1;
    void (^record)(const char *) = ^(const char *w) {
        note(w);
        if (!first) first = pthread_self();
        else if (first != pthread_self()) same = 0;
    };
    /* A holds its worker until all three are in: the main thread may lose its turn between two
       submissions, and a queue that ran dry before the next one comes starts a new worker. */
    dispatch_semaphore_t submitted = dispatch_semaphore_create(0);
    dispatch_group_async(g, q, ^{
        dispatch_semaphore_wait(submitted, DISPATCH_TIME_FOREVER);
        record("A");
    });
    dispatch_group_async(g, q, ^{
        record("B");
        dispatch_group_async(g, q, ^{ record("D"); });
    });
    dispatch_group_async(g, q, ^{ record("C"); });
    dispatch_semaphore_signal(submitted);
    long r = dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    dispatch_release(submitted);
    show("serial queue order");
    printf("serial queue: one worker %d, not the main thread %d, wait %ld\n", same, first != g_main, r);

    /* The items may run at once: each takes its own place in the list. */
    static pthread_t seen[3];
    static volatile int32_t n = 0;
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    for (int k = 0; k < 3; k++) dispatch_group_async(g, global, ^{ seen[OSAtomicIncrement32(&n) - 1] = pthread_self(); });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    printf("three global items on three threads: %d\n",
           n == 3 && seen[0] != seen[1] && seen[1] != seen[2] && seen[0] != seen[2]);

    __block volatile int done = 0;
    dispatch_async(dispatch_get_main_queue(), ^{ note("queued-first"); });
    dispatch_async(global, ^{
        /* The main thread's sleep gives the waiting worker turns before the block has ended. */
        dispatch_sync(dispatch_get_main_queue(), ^{
            usleep(30000);
            note(pthread_self() == g_main ? "sync-on-main" : "sync-elsewhere");
        });
        note("caller-after");
        done = 1;
    });
    run_until(&done);
    show("dispatch_sync to the main queue from a worker");

    dispatch_sync(dispatch_get_main_queue(), ^{ note("at once"); });
    show("dispatch_sync to the main queue on the main thread");

    /* The past one runs at the run loop's next passes, however long they take; the one for ever
       has 20 ms more in which it must not run. */
    done = 0;
    dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), ^{ note("never"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, -1000000000ll), dispatch_get_main_queue(), ^{
        note("past");
        done = 1;
    });
    note("before");
    run_until(&done);
    run_for(0.02);
    show("dispatch_after forever and past");

    dispatch_queue_t doomed = dispatch_queue_create("released", 0);
    done = 0;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 10 * NSEC_PER_MSEC), doomed, ^{
        note("after-on-released-queue");
        done = 1;
    });
    dispatch_release(doomed);
    run_until(&done);
    show("queue released after dispatch_after");

    dispatch_release(q);
    dispatch_release(g);
}

static void times_and_labels(void) {
    dispatch_time_t wall = dispatch_walltime(NULL, 0);
    printf("dispatch_time(1, -1000) %llu, (forever, 5) forever %d, (wall, 1 s) %d, walltime top bit %d\n",
           dispatch_time(1, -1000), dispatch_time(DISPATCH_TIME_FOREVER, 5) == DISPATCH_TIME_FOREVER,
           dispatch_time(wall, NSEC_PER_SEC) == wall - NSEC_PER_SEC, (int)(wall >> 63));
    struct timespec ts = {2, 5};
    printf("walltime of {2 s, 5 ns} plus 1: %lld\n", (long long)dispatch_walltime(&ts, 1));
    dispatch_queue_t q = dispatch_queue_create("com.example.\xff", 0);
    const char *a = dispatch_queue_get_label(q), *b = dispatch_queue_get_label(q);
    printf("label %s, one address for two calls %d, NULL '%s', main %s\n", a, a == b, dispatch_queue_get_label(NULL),
           dispatch_queue_get_label(dispatch_get_main_queue()));
    printf("global labels: %s %s %s, -32768 twice same %d, 0 and 1 differ %d\n",
           dispatch_queue_get_label(dispatch_get_global_queue(2, 0)),
           dispatch_queue_get_label(dispatch_get_global_queue(-2, 0)),
           dispatch_queue_get_label(dispatch_get_global_queue(-32768, 0)),
           dispatch_get_global_queue(-32768, 0) == dispatch_get_global_queue(-32768, 0),
           dispatch_get_global_queue(0, 0) != dispatch_get_global_queue(1, 0));
    unsigned fresh = (unsigned)[(id)q retainCount];
    dispatch_retain(q);
    unsigned retained = (unsigned)[(id)q retainCount];
    dispatch_release(dispatch_get_main_queue());
    dispatch_release(dispatch_get_main_queue());
    printf("retainCount new %u, after retain %u, main after many releases %d\n", fresh, retained,
           [(id)dispatch_get_main_queue() retainCount] >= 1);
    dispatch_release(q);
    dispatch_release(q);
}

static void suspension(void) {
    dispatch_queue_t q = dispatch_queue_create("suspended", 0);
    dispatch_group_t g = dispatch_group_create();
    dispatch_suspend(q);
    dispatch_group_async(g, q, ^{ note("A"); });
    dispatch_group_async(g, q, ^{ note("B"); });
    printf("suspended before A and B: nothing after a wait of 20 ms %ld\n",
           dispatch_group_wait(g, dispatch_time(DISPATCH_TIME_NOW, 20 * NSEC_PER_MSEC)));
    dispatch_resume(q);
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    show("after resume");

    /* A stays on its worker until B is submitted. A time margin (A spinning on after it signals)
       would not do: the main thread learns of the signal only when the worker's turn ends, and on
       a loaded machine that turn, or a stall of the whole process, can outlast any margin. A then
       ends first, the idle suspended queue holds B, and the wait is a deadlock (suspended_idle.c). */
    dispatch_semaphore_t running = dispatch_semaphore_create(0), submitted = dispatch_semaphore_create(0);
    dispatch_group_async(g, q, ^{
        dispatch_semaphore_signal(running);
        dispatch_semaphore_wait(submitted, DISPATCH_TIME_FOREVER);
        note("A");
    });
    dispatch_semaphore_wait(running, DISPATCH_TIME_FOREVER);
    dispatch_suspend(q);
    dispatch_group_async(g, q, ^{ note("B-on-the-busy-worker"); });
    dispatch_semaphore_signal(submitted);
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    show("suspended while busy");
    dispatch_resume(q);
    dispatch_release(submitted);
    dispatch_release(running);
    dispatch_release(g);
    dispatch_release(q);
}

static char k_deep;
static void specific(void) {
    dispatch_queue_t chain[17];
    for (int k = 0; k < 17; k++) {
        chain[k] = dispatch_queue_create("link", 0);
        if (k) dispatch_set_target_queue(chain[k - 1], chain[k]);
    }
    __block void *found16 = 0, *found17 = (void *)1;
    dispatch_queue_set_specific(chain[15], &k_deep, (void *)16, NULL);
    dispatch_sync(chain[0], ^{});
    dispatch_group_t g = dispatch_group_create();
    dispatch_group_async(g, chain[0], ^{ found16 = dispatch_get_specific(&k_deep); });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    dispatch_queue_set_specific(chain[15], &k_deep, NULL, NULL);
    dispatch_queue_set_specific(chain[16], &k_deep, (void *)17, NULL);
    dispatch_group_async(g, chain[0], ^{ found17 = dispatch_get_specific(&k_deep); });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    dispatch_queue_set_specific(chain[3], 0, (void *)5, NULL);
    printf("specific: 16th queue found %d, 17th not %d, removed by 0 %d, key 0 never stored %d\n",
           (int)(long)found16, found17 == 0, dispatch_queue_get_specific(chain[15], &k_deep) == 0,
           dispatch_queue_get_specific(chain[3], 0) == 0);
}

static void groups_and_semaphores(void) {
    dispatch_group_t g = dispatch_group_create();
    dispatch_queue_t global = dispatch_get_global_queue(0, 0);
    __block volatile int done = 0;
    /* The two items may run at once on two workers, and a word noted by both at once would lose
       one of them: each notes under the lock. */
    static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    void (^item)(void) = ^{
        pthread_mutex_lock(&lock);
        note("item");
        pthread_mutex_unlock(&lock);
    };
    dispatch_group_async(g, global, item);
    dispatch_group_async(g, global, item);
    dispatch_group_notify(g, dispatch_get_main_queue(), ^{
        note("notified");
        done = 1;
    });
    run_until(&done);
    done = 0;
    dispatch_group_notify(g, dispatch_get_main_queue(), ^{
        note("at-once");
        done = 1;
    });
    run_until(&done);
    show("notify before and after");

    dispatch_group_enter(g);
    printf("group wait 0 with count 1: %ld\n", dispatch_group_wait(g, DISPATCH_TIME_NOW));
    dispatch_async(global, ^{ dispatch_group_leave(g); });
    printf("group wait forever while a thread leaves: %ld\n", dispatch_group_wait(g, DISPATCH_TIME_FOREVER));
    dispatch_group_leave(g);
    printf("extra leave keeps 0: %ld, no group %ld\n", dispatch_group_wait(g, DISPATCH_TIME_NOW),
           dispatch_group_wait((dispatch_group_t)&k_deep, DISPATCH_TIME_FOREVER));

    dispatch_semaphore_t s = dispatch_semaphore_create(0);
    NSTimeInterval t0 = now();
    long timed = dispatch_semaphore_wait(s, dispatch_time(DISPATCH_TIME_NOW, 10 * NSEC_PER_MSEC));
    long at_once = dispatch_semaphore_wait(s, DISPATCH_TIME_NOW);
    long nobody = dispatch_semaphore_signal(s);
    printf("semaphore: wait 0 %ld, wait 10 ms %ld after 10 ms %d, signal nobody waits %ld, create -1 null %d\n",
           at_once, timed, now() - t0 >= 0.0095, nobody, dispatch_semaphore_create(-1) == NULL);
    dispatch_semaphore_wait(s, DISPATCH_TIME_NOW);
    /* The signal must find the worker waiting. A time margin would not do: on a loaded machine
       the worker may get no turn, or one too short to reach its wait, before the margin is over.
       Its turn ends at the wait once it has signalled ready; the timed group wait gives it
       another turn in case a turn ended between the two. */
    __block long got = -1;
    dispatch_semaphore_t ready = dispatch_semaphore_create(0);
    dispatch_group_async(g, global, ^{
        dispatch_semaphore_signal(ready);
        got = dispatch_semaphore_wait(s, DISPATCH_TIME_FOREVER);
    });
    dispatch_semaphore_wait(ready, DISPATCH_TIME_FOREVER);
    dispatch_group_wait(g, dispatch_time(DISPATCH_TIME_NOW, 5 * NSEC_PER_MSEC));
    long woke = dispatch_semaphore_signal(s);
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    printf("semaphore waited forever by a worker: signal %ld, wait %ld\n", woke, got);
    dispatch_release(ready);
    dispatch_release(s);
    dispatch_release(g);

    for (int k = 0; k < 1000000; k++) dispatch_release(dispatch_semaphore_create(1));
    printf("a million semaphores made and released\n");
}

static dispatch_once_t g_once;
static int g_once_runs;
static void once(void) {
    dispatch_semaphore_t started = dispatch_semaphore_create(0);
    dispatch_group_t g = dispatch_group_create();
    dispatch_once(&g_once, ^{
        g_once_runs++;
        dispatch_group_async(g, dispatch_get_global_queue(0, 0), ^{
            dispatch_semaphore_signal(started);
            dispatch_once(&g_once, ^{ g_once_runs += 100; });
            note(g_once_runs == 1 ? "thread-after-the-block" : "thread-ran-it-again");
        });
        dispatch_semaphore_wait(started, DISPATCH_TIME_FOREVER);
        spin(0.005);
        note("main-block-done");
    });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    dispatch_once(&g_once, ^{ g_once_runs += 1000; });
    static dispatch_once_t preset = ~0l;
    dispatch_once(&preset, ^{ g_once_runs += 10000; });
    printf("once from two threads: runs %d, predicate ~0 %d, ", g_once_runs, g_once == ~0l);
    show("order");
    dispatch_release(started);
    dispatch_release(g);
}

static void sources(void) {
    dispatch_source_t idle = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    __block volatile int idle_fired = 0;
    dispatch_source_set_timer(idle, DISPATCH_TIME_NOW, NSEC_PER_MSEC, 0);
    dispatch_source_set_event_handler(idle, ^{ idle_fired++; });
    run_for(0.02);
    printf("source never resumed: fired %d\n", idle_fired);
    dispatch_resume(idle);
    run_until(&idle_fired);
    printf("after resume it fires: %d\n", idle_fired > 0);
    dispatch_source_cancel(idle);

    /* The main queue stays busy until 3.5 intervals after the timer's start, however late the
       busy block itself begins. The timer's fire times are the start plus whole intervals; each
       answer is judged against the fire times that had passed when it was seen, so a loaded
       machine that stalls anywhere keeps the same answers: the first event coalesces at least
       every fire time up to the busy block's end and no more than had passed, and the next one
       comes at a later fire time, not at once. The start is the timer's setting, some moment
       between `started` and `set` (a stall may come between them): the fire times up to a
       moment are counted from `started` where at most so many may have passed, from `set` where
       at least so many must have, and the first fire time after those of the first event is
       at `started` plus as many intervals at the earliest. */
    const double interval = 0.2;
    static unsigned long datas[2];
    __block int fired = 0;
    static NSTimeInterval at[2];
    static NSTimeInterval busy_end;
    dispatch_source_t late = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    const NSTimeInterval started = now();
    dispatch_source_set_timer(late, DISPATCH_TIME_NOW, (uint64_t)(interval * NSEC_PER_SEC), 0);
    const NSTimeInterval set = now();
    dispatch_async(dispatch_get_main_queue(), ^{
        spin(started + 3.5 * interval - now());
        busy_end = now();
    });
    dispatch_source_set_event_handler(late, ^{
        if (fired < 2) {
            datas[fired] = dispatch_source_get_data(late);
            at[fired] = now();
        }
        fired++;
    });
    dispatch_resume(late);
    while (fired < 2) run_for(0.005);
    dispatch_source_cancel(late);
    /* The number of fire times up to a moment from a start: the one at the start and one per
       whole interval. */
    #define FIRES_BY(t, start) ((t) < (start) ? 0ul : (unsigned long)(((t) - (start)) / interval) + 1)
    int coalesced = datas[0] >= FIRES_BY(busy_end, set) && datas[0] <= FIRES_BY(at[0], started);
    int next_later = datas[1] >= 1 && datas[0] + datas[1] <= FIRES_BY(at[1], started) &&
                     at[1] >= started + datas[0] * interval - 0.005;
    #undef FIRES_BY
    printf("busy 3.5 intervals: the first event counts the fire times missed %d, the next comes at a later fire time %d\n",
           coalesced, next_later);

    dispatch_source_t single = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    /* It fires once, with 30 ms more in which it must not fire again; its cancel handler runs
       once, and nothing comes after it for 10 ms. */
    __block volatile int single_fired = 0, single_cancelled = 0;
    dispatch_source_set_timer(single, DISPATCH_TIME_NOW, DISPATCH_TIME_FOREVER, 0);
    dispatch_source_set_event_handler(single, ^{ single_fired++; });
    dispatch_source_set_cancel_handler(single, ^{
        note("cancel-handler");
        single_cancelled = 1;
    });
    dispatch_resume(single);
    run_until(&single_fired);
    run_for(0.03);
    dispatch_source_cancel(single);
    dispatch_source_cancel(single);
    run_until(&single_cancelled);
    run_for(0.01);
    printf("interval forever: fired %d, data %lu, ", single_fired, dispatch_source_get_data(single));
    show("two cancels");

    __block volatile int on_worker = 0;
    dispatch_source_t global = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, 0);
    dispatch_source_set_timer(global, DISPATCH_TIME_NOW, DISPATCH_TIME_FOREVER, 0);
    dispatch_source_set_event_handler(global, ^{ on_worker = pthread_self() != g_main ? 1 : 2; });
    dispatch_resume(global);
    run_until(&on_worker);
    printf("source on queue 0 runs on a worker: %d\n", on_worker == 1);
    dispatch_release(global);
    dispatch_release(single);
    dispatch_release(late);
    dispatch_release(idle);
}

static void sync_on_busy_serial(void) {
    dispatch_queue_t q = dispatch_queue_create("guarded", 0);
    dispatch_semaphore_t started = dispatch_semaphore_create(0);
    dispatch_async(q, ^{
        note("worker-start");
        dispatch_semaphore_signal(started);
        spin(0.02);
        note("worker-end");
    });
    dispatch_semaphore_wait(started, DISPATCH_TIME_FOREVER);
    dispatch_sync(q, ^{ note("sync-block"); });
    dispatch_group_t g = dispatch_group_create();
    dispatch_group_async(g, q, ^{ note("later-item"); });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    show("dispatch_sync to a serial queue busy on a worker");
    dispatch_release(g);
    dispatch_release(started);
    dispatch_release(q);
}

int main(void) {
    @autoreleasepool {
        g_main = pthread_self();
        queues();
        times_and_labels();
        suspension();
        specific();
        groups_and_semaphores();
        once();
        sources();
        sync_on_busy_serial();
    }
    return 0;
}
