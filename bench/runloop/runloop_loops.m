/* The run loop's and the dispatch library's timed work, as guest code: timers that are never
 * due, blocks queued to the main queue, an empty block, and items on one serial queue. The bench
 * program calls each function from the host and times it (or the passes that follow). */
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

@interface BenchSink : NSObject
- (void)tick:(NSTimer *)t;
@end
@implementation BenchSink
- (void)tick:(NSTimer *)t {
}
@end

static unsigned counter;

void bench_schedule_timers(unsigned n) {
    BenchSink *s = [[BenchSink alloc] init];
    for (unsigned i = 0; i < n; i++)
        [NSTimer scheduledTimerWithTimeInterval:1e6 target:s selector:@selector(tick:) userInfo:nil repeats:YES];
}

void bench_main_async(unsigned n) {
    for (unsigned i = 0; i < n; i++) dispatch_async(dispatch_get_main_queue(), ^{ counter++; });
}

void *bench_empty_block(void) { return (void *)^{ counter++; }; }

void bench_serial(unsigned n) {
    dispatch_queue_t q = dispatch_queue_create("bench", 0);
    dispatch_group_t g = dispatch_group_create();
    for (unsigned i = 0; i < n; i++) dispatch_group_async(g, q, ^{ counter++; });
    dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
    dispatch_release(g);
    dispatch_release(q);
}
int main(void) { return 0; }
