/* NSArray and NSMutableArray, enumerators and fast enumeration, from guest code. */
#import "cases.h"

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *three = [NSArray arrayWithObjects:@"a", @"b", @"c", nil];
    NSMutableArray *five = [NSMutableArray arrayWithObjects:@"1", @"2", @"3", @"4", @"5", nil];

    /* the index reasons */
    reason_of("empty objectAtIndex:", ^{ [[[[NSArray alloc] init] autorelease] objectAtIndex:0]; });
    reason_of("objectAtIndex: 3 of 3", ^{ [three objectAtIndex:3]; });
    reason_of("insert at count + 1", ^{ [five insertObject:@"x" atIndex:6]; });
    reason_of("exchange 1 and 7", ^{ [five exchangeObjectAtIndex:1 withObjectAtIndex:7]; });
    reason_of("remove range {2, 5}", ^{ [five removeObjectsInRange:NSMakeRange(2, 5)]; });
    reason_of("addObject: nil", ^{ [five addObject:nil]; });
    reason_of("subarray at 4294967295", ^{ [three subarrayWithRange:NSMakeRange(4294967295u, 2)]; });
    printf("after failed calls: %s\n", [[five componentsJoinedByString:@","] UTF8String]);
    [five insertObject:@"6" atIndex:5];
    printf("insert at count: %s\n", [[five componentsJoinedByString:@","] UTF8String]);
    [[NSMutableArray array] removeLastObject];
    printf("removeLastObject of empty: fine\n");

    /* nil elements and descriptions */
    reason_of("arrayWithObject: nil", ^{ [NSArray arrayWithObject:nil]; });
    NSArray *nested = [NSArray arrayWithObjects:@"abc", [NSArray arrayWithObject:[NSNumber numberWithInt:1]], nil];
    printf("nested:\n%s\n", text(nested));
    printf("empty: %s\n", text([NSArray array]));
    printf("indexOfObject: missing: %u\n", (unsigned)[three indexOfObject:@"z"]);
    printf("indexOfObject: b: %u, contains c: %d\n", (unsigned)[three indexOfObject:@"b"], [three containsObject:@"c"]);
    printf("subarray {1, 2}: %s, {3, 0} count %u\n",
           [[[three subarrayWithRange:NSMakeRange(1, 2)] componentsJoinedByString:@""] UTF8String],
           (unsigned)[[three subarrayWithRange:NSMakeRange(3, 0)] count]);

    /* equality, hash and copies */
    NSMutableArray *same = [NSMutableArray arrayWithArray:three];
    printf("isEqual: NSArray and NSMutableArray: %d, hashes %u %u\n", [three isEqual:same],
           (unsigned)[three hash], (unsigned)[same hash]);
    printf("isEqual: a string: %d\n", [three isEqual:@"abc"]);
    unsigned before = (unsigned)[three retainCount];
    NSArray *copy = [three copy];
    printf("copy of NSArray: same %d, retain count +%u\n", copy == three, (unsigned)[three retainCount] - before);
    [copy release];
    NSArray *frozen = [same copy];
    [same addObject:@"d"];
    printf("copy of NSMutableArray: %s, new %d, count %u after the source grew\n", cls(frozen), frozen != same,
           (unsigned)[frozen count]);
    [frozen release];
    NSMutableArray *thawed = [three mutableCopy];
    printf("mutableCopy: %s\n", cls(thawed));
    [thawed release];

    /* retains through setArray:, removal and release */
    NSMutableArray *held = [[NSMutableArray alloc] init];
    Noisy *n1 = [Noisy noisy:1], *n2 = [Noisy noisy:2];
    [held addObject:n1];
    [held addObject:n2];
    [n1 release];
    [n2 release];
    [held setArray:held];
    printf("setArray: itself: %s\n", [[held componentsJoinedByString:@" "] UTF8String]);
    printf("removeObjectIdenticalTo: noisy1\n");
    [held removeObjectIdenticalTo:n1];
    printf("release the array\n");
    [held release];

    /* fast enumeration by hand: 20 elements, 16-word buffer */
    NSMutableArray *twenty = [NSMutableArray array];
    for (int i = 0; i < 20; i++) [twenty addObject:[NSNumber numberWithInt:i]];
    NSFastEnumerationState st;
    memset(&st, 0, sizeof st);
    id buffer[16];
    unsigned a = (unsigned)[twenty countByEnumeratingWithState:(void *)&st objects:buffer count:16];
    unsigned long *cell = st.mutationsPtr;
    unsigned long first_value = *cell;
    unsigned b = (unsigned)[twenty countByEnumeratingWithState:(void *)&st objects:buffer count:16];
    unsigned c = (unsigned)[twenty countByEnumeratingWithState:(void *)&st objects:buffer count:16];
    printf("20 with 16: %u %u %u, position %lu, last %s, items at buffer %d, same cell %d holding %lu\n", a, b, c,
           st.state, text(buffer[3]), st.itemsPtr == buffer, st.mutationsPtr == cell, first_value);
    memset(&st, 0, sizeof st);
    unsigned e = (unsigned)[[NSArray array] countByEnumeratingWithState:(void *)&st objects:buffer count:16];
    printf("empty: %u, position %lu, cell holds %lu\n", e, st.state, *st.mutationsPtr);

    int sum = 0;
    for (NSNumber *n in twenty) sum += [n intValue];
    printf("for-in sum: %d\n", sum);
    @try {
        for (NSNumber *n in twenty)
            if ([n intValue] == 0) [twenty addObject:n];
        printf("mutation inside for-in: no exception\n");
    } @catch (NSException *ex) {
        const char *r = [[ex reason] UTF8String];
        const char *end = "> was mutated while being enumerated.";
        printf("mutation inside for-in: %s, starts %d, ends %d\n", [[ex name] UTF8String],
               strncmp(r, "Collection <", 12) == 0, strcmp(r + strlen(r) - strlen(end), end) == 0);
    }

    /* enumerators */
    NSEnumerator *rev = [three reverseObjectEnumerator];
    id o;
    printf("reverse:");
    while ((o = [rev nextObject])) printf(" %s", text(o));
    printf("; after the end %s; allObjects count %u\n", [rev nextObject] ? "object" : "nil",
           (unsigned)[[rev allObjects] count]);
    NSEnumerator *fwd = [three objectEnumerator];
    [fwd nextObject];
    [fwd nextObject];
    printf("for-in over an enumerator after two:");
    for (id x in fwd) printf(" %s", text(x));
    printf("; nextObject then %s\n", text([fwd nextObject]));
    NSEnumerator *rest = [three objectEnumerator];
    [rest nextObject];
    printf("allObjects after one: %s\n", [[[rest allObjects] componentsJoinedByString:@""] UTF8String]);
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    Noisy *n3 = [Noisy noisy:3];
    NSArray *one = [[NSArray alloc] initWithObjects:n3, nil];
    [n3 release];
    NSEnumerator *en = [one objectEnumerator];
    [en nextObject];
    [one release];
    printf("popping the pool of an enumerator that handed out noisy3\n");
    [inner release];

    /* blocks */
    __block int visits = 0;
    [three enumerateObjectsUsingBlock:^(id obj, NSUInteger idx, BOOL *stop) {
        visits++;
        printf("block %u %s\n", (unsigned)idx, text(obj));
        if (idx == 1) *stop = YES;
    }];
    printf("block stopped after %d\n", visits);

    /* property-list files */
    NSArray *plist = [NSArray arrayWithObjects:@"x", [NSNumber numberWithInt:7],
                                               [NSArray arrayWithObject:[NSNumber numberWithBool:YES]], nil];
    NSString *p = documents("a.plist");
    printf("write: %d\n", [plist writeToFile:p atomically:YES]);
    NSArray *back = [NSArray arrayWithContentsOfFile:p];
    printf("read back equal %d: %s\n", [back isEqual:plist], [[back componentsJoinedByString:@"|"] UTF8String]);
    NSArray *viaInit = [[NSArray alloc] initWithContentsOfFile:p];
    printf("initWithContentsOfFile: count %u\n", (unsigned)[viaInit count]);
    [viaInit release];
    printf("missing file: %s\n", [NSArray arrayWithContentsOfFile:documents("none.plist")] ? "array" : "nil");
    [[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] writeToFile:documents("d.plist") atomically:NO];
    printf("wrong root: %s\n", [[NSArray alloc] initWithContentsOfFile:documents("d.plist")] ? "array" : "nil");
    printf("write a non-plist member: %d\n",
           [[NSArray arrayWithObject:[[[NSObject alloc] init] autorelease]] writeToFile:p atomically:NO]);
    printf("write outside the sandbox: %d\n", [plist writeToFile:@"/etc/x.plist" atomically:NO]);

    [pool release];
    return 0;
}
