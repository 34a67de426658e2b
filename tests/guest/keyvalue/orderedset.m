/* Ordered sets: membership by isEqual:, the range and nil reasons, replacement, copies,
   equality, hash, description and enumeration. */
#import "cases.h"

static const char *joined(NSOrderedSet *s) { return [[[s array] componentsJoinedByString:@","] UTF8String]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSString *a = @"a", *b = @"b";
    NSString *a2 = [NSString stringWithFormat:@"%s", "a"];
    NSOrderedSet *aba = [NSOrderedSet orderedSetWithObjects:a, b, a2, nil];
    printf("a, b, a: count %u, %s, first kept %d\n", (unsigned)[aba count], joined(aba), [aba objectAtIndex:0] == a);
    printf("withArray: nil %u, withOrderedSet: an array %u, withSet: %u, withObject: nil %u\n",
           (unsigned)[[NSOrderedSet orderedSetWithArray:nil] count],
           (unsigned)[[NSOrderedSet orderedSetWithOrderedSet:(id)[NSArray arrayWithObject:a]] count],
           (unsigned)[[NSOrderedSet orderedSetWithSet:[NSSet setWithObjects:a, b, nil]] count],
           (unsigned)[[NSOrderedSet orderedSetWithObject:nil] count]);

    NSMutableOrderedSet *m = [NSMutableOrderedSet orderedSetWithObjects:a, b, @"c", nil];
    unsigned long before = mutations_of(m);
    [m addObject:a2];
    printf("addObject: an equal member: %s, mutations +%lu\n", joined(m), mutations_of(m) - before);
    reason_of("addObject: nil", ^{ [m addObject:nil]; });
    printf("indexOfObject: absent %u, containsObject: nil %d, b at %u\n", (unsigned)[m indexOfObject:@"z"],
           [m containsObject:nil], (unsigned)[m indexOfObject:b]);
    reason_of("objectAtIndex: 3 of 3", ^{ [m objectAtIndex:3]; });
    reason_of("objectAtIndex: 0 of none", ^{ [[NSOrderedSet orderedSet] objectAtIndex:0]; });
    [m insertObject:@"d" atIndex:3];
    printf("insert at count: %s\n", joined(m));
    reason_of("insert at count + 1", ^{ [m insertObject:@"e" atIndex:5]; });
    reason_of("exchange 1 and 7", ^{ [m exchangeObjectAtIndex:1 withObjectAtIndex:7]; });
    reason_of("removeObjectAtIndex: 9", ^{ [m removeObjectAtIndex:9]; });
    reason_of("setObject:atIndex: 9", ^{ [m setObject:@"x" atIndex:9]; });
    reason_of("replace at 4", ^{ [m replaceObjectAtIndex:4 withObject:@"x"]; });
    [m replaceObjectAtIndex:0 withObject:b];
    printf("replace a with b already at 1: %s\n", joined(m));
    Noisy *n1 = [Noisy noisy:1], *n2 = [Noisy noisy:2];
    NSMutableOrderedSet *noisy = [NSMutableOrderedSet orderedSetWithObject:n1];
    [n1 release];
    printf("replace noisy1 with noisy2:\n");
    [noisy replaceObjectAtIndex:0 withObject:n2];
    [n2 release];
    printf("  now %s\n", joined(noisy));
    [m setObject:@"e" atIndex:4];
    [m exchangeObjectAtIndex:0 withObjectAtIndex:4];
    [m removeObject:@"c"];
    [m removeObjectsInArray:[NSArray arrayWithObjects:@"d", @"zz", nil]];
    printf("setObject: at count, exchange, removals: %s\n", joined(m));

    NSOrderedSet *frozen = [[m copy] autorelease];
    NSMutableOrderedSet *thawed = [[aba mutableCopy] autorelease];
    printf("copy %s, mutableCopy %s, array %s, set %s, reversed %s %s\n", cls(frozen), cls(thawed), cls([m array]),
           cls([m set]), cls([m reversedOrderedSet]), joined([m reversedOrderedSet]));
    NSOrderedSet *ab = [NSOrderedSet orderedSetWithObjects:a, b, nil];
    printf("isEqual: array %d, other order %d, same %d, empty %d\n", [ab isEqual:[NSArray arrayWithObjects:a, b, nil]],
           [ab isEqual:[NSOrderedSet orderedSetWithObjects:b, a, nil]],
           [ab isEqual:[NSMutableOrderedSet orderedSetWithObjects:a2, b, nil]],
           [[NSOrderedSet orderedSet] isEqual:[NSMutableOrderedSet orderedSet]]);
    printf("hash of {a}: 31 + hash %d, empty %u\n",
           (unsigned)[[NSOrderedSet orderedSetWithObject:a] hash] == 31u + (unsigned)[a hash],
           (unsigned)[[NSOrderedSet orderedSet] hash]);
    NSOrderedSet *nums = [NSOrderedSet orderedSetWithObjects:[NSNumber numberWithInt:1], [NSNumber numberWithInt:2], nil];
    printf("description:\n%s\n", [[nums description] UTF8String]);

    printf("enumerate with stop at b:");
    NSMutableOrderedSet *walk = [NSMutableOrderedSet orderedSetWithObjects:a, b, @"c", nil];
    [walk enumerateObjectsUsingBlock:^(id obj, NSUInteger i, BOOL *stop) {
        printf(" %s@%u", [obj UTF8String], (unsigned)i);
        [walk addObject:[obj stringByAppendingString:@"+"]];
        if (obj == b) *stop = YES;
    }];
    printf("; now %s\n", joined(walk));
    printf("for-in:");
    for (id o in nums) printf(" %s", [[o description] UTF8String]);
    printf("; objectsAtIndexes: %s\n", [[[walk objectsAtIndexes:[NSIndexSet indexSetWithIndexesInRange:NSMakeRange(1, 2)]]
                                            componentsJoinedByString:@","] UTF8String]);
    printf("release the noisy set\n");
    [pool drain];
    return 0;
}
