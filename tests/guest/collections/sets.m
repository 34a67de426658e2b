/* NSSet, NSMutableSet and NSCountedSet from guest code. */
#import "cases.h"

static const char *members(NSSet *s) { return [[[s allObjects] componentsJoinedByString:@","] UTF8String]; }

/* A member of the app's own class that counts its hash messages; equal by value. */
static int g_hashes;
@interface Item : NSObject {
    int value;
}
+ (id)item:(int)v;
@end
@implementation Item
+ (id)item:(int)v {
    Item *i = [[[self alloc] init] autorelease];
    i->value = v;
    return i;
}
- (NSUInteger)hash {
    g_hashes++;
    return (NSUInteger)value;
}
- (BOOL)isEqual:(id)other {
    return [other isKindOfClass:[Item class]] && ((Item *)other)->value == value;
}
- (NSString *)description {
    return [NSString stringWithFormat:@"item%d", value];
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSMutableSet *s = [NSMutableSet set];
    [s addObject:@"b"];
    [s addObject:@"a"];
    [s addObject:@"c"];
    printf("b, a, c: %s, anyObject %s\n", members(s), [[s anyObject] UTF8String]);
    [s removeObject:@"b"];
    printf("after removing b: %s, anyObject %s, contains b %d, member: c %s\n", members(s),
           [[s anyObject] UTF8String], [s containsObject:@"b"], [[s member:@"c"] UTF8String]);

    NSString *first = [NSString stringWithUTF8String:"x"];
    NSString *second = [NSString stringWithUTF8String:"x"];
    NSMutableSet *twice = [NSMutableSet setWithObject:first];
    [twice addObject:second];
    printf("two equal objects: count %u, first kept %d\n", (unsigned)[twice count], [twice member:@"x"] == first);
    reason_of("addObject: nil", ^{ [twice addObject:nil]; });
    NSSet *withNil = [NSSet setWithObject:nil];
    printf("setWithObject: nil: count %u, contains nil %d\n", (unsigned)[withNil count], [withNil containsObject:nil]);

    /* counted sets */
    NSCountedSet *counted = [[[NSCountedSet alloc] init] autorelease];
    [counted addObject:@"p"];
    [counted addObject:[NSString stringWithUTF8String:"p"]];
    [counted addObject:@"q"];
    printf("counted: p %u, q %u, members %u\n", (unsigned)[counted countForObject:@"p"],
           (unsigned)[counted countForObject:@"q"], (unsigned)[counted count]);
    [counted addObjectsFromArray:[NSArray arrayWithObjects:@"p", @"r", nil]];
    [counted unionSet:[NSSet setWithObject:@"q"]];
    printf("after addObjectsFromArray: and unionSet:: p %u, q %u, r %u\n", (unsigned)[counted countForObject:@"p"],
           (unsigned)[counted countForObject:@"q"], (unsigned)[counted countForObject:@"r"]);
    [counted removeObject:@"p"];
    printf("one removeObject: p %u, members %u\n", (unsigned)[counted countForObject:@"p"], (unsigned)[counted count]);
    [counted addObject:@"p"];
    [counted minusSet:[NSSet setWithObject:@"p"]];
    printf("minusSet: p %u, members %s\n", (unsigned)[counted countForObject:@"p"], members(counted));
    NSCountedSet *fromArray = [NSCountedSet setWithArray:[NSArray arrayWithObjects:@"z", @"z", nil]];
    printf("setWithArray: z twice: %u\n", (unsigned)[fromArray countForObject:@"z"]);

    /* descriptions */
    printf("%s\n", text([NSSet setWithObjects:@"x", @"y", nil]));
    printf("empty: %s\n", text([NSSet set]));

    /* copies */
    NSSet *im = [NSSet setWithObjects:@"1", @"2", nil];
    NSSet *c1 = [im copy];
    NSSet *c2 = [s copy];
    NSSet *c3 = [counted copy];
    NSMutableSet *m = [im mutableCopy];
    printf("copy: of NSSet new %d %s, of NSMutableSet %s, of NSCountedSet %s; mutableCopy %s %s\n", c1 != im, cls(c1),
           cls(c2), cls(c3), cls(m), members(m));
    [c1 release];
    [c2 release];
    [c3 release];
    [m release];

    /* members of the app's own class: each hashed once as it enters */
    NSMutableSet *items = [NSMutableSet set];
    g_hashes = 0;
    for (int i = 0; i < 5; i++) [items addObject:[Item item:i]];
    printf("5 items added: %d hashes\n", g_hashes);
    g_hashes = 0;
    printf("member: item3 %s with %d hash\n", text([items member:[Item item:3]]), g_hashes);
    g_hashes = 0;
    [items removeObject:[Item item:0]];
    printf("remove item0: %s, %d hash\n", members(items), g_hashes);

    /* enumeration and retains */
    printf("for-in:");
    for (id o in items) printf(" %s", text(o));
    printf("; objectEnumerator: %s\n",
           [[[[items objectEnumerator] allObjects] componentsJoinedByString:@" "] UTF8String]);
    NSMutableSet *held = [[NSMutableSet alloc] init];
    Noisy *n = [Noisy noisy:1];
    [held addObject:n];
    [n release];
    [held initWithSet:held];
    printf("initWithSet: itself: %s\n", members(held));
    printf("release the set\n");
    [held release];

    [pool release];
    return 0;
}
