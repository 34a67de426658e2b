/* Loops the block benchmarks time from the host. setup_sort builds the numbers and the comparator
   once (outside the timing) and answers how many comparisons one sort makes; bench_direct_calls
   makes that many calls of the same block itself. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include "../scrambled_numbers.h"
#include <stdlib.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

volatile unsigned g_sink;

static NSArray *g_numbers;
static id *g_ids;
static unsigned g_count;
static NSComparator g_compare;

unsigned setup_sort(unsigned n) {
    g_numbers = bench_scrambled_numbers(n);
    g_count = n;
    g_ids = malloc(n * sizeof(id));
    for (unsigned i = 0; i < n; i++) g_ids[i] = [g_numbers objectAtIndex:i];
    g_compare = [^NSComparisonResult(id l, id r) { return [l compare:r]; } copy];
    __block unsigned comparisons = 0;
    [g_numbers sortedArrayUsingComparator:^NSComparisonResult(id l, id r) {
        comparisons++;
        return g_compare(l, r);
    }];
    return comparisons;
}

unsigned bench_sort(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        total += (unsigned)[[g_numbers sortedArrayUsingComparator:g_compare] count];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink = total;
}

/* The same block called n times from guest code on pairs of the numbers. */
unsigned bench_direct_calls(unsigned n) {
    int sum = 0;
    unsigned i = 0, j = g_count / 2;
    for (unsigned k = 0; k < n; k++) {
        sum += (int)g_compare(g_ids[i], g_ids[j]);
        if (++i == g_count) i = 0;
        if (++j == g_count) j = 0;
    }
    return g_sink = (unsigned)sum;
}

int main(void) { return 0; }
