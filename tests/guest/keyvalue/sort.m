/* Sorting: the comparator calls of the one insertion sort, stability, sort descriptors, the
   dictionary's key sorts and a comparator that changes the array it sorts. */
#import "cases.h"

@interface Num : NSObject {
  @public
    int value;
    id rank;
}
@end
@implementation Num
+ (id)num:(int)v {
    Num *n = [[[self alloc] init] autorelease];
    n->value = v;
    return n;
}
- (NSComparisonResult)compare:(Num *)other {
    printf(" (%d, %d)", value, other->value);
    return value < other->value ? NSOrderedAscending : value > other->value ? NSOrderedDescending : NSOrderedSame;
}
- (NSString *)description { return [NSString stringWithFormat:@"%d", value]; }
@end

static NSInteger by_value(id a, id b, void *context) {
    printf(" (%d, %d)", ((Num *)a)->value, ((Num *)b)->value);
    return ((Num *)a)->value - ((Num *)b)->value;
}
static NSInteger always(id a, id b, void *context) { return (NSInteger)(intptr_t)context; }

static const char *joined(NSArray *a) { return [[a componentsJoinedByString:@","] UTF8String]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *three = [NSArray arrayWithObjects:[Num num:3], [Num num:1], [Num num:2], nil];

    printf("function:");
    NSArray *s1 = [three sortedArrayUsingFunction:by_value context:NULL];
    printf(" -> %s\n", joined(s1));
    printf("block:");
    NSArray *s2 = [three sortedArrayUsingComparator:^NSComparisonResult(id a, id b) {
        printf(" (%d, %d)", ((Num *)a)->value, ((Num *)b)->value);
        return ((Num *)a)->value < ((Num *)b)->value ? NSOrderedAscending : NSOrderedDescending;
    }];
    printf(" -> %s\n", joined(s2));
    printf("compare::");
    NSArray *s3 = [three sortedArrayUsingSelector:@selector(compare:)];
    printf(" -> %s, class %s\n", joined(s3), cls(s3));
    printf("empty and one element:");
    [[NSArray array] sortedArrayUsingSelector:@selector(compare:)];
    [[NSArray arrayWithObject:[Num num:9]] sortedArrayUsingSelector:@selector(compare:)];
    printf(" no calls\n");

    NSArray *five = [NSArray arrayWithObjects:@"a", @"b", @"c", @"d", @"e", nil];
    printf("always 1: %s, always -1: %s\n", joined([five sortedArrayUsingFunction:always context:(void *)1]),
           joined([five sortedArrayUsingFunction:always context:(void *)-1]));
    id withNil[3] = {@"b", @"a", nil};
    NSArray *holed = [NSArray arrayWithObjects:withNil count:3];
    NSArray *sortedHoled = [holed sortedArrayUsingSelector:@selector(compare:)];
    printf("a nil element: %s, %s, last nil %d\n", [[sortedHoled objectAtIndex:0] UTF8String],
           [[sortedHoled objectAtIndex:1] UTF8String], [sortedHoled objectAtIndex:2] == nil);
    NSArray *numbers = [NSArray arrayWithObjects:[NSNumber numberWithInt:10], [NSNumber numberWithDouble:2.5],
                                                 [NSNumber numberWithInt:-1], nil];
    printf("numbers: %s\n", joined([numbers sortedArrayUsingSelector:@selector(compare:)]));

    /* descriptors */
    Num *a1 = [Num num:1], *a2 = [Num num:2], *b1 = [Num num:3], *b2 = [Num num:4], *none = [Num num:5];
    a1->rank = @"a"; a2->rank = @"a"; b1->rank = @"b"; b2->rank = @"b";
    NSArray *ranked = [NSArray arrayWithObjects:b1, a1, none, b2, a2, nil];
    NSSortDescriptor *up = [NSSortDescriptor sortDescriptorWithKey:@"rank" ascending:YES];
    NSSortDescriptor *down = [[[NSSortDescriptor alloc] initWithKey:@"rank" ascending:NO] autorelease];
    printf("ascending, equal ranks keep their order: %s\n",
           joined([ranked sortedArrayUsingDescriptors:[NSArray arrayWithObject:up]]));
    printf("descending, the nil rank last: %s\n",
           joined([ranked sortedArrayUsingDescriptors:[NSArray arrayWithObject:down]]));
    printf("no descriptors: %s\n", joined([ranked sortedArrayUsingDescriptors:[NSArray array]]));
    NSSortDescriptor *bySelf = [NSSortDescriptor sortDescriptorWithKey:nil ascending:NO selector:@selector(compare:)];
    printf("by the objects, descending:");
    NSArray *s4 = [three sortedArrayUsingDescriptors:[NSArray arrayWithObject:bySelf]];
    printf(" -> %s\n", joined(s4));

    NSMutableString *key = [NSMutableString stringWithString:@"rank"];
    unsigned held = (unsigned)[key retainCount];
    NSSortDescriptor *twice = [[NSSortDescriptor alloc] initWithKey:key ascending:YES];
    [twice initWithKey:key ascending:NO];
    unsigned after_two = (unsigned)[key retainCount] - held;
    [twice release];
    printf("key retains: after two initialisers +%u, after release +%u\n", after_two,
           (unsigned)[key retainCount] - held);

    /* dictionaries */
    NSDictionary *d = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithInt:3], @"c",
                                                                 [NSNumber numberWithInt:1], @"a",
                                                                 [NSNumber numberWithInt:3], @"x",
                                                                 [NSNumber numberWithInt:2], @"b", nil];
    printf("keysSortedByValueUsingSelector: %s\n", joined([d keysSortedByValueUsingSelector:@selector(compare:)]));
    printf("keysSortedByValueUsingComparator: %s\n", joined([d keysSortedByValueUsingComparator:^(id x, id y) {
               return [y compare:x];
           }]));

    /* sorting in place */
    NSMutableArray *one = [NSMutableArray arrayWithObject:@"only"];
    unsigned long before = mutations_of(one);
    [one sortUsingSelector:@selector(compare:)];
    printf("one element: mutations +%lu\n", mutations_of(one) - before);
    NSMutableArray *m = [NSMutableArray arrayWithObjects:[Num num:2], [Num num:1], nil];
    before = mutations_of(m);
    [m sortUsingFunction:by_value context:NULL];
    printf(" -> %s, mutations +%lu\n", joined(m), mutations_of(m) - before);
    [m sortUsingDescriptors:[NSArray arrayWithObject:bySelf]];
    printf(" -> %s\n", joined(m));

    printf("a comparator that changes the array\n");
    NSMutableArray *victim = [[NSMutableArray alloc] init];
    for (int i = 3; i >= 1; i--) {
        Noisy *n = [Noisy noisy:i];
        [victim addObject:n];
        [n release];
    }
    __block int calls = 0;
    [victim sortUsingComparator:^NSComparisonResult(id x, id y) {
        if (calls++ == 0) [victim removeObjectAtIndex:0];
        return NSOrderedAscending;
    }];
    printf("  after: %s, %d calls\n", joined(victim), calls);
    printf("  release the array\n");
    [victim release];

    /* One descriptor compares two objects; its reverse compares them the other way. */
    NSSortDescriptor *by_length = [NSSortDescriptor sortDescriptorWithKey:@"length" ascending:YES];
    NSSortDescriptor *reversed = [by_length reversedSortDescriptor];
    printf("compareObject: ab to abc %d, abc to ab %d, ab to cd %d; reversed %d, key %s, ascending %d, same selector %d\n",
           (int)[by_length compareObject:@"ab" toObject:@"abc"], (int)[by_length compareObject:@"abc" toObject:@"ab"],
           (int)[by_length compareObject:@"ab" toObject:@"cd"], (int)[reversed compareObject:@"ab" toObject:@"abc"],
           [[reversed key] UTF8String], [reversed ascending], [reversed selector] == [by_length selector]);
    printf("copy is the descriptor %d\n", [by_length copy] == by_length);

    [pool drain];
    return 0;
}
