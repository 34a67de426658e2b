/* NSHashTable's set operations and both tables' copies and archives: each operation looks members
   up by the other table's rule, a copy holds its members as its options say, and an archive keeps
   the options and the members in order. */
#import "cases.h"

static NSHashTable *table(NSPointerFunctionsOptions options, NSString *letters) {
    NSHashTable *t = [NSHashTable hashTableWithOptions:options];
    for (NSUInteger i = 0; i < [letters length]; i++)
        [t addObject:[NSString stringWithFormat:@"%C", [letters characterAtIndex:i]]];
    return t;
}
static const char *sorted(NSHashTable *t) {
    NSArray *a = [[t allObjects] sortedArrayUsingSelector:@selector(compare:)];
    return [[a componentsJoinedByString:@""] UTF8String];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    struct { const char *name; NSString *a, *b; } cases[] = {
        {"overlap", @"abcd", @"cdef"},
        {"subset", @"bc", @"abcd"},
        {"equal", @"abc", @"cba"},
        {"disjoint", @"ab", @"xy"},
        {"empty receiver", @"", @"ab"},
    };
    for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        NSHashTable *a = table(0, cases[i].a), *b = table(0, cases[i].b);
        NSHashTable *u = table(0, cases[i].a), *n = table(0, cases[i].a), *m = table(0, cases[i].a);
        [u unionHashTable:b];
        [n intersectHashTable:b];
        [m minusHashTable:b];
        printf("%s: union %s, intersect %s, minus %s; intersects %d, subset %d, equal %d\n", cases[i].name, sorted(u),
               sorted(n), sorted(m), [a intersectsHashTable:b], [a isSubsetOfHashTable:b], [a isEqualToHashTable:b]);
    }

    /* the other table's rule decides: identity there finds no equal but distinct string */
    NSHashTable *byPointer = [NSHashTable hashTableWithOptions:NSPointerFunctionsObjectPointerPersonality];
    NSString *kept = [NSString stringWithFormat:@"%s", "k"];
    [byPointer addObject:kept];
    NSHashTable *equalText = table(0, @"k");
    printf("identity table: intersects equal text %d, the same object %d\n", [equalText intersectsHashTable:byPointer],
           [byPointer isSubsetOfHashTable:equalText]);
    NSHashTable *self_union = table(0, @"ab");
    [self_union unionHashTable:self_union];
    [self_union minusHashTable:self_union];
    printf("with itself: union then minus leaves %u\n", (unsigned)[self_union count]);

    /* copies: members retained again, copy-in copies them again, the options are kept */
    NSMutableString *text = [NSMutableString stringWithString:@"x"];
    NSHashTable *strong = [NSHashTable hashTableWithOptions:0];
    [strong addObject:text];
    NSHashTable *strongCopy = [[strong copy] autorelease];
    NSHashTable *copyIn = [NSHashTable hashTableWithOptions:NSPointerFunctionsCopyIn];
    [copyIn addObject:text];
    NSHashTable *copyInCopy = [[copyIn copy] autorelease];
    BOOL equal = [strongCopy isEqualToHashTable:strong];
    [text appendString:@"y"];
    printf("copy: %s, distinct %d, holds the same member %d, equal to the source %d; copy-in copy %s\n",
           cls(strongCopy), strongCopy != strong, [strongCopy anyObject] == text, equal, sorted(copyInCopy));
    NSHashTable *weak = [NSHashTable weakObjectsHashTable];
    Noisy *n1 = [Noisy noisy:1];
    [weak addObject:n1];
    NSHashTable *weakCopy = [[weak copy] autorelease];
    [n1 release];
    printf("weak copy after its member was freed: %u\n", (unsigned)[weakCopy count]);

    NSMapTable *map = [NSMapTable strongToStrongObjectsMapTable];
    [map setObject:@"1" forKey:@"one"];
    [map setObject:@"2" forKey:@"two"];
    NSMapTable *mapCopy = [[map copy] autorelease];
    [map removeObjectForKey:@"one"];
    printf("map copy: %s, count %u, one -> %s, source now %u\n", cls(mapCopy), (unsigned)[mapCopy count],
           [[mapCopy objectForKey:@"one"] UTF8String], (unsigned)[map count]);

    /* archives */
    NSHashTable *letters = table(0, @"qrs");
    NSHashTable *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:letters]];
    printf("hash table archived: %s %s, equal %d\n", cls(back), sorted(back), [back isEqualToHashTable:letters]);
    NSMapTable *mapBack = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:mapCopy]];
    printf("map table archived: %s count %u, two -> %s\n", cls(mapBack), (unsigned)[mapBack count],
           [[mapBack objectForKey:@"two"] UTF8String]);
    NSHashTable *raw = [NSHashTable hashTableWithOptions:NSPointerFunctionsOpaqueMemory | NSPointerFunctionsOpaquePersonality];
    [raw addObject:(id)(uintptr_t)12];
    reason_of("raw table archived", ^{ [NSKeyedArchiver archivedDataWithRootObject:raw]; });
    [pool drain];
    return 0;
}
