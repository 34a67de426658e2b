/* Loops the bundle benchmarks time from the host; each runs n rounds. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

volatile unsigned g_sink;

unsigned bench_miss(unsigned n) {
    NSBundle *main = [NSBundle mainBundle];
    for (unsigned i = 0; i < n; i += 100) {
        void *pool = objc_autoreleasePoolPush();
        for (unsigned j = 0; j < 100; j++) g_sink += (unsigned)(uintptr_t)[main pathForResource:@"Missing" ofType:@"png"];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink;
}

unsigned bench_localized(unsigned n) {
    NSBundle *main = [NSBundle mainBundle];
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        g_sink += (unsigned)[[main localizedStringForKey:@"key500" value:nil table:@"Bench"] length];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink;
}
int main(void) { return 0; }
