/* What the sort benchmarks sort: n NSNumbers below 100,000 in a scrambled order that is the same
   on every run, as a new immutable array (+1). */
#import <Foundation/Foundation.h>

static inline NSArray *bench_scrambled_numbers(unsigned n) {
    NSMutableArray *a = [NSMutableArray arrayWithCapacity:n];
    unsigned x = 12345;
    for (unsigned i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        [a addObject:[NSNumber numberWithUnsignedInt:(x >> 8) % 100000]];
    }
    return [a copy];
}
