/* Loops the key-value benchmarks time from the host. Each setup function builds its objects
   once (outside the timing); each bench function runs n operations. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include "../scrambled_numbers.h"

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

volatile unsigned g_sink;

static NSArray *g_numbers;
static unsigned g_comparisons;

static NSInteger counting_compare(id a, id b, void *context) {
    g_comparisons++;
    return [a compare:b];
}

/* n numbers in a scrambled order; answers the comparisons one sort of them makes. */
unsigned setup_sort(unsigned n) {
    [g_numbers release];
    g_numbers = bench_scrambled_numbers(n);
    g_comparisons = 0;
    [g_numbers sortedArrayUsingFunction:counting_compare context:NULL];
    return g_comparisons;
}

unsigned bench_sort(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        total += (unsigned)[[g_numbers sortedArrayUsingSelector:@selector(compare:)] count];
        objc_autoreleasePoolPop(pool);
    }
    return total;
}

/* The same comparison sent from guest code: one objc_msgSend to the host compare:. */
unsigned bench_compare_send(unsigned n) {
    NSNumber *a = [g_numbers objectAtIndex:0], *b = [g_numbers objectAtIndex:1];
    int sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (int)[a compare:b];
    g_sink = (unsigned)sum;
    return n;
}

@interface Item : NSObject {
    NSString *_title;
}
- (NSString *)title;
@end
@implementation Item
- (NSString *)title { return _title; }
@end

static Item *g_item;

unsigned setup_item(unsigned n) {
    g_item = [[Item alloc] init];
    return 1;
}

unsigned bench_value_for_key(unsigned n) {
    NSString *key = @"title";
    unsigned found = 0;
    for (unsigned i = 0; i < n; i++)
        if ([g_item valueForKey:key] == nil) found++;
    return found;
}

unsigned bench_getter(unsigned n) {
    unsigned found = 0;
    for (unsigned i = 0; i < n; i++)
        if ([g_item title] == nil) found++;
    return found;
}

/* Make, count and hash an index set of the range {0, length}. */
static unsigned index_set_round(unsigned n, NSUInteger length) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) {
        NSIndexSet *s = [[NSIndexSet alloc] initWithIndexesInRange:NSMakeRange(0, length)];
        sum += (unsigned)[s count] + (unsigned)[s hash];
        [s release];
    }
    g_sink = sum;
    return n;
}
unsigned bench_indexset_full(unsigned n) { return index_set_round(n, 0xFFFFFFFFu); }
unsigned bench_indexset_small(unsigned n) { return index_set_round(n, 10); }
int main(void) { return 0; }
