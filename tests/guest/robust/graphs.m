/* Hostile object graphs and growth, one case per process (run_cases.py names it in
 * Documents/case): host code that walks a graph holding itself, or one far deeper than the phone's
 * stack allows, and strings, collections and writers grown past anything guest memory could hold.
 * Each must end in the app's own crash report (or its answer), never in a host signal or a host
 * that takes gigabytes. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAttributedString.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "named_case.h"

#pragma clang diagnostic ignored "-Wobjc-circular-container"

static void out_text(const char *s) { write(1, s, strlen(s)); }

static NSMutableArray *self_array(void) {
    NSMutableArray *a = [NSMutableArray array];
    [a addObject:a];
    return a;
}

/* A chain of arrays, each holding the next, n deep. */
static id array_chain(int n) {
    id inner = [NSMutableArray array];
    id outer = inner;
    for (int i = 1; i < n; i++) {
        id next = [[NSMutableArray alloc] init];
        [inner addObject:next];
        [next release];
        inner = next;
    }
    return outer;
}

/* 40 levels, each an array holding the level below twice: a few hundred bytes of objects whose
 * written form would be 2^40 leaves (long ones, so that the limit comes after fewer of them). */
static id shared_graph(void) {
    id x = [@"" stringByPaddingToLength:100 withString:@"leaf" startingAtIndex:0];
    for (int i = 0; i < 40; i++) x = [NSArray arrayWithObjects:x, x, nil];
    return x;
}

static void case_kvc_self_count(void) { [self_array() valueForKey:@"count"]; }
static void case_kvc_self_set(void) {
    NSMutableSet *s = [NSMutableSet set];
    [s addObject:s];
    [s setValue:@"v" forKey:@"key"];
}
static void case_kvc_union(void) { [self_array() valueForKeyPath:@"@distinctUnionOfArrays.self"]; }
static void case_kvc_chain(void) { [array_chain(1000000) valueForKey:@"count"]; }
static void case_json_self(void) { [NSJSONSerialization dataWithJSONObject:self_array() options:0 error:NULL]; }
static void case_json_chain(void) { [NSJSONSerialization dataWithJSONObject:array_chain(100000) options:0 error:NULL]; }
static void case_predicate_self(void) {
    [[NSPredicate predicateWithFormat:@"SELF CONTAINS %@", @"y"] evaluateWithObject:self_array()];
}
static void case_describe_chain(void) { [array_chain(1000000) description]; }
/* A legal chain within the bound is answered: JSON of 10,000 levels, description of 2,000. */
static void case_chain_within(void) {
    NSData *d = [NSJSONSerialization dataWithJSONObject:array_chain(10000) options:0 error:NULL];
    NSString *text = [array_chain(2000) description];
    printf("json %lu description %lu\n", (unsigned long)[d length], (unsigned long)[text length]);
    fflush(stdout);
}

