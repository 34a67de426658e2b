/* Key-value coding: accessors before instance variables, scalars boxed and unboxed, key paths
   and the collection operators, the undefined-key reasons. */
#import "cases.h"
#include <math.h>

@interface Person : NSObject {
    NSString *_name;
    BOOL hiddenFlag;
    int _count;
    char before, middle, after;
    id _thing;
    Person *_friend;
    double _score;
    long long _big;
}
- (NSString *)name;
- (BOOL)isHidden;
- (void)setHidden:(BOOL)h;
@end
@implementation Person
- (NSString *)name { return @"from the method"; }
- (BOOL)isHidden { return hiddenFlag; }
- (void)setHidden:(BOOL)h { hiddenFlag = h; }
- (void)setNameIvar:(NSString *)n { _name = n; }
@end

@interface Node : NSObject {
    id a, b, c;
}
@end
@implementation Node
@end

static Node *node(id a, id b) {
    Node *n = [[[Node alloc] init] autorelease];
    [n setValue:a forKey:@"a"];
    [n setValue:b forKey:@"b"];
    return n;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Person *p = [[Person alloc] init];

    /* accessors, then instance variables */
    [p setNameIvar:@"from the ivar"];
    printf("name: %s\n", [[p valueForKey:@"name"] UTF8String]);
    [p setHidden:YES];
    id hidden = [p valueForKey:@"hidden"];
    printf("hidden: %s %s %d\n", cls(hidden), [hidden objCType], [hidden intValue]);
    [p setValue:[NSNumber numberWithBool:NO] forKey:@"hidden"];
    printf("setValue:forKey: hidden NO through the setter: %d\n", [p isHidden]);
    id count = [p valueForKey:@"count"];
    printf("count: %s %s %d\n", cls(count), [count objCType], [count intValue]);
    [p setValue:[NSNumber numberWithInt:7] forKey:@"count"];
    printf("count after @7: %d\n", [[p valueForKey:@"count"] intValue]);
    [p setValue:@"7.9" forKey:@"count"];
    printf("count after @\"7.9\": %d\n", [[p valueForKey:@"count"] intValue]);
    masked_reason_of("setValue:nil count", ^{ [p setValue:nil forKey:@"count"]; });
    printf("count after nil: %d\n", [[p valueForKey:@"count"] intValue]);
    [p setValue:[NSNumber numberWithInt:0x141] forKey:@"middle"];
    printf("char middle 0x141: %s %d, neighbours %d %d\n", [[p valueForKey:@"middle"] objCType],
           [[p valueForKey:@"middle"] intValue], [[p valueForKey:@"before"] intValue],
           [[p valueForKey:@"after"] intValue]);
    [p setValue:[NSNumber numberWithDouble:2.5] forKey:@"score"];
    [p setValue:@"-5000000000" forKey:@"big"];
    printf("double %g %s, long long %lld %s\n", [[p valueForKey:@"score"] doubleValue],
           [[p valueForKey:@"score"] objCType], [[p valueForKey:@"big"] longLongValue],
           [[p valueForKey:@"big"] objCType]);

    /* an object variable holds a retain */
    NSMutableString *one = [NSMutableString stringWithString:@"one"];
    NSMutableString *two = [NSMutableString stringWithString:@"two"];
    unsigned r1 = (unsigned)[one retainCount];
    [p setValue:one forKey:@"thing"];
    unsigned r2 = (unsigned)[one retainCount];
    id got = [p valueForKey:@"thing"];
    unsigned r3 = (unsigned)[one retainCount];
    [p setValue:two forKey:@"thing"];
    printf("object ivar: same %d, retain +%u, read +%u, after replace one %u two %u\n", got == one, r2 - r1,
           r3 - r2, (unsigned)[one retainCount] - r1, (unsigned)[two retainCount] - r1);

    /* undefined keys */
    masked_reason_of("valueForKey: missing", ^{ [p valueForKey:@"missing"]; });
    masked_reason_of("setValue:forKey: missing", ^{ [p setValue:@"x" forKey:@"missing"]; });
    masked_reason_of("valueForKey: empty", ^{ [p valueForKey:@""]; });
    masked_reason_of("valueForUndefinedKey: nil", ^{ [p valueForUndefinedKey:nil]; });

    /* arrays and sets */
    NSArray *words = [NSArray arrayWithObjects:node(@"a", nil), node(@"bb", nil), node(nil, nil), nil];
    printf("a of each: %s\n", [[[words valueForKey:@"a"] componentsJoinedByString:@","] UTF8String]);
    [words setValue:@"set" forKey:@"b"];
    printf("setValue:forKey: on the array: %s\n", [[[words valueForKey:@"b"] componentsJoinedByString:@","] UTF8String]);
    printf("@count number: %u\n", [[words valueForKey:@"@count"] unsignedIntValue]);
    NSArray *empty = [NSArray array];
    id c0 = [empty valueForKeyPath:@"@count"], avg = [empty valueForKeyPath:@"@avg.length"],
       sum = [empty valueForKeyPath:@"@sum.length"];
    printf("empty: @count %s %d, @avg %s %d, @sum %s %g signbit %d\n", cls(c0), [c0 intValue], [avg objCType],
           [avg intValue], [sum objCType], [sum doubleValue], signbit([sum doubleValue]) != 0);
    NSNumber *three1 = [[[NSNumber alloc] initWithInt:3] autorelease];
    NSNumber *three2 = [[[NSNumber alloc] initWithInt:3] autorelease];
    NSArray *nums = [NSArray arrayWithObjects:[NSNumber numberWithInt:1], three1, three2, nil];
    printf("@max first 3: %d, @min %d, @sum %g, @avg %g\n", [nums valueForKeyPath:@"@max.self"] == three1,
           [[nums valueForKeyPath:@"@min.self"] intValue], [[nums valueForKeyPath:@"@sum.self"] doubleValue],
           [[nums valueForKeyPath:@"@avg.self"] doubleValue]);
    NSArray *xyx = [NSArray arrayWithObjects:@"x", @"y", @"x", nil];
    printf("@distinctUnionOfObjects: %s, @unionOfObjects: %s\n",
           [[[xyx valueForKeyPath:@"@distinctUnionOfObjects.self"] componentsJoinedByString:@","] UTF8String],
           [[[xyx valueForKeyPath:@"@unionOfObjects.self"] componentsJoinedByString:@","] UTF8String]);
    masked_reason_of("@median", ^{ [nums valueForKeyPath:@"@median.self"]; });
    masked_reason_of("lone @", ^{ [nums valueForKeyPath:@"@"]; });
    NSSet *same = [NSSet setWithObjects:node(@"ab", nil), node(@"ab", nil), nil];
    id lengths = [same valueForKey:@"a"];
    printf("set of equal lengths: %s count %u\n", cls(lengths), (unsigned)[lengths count]);

    /* key paths */
    Node *inner = node(@"i-a", @"i-b");
    NSArray *nodes = [NSArray arrayWithObjects:node(node(@"x", @"y"), nil), node(nil, nil), node(inner, nil), nil];
    printf("a.b over the array: %s\n", [[[nodes valueForKeyPath:@"a.b"] componentsJoinedByString:@","] UTF8String]);
    Node *top = node(node(nil, [[Node new] autorelease]), nil);
    [top setValue:@"deep" forKeyPath:@"a.b.c"];
    printf("a.b.c set: %s\n", [[top valueForKeyPath:@"a.b.c"] UTF8String]);
    [top setValue:@"flat" forKeyPath:@"c"];
    printf("c set: %s, nil target: %s\n", [[top valueForKey:@"c"] UTF8String],
           [top valueForKeyPath:@"b.c"] == nil ? "nil" : "?");
    [top setValue:@"lost" forKeyPath:@"b.c"];

    /* NSNull round trip */
    Node *n = node(@"A", nil);
    NSDictionary *d = [n dictionaryWithValuesForKeys:[NSArray arrayWithObjects:@"a", @"b", nil]];
    printf("dictionaryWithValuesForKeys: a %s, b is NSNull %d\n", [[d objectForKey:@"a"] UTF8String],
           [d objectForKey:@"b"] == [NSNull null]);
    Node *m = node(@"old", @"old");
    [m setValuesForKeysWithDictionary:[NSDictionary dictionaryWithObjectsAndKeys:[NSNull null], @"a", @"B", @"b", nil]];
    printf("setValuesForKeysWithDictionary: a nil %d, b %s\n", [m valueForKey:@"a"] == nil,
           [[m valueForKey:@"b"] UTF8String]);

    /* dictionaries */
    NSDictionary *dict = [NSDictionary dictionaryWithObjectsAndKeys:@"v", @"@count", @"w", @"k", nil];
    printf("dictionary @count: %u, plain key: %s\n", [[dict valueForKey:@"@count"] unsignedIntValue],
           [[dict valueForKey:@"k"] UTF8String]);

    [p release];
    [pool drain];
    return 0;
}
