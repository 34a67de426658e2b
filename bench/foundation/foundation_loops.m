/* Loops the foundation benchmarks time from the host. Each loop drains a pool every 100
   iterations so autoreleased results do not pile up. */
#import <Foundation/Foundation.h>
#include <stdio.h>

volatile unsigned g_sink;

/* length plus characterAtIndex: over every index of a string of `units` units (one of them not
   ASCII, so the string is not a plain byte string). */
unsigned bench_index(unsigned n, unsigned units) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSString *s = [NSString stringWithFormat:@"\u00E9%*d", (int)units - 1, 7];
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += [s length] + [s characterAtIndex:i % units];
    [pool drain];
    return g_sink = sum;
}

unsigned bench_format(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i += 100) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (unsigned k = 0; k < 100; k++) sum += (unsigned)(uintptr_t)[NSString stringWithFormat:@"%d %@", i + k, @"abc"];
        [pool drain];
    }
    return g_sink = sum;
}

unsigned bench_snprintf(unsigned n) {
    char buf[64];
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (unsigned)snprintf(buf, sizeof buf, "%d %s", i, "abc");
    return g_sink = sum;
}

unsigned bench_box(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i += 100) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (unsigned k = 0; k < 100; k++) sum += (unsigned)[[NSNumber numberWithInt:(int)(i + k)] intValue];
        [pool drain];
    }
    return g_sink = sum;
}

/* Two sends of an empty host method (NSObject's -self) per iteration. */
unsigned bench_two_sends(unsigned n) {
    NSObject *o = [[NSObject alloc] init];
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (unsigned)(uintptr_t)[o self] + (unsigned)(uintptr_t)[o self];
    [o release];
    return g_sink = sum;
}

int main(void) { return 0; }
