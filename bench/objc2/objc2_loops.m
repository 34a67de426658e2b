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

int main(void) { return 0; }
