/* Work that grows with what an app asks for must grow linearly, not quadratically: each case
 * (one per process, named in Documents/case by run_cases.py) does a large amount of one kind of
 * work and prints its result and whether it ended within a bound that linear work meets many
 * times over and quadratic work does not come near. */
#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>
#include <errno.h>
#include <libkern/OSAtomic.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <mach/mach_time.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "named_case.h"

/* Seconds since the first call. */
static double seconds(void) {
    static uint64_t start;
    uint64_t now = mach_absolute_time();
    if (!start) start = now;
    return (double)(now - start) / 1e9;
}

/* Well inside this bound when linear (seconds at most, on a loaded machine), far beyond it when
 * quadratic (minutes at these sizes). */
static const double kBound = 60.0;
static void report(const char *what, long value) {
    printf("%s %ld in time %d\n", what, value, seconds() < kBound);
}

enum { kMembers = 200000 };

static void case_hash_table(void) {
    seconds();
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSHashTable *table = [NSHashTable hashTableWithOptions:NSHashTableStrongMemory];
    NSMutableArray *keys = [NSMutableArray array];
    for (int i = 0; i < kMembers; i++) [keys addObject:[NSString stringWithFormat:@"k%d", i]];
    for (int i = 0; i < kMembers; i++) [table addObject:[keys objectAtIndex:i]];
    for (int i = 0; i < kMembers; i++) [table addObject:[NSString stringWithFormat:@"k%d", i]];  // equal: no change
    long found = 0;
    for (int i = 0; i < kMembers; i++) found += [table containsObject:[keys objectAtIndex:i]];
    for (int i = 0; i < kMembers; i += 2) [table removeObject:[keys objectAtIndex:i]];
    /* The order of the rest is the order they were added in. */
    NSArray *left = [table allObjects];
    int ordered = [left count] == kMembers / 2 && [[left objectAtIndex:0] isEqual:@"k1"] &&
                  [[left lastObject] isEqual:[NSString stringWithFormat:@"k%d", kMembers - 1]];
    printf("found %ld, ordered %d\n", found, ordered);
    report("hash table count", (long)[table count]);
    [pool release];
}

static void case_map_table(void) {
    seconds();
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMapTable *map = [NSMapTable strongToStrongObjectsMapTable];
    for (int i = 0; i < kMembers; i++) [map setObject:[NSNumber numberWithInt:i] forKey:[NSNumber numberWithInt:i]];
    for (int i = 0; i < kMembers; i += 2) [map setObject:@"even" forKey:[NSNumber numberWithInt:i]];
    long evens = 0;
    for (int i = 0; i < kMembers; i++) evens += [@"even" isEqual:[map objectForKey:[NSNumber numberWithInt:i]]];
    for (int i = 1; i < kMembers; i += 2) [map removeObjectForKey:[NSNumber numberWithInt:i]];
    printf("evens %ld, first key %d\n", evens, [[[map keyEnumerator] nextObject] intValue]);
    report("map table count", (long)[map count]);
    [pool release];
}

static void case_ordered_set(void) {
    seconds();
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableOrderedSet *set = [NSMutableOrderedSet orderedSet];
    for (int i = 0; i < kMembers; i++) [set addObject:[NSNumber numberWithInt:kMembers - i]];
    for (int i = 0; i < kMembers; i++) [set addObject:[NSNumber numberWithInt:i + 1]];  // all there already
    long at = 0;
    for (int i = 0; i < kMembers; i += 1000) at += [set indexOfObject:[NSNumber numberWithInt:i + 1]] == (NSUInteger)(kMembers - 1 - i);
    NSOrderedSet *copy = [NSOrderedSet orderedSetWithArray:[set array]];
    printf("positions %ld, copy %d, first %d\n", at, (int)[copy count], [[set objectAtIndex:0] intValue]);
    report("ordered set count", (long)[set count]);
    [pool release];
}

