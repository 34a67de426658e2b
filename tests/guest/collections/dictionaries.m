/* NSDictionary and NSMutableDictionary from guest code. */
#import "cases.h"

static const char *keys_of(NSDictionary *d) { return [[[d allKeys] componentsJoinedByString:@","] UTF8String]; }

/* A key of the app's own class that counts the hash messages it receives. */
static int g_hashes;
@interface Key : NSObject <NSCopying> {
    int value;
}
+ (id)key:(int)v;
@end
@implementation Key
+ (id)key:(int)v {
    Key *k = [[[self alloc] init] autorelease];
    k->value = v;
    return k;
}
- (id)copyWithZone:(NSZone *)zone {
    return [self retain];
}
- (NSUInteger)hash {
    g_hashes++;
    return 7;  /* every key collides: isEqual: decides */
}
- (BOOL)isEqual:(id)other {
    return [other isKindOfClass:[Key class]] && ((Key *)other)->value == value;
}
- (NSString *)description {
    return [NSString stringWithFormat:@"key%d", value];
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* order and the first key object */
    NSMutableDictionary *d = [NSMutableDictionary dictionary];
    NSMutableString *ka = [NSMutableString stringWithString:@"a"];
    [d setObject:@"1" forKey:@"b"];
    [d setObject:@"2" forKey:ka];
    [d setObject:@"3" forKey:@"c"];
    id first = [[d allKeys] objectAtIndex:1];
    [d setObject:@"4" forKey:[NSMutableString stringWithString:@"a"]];
    printf("b, a, c, a: %s; a is %s; first key object kept %d; copied %d\n", keys_of(d),
           [[d objectForKey:@"a"] UTF8String], [[d allKeys] objectAtIndex:1] == first, first != ka);
    [ka initWithString:@"ax"];  /* new text for the same object */
    printf("changing the mutable key: %s, ax %s\n", keys_of(d), [d objectForKey:@"ax"] ? "found" : "absent");
    [d removeObjectForKey:@"a"];
    printf("remove a: %s, count %u, a %s\n", keys_of(d), (unsigned)[d count], [d objectForKey:@"a"] ? "found" : "absent");
    [d removeObjectForKey:@"zz"];
    printf("remove absent: %s\n", keys_of(d));
    printf("values: %s\n", [[[d allValues] componentsJoinedByString:@","] UTF8String]);

    /* nil handling */
    reason_of("setObject:nil forKey:nil", ^{ [d setObject:nil forKey:nil]; });
    reason_of("setObject:nil forKey:k", ^{ [d setObject:nil forKey:@"k"]; });
    NSDictionary *nilKey = [NSDictionary dictionaryWithObjectsAndKeys:@"o1", nil, @"o2", @"k2", nil];
    printf("a nil key in dictionaryWithObjectsAndKeys: count %u, k2 %s\n", (unsigned)[nilKey count],
           [[nilKey objectForKey:@"k2"] UTF8String]);
    printf("no arguments: count %u\n", (unsigned)[[NSDictionary dictionaryWithObjectsAndKeys:nil] count]);
    NSArray *objs = [NSArray arrayWithObjects:@"x", @"y", @"z", nil];
    NSArray *keys = [NSArray arrayWithObjects:@"kx", @"ky", nil];
    NSDictionary *two = [[NSDictionary alloc] initWithObjects:objs forKeys:keys];
    printf("initWithObjects:forKeys: 3 objects, 2 keys: count %u\n", (unsigned)[two count]);
    [two release];
    reason_of("dictionaryWithObjects:forKeys: 3 and 2", ^{ [NSDictionary dictionaryWithObjects:objs forKeys:keys]; });
    static id cobjs[2], ckeys[2];
    cobjs[0] = @"v";
    ckeys[0] = @"k";
    ckeys[1] = @"n";
    reason_of("initWithObjects:forKeys:count: with nil", ^{
        [[[NSDictionary alloc] initWithObjects:cobjs forKeys:ckeys count:2] release];
    });
    printf("dictionaryWithObjects:forKeys:count: with nil: count %u\n",
           (unsigned)[[NSDictionary dictionaryWithObjects:cobjs forKeys:ckeys count:2] count]);

    /* description and key quoting */
    NSDictionary *q = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithInt:1], @"a b", @"y z", @"x.y_z",
                                                                 @"v", @"caf\u00e9", @"e", @"", @"q", @"a\"b", nil];
    printf("%s\n", text(q));
    printf("empty: %s\n", text([NSDictionary dictionary]));
    NSDictionary *inner = [NSDictionary dictionaryWithObject:[NSArray arrayWithObject:@"i"] forKey:@"list"];
    printf("%s\n", text([NSDictionary dictionaryWithObject:inner forKey:@"outer"]));

    /* copies and equality */
    NSDictionary *im = [NSDictionary dictionaryWithDictionary:d];
    unsigned before = (unsigned)[im retainCount];
    NSDictionary *c1 = [im copy];
    printf("copy of NSDictionary: same %d, retain count +%u\n", c1 == im, (unsigned)[im retainCount] - before);
    [c1 release];
    NSDictionary *c2 = [d copy];
    printf("copy of NSMutableDictionary: %s, new %d, equal %d\n", cls(c2), c2 != d, [c2 isEqual:d]);
    [c2 release];
    NSMutableDictionary *m = [im mutableCopy];
    [m setObject:@"9" forKey:@"c"];
    printf("mutableCopy: %s, now equal %d, isEqualToDictionary: itself %d\n", cls(m), [m isEqual:im],
           [m isEqualToDictionary:m]);
    [m release];
    printf("isEqual: an array: %d\n", [im isEqual:[NSArray arrayWithObjects:@"b", @"c", nil]]);

    /* re-initialising with its own contents */
    [d setDictionary:d];
    printf("setDictionary: itself: %s = %s\n", keys_of(d), [[[d allValues] componentsJoinedByString:@","] UTF8String]);
    NSMutableDictionary *self_init = [[NSMutableDictionary alloc] init];
    [self_init setObject:[Noisy noisy:1] forKey:@"n"];
    [[self_init objectForKey:@"n"] release];
    [self_init initWithDictionary:self_init];
    printf("initWithDictionary: the receiver: %s\n", text(self_init));
    NSMutableDictionary *holder = [[NSMutableDictionary alloc] init];
    NSDictionary *only = [[NSDictionary alloc] initWithObjectsAndKeys:[Noisy noisy:2], @"m", nil];
    [[only objectForKey:@"m"] release];
    [holder setObject:only forKey:@"only"];
    [only release];
    [holder initWithDictionary:only];
    printf("initWithDictionary: a dictionary only the receiver held: %s\n", text(holder));
    printf("release both\n");
    [self_init release];
    [holder release];

    /* keys of the app's own class */
    NSMutableDictionary *own = [NSMutableDictionary dictionary];
    for (int i = 1; i <= 3; i++) [own setObject:[NSNumber numberWithInt:i] forKey:[Key key:i]];
    g_hashes = 0;
    id found = [own objectForKey:[Key key:2]];
    printf("lookup: %s with %d hash\n", text(found), g_hashes);
    g_hashes = 0;
    [own removeObjectForKey:[Key key:1]];
    printf("remove: %s, %d hashes (the probe and each remaining key)\n", keys_of(own), g_hashes);

    /* enumeration */
    NSDictionary *e = [NSDictionary dictionaryWithObjectsAndKeys:@"1", @"one", @"2", @"two", @"3", @"three", nil];
    printf("for-in:");
    for (NSString *k in e) printf(" %s", [k UTF8String]);
    printf("\nkeyEnumerator:");
    NSEnumerator *ke = [e keyEnumerator];
    for (id k; (k = [ke nextObject]);) printf(" %s", [k UTF8String]);
    printf("; objectEnumerator: %s\n", [[[[e objectEnumerator] allObjects] componentsJoinedByString:@""] UTF8String]);
    __block int calls = 0;
    [e enumerateKeysAndObjectsUsingBlock:^(id k, id v, BOOL *stop) {
        calls++;
        printf("block %s = %s\n", [k UTF8String], [v UTF8String]);
        *stop = YES;
    }];
    printf("block stopping at once ran %d\n", calls);
    printf("allKeysForObject: 2: %s\n", [[[e allKeysForObject:@"2"] componentsJoinedByString:@""] UTF8String]);

    /* property-list files */
    NSString *p = documents("d.plist");
    NSDictionary *plist = [NSDictionary dictionaryWithObjectsAndKeys:@"v", @"k", [NSArray arrayWithObject:@"e"], @"list",
                                                                     [NSNumber numberWithDouble:1.5], @"n", nil];
    printf("write: %d\n", [plist writeToFile:p atomically:YES]);
    NSDictionary *back = [NSDictionary dictionaryWithContentsOfFile:p];
    printf("read back: equal %d, class %s, keys %s\n", [back isEqual:plist], cls(back), keys_of(back));
    NSMutableDictionary *mback = [[NSMutableDictionary alloc] initWithContentsOfFile:p];
    printf("initWithContentsOfFile: %s count %u\n", cls(mback), (unsigned)[mback count]);
    [mback release];
    [[NSArray arrayWithObject:@"x"] writeToFile:documents("a.plist") atomically:NO];
    printf("array root: %s\n", [NSDictionary dictionaryWithContentsOfFile:documents("a.plist")] ? "dictionary" : "nil");
    printf("non-string key: %d\n", [[NSDictionary dictionaryWithObject:@"v" forKey:[NSNumber numberWithInt:1]]
                                       writeToFile:p atomically:NO]);

    [pool release];
    return 0;
}
