/* The rest of the documented members of arrays, dictionaries, data and predicates, each case with
   its documented answer: ranges replaced and searched, block tests over options and index sets,
   the range exceptions, the dictionary's strings-file text and file attributes, byte searches and
   block predicates. */
#import "cases.h"

static NSMutableArray *letters(const char *s) {
    NSMutableArray *a = [NSMutableArray array];
    for (; *s; s++) [a addObject:[NSString stringWithFormat:@"%c", *s]];
    return a;
}
static const char *joined(NSArray *a) { return [[a componentsJoinedByString:@""] UTF8String]; }
static const char *range_text(NSRange r) {
    static char buf[4][32];
    static int k;
    char *b = buf[k++ & 3];
    if (r.location == NSNotFound) snprintf(b, 32, "{NSNotFound, %u}", (unsigned)r.length);
    else snprintf(b, 32, "{%u, %u}", (unsigned)r.location, (unsigned)r.length);
    return b;
}
static NSComparisonResult by_text(id a, id b, void *context) { return [a compare:b]; }


/* The ordered sets' members beyond the basics: one line per case. */
static NSMutableOrderedSet *os(const char *s) {
    NSMutableOrderedSet *o = [NSMutableOrderedSet orderedSet];
    for (; *s; s++) [o addObject:[NSString stringWithFormat:@"%c", *s]];
    return o;
}
static const char *ojoined(NSOrderedSet *o) { return [[[o array] componentsJoinedByString:@""] UTF8String]; }
static NSIndexSet *idx(NSUInteger a, NSUInteger b) {
    NSMutableIndexSet *s = [NSMutableIndexSet indexSetWithIndex:a];
    [s addIndex:b];
    return s;
}
static void ordered_set_cases(void) {
    NSArray *abc = [NSArray arrayWithObjects:@"a", @"b", @"c", @"b", @"d", nil];
    printf("orderedSetWithArray:range:copyItems: {1, 3}: %s, class %s\n",
           ojoined([NSOrderedSet orderedSetWithArray:abc range:NSMakeRange(1, 3) copyItems:NO]),
           cls([NSMutableOrderedSet orderedSetWithArray:abc range:NSMakeRange(0, 1) copyItems:YES]));
    reason_of("orderedSetWithArray:range:copyItems: {4, 2}",
              ^{ [NSOrderedSet orderedSetWithArray:abc range:NSMakeRange(4, 2) copyItems:NO]; });
    NSMutableString *m = [NSMutableString stringWithString:@"x"];
    NSOrderedSet *copied = [[[NSOrderedSet alloc] initWithArray:[NSArray arrayWithObject:m] copyItems:YES] autorelease];
    NSOrderedSet *kept = [[[NSOrderedSet alloc] initWithArray:[NSArray arrayWithObject:m] copyItems:NO] autorelease];
    [m appendString:@"y"];
    printf("copyItems: YES keeps %s, NO shows %s\n", ojoined(copied), ojoined(kept));
    static id objs[] = {nil, nil, nil};
    objs[0] = @"q", objs[1] = @"r", objs[2] = @"q";
    printf("orderedSetWithObjects:count: %s; initWithOrderedSet:range:copyItems: %s; initWithSet:copyItems: %u\n",
           ojoined([NSOrderedSet orderedSetWithObjects:objs count:3]),
           ojoined([[[NSOrderedSet alloc] initWithOrderedSet:os("abcd") range:NSMakeRange(2, 2) copyItems:NO] autorelease]),
           (unsigned)[[[[NSOrderedSet alloc] initWithSet:[NSSet setWithObjects:@"1", @"2", nil] copyItems:YES] autorelease] count]);
    static id with_nil[] = {nil, nil};
    with_nil[0] = @"q";
    reason_of("orderedSetWithObjects:count: with nil", ^{ [NSOrderedSet orderedSetWithObjects:with_nil count:2]; });

    NSOrderedSet *letters = os("abcdef");
    NSIndexSet *vowels = [letters indexesOfObjectsPassingTest:^BOOL(id o, NSUInteger i, BOOL *stop) {
        return [o isEqualToString:@"a"] || [o isEqualToString:@"e"];
    }];
    printf("indexesOfObjectsPassingTest: vowels %u at %u and %u\n", (unsigned)[vowels count], (unsigned)[vowels firstIndex],
           (unsigned)[vowels lastIndex]);
    printf("indexOfObjectPassingTest: d %u; reverse first after b %u; at indexes {1, 4} first past c %u\n",
           (unsigned)[letters indexOfObjectPassingTest:^BOOL(id o, NSUInteger i, BOOL *stop) { return [o isEqualToString:@"d"]; }],
           (unsigned)[letters indexOfObjectWithOptions:NSEnumerationReverse
                                           passingTest:^BOOL(id o, NSUInteger i, BOOL *stop) { return [o compare:@"b"] > 0; }],
           (unsigned)[letters indexOfObjectAtIndexes:idx(1, 4) options:0
                                         passingTest:^BOOL(id o, NSUInteger i, BOOL *stop) { return [o compare:@"c"] > 0; }]);
    printf("indexOfObject:inSortedRange: c %u, insertion of cc %u\n",
           (unsigned)[letters indexOfObject:@"c" inSortedRange:NSMakeRange(0, 6) options:0
                            usingComparator:^NSComparisonResult(id a, id b) { return [a compare:b]; }],
           (unsigned)[letters indexOfObject:@"cc" inSortedRange:NSMakeRange(0, 6) options:NSBinarySearchingInsertionIndex
                            usingComparator:^NSComparisonResult(id a, id b) { return [a compare:b]; }]);
    __block NSMutableString *seen = [NSMutableString string];
    [letters enumerateObjectsWithOptions:NSEnumerationReverse usingBlock:^(id o, NSUInteger i, BOOL *stop) {
        [seen appendString:o];
        if (i == 3) *stop = YES;
    }];
    [seen appendString:@" "];
    [letters enumerateObjectsAtIndexes:idx(0, 5) options:0 usingBlock:^(id o, NSUInteger i, BOOL *stop) { [seen appendString:o]; }];
    printf("enumerate reverse, stopping at 3, then at indexes {0, 5}: %s\n", [seen UTF8String]);
    id got[2] = {nil, nil};
    [letters getObjects:got range:NSMakeRange(4, 2)];
    printf("getObjects:range: {4, 2}: %s%s\n", [got[0] UTF8String], [got[1] UTF8String]);
    NSComparator backwards = ^NSComparisonResult(id a, id b) { return [b compare:a]; };
    printf("sortedArrayUsingComparator: %s, with options %s\n",
           [[[letters sortedArrayUsingComparator:backwards] componentsJoinedByString:@""] UTF8String],
           [[[letters sortedArrayWithOptions:NSSortStable usingComparator:backwards] componentsJoinedByString:@""] UTF8String]);
    NSSet *ce = [NSSet setWithObjects:@"c", @"e", nil];
    printf("intersectsSet: %d, with xy %d; isSubsetOfOrderedSet: bc of abcdef %d, abcdef of bc %d; isSubsetOfSet: ec %d\n",
           [letters intersectsSet:ce], [letters intersectsOrderedSet:os("xy")], [os("bc") isSubsetOfOrderedSet:letters],
           [letters isSubsetOfOrderedSet:os("bc")], [os("ec") isSubsetOfSet:ce]);
    printf("descriptionWithLocale: %s\n", [[os("ab") descriptionWithLocale:nil] UTF8String]);

    struct { const char *name, *start; void (^change)(NSMutableOrderedSet *); } changes[] = {
        {"addObjects:count: q r q", "ab", ^(NSMutableOrderedSet *o) { [o addObjects:objs count:3]; }},
        {"insertObjects:atIndexes: {1, 3}", "abc", ^(NSMutableOrderedSet *o) {
             [o insertObjects:[NSArray arrayWithObjects:@"X", @"Y", nil] atIndexes:idx(1, 3)]; }},
        {"removeObjectsAtIndexes: {0, 2}", "abcd", ^(NSMutableOrderedSet *o) { [o removeObjectsAtIndexes:idx(0, 2)]; }},
        {"removeObjectsInRange: {1, 2}", "abcd", ^(NSMutableOrderedSet *o) { [o removeObjectsInRange:NSMakeRange(1, 2)]; }},
        {"replaceObjectsAtIndexes: {0, 3} with X Y", "abcd", ^(NSMutableOrderedSet *o) {
             [o replaceObjectsAtIndexes:idx(0, 3) withObjects:[NSArray arrayWithObjects:@"X", @"Y", nil]]; }},
        {"replaceObjectsInRange: {1, 2} with q r q", "abcd", ^(NSMutableOrderedSet *o) {
             [o replaceObjectsInRange:NSMakeRange(1, 2) withObjects:objs count:3]; }},
        {"moveObjectsAtIndexes: {0, 2} toIndex: 2", "abcde", ^(NSMutableOrderedSet *o) {
             [o moveObjectsAtIndexes:idx(0, 2) toIndex:2]; }},
        {"intersectSet: c e", "abcde", ^(NSMutableOrderedSet *o) { [o intersectSet:ce]; }},
        {"minusOrderedSet: b d", "abcde", ^(NSMutableOrderedSet *o) { [o minusOrderedSet:os("bd")]; }},
        {"unionOrderedSet: d x a y", "abc", ^(NSMutableOrderedSet *o) { [o unionOrderedSet:os("dxay")]; }},
        {"filterUsingPredicate: SELF > c", "adbec", ^(NSMutableOrderedSet *o) {
             [o filterUsingPredicate:[NSPredicate predicateWithFormat:@"SELF > 'c'"]]; }},
        {"sortUsingComparator: backwards", "adbec", ^(NSMutableOrderedSet *o) { [o sortUsingComparator:backwards]; }},
        {"sortRange: {1, 3} forwards", "edcba", ^(NSMutableOrderedSet *o) {
             [o sortRange:NSMakeRange(1, 3) options:0 usingComparator:^NSComparisonResult(id a, id b) { return [a compare:b]; }]; }},
        {"sortUsingDescriptors: description ascending", "cab", ^(NSMutableOrderedSet *o) {
             [o sortUsingDescriptors:[NSArray arrayWithObject:[NSSortDescriptor sortDescriptorWithKey:@"description" ascending:YES]]]; }},
    };
    for (unsigned i = 0; i < sizeof changes / sizeof *changes; i++) {
        NSMutableOrderedSet *o = os(changes[i].start);
        changes[i].change(o);
        printf("%s of %s: %s, b at %d\n", changes[i].name, changes[i].start, ojoined(o),
               [o indexOfObject:@"b"] == NSNotFound ? -1 : (int)[o indexOfObject:@"b"]);
    }
    reason_of("removeObjectsAtIndexes: {1, 9} of abc", ^{ [os("abc") removeObjectsAtIndexes:idx(1, 9)]; });
    reason_of("moveObjectsAtIndexes: {0} toIndex: 5 of abc",
              ^{ [os("abc") moveObjectsAtIndexes:[NSIndexSet indexSetWithIndex:0] toIndex:5]; });
    reason_of("insertObjects:atIndexes: counts differ",
              ^{ [os("abc") insertObjects:[NSArray arrayWithObject:@"x"] atIndexes:idx(0, 1)]; });

    NSData *archive = [NSKeyedArchiver archivedDataWithRootObject:os("zyx")];
    NSOrderedSet *back = [NSKeyedUnarchiver unarchiveObjectWithData:archive];
    printf("keyed archive round trip: %s, class %s\n", ojoined(back), cls(back));
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* replaceObjectsInRange:withObjectsFromArray: and its neighbours */
    struct { const char *start; NSUInteger loc, len; const char *with; } replace[] = {
        {"abcdef", 1, 2, "XYZ"}, {"abcdef", 0, 6, ""}, {"abcdef", 6, 0, "gh"}, {"abc", 1, 0, "Q"},
    };
    for (unsigned i = 0; i < sizeof replace / sizeof *replace; i++) {
        NSMutableArray *a = letters(replace[i].start);
        [a replaceObjectsInRange:NSMakeRange(replace[i].loc, replace[i].len) withObjectsFromArray:letters(replace[i].with)];
        printf("replace {%u, %u} of %s with \"%s\": %s\n", (unsigned)replace[i].loc, (unsigned)replace[i].len,
               replace[i].start, replace[i].with, joined(a));
    }
    NSMutableArray *self_replace = letters("abc");
    [self_replace replaceObjectsInRange:NSMakeRange(1, 1) withObjectsFromArray:self_replace];
    printf("replace {1, 1} of abc with itself: %s\n", joined(self_replace));
    NSMutableArray *part = letters("abcdef");
    [part replaceObjectsInRange:NSMakeRange(0, 2) withObjectsFromArray:letters("vwxyz") range:NSMakeRange(3, 2)];
    printf("replace {0, 2} with {3, 2} of vwxyz: %s\n", joined(part));
    reason_of("replace {5, 3} of abcdef", ^{
        [letters("abcdef") replaceObjectsInRange:NSMakeRange(5, 3) withObjectsFromArray:letters("x")];
    });
    reason_of("replace {4294967295, 2}", ^{
        [letters("abc") replaceObjectsInRange:NSMakeRange(4294967295u, 2) withObjectsFromArray:letters("x")];
    });
    NSMutableIndexSet *odd = [NSMutableIndexSet indexSet];
    [odd addIndex:1];
    [odd addIndex:3];
    NSMutableArray *at = letters("abcde");
    [at replaceObjectsAtIndexes:odd withObjects:letters("BD")];
    printf("replaceObjectsAtIndexes: 1, 3 with BD: %s\n", joined(at));
    reason_of("replaceObjectsAtIndexes: two indexes, one object", ^{
        [letters("abcde") replaceObjectsAtIndexes:odd withObjects:letters("B")];
    });

    /* removals in a range and by a list of indices */
    NSMutableArray *r = letters("abacaba");
    [r removeObject:@"a" inRange:NSMakeRange(1, 4)];
    printf("removeObject: a inRange: {1, 4} of abacaba: %s\n", joined(r));
    NSString *same = @"a";
    NSMutableArray *ident = [NSMutableArray arrayWithObjects:same, @"b", same, nil];
    [ident removeObjectIdenticalTo:same inRange:NSMakeRange(1, 2)];
    printf("removeObjectIdenticalTo: inRange: {1, 2}: %s\n", joined(ident));
    NSUInteger indices[] = {4, 0, 2, 0};
    NSMutableArray *list = letters("abcdef");
    [list removeObjectsFromIndices:indices numIndices:4];
    printf("removeObjectsFromIndices: 4, 0, 2, 0 of abcdef: %s\n", joined(list));

    /* searching */
    NSArray *word = letters("banana");
    struct { const char *what; NSUInteger loc, len; } search[] = {{"a", 0, 6}, {"a", 2, 4}, {"b", 1, 5}, {"n", 3, 0}};
    for (unsigned i = 0; i < sizeof search / sizeof *search; i++) {
        NSString *w = [NSString stringWithUTF8String:search[i].what];
        NSUInteger k = [word indexOfObject:w inRange:NSMakeRange(search[i].loc, search[i].len)];
        printf("indexOfObject: %s inRange: {%u, %u} of banana: %d\n", search[i].what, (unsigned)search[i].loc,
               (unsigned)search[i].len, k == NSNotFound ? -1 : (int)k);
    }
    reason_of("indexOfObject: inRange: {4, 3} of banana", ^{ [word indexOfObject:@"a" inRange:NSMakeRange(4, 3)]; });
    printf("indexOfObjectIdenticalTo: inRange: {0, 2}: %d\n",
           (int)[ident indexOfObjectIdenticalTo:same inRange:NSMakeRange(0, 2)]);
    printf("firstObjectCommonWithArray: %s, with none: %s\n",
           [[word firstObjectCommonWithArray:letters("xyn")] UTF8String],
           [word firstObjectCommonWithArray:letters("xyz")] ? "an object" : "nil");
    id __unsafe_unretained got[3];
    [word getObjects:got range:NSMakeRange(2, 3)];
    printf("getObjects:range: {2, 3}: %s%s%s\n", [got[0] UTF8String], [got[1] UTF8String], [got[2] UTF8String]);
    reason_of("getObjects:range: {5, 2} of banana", ^{
        id __unsafe_unretained two[2];
        [word getObjects:two range:NSMakeRange(5, 2)];
    });
    NSArray *paths = [NSArray arrayWithObjects:@"a.png", @"b.txt", @"c.PNG", @"d.jpg", @"e", [NSNumber numberWithInt:1], nil];
    printf("pathsMatchingExtensions: png, jpg: %s\n",
           [[[paths pathsMatchingExtensions:[NSArray arrayWithObjects:@"png", @"jpg", nil]] componentsJoinedByString:@" "]
               UTF8String]);

    /* block tests with options and index sets */
    BOOL (^is_a)(id, NSUInteger, BOOL *) = ^BOOL(id o, NSUInteger i, BOOL *stop) { return [o isEqual:@"a"]; };
    printf("indexOfObjectWithOptions: forwards %u, reverse %u\n", (unsigned)[word indexOfObjectWithOptions:0 passingTest:is_a],
           (unsigned)[word indexOfObjectWithOptions:NSEnumerationReverse passingTest:is_a]);
    NSMutableIndexSet *tail = [NSMutableIndexSet indexSetWithIndexesInRange:NSMakeRange(2, 3)];
    printf("indexOfObjectAtIndexes: {2, 3}: %u, indexesOfObjectsAtIndexes: count %u\n",
           (unsigned)[word indexOfObjectAtIndexes:tail options:0 passingTest:is_a],
           (unsigned)[[word indexesOfObjectsAtIndexes:tail options:0 passingTest:is_a] count]);
    __block NSMutableString *order = [NSMutableString string];
    NSIndexSet *hits = [word indexesOfObjectsWithOptions:NSEnumerationReverse
                                             passingTest:^BOOL(id o, NSUInteger i, BOOL *stop) {
                                                 [order appendFormat:@"%u", (unsigned)i];
                                                 return [o isEqual:@"n"];
                                             }];
    printf("indexesOfObjectsWithOptions: reverse visits %s, n at %u and %u\n", [order UTF8String],
           (unsigned)[hits firstIndex], (unsigned)[hits lastIndex]);
    reason_of("indexesOfObjectsAtIndexes: index 9 of 6", ^{
        [word indexesOfObjectsAtIndexes:[NSIndexSet indexSetWithIndex:9] options:0 passingTest:is_a];
    });

    /* sorting with options and hints */
    NSArray *mixed = letters("dbca");
    NSComparator cmp = ^NSComparisonResult(id a, id b) { return [a compare:b]; };
    printf("sortedArrayWithOptions: stable: %s\n", joined([mixed sortedArrayWithOptions:NSSortStable usingComparator:cmp]));
    NSData *hint = [mixed sortedArrayHint];
    printf("sortedArrayUsingFunction:context:hint: %s (hint %s)\n",
           joined([mixed sortedArrayUsingFunction:by_text context:NULL hint:hint]), hint ? "given" : "nil");
    NSMutableArray *sortme = letters("zyx");
    [sortme sortWithOptions:NSSortConcurrent usingComparator:cmp];
    printf("sortWithOptions:usingComparator: %s\n", joined(sortme));

    /* dictionaries */
    NSDictionary *d = [NSDictionary dictionaryWithObjectsAndKeys:@"one", @"1", @"say \"hi\"\n", @"2", nil];
    id __unsafe_unretained vals[2], keys[2];
    [d getObjects:vals andKeys:keys];
    printf("getObjects:andKeys: pairs match: %d\n",
           [[d objectForKey:keys[0]] isEqual:vals[0]] && [[d objectForKey:keys[1]] isEqual:vals[1]]);
    [d getObjects:NULL andKeys:keys];
    printf("getObjects:NULL andKeys: fine\n");
    NSDictionary *one = [NSDictionary dictionaryWithObject:@"say \"hi\"\\ \n" forKey:@"k"];
    printf("descriptionInStringsFileFormat: %s", [[one descriptionInStringsFileFormat] UTF8String]);
    printf("keysOfEntriesWithOptions: %u\n", (unsigned)[[d keysOfEntriesWithOptions:0 passingTest:^BOOL(id k, id o, BOOL *s) {
               return [o isEqual:@"one"];
           }] count]);
    __block int visited = 0;
    [d enumerateKeysAndObjectsWithOptions:NSEnumerationReverse usingBlock:^(id k, id o, BOOL *stop) { visited++; }];
    printf("enumerateKeysAndObjectsWithOptions: %d entries\n", visited);
    NSDictionary *nums = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithInt:3], @"c",
                                                                    [NSNumber numberWithInt:1], @"a",
                                                                    [NSNumber numberWithInt:2], @"b", nil];
    printf("keysSortedByValueWithOptions: %s\n", joined([nums keysSortedByValueWithOptions:0 usingComparator:cmp]));
    NSDictionary *attrs = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithInt:0644], @"NSFilePosixPermissions",
                                                                     [NSNumber numberWithBool:YES], @"NSFileImmutable",
                                                                     @"mobile", @"NSFileOwnerAccountName", nil];
    printf("filePosixPermissions %o, fileIsImmutable %d, fileOwnerAccountName %s, fileCreationDate %s\n",
           (unsigned)[attrs filePosixPermissions], [attrs fileIsImmutable], [[attrs fileOwnerAccountName] UTF8String],
           [attrs fileCreationDate] ? "a date" : "nil");
    NSURL *file = [NSURL fileURLWithPath:documents("members.plist")];
    printf("writeToURL: file %d, http %d\n", [d writeToURL:file atomically:YES],
           [d writeToURL:[NSURL URLWithString:@"http://example.com/x.plist"] atomically:YES]);
    NSDictionary *back = [[[NSDictionary alloc] initWithContentsOfURL:file] autorelease];
    printf("initWithContentsOfURL: equal %d\n", [back isEqualToDictionary:d]);
    NSArray *arr = letters("xyz");
    [arr writeToURL:file atomically:NO];
    printf("arrayWithContentsOfURL: %s, of http: %s\n", joined([NSArray arrayWithContentsOfURL:file]),
           [NSArray arrayWithContentsOfURL:[NSURL URLWithString:@"http://example.com/x"]] ? "an array" : "nil");

    /* data */
    NSData *hay = [@"abcabcab" dataUsingEncoding:NSUTF8StringEncoding];
    NSData *abc = [@"abc" dataUsingEncoding:NSUTF8StringEncoding];
    NSData *cab = [@"cab" dataUsingEncoding:NSUTF8StringEncoding];
    struct { NSData *what; const char *name; NSUInteger options, loc, len; } finds[] = {
        {abc, "abc", 0, 0, 8}, {abc, "abc", NSDataSearchBackwards, 0, 8}, {abc, "abc", 0, 1, 7},
        {abc, "abc", NSDataSearchAnchored, 1, 7}, {cab, "cab", NSDataSearchAnchored | NSDataSearchBackwards, 0, 8},
        {abc, "abc", NSDataSearchAnchored | NSDataSearchBackwards, 0, 8}, {abc, "abc", 0, 0, 2},
        {[NSData data], "empty", 0, 0, 8},
    };
    for (unsigned i = 0; i < sizeof finds / sizeof *finds; i++)
        printf("rangeOfData: %s options %u range {%u, %u}: %s\n", finds[i].name, (unsigned)finds[i].options,
               (unsigned)finds[i].loc, (unsigned)finds[i].len,
               range_text([hay rangeOfData:finds[i].what options:finds[i].options
                                     range:NSMakeRange(finds[i].loc, finds[i].len)]));
    reason_of("rangeOfData: range {4, 5} of 8 bytes", ^{ [hay rangeOfData:abc options:0 range:NSMakeRange(4, 5)]; });
    reason_of("rangeOfData: nil", ^{ [hay rangeOfData:nil options:0 range:NSMakeRange(0, 1)]; });
    NSMutableData *m = [NSMutableData dataWithData:hay];
    [m resetBytesInRange:NSMakeRange(6, 4)];
    printf("resetBytesInRange: {6, 4}: %s\n", [[m description] UTF8String]);
    reason_of("resetBytesInRange: {11, 1} of 10", ^{ [m resetBytesInRange:NSMakeRange(11, 1)]; });
    char *owned = malloc(3);
    memcpy(owned, "xyz", 3);
    NSData *adopted = [[NSData alloc] initWithBytesNoCopy:owned length:3];
    printf("initWithBytesNoCopy:length: same bytes %d, length %u\n", [adopted bytes] == owned, (unsigned)[adopted length]);
    [adopted release];
    [hay writeToFile:documents("members.bin") atomically:NO];
    printf("dataWithContentsOfMappedFile: equal %d\n",
           [[NSData dataWithContentsOfMappedFile:documents("members.bin")] isEqualToData:hay]);
    NSError *error = nil;
    NSData *missing = [[NSData alloc] initWithContentsOfURL:[NSURL fileURLWithPath:documents("none")] options:0 error:&error];
    printf("initWithContentsOfURL:options:error: missing: %s, code %d\n", missing ? "data" : "nil", (int)[error code]);

    /* block predicates */
    NSPredicate *longer = [NSPredicate predicateWithBlock:^BOOL(id o, NSDictionary *bindings) {
        return [o length] > [[bindings objectForKey:@"min"] unsignedIntValue];
    }];
    NSArray *words = [NSArray arrayWithObjects:@"a", @"abc", @"ab", @"abcd", nil];
    printf("filteredArrayUsingPredicate: block, no bindings: %s\n",
           [[[words filteredArrayUsingPredicate:longer] componentsJoinedByString:@" "] UTF8String]);
    NSDictionary *min2 = [NSDictionary dictionaryWithObject:[NSNumber numberWithInt:2] forKey:@"min"];
    printf("evaluateWithObject:substitutionVariables: abc %d, ab %d\n",
           [longer evaluateWithObject:@"abc" substitutionVariables:min2],
           [longer evaluateWithObject:@"ab" substitutionVariables:min2]);
    printf("predicateFormat of a block predicate starts BLOCKPREDICATE(: %d\n",
           [[longer predicateFormat] hasPrefix:@"BLOCKPREDICATE(0x"]);
    NSPredicate *format = [NSPredicate predicateWithFormat:@"length > 2"];
    printf("predicateWithSubstitutionVariables: of a format: %s\n",
           [[[format predicateWithSubstitutionVariables:min2] predicateFormat] UTF8String]);
    NSMutableSet *set = [NSMutableSet setWithArray:words];
    [set filterUsingPredicate:longer];
    printf("NSMutableSet filterUsingPredicate: block: %u left\n", (unsigned)[set count]);

    ordered_set_cases();
    [pool release];
    return 0;
}
