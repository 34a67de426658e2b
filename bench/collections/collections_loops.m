/* Loops the collection benchmarks time from the host. Each setup function builds its
   collection and keys once (outside the timing); each bench function runs n operations. */
#import <Foundation/Foundation.h>
#import <Foundation/NSCollections.h>
#include <stdlib.h>
#include <string.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

volatile unsigned g_sink;

static NSString **g_keys;
static unsigned g_key_count;
static NSDictionary *g_dict;
static NSMutableSet *g_set;
static NSArray *g_array;

/* key0 ... key<n-1>, retained. */
static void make_keys(unsigned n) {
    if (g_keys) {
        for (unsigned i = 0; i < g_key_count; i++) [g_keys[i] release];
        free(g_keys);
    }
    g_keys = malloc(n * sizeof *g_keys);
    g_key_count = n;
    void *pool = objc_autoreleasePoolPush();
    for (unsigned i = 0; i < n; i++) g_keys[i] = [[NSString stringWithFormat:@"key%u", i] retain];
    objc_autoreleasePoolPop(pool);
}

unsigned setup_dict(unsigned n) {
    make_keys(n);
    NSMutableDictionary *d = [[NSMutableDictionary alloc] init];
    for (unsigned i = 0; i < n; i++) [d setObject:g_keys[i] forKey:g_keys[i]];
    [g_dict release];
    g_dict = d;
    return (unsigned)[d count];
}

unsigned bench_dict_lookup(unsigned n) {
    unsigned found = 0;
    for (unsigned i = 0; i < n; i++)
        if ([g_dict objectForKey:g_keys[i % g_key_count]]) found++;
    return found;
}

unsigned setup_set(unsigned n) {
    make_keys(n);
    NSMutableSet *s = [[NSMutableSet alloc] init];
    for (unsigned i = 0; i < n; i++) [s addObject:g_keys[i]];
    [g_set release];
    g_set = s;
    return (unsigned)[s count];
}

unsigned bench_set_lookup(unsigned n) {
    unsigned found = 0;
    /* a stride through the keys, so big sets are not walked in insertion order */
    for (unsigned i = 0; i < n; i++)
        if ([g_set containsObject:g_keys[(i * 7919u) % g_key_count]]) found++;
    return found;
}

unsigned setup_array(unsigned n) {
    NSMutableArray *a = [[NSMutableArray alloc] init];
    NSNumber *one = [NSNumber numberWithInt:1];
    for (unsigned i = 0; i < n; i++) [a addObject:one];
    [g_array release];
    g_array = a;
    return (unsigned)[a count];
}

/* n elements visited in all: whole for-in loops over the array. */
unsigned bench_forin(unsigned n) {
    unsigned seen = 0;
    while (seen < n)
        for (id o in g_array) {
            (void)o;
            seen++;
        }
    return seen;
}

static unsigned char g_piece[64];
static unsigned char *g_big;

unsigned bench_append(unsigned n) {
    NSMutableData *d = [[NSMutableData alloc] init];
    for (unsigned i = 0; i < n; i++) [d appendBytes:g_piece length:64];
    unsigned len = (unsigned)[d length];
    [d release];
    return len;
}

unsigned bench_memcpy(unsigned n) {
    if (!g_big) g_big = malloc(64u * 100000u);
    for (unsigned i = 0; i < n; i++) memcpy(g_big + 64u * (i % 100000u), g_piece, 64);
    return g_big[0];
}

/* Predicate filtering against one valueForKey: per element, over objects with a name. */
@interface Named : NSObject {
    NSString *name;
}
@property(retain) NSString *name;
@end
@implementation Named
@synthesize name;
@end

static NSArray *g_named;

unsigned setup_named(unsigned n) {
    NSMutableArray *a = [[NSMutableArray alloc] init];
    for (unsigned i = 0; i < n; i++) {
        Named *o = [[Named alloc] init];
        o.name = [NSString stringWithFormat:@"%c%u", (i % 3) ? 'b' : 'A', i];
        [a addObject:o];
        [o release];
    }
    g_named = a;
    return (unsigned)[a count];
}

unsigned bench_filter_named(unsigned rounds) {
    unsigned kept = 0;
    NSPredicate *p = [NSPredicate predicateWithFormat:@"name BEGINSWITH[c] 'a'"];
    for (unsigned r = 0; r < rounds; r++) {
        void *pool = objc_autoreleasePoolPush();
        kept += (unsigned)[[g_named filteredArrayUsingPredicate:p] count];
        objc_autoreleasePoolPop(pool);
    }
    return kept;
}

unsigned bench_kvc_named(unsigned rounds) {
    unsigned seen = 0;
    for (unsigned r = 0; r < rounds; r++) {
        void *pool = objc_autoreleasePoolPush();
        for (Named *o in g_named) seen += [o valueForKey:@"name"] != nil;
        objc_autoreleasePoolPop(pool);
    }
    return seen;
}

int main(void) { return 0; }