/* A set whose runs double nineteen times: each round adds a shifted copy beyond its end. */
static void case_index_runs(void) {
    seconds();
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableIndexSet *set = [NSMutableIndexSet indexSetWithIndex:0];
    for (int round = 0; round < 19; round++) {
        NSMutableIndexSet *copy = [[set mutableCopy] autorelease];
        [copy shiftIndexesStartingAtIndex:0 by:(NSInteger)(2 * ([set lastIndex] + 1))];
        [set addIndexes:copy];
    }
    NSMutableIndexSet *odd = [[set mutableCopy] autorelease];
    [odd removeIndexes:[NSIndexSet indexSetWithIndexesInRange:NSMakeRange(1, [set lastIndex])]];
    long walked = 0;
    for (NSUInteger i = [set firstIndex]; i != NSNotFound && walked < 100000; i = [set indexGreaterThanIndex:i]) walked++;
    printf("last %lu, left after removal %lu, walked %ld\n", (unsigned long)[set lastIndex], (unsigned long)[odd count],
           walked);
    report("index set count", (long)[set count]);
    [pool release];
}

/* Many pending dispatch_after blocks run in the order they were asked for, ten of them due at each
 * time; a delay past the clock's range never fires. */
enum { kAfter = 300000 };
static int after_ran, after_out_of_order, after_last;
static volatile int never_ran;
static void case_dispatch_after(void) {
    seconds();
    dispatch_queue_t main = dispatch_get_main_queue();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, INT64_MAX), main, ^{ never_ran = 1; });
    dispatch_time_t base = dispatch_time(DISPATCH_TIME_NOW, 200 * NSEC_PER_MSEC);
    for (int i = 0; i < kAfter; i++) {
        int n = i;
        dispatch_after(base + (dispatch_time_t)(n / 10) * 1000, main, ^{
            if (n < after_last) after_out_of_order++;
            after_last = n;
            after_ran++;
        });
    }
    while (after_ran < kAfter && seconds() < 2 * kBound)
        [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]];
    printf("out of order %d, overflowing delay ran %d\n", after_out_of_order, never_ran);
    report("dispatch_after ran", after_ran);
}

/* Thousands of blocks on a global queue run on a bounded pool of workers; blocks that wait for a
 * later block of a concurrent queue still finish, since a waiting worker lets another start. */
enum { kBlocks = 5000, kChain = 300 };
/* The blocks run at once on several workers, whose turns are cut by time slices: each count is
 * one atomic step, as a plain ++ could lose one. */
static volatile int32_t blocks_ran, chain_ran;
static void case_global_queue(void) {
    seconds();
    dispatch_group_t group = dispatch_group_create();
    dispatch_queue_t global = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
    for (int i = 0; i < kBlocks; i++) dispatch_group_async(group, global, ^{ OSAtomicIncrement32(&blocks_ran); });
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    dispatch_queue_t chain = dispatch_queue_create("chain", DISPATCH_QUEUE_CONCURRENT);
    static dispatch_semaphore_t started[kChain];
    for (int k = 0; k < kChain; k++) started[k] = dispatch_semaphore_create(0);
    for (int k = 0; k < kChain; k++)
        dispatch_group_async(group, chain, ^{
            if (k > 0) dispatch_semaphore_signal(started[k - 1]);
            if (k < kChain - 1) dispatch_semaphore_wait(started[k], DISPATCH_TIME_FOREVER);
            OSAtomicIncrement32(&chain_ran);
        });
    dispatch_group_wait(group, DISPATCH_TIME_FOREVER);
    printf("chain of waits ran %d\n", chain_ran);
    report("global queue blocks ran", blocks_ran);
}

/* Threads made and finished one batch after another, each asking for its run loop, leave
 * nothing behind: the run loop of a thread that ended goes (the first one's weak reference
 * reads nil at the end). */
id objc_initWeak(id *location, id value);
id objc_loadWeak(id *location);
static volatile int32_t churned;
static id first_loop;
@interface Churn : NSObject
- (void)run:(id)argument;
@end
@implementation Churn
- (void)run:(id)argument {
    (void)argument;
    NSRunLoop *loop = [NSRunLoop currentRunLoop];
    /* The threads' turns are cut by time slices, so a plain ++ could lose a count and leave the
     * main thread waiting for ever: the count is one atomic step. */
    if (OSAtomicIncrement32(&churned) == 1) objc_initWeak(&first_loop, loop);
}
@end
enum { kThreads = 100000 };
static void case_thread_churn(void) {
    seconds();
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Churn *target = [[[Churn alloc] init] autorelease];
    for (int i = 0; i < kThreads; i++) {
        [NSThread detachNewThreadSelector:@selector(run:) toTarget:target withObject:nil];
        if (i % 100 == 99)
            while (churned <= i) [NSThread sleepForTimeInterval:0.0001];
    }
    [pool release];
    printf("first thread's run loop gone %d\n", objc_loadWeak(&first_loop) == nil);
    report("threads churned", churned);
}