static void case_string_append(void) {
    NSString *s = @"x";
    for (int i = 0; i < 40; i++) s = [s stringByAppendingString:s];
}
static void case_string_format(void) {
    NSString *s = @"x";
    for (int i = 0; i < 40; i++) s = [NSString stringWithFormat:@"%@%@", s, s];
}
static void case_string_join(void) {
    NSString *s = @"x";
    for (int i = 0; i < 40; i++) s = [[NSArray arrayWithObjects:s, s, s, nil] componentsJoinedByString:@""];
}
static void case_string_replace(void) {
    NSString *s = @"xxxxxxxx";
    for (int i = 0; i < 40; i++) s = [s stringByReplacingOccurrencesOfString:@"xxxxxxxx" withString:@"xxxxxxxxxxxxxxxx"];
}
static void case_array_double(void) {
    NSMutableArray *a = [NSMutableArray arrayWithObject:[[[NSObject alloc] init] autorelease]];
    for (int i = 0; i < 40; i++) [a addObjectsFromArray:a];
}
/* Distinct members, a pool drained now and then: the numbers live on in the collection only. */
static void case_set_grow(void) {
    NSMutableSet *s = [NSMutableSet set];
    for (int i = 0; i < 0x7FFFFFFF; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (int k = 0; k < 65536; k++, i++) [s addObject:[NSNumber numberWithInt:i]];
        [pool release];
    }
}
static void case_ordered_set_grow(void) {
    NSMutableOrderedSet *s = [NSMutableOrderedSet orderedSet];
    for (int i = 0; i < 0x7FFFFFFF; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (int k = 0; k < 65536; k++, i++) [s addObject:[NSNumber numberWithInt:i]];
        [pool release];
    }
}
/* Integers kept as they are (no object per member): the table's own entries meet the limit. */
static void case_hash_table_integers(void) {
    NSHashTable *t = [[NSHashTable alloc] initWithOptions:NSPointerFunctionsOpaqueMemory | NSPointerFunctionsIntegerPersonality
                                                 capacity:0];
    for (uintptr_t i = 1; i < 0x7FFFFFFF; i++) [t addObject:(id)i];
}
static void case_map_table_integers(void) {
    NSPointerFunctionsOptions o = NSPointerFunctionsOpaqueMemory | NSPointerFunctionsIntegerPersonality;
    NSMapTable *t = [[NSMapTable alloc] initWithKeyOptions:o valueOptions:o capacity:0];
    for (uintptr_t i = 1; i < 0x7FFFFFFF; i++) [t setObject:(id)i forKey:(id)i];
}
static void case_index_set_grow(void) {
    NSMutableIndexSet *s = [NSMutableIndexSet indexSet];
    for (NSUInteger i = 0; i < 0xFFFFFFF0u; i += 2) [s addIndex:i];
}
static void case_dict_grow(void) {
    NSMutableDictionary *d = [NSMutableDictionary dictionary];
    for (int i = 0; i < 0x7FFFFFFF; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (int k = 0; k < 65536; k++, i++) [d setObject:d forKey:[NSNumber numberWithInt:i]];
        [pool release];
    }
}
static void case_attributed_double(void) {
    NSMutableAttributedString *s = [[NSMutableAttributedString alloc] initWithString:@"x"];
    for (int i = 0; i < 40; i++) {
        [s appendAttributedString:s];
        [s addAttribute:@"k" value:@"v" range:NSMakeRange(0, 1)];
    }
}
static void case_graph_describe(void) { [shared_graph() description]; }
static void case_graph_json(void) { [NSJSONSerialization dataWithJSONObject:shared_graph() options:0 error:NULL]; }
static void case_graph_plist(void) {
    NSError *error = nil;
    NSData *d = [NSPropertyListSerialization dataWithPropertyList:shared_graph() format:NSPropertyListBinaryFormat_v1_0
                                                           options:0 error:&error];
    printf("plist %s %ld\n", d ? "written" : "nil", (long)[error code]);
    fflush(stdout);
}
static void case_graph_predicate(void) {
    [[NSPredicate predicateWithFormat:@"SELF CONTAINS %@", @"y"] evaluateWithObject:shared_graph()];
}

int main(void) {
    static const struct robust_case cases[] = {
        {"kvc_self_count", case_kvc_self_count},
        {"kvc_self_set", case_kvc_self_set},
        {"kvc_union", case_kvc_union},
        {"kvc_chain", case_kvc_chain},
        {"json_self", case_json_self},
        {"json_chain", case_json_chain},
        {"predicate_self", case_predicate_self},
        {"describe_chain", case_describe_chain},
        {"chain_within", case_chain_within},
        {"string_append", case_string_append},
        {"string_format", case_string_format},
        {"string_join", case_string_join},
        {"string_replace", case_string_replace},
        {"array_double", case_array_double},
        {"set_grow", case_set_grow},
        {"dict_grow", case_dict_grow},
        {"ordered_set_grow", case_ordered_set_grow},
        {"hash_table_integers", case_hash_table_integers},
        {"map_table_integers", case_map_table_integers},
        {"index_set_grow", case_index_set_grow},
        {"attributed_double", case_attributed_double},
        {"graph_describe", case_graph_describe},
        {"graph_json", case_graph_json},
        {"graph_plist", case_graph_plist},
        {"graph_predicate", case_graph_predicate},
    };
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    if (!run_named_case(cases, sizeof cases / sizeof cases[0])) return 4;
    out_text("returned\n");
    [pool release];
    return 0;
}
