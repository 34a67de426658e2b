/* Index sets: queries at the ends of the index space, equality and hash, getIndexes:, the
   shifts, enumeration, descriptions, and the whole index space answered at once. */
#import "cases.h"

static void show(const char *name, NSIndexSet *s) {
    printf("%s: %u:", name, (unsigned)[s count]);
    [s enumerateIndexesUsingBlock:^(NSUInteger i, BOOL *stop) { printf(" %u", (unsigned)i); }];
    printf("\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSMutableIndexSet *m = [NSMutableIndexSet indexSet];
    NSIndexSet *c = [[m copy] autorelease];
    NSMutableIndexSet *mc = [[[NSIndexSet indexSet] mutableCopy] autorelease];
    printf("classes: %s, copy %s, mutableCopy %s\n", cls(m), cls(c), cls(mc));
    printf("empty: first %u last %u >0 %u >=0 %u <5 %u <=5 %u\n", (unsigned)[m firstIndex], (unsigned)[m lastIndex],
           (unsigned)[m indexGreaterThanIndex:0], (unsigned)[m indexGreaterThanOrEqualToIndex:0],
           (unsigned)[m indexLessThanIndex:5], (unsigned)[m indexLessThanOrEqualToIndex:5]);
    NSIndexSet *top = [NSIndexSet indexSetWithIndex:0xFFFFFFFFu];
    printf("< 0: %u, > 0xFFFFFFFF holding it: %u, last %u\n", (unsigned)[[NSIndexSet indexSetWithIndex:0] indexLessThanIndex:0],
           (unsigned)[top indexGreaterThanIndex:0xFFFFFFFFu], (unsigned)[top lastIndex]);
    NSIndexSet *high = [[[NSIndexSet alloc] initWithIndexesInRange:NSMakeRange(0xFFFFFFF0u, 0x20)] autorelease];
    printf("range at the top: count %u, first %u, last %u\n", (unsigned)[high count], (unsigned)[high firstIndex],
           (unsigned)[high lastIndex]);

    NSIndexSet *one2 = [NSIndexSet indexSetWithIndexesInRange:NSMakeRange(1, 2)];
    NSMutableIndexSet *one2m = [NSMutableIndexSet indexSet];
    [one2m addIndex:2];
    [one2m addIndex:1];
    printf("containsIndexes: nil %d, isEqual: nil %d array %d object %d, mutable %d, hashes %u %u\n",
           [one2 containsIndexes:nil], [one2 isEqual:nil], [one2 isEqual:[NSArray array]],
           [one2 isEqual:[[[NSObject alloc] init] autorelease]], [one2 isEqual:one2m], (unsigned)[one2 hash],
           (unsigned)[one2m hash]);
    printf("ranges: contains {1,2} %d {1,3} %d {5,0} %d, intersects {2,9} %d {3,9} %d, count in {0,2} %u\n",
           [one2 containsIndexesInRange:NSMakeRange(1, 2)], [one2 containsIndexesInRange:NSMakeRange(1, 3)],
           [one2 containsIndexesInRange:NSMakeRange(5, 0)], [one2 intersectsIndexesInRange:NSMakeRange(2, 9)],
           [one2 intersectsIndexesInRange:NSMakeRange(3, 9)], (unsigned)[one2 countOfIndexesInRange:NSMakeRange(0, 2)]);

    NSMutableIndexSet *s125 = [NSMutableIndexSet indexSet];
    [s125 addIndex:5];
    [s125 addIndexesInRange:NSMakeRange(1, 2)];
    NSUInteger buf[4] = {0, 0, 0, 0};
    NSRange r = NSMakeRange(0, 10);
    NSUInteger n1 = [s125 getIndexes:buf maxCount:2 inIndexRange:&r];
    printf("getIndexes: %u (%u %u), range {%u, %u}", (unsigned)n1, (unsigned)buf[0], (unsigned)buf[1],
           (unsigned)r.location, (unsigned)r.length);
    NSUInteger n2 = [s125 getIndexes:buf maxCount:2 inIndexRange:&r];
    printf("; again %u (%u), range {%u, %u}\n", (unsigned)n2, (unsigned)buf[0], (unsigned)r.location,
           (unsigned)r.length);

    NSMutableIndexSet *shifted = [NSMutableIndexSet indexSet];
    [shifted addIndexesInRange:NSMakeRange(0, 3)];
    [shifted addIndex:5];
    NSMutableIndexSet *down = [[shifted mutableCopy] autorelease], *up = [[shifted mutableCopy] autorelease];
    [down shiftIndexesStartingAtIndex:2 by:-1];
    [up shiftIndexesStartingAtIndex:2 by:3];
    NSMutableIndexSet *gone = [NSMutableIndexSet indexSetWithIndex:3];
    [gone shiftIndexesStartingAtIndex:0 by:-5];
    NSMutableIndexSet *past = [NSMutableIndexSet indexSetWithIndex:0xFFFFFFF0u];
    [past addIndex:1];
    [past shiftIndexesStartingAtIndex:2 by:0x20];
    show("shift from 2 by -1", down);
    show("shift from 2 by 3", up);
    show("shift {3} from 0 by -5", gone);
    show("shift past the top", past);

    printf("reverse:");
    [s125 enumerateIndexesWithOptions:NSEnumerationReverse usingBlock:^(NSUInteger i, BOOL *stop) {
        printf(" %u", (unsigned)i);
    }];
    printf("; stop at once:");
    [s125 enumerateIndexesUsingBlock:^(NSUInteger i, BOOL *stop) {
        printf(" %u", (unsigned)i);
        *stop = YES;
    }];
    printf("; adding while enumerating:");
    [s125 enumerateIndexesUsingBlock:^(NSUInteger i, BOOL *stop) {
        printf(" %u", (unsigned)i);
        [s125 addIndex:i + 100];
    }];
    printf("; count after %u\n", (unsigned)[s125 count]);
    printf("indexPassingTest: > 1: %u, none: %u\n", (unsigned)[s125 indexPassingTest:^BOOL(NSUInteger i, BOOL *stop) {
               return i > 1;
           }],
           (unsigned)[s125 indexPassingTest:^BOOL(NSUInteger i, BOOL *stop) { return NO; }]);

    /* The block methods with options (reverse) and ranges, over 0, 2-4, 9-10. */
    NSMutableIndexSet *runs = [NSMutableIndexSet indexSetWithIndex:0];
    [runs addIndexesInRange:NSMakeRange(2, 3)];
    [runs addIndexesInRange:NSMakeRange(9, 2)];
    BOOL (^even)(NSUInteger, BOOL *) = ^BOOL(NSUInteger i, BOOL *stop) { return i % 2 == 0; };
    show("indexesPassingTest: even", [runs indexesPassingTest:even]);
    show("indexesWithOptions:reverse even", [runs indexesWithOptions:NSEnumerationReverse passingTest:even]);
    show("indexesInRange:{3, 7} even", [runs indexesInRange:NSMakeRange(3, 7) options:0 passingTest:even]);
    printf("indexWithOptions: first even %u, last even (reverse) %u; indexInRange:{1, 3} reverse even %u, {5, 3} %d\n",
           (unsigned)[runs indexWithOptions:0 passingTest:even],
           (unsigned)[runs indexWithOptions:NSEnumerationReverse passingTest:even],
           (unsigned)[runs indexInRange:NSMakeRange(1, 3) options:NSEnumerationReverse passingTest:even],
           [runs indexInRange:NSMakeRange(5, 3) options:0 passingTest:even] == NSNotFound);
    printf("enumerateIndexesInRange:{1, 9} reverse:");
    [runs enumerateIndexesInRange:NSMakeRange(1, 9) options:NSEnumerationReverse usingBlock:^(NSUInteger i, BOOL *stop) {
        printf(" %u", (unsigned)i);
    }];
    printf("\nenumerateRangesUsingBlock:");
    [runs enumerateRangesUsingBlock:^(NSRange r, BOOL *stop) { printf(" {%u, %u}", (unsigned)r.location, (unsigned)r.length); }];
    printf("; reverse, stop after one:");
    [runs enumerateRangesWithOptions:NSEnumerationReverse usingBlock:^(NSRange r, BOOL *stop) {
        printf(" {%u, %u}", (unsigned)r.location, (unsigned)r.length);
        *stop = YES;
    }];
    printf("; in {3, 7}:");
    [runs enumerateRangesInRange:NSMakeRange(3, 7) options:0 usingBlock:^(NSRange r, BOOL *stop) {
        printf(" {%u, %u}", (unsigned)r.location, (unsigned)r.length);
    }];
    printf("; in an empty range:");
    [runs enumerateRangesInRange:NSMakeRange(3, 0) options:0 usingBlock:^(NSRange r, BOOL *stop) { printf(" called"); }];
    printf("\n");

    NSMutableIndexSet *d = [NSMutableIndexSet indexSetWithIndex:0];
    [d addIndexesInRange:NSMakeRange(2, 3)];
    [d addIndexesInRange:NSMakeRange(9, 2)];
    NSString *text = [d description];
    printf("description ends: %s\n", strstr([text UTF8String], ">["));
    printf("description starts with the class and 0x: %d\n",
           strncmp([text UTF8String], "<NSMutableIndexSet: 0x", 22) == 0 && strlen([text UTF8String]) > 30);
    printf("empty description ends: %s\n", strstr([[[NSIndexSet indexSet] description] UTF8String], ">["));

    /* the whole index space answered at once */
    NSIndexSet *all = [NSIndexSet indexSetWithIndexesInRange:NSMakeRange(0, 0xFFFFFFFFu)];
    printf("{0, 0xFFFFFFFF}: count %u, last %u, hash %u, contains 123456789 %d, %s\n", (unsigned)[all count],
           (unsigned)[all lastIndex], (unsigned)[all hash], [all containsIndex:123456789],
           strstr([[all description] UTF8String], ">["));
    NSMutableIndexSet *rest = [[all mutableCopy] autorelease];
    [rest removeIndexesInRange:NSMakeRange(10, 0xFFFFFFFFu)];
    [rest removeIndexes:[NSIndexSet indexSetWithIndex:3]];
    show("all but 3 and from 10 on", rest);
    [rest addIndexes:rest];
    [rest removeIndexes:rest];
    printf("removeIndexes: itself: %u\n", (unsigned)[rest count]);

    [pool drain];
    return 0;
}
