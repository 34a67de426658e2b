/* Loops the objc2 benchmarks time from the host: a function with a @try region entered and left
   without a throw (its SjLj registration and unregistration), the same function without one, and
   a block copied to the heap and released. */
#import <Foundation/Foundation.h>
#include <Block.h>

volatile unsigned g_sink;

__attribute__((noinline)) static void touch(void) { g_sink++; }
/* Called through a pointer the compiler cannot see through, so the call may throw and the @try
   keeps its landing pad and its function-context registration. */
void (*volatile g_touch)(void) = touch;

__attribute__((noinline)) static void with_try(void) {
    @try {
        g_touch();
    } @catch (id e) {
        g_sink--;
    }
}

__attribute__((noinline)) static void without_try(void) { g_touch(); }

unsigned bench_try(unsigned n) {
    for (unsigned i = 0; i < n; i++) with_try();
    return g_sink;
}

unsigned bench_plain(unsigned n) {
    for (unsigned i = 0; i < n; i++) without_try();
    return g_sink;
}

unsigned bench_block(unsigned n) {
    unsigned k = 3;
    for (unsigned i = 0; i < n; i++) {
        void (^b)(void) = ^{ g_sink += k; };
        void (^c)(void) = Block_copy(b);
        c();
        Block_release(c);
    }
    return g_sink;
}

/* Message sends against a plain call of the same body: to a guest method, and to a host method
   (NSObject's -self). */
@interface Pinger : NSObject
- (unsigned)ping:(unsigned)x;
@end
@implementation Pinger
- (unsigned)ping:(unsigned)x {
    return x + 1;
}
@end

__attribute__((noinline)) static unsigned plain_ping(id self, SEL cmd, unsigned x) { return x + 1; }
unsigned (*volatile g_plain)(id, SEL, unsigned) = plain_ping;
static Pinger *g_pinger;

unsigned bench_send_setup(unsigned n) {
    (void)n;
    if (!g_pinger) g_pinger = [[Pinger alloc] init];
    return 0;
}

unsigned bench_send_guest(unsigned n) {
    Pinger *p = g_pinger;
    unsigned x = 0;
    for (unsigned i = 0; i < n; i++) x = [p ping:x];
    return x;
}

unsigned bench_send_plain(unsigned n) {
    Pinger *p = g_pinger;
    SEL s = @selector(ping:);
    unsigned x = 0;
    for (unsigned i = 0; i < n; i++) x = g_plain(p, s, x);
    return x;
}

unsigned bench_send_host(unsigned n) {
    Pinger *p = g_pinger;
    unsigned x = 0;
    for (unsigned i = 0; i < n; i++) x += (unsigned)[p self];
    return x;
}

/* Object churn: a plain NSObject subclass allocated, initialised and autoreleased, released when
   its pool drains (a pool of 100 objects). */
@interface Churned : NSObject
@end
@implementation Churned
@end

unsigned bench_churn(unsigned n) {
    unsigned made = 0;
    while (made < n) {
        @autoreleasepool {
            for (unsigned j = 0; j < 100 && made < n; j++, made++) [[[Churned alloc] init] autorelease];
        }
    }
    return made;
}

int main(void) { return 0; }
