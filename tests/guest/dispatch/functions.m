/* The function forms and the rest of the queue, object and source interface: sync_f, apply and
   apply_f, barriers on a concurrent queue the app made (and on a global queue, where a barrier is
   a plain item), contexts and finalizers, and data sources with their function handlers. One line
   per case; waits end on what they wait for, within 2 s at most. */
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>
#include <libkern/OSAtomic.h>
#include <stdio.h>
#include <unistd.h>

static void run_until_count(volatile int *count, int n) {
    NSDate *give_up = [NSDate dateWithTimeIntervalSinceNow:2];
    while (*count < n && [give_up timeIntervalSinceNow] > 0)
        [[NSRunLoop currentRunLoop] runMode:nil beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
}

static int g_sync_ran;
static void sync_work(void *context) { g_sync_ran = *(int *)context; }
static long g_apply_sum;
static void apply_work(void *context, size_t i) { g_apply_sum += (long)i * *(int *)context; }

/* The barrier cases: each plain item counts itself in while it runs and notes how many items ran
   at once; the barrier notes how many were running and how many had ended when it began. */
static volatile int32_t g_active, g_ended, g_most;
static volatile int g_barrier_done, g_barrier_saw_active = -1, g_barrier_saw_ended = -1, g_after_saw_barrier = 1;
static void plain_item(int after_barrier) {
    int32_t now = OSAtomicIncrement32(&g_active);
    if (now > g_most) g_most = now;
    if (after_barrier && !g_barrier_done) g_after_saw_barrier = 0;
    usleep(3000);
    OSAtomicDecrement32(&g_active);
    OSAtomicIncrement32(&g_ended);
}
static void barrier_item(void) {
    g_barrier_saw_active = g_active;
    g_barrier_saw_ended = g_ended;
    usleep(3000);
    g_barrier_done = 1;
}
static void reset_barrier_case(void) {
    g_active = g_ended = g_most = 0;
    g_barrier_done = 0, g_barrier_saw_active = g_barrier_saw_ended = -1, g_after_saw_barrier = 1;
}

static volatile int g_finalized;
static void *g_finalized_context;
static void finalizer(void *context) {
    g_finalized_context = context;
    g_finalized = 1;
}

static volatile int g_data_fired, g_function_fired, g_cancel_fired;
static unsigned long g_data_seen, g_context_seen;
static dispatch_source_t g_orer;
static void source_function(void *context) {
    g_context_seen = (unsigned long)context;
    g_data_seen = dispatch_source_get_data(g_orer);
    g_function_fired++;
}
static void cancel_function(void *context) {
    (void)context;
    g_cancel_fired = 1;
}

int main(void) {
#define run_until(flag) run_until_count(flag, 1)
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    dispatch_queue_t serial = dispatch_queue_create("serial", DISPATCH_QUEUE_SERIAL);
    int seven = 7;
    dispatch_sync_f(serial, &seven, sync_work);
    printf("dispatch_sync_f on a serial queue ran before returning: %d\n", g_sync_ran);
    g_sync_ran = 0;
    dispatch_sync_f(dispatch_get_global_queue(0, 0), &seven, sync_work);
    printf("dispatch_sync_f on a global queue: %d\n", g_sync_ran);

    int factor = 2;
    dispatch_apply_f(5, dispatch_get_global_queue(0, 0), &factor, apply_work);
    printf("dispatch_apply_f 5 iterations: sum %ld\n", g_apply_sum);
    __block long sum = 0;
    dispatch_apply(4, serial, ^(size_t i) { sum += (long)i + 1; });
    printf("dispatch_apply 4 iterations on a serial queue: sum %ld\n", sum);
    dispatch_apply(0, serial, ^(size_t i) { sum += 100 + (long)i; });
    printf("dispatch_apply 0 iterations: sum %ld\n", sum);

    dispatch_queue_t concurrent = dispatch_queue_create("concurrent", DISPATCH_QUEUE_CONCURRENT);
    reset_barrier_case();
    for (int i = 0; i < 4; i++) dispatch_async(concurrent, ^{ plain_item(0); });
    dispatch_barrier_async(concurrent, ^{ barrier_item(); });
    for (int i = 0; i < 4; i++) dispatch_async(concurrent, ^{ plain_item(1); });
    dispatch_barrier_sync(concurrent, ^{});
    printf("barrier_async: items before it running %d, ended %d; items after it saw it done %d; at once at most %d\n",
           g_barrier_saw_active, g_barrier_saw_ended, g_after_saw_barrier, g_most > 1 ? 2 : (int)g_most);
    printf("barrier_sync waited for everything: ended %d\n", (int)g_ended);

    reset_barrier_case();
    for (int i = 0; i < 3; i++) dispatch_async(concurrent, ^{ plain_item(0); });
    dispatch_barrier_sync_f(concurrent, 0, (dispatch_function_t)barrier_item);
    printf("barrier_sync_f: items before it running %d, ended %d\n", g_barrier_saw_active, g_barrier_saw_ended);

    __block volatile int global_barrier = 0;
    dispatch_barrier_async(dispatch_get_global_queue(0, 0), ^{ global_barrier = 1; });
    run_until(&global_barrier);
    printf("barrier_async on a global queue runs as a plain item: %d\n", global_barrier);

    dispatch_queue_t with_context = dispatch_queue_create("context", 0);
    printf("a new queue's context is NULL: %d\n", dispatch_get_context(with_context) == NULL);
    dispatch_set_context(with_context, &seven);
    printf("dispatch_set_context then get: %d\n", dispatch_get_context(with_context) == &seven);
    dispatch_set_finalizer_f(with_context, finalizer);
    dispatch_release(with_context);
    run_until(&g_finalized);
    printf("the finalizer ran with the context: %d %d\n", g_finalized, g_finalized_context == &seven);

    dispatch_source_t adder = dispatch_source_create(DISPATCH_SOURCE_TYPE_DATA_ADD, 0, 0, dispatch_get_main_queue());
    __block unsigned long added = 0;
    dispatch_source_set_event_handler(adder, ^{
        added = dispatch_source_get_data(adder);
        g_data_fired++;
    });
    dispatch_source_merge_data(adder, 1);
    dispatch_source_merge_data(adder, 2);
    dispatch_source_merge_data(adder, 3);
    dispatch_resume(adder);
    run_until(&g_data_fired);
    printf("DATA_ADD merges 1, 2, 3 before its handler runs: %d call, data %lu\n", g_data_fired, added);
    dispatch_source_merge_data(adder, 5);
    run_until_count(&g_data_fired, 2);
    printf("then 5 alone: data %lu\n", added);

    dispatch_source_t orer = g_orer = dispatch_source_create(DISPATCH_SOURCE_TYPE_DATA_OR, 11, 22, dispatch_get_main_queue());
    printf("handle %lu, mask %lu\n", (unsigned long)dispatch_source_get_handle(orer), dispatch_source_get_mask(orer));
    dispatch_set_context(orer, (void *)42);
    dispatch_source_set_event_handler_f(orer, source_function);
    dispatch_source_set_cancel_handler_f(orer, cancel_function);
    dispatch_source_merge_data(orer, 0x1);
    dispatch_source_merge_data(orer, 0x4);
    dispatch_resume(orer);
    run_until(&g_function_fired);
    printf("DATA_OR 0x1 | 0x4 with a function handler: %d call, data %lu, context %lu\n", g_function_fired, g_data_seen,
           g_context_seen);
    printf("testcancel before %ld", dispatch_source_testcancel(orer));
    dispatch_source_cancel(orer);
    printf(", after %ld\n", dispatch_source_testcancel(orer));
    run_until(&g_cancel_fired);
    printf("the cancel function ran: %d\n", g_cancel_fired);
    [pool release];
    return 0;
}