/* One element with many attributes (and namespace declarations) is read in linear time. */
enum { kAttributes = 60000 };
static void case_xml_attributes(void) {
    seconds();
    size_t size = (size_t)kAttributes * 24 + 64;
    char *text = malloc(size), *at = text;
    at += sprintf(at, "<e xmlns:p0='u0' xmlns:p1='u1'");
    for (int i = 0; i < kAttributes; i++) at += sprintf(at, " a%d='%d'", i, i);
    strcpy(at, "/>");
    xmlDocPtr doc = xmlReadMemory(text, (int)strlen(text), NULL, NULL, 0);
    free(text);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : NULL;
    long count = 0, in_order = 1;
    const char *last = "";
    char want[32];
    for (xmlAttrPtr a = root ? root->properties : NULL; a; a = a->next, count++) {
        snprintf(want, sizeof want, "a%ld", count);
        in_order &= strcmp((const char *)a->name, want) == 0 && (count == 0 || a->prev != NULL);
        last = (const char *)a->name;
    }
    int spaces = 0;
    for (xmlNsPtr ns = root ? root->nsDef : NULL; ns; ns = ns->next) spaces++;
    printf("in order %ld, last %s, namespaces %d\n", in_order, last, spaces);
    report("xml attributes", count);
    xmlFreeDoc(doc);
}

enum { kLinks = 10000 };
static void case_symlinks(void) {
    seconds();
    char dir[512], link[600], target[64], back[64];
    snprintf(dir, sizeof dir, "%s/Documents/links", getenv("HOME"));
    mkdir(dir, 0755);
    long made = 0, read = 0;
    for (int i = 0; i < kLinks; i++) {
        snprintf(link, sizeof link, "%s/l%d", dir, i);
        snprintf(target, sizeof target, "target-%d", i);
        made += symlink(target, link) == 0;
    }
    for (int i = 0; i < kLinks; i += 100) {
        snprintf(link, sizeof link, "%s/l%d", dir, i);
        ssize_t n = readlink(link, back, sizeof back - 1);
        if (n > 0) back[n] = 0;
        snprintf(target, sizeof target, "target-%d", i);
        read += n > 0 && strcmp(back, target) == 0;
    }
    for (int i = 0; i < kLinks; i += 2) {
        snprintf(link, sizeof link, "%s/l%d", dir, i);
        unlink(link);
    }
    printf("read back %ld\n", read);
    report("symlinks made", made);
}

/* Sleeps and waits given times before the epoch or below zero end at once. */
static void case_negative_times(void) {
    seconds();
    struct timespec before = {-1, 0}, rem = {0, 0};
    errno = 0;
    int slept = nanosleep(&before, &rem);
    int err = errno;
    pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t c = PTHREAD_COND_INITIALIZER;
    pthread_mutex_lock(&m);
    int waited = pthread_cond_timedwait(&c, &m, &before);
    pthread_mutex_unlock(&m);
    printf("nanosleep %d errno %d, timed wait %d, at once %d\n", slept, err, waited, seconds() < 1.0);
}

int main(void) {
    static const struct robust_case cases[] = {
        {"hash_table", case_hash_table},     {"map_table", case_map_table},   {"ordered_set", case_ordered_set},
        {"index_runs", case_index_runs},     {"dispatch_after", case_dispatch_after},
        {"symlinks", case_symlinks},         {"negative_times", case_negative_times},
        {"global_queue", case_global_queue}, {"thread_churn", case_thread_churn},
        {"xml_attributes", case_xml_attributes},
    };
    if (!run_named_case(cases, sizeof cases / sizeof cases[0])) return 2;
    fflush(stdout);
    return 0;
}
