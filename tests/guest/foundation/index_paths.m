/* NSIndexPath beyond the table views' pairs: made from lists, grown and shortened, read back into
   a buffer, and archived. */
#import "cases.h"

static const char *listed(NSIndexPath *p) {
    static char buf[4][96];
    static int k;
    char *b = buf[k++ & 3];
    NSUInteger n = [p length], v[8] = {0};
    if (n > 8) return "too long";
    [p getIndexes:v];
    int at = snprintf(b, 96, "%s [", cls(p));
    for (NSUInteger i = 0; i < n; i++) at += snprintf(b + at, 96 - at, i ? " %u" : "%u", (unsigned)v[i]);
    snprintf(b + at, 96 - at, "]");
    return b;
}

static NSIndexPath *round_trip(NSIndexPath *p) {
    return [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:p]];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSUInteger three[] = {1, 2, 300000};
    NSIndexPath *p = [[[NSIndexPath alloc] initWithIndexes:three length:3] autorelease];
    NSIndexPath *one = [[[NSIndexPath alloc] initWithIndex:7] autorelease];
    NSIndexPath *none = [[[NSIndexPath alloc] initWithIndexes:three length:0] autorelease];
    printf("initWithIndexes:length: %s; initWithIndex: %s, equal to indexPathWithIndex: %d; length 0: %s\n",
           listed(p), listed(one), [one isEqual:[NSIndexPath indexPathWithIndex:7]], listed(none));

    NSIndexPath *longer = [p indexPathByAddingIndex:4];
    printf("indexPathByAddingIndex: %s, receiver still %s, compare: %d\n", listed(longer), listed(p),
           (int)[p compare:longer]);
    printf("indexPathByRemovingLastIndex: %s; of one index %s; of none %s\n", listed([p indexPathByRemovingLastIndex]),
           listed([one indexPathByRemovingLastIndex]), listed([none indexPathByRemovingLastIndex]));

    NSIndexPath *back = round_trip(longer);
    printf("archived: %s equal %d; one index %s equal %d; none %s equal %d\n", listed(back), [back isEqual:longer],
           listed(round_trip(one)), [round_trip(one) isEqual:one], listed(round_trip(none)),
           [round_trip(none) isEqual:none]);
    [pool drain];
    return 0;
}
