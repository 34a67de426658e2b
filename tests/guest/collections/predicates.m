/* NSPredicate from guest code: format strings parsed (seen through printing and evaluation),
   their errors, evaluation over key-value coding, and the array and set filters. */
#import "cases.h"

/* An object with the keys the predicates ask for. */
@interface Person : NSObject {
@public
    id name, age, tags, employees, items, flag, x;
}
@property(assign) id name, age, tags, employees, items, flag, x;
@end
@implementation Person
@synthesize name, age, tags, employees, items, flag, x;
- (id)valueForUndefinedKey:(NSString *)key {
    return nil;
}
@end

static Person *person(id name, id age) {
    Person *p = [[[Person alloc] init] autorelease];
    p->name = name;
    p->age = age;
    return p;
}

/* An argument that reports its retains and releases. */
static int g_retains, g_releases;
@interface Counted : NSObject
@end
@implementation Counted
- (id)retain {
    g_retains++;
    return [super retain];
}
- (oneway void)release {
    g_releases++;
    [super release];
}
- (NSString *)description {
    return @"counted";
}
@end

static void show(const char *label, NSPredicate *p) { printf("%s: %s\n", label, [[p predicateFormat] UTF8String]); }

static void parse(const char *format) {
    NSString *f = [NSString stringWithUTF8String:format];
    @try {
        NSPredicate *p = [NSPredicate predicateWithFormat:f];
        printf("[%s] -> %s\n", format, [[p predicateFormat] UTF8String]);
    } @catch (NSException *e) {
        printf("[%s] %s: %s\n", format, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

static void eval(const char *format, id obj, const char *what) {
    NSPredicate *p = [NSPredicate predicateWithFormat:[NSString stringWithUTF8String:format]];
    printf("%s for %s: %s\n", format, what, [p evaluateWithObject:obj] ? "YES" : "NO");
}

/* The message of a parse error, without the (long) format text. */
static void parse_deep(const char *label, NSString *format) {
    @try {
        [NSPredicate predicateWithFormat:format];
        printf("%s: parsed\n", label);
    } @catch (NSException *e) {
        NSString *r = [e reason];
        NSRange at = [r rangeOfString:@"\": " options:4 /* backwards */];
        printf("%s: %s: %s ... %s\n", label, [[e name] UTF8String], [[r substringToIndex:28] UTF8String],
               [[r substringFromIndex:at.location + 3] UTF8String]);
    }
}

static NSString *repeat(NSString *s, int n) {
    NSMutableString *m = [NSMutableString string];
    for (int i = 0; i < n; i++) [m appendString:s];
    return m;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* parsing and printing */
    parse("name == 'Bob'");
    parse("name = \"Bob\"");
    parse("a == 1 OR b == 2 AND c == 3");
    parse("NOT a == 1 AND b == 2");
    parse("!(a == 1)");
    parse("NOT (a == 1 AND b == 2)");
    parse("(a == 1");
    parse("x > -5");
    parse("x-5");
    parse("n == 1e-5");
    parse("n == 1.2.3");
    parse("name LIKE[cd] 'a*'");
    parse("name LIKE[CD] 'a*'");
    parse("name LIKE[c 'a'");
    parse("name startswith 'a'");
    parse("name 'x'");
    parse("name");
    parse("name == ");
    parse("age BETWEEN {18, 65,}");
    parse("tags IN {}");
    parse("a == {1, {2, 3}}");
    parse("a == {1 2}");
    parse("a == $x");
    parse("a == 1 b");
    parse("a == 'it\\'s' AND b == 'a\\rb' AND c == \"a'b\" AND d == 'tab\\tnl\\n'");
    parse("a == 'unterminated");
    parse("a == %");
    parse("");
    parse("a < 1 && b <= 2 && c =< 3 && d >= 4 && e => 5 && f <> 6 || g != 7");
    parse("a == 2.50 AND b == 0.001 AND c == 1000000");
    parse("TRUEPREDICATE OR falsepredicate");
    parse("ANY tags == 'x' AND ALL tags == 'y' AND NONE tags == 'z' AND SOME tags == 'w'");
    parse("anything == 1 AND allItems == 2");
    parse("a == yes AND b == False AND c == nil AND d == NULL AND SELF == 1");
    parse("a ==[] 'x'");
    parse("a == 1 ) ");
    parse("a + 1");
    parse("a == 5 && b == 'x' || c == #d");
    {
        NSString *deep = [NSString stringWithFormat:@"%@a == 1%@", repeat(@"(", 1000), repeat(@")", 1000)];
        NSPredicate *p = [NSPredicate predicateWithFormat:deep];
        printf("1000 nested parentheses: %s\n", [[p predicateFormat] UTF8String]);
        NSString *deeper = [NSString stringWithFormat:@"%@a == 1%@", repeat(@"(", 1001), repeat(@")", 1001)];
        parse_deep("1001 nested parentheses", deeper);
        NSString *nots = [NSString stringWithFormat:@"%@a == 1", repeat(@"NOT ", 1001)];
        parse_deep("1001 NOTs", nots);
        NSString *braces = [NSString stringWithFormat:@"a IN %@1%@", repeat(@"{", 1001), repeat(@"}", 1001)];
        parse_deep("1001 nested braces", braces);
    }

    /* arguments */
    {
        Counted *c = [[Counted alloc] init];
        g_retains = g_releases = 0;
        NSPredicate *p = [NSPredicate predicateWithFormat:@"%K == %@", @"name", c];
        show("%K == %@", p);
        printf("  retained %d, released %d\n", g_retains, g_releases);
        g_retains = g_releases = 0;
        reason_of("%K == %@ then a failure", ^{ [NSPredicate predicateWithFormat:@"%K == %@ AND", @"name", c]; });
        printf("  retained %d, released %d\n", g_retains, g_releases);
        [c release];
    }
    show("argumentArray @\"12\" @3.5",
         [NSPredicate predicateWithFormat:@"%d == %f" argumentArray:[NSArray arrayWithObjects:@"12", @3.5, nil]]);
    show("argumentArray exhausted", [NSPredicate predicateWithFormat:@"%@ == %K AND %d == %s"
                                                        argumentArray:[NSArray array]]);
    show("%ld %f %d", [NSPredicate predicateWithFormat:@"a == %ld AND b == %f AND c == %d", 7L, 2.5, -3]);
    show("%u %x %c %s", [NSPredicate predicateWithFormat:@"a == %u AND b == %x AND c == %c AND d == %s", -1, 255,
                                                         0x141, "text"]);
    show("%@ nil", [NSPredicate predicateWithFormat:@"name == %@", nil]);
    show("ANY CONTAINS[cd] %@", [NSPredicate predicateWithFormat:@"ANY tags CONTAINS[cd] %@", @"x"]);
    show("IN aggregate", [NSPredicate predicateWithFormat:@"a IN {1, 'two'}"]);
    show("predicateWithValue: YES", [NSPredicate predicateWithValue:YES]);
    show("predicateWithValue: 256", [NSPredicate predicateWithValue:(BOOL)256]);
    show("quoting", [NSPredicate predicateWithFormat:@"a == %@", @"q\"b\\s\x01"]);

    /* evaluation */
    eval("name == 'Bob'", person(@"Bob", nil), "Bob");
    eval("name == 'Bob'", person(nil, nil), "nil");
    eval("name == 'Bob'", person([NSNull null], nil), "NSNull");
    eval("name == 'Bob'", person(@5, nil), "5");
    eval("name == 'Bob'", person(@"bob", nil), "bob");
    eval("name ==[c] 'Bob'", person(@"bob", nil), "bob");
    eval("age > 30", person(nil, @31), "31");
    eval("age > 30", person(nil, @"31"), "the string 31");
    eval("age > 30", person(nil, nil), "nil");
    eval("age != 30", person(nil, nil), "nil");
    eval("age != nil", person(nil, @1), "1");
    eval("name BEGINSWITH[cd] 'e'", person(@"\u00c9clair", nil), "Eclair");
    eval("name BEGINSWITH[c] 'e'", person(@"\u00c9clair", nil), "Eclair without d");
    eval("name ==[d] 'AEss'", person(@"\u00c6ss", nil), "AE-ligature");
    eval("name ENDSWITH ''", person(@"abc", nil), "abc");
    eval("name LIKE 'a?c*'", person(@"abcdef", nil), "abcdef");
    eval("name LIKE 'a?c*'", person(@"ac", nil), "ac");
    eval("name LIKE '*'", person(@"", nil), "the empty string");
    eval("name MATCHES 'a.*z'", person(@"abcz", nil), "abcz");
    eval("name MATCHES '[a-z]+'", person(@"abc", nil), "abc");
    eval("name MATCHES '[a-z]+'", person(@"[a-z]+", nil), "[a-z]+");
    eval("'b' IN {'a', 'b'}", nil, "nil");
    eval("'ell' IN 'hello'", nil, "nil");
    {
        NSPredicate *p = [NSPredicate predicateWithFormat:@"2 IN %@", [NSDictionary dictionaryWithObject:@2 forKey:@2]];
        printf("2 IN a dictionary: %s\n", [p evaluateWithObject:nil] ? "YES" : "NO");
    }
    {
        Person *t = person(nil, nil);
        t->tags = [NSArray arrayWithObject:@"x"];
        eval("tags CONTAINS 'x'", t, "[x]");
        eval("ANY tags == 'x'", t, "[x]");
        eval("ALL tags == 'x'", t, "[x]");
        eval("NONE tags == 'x'", t, "[x]");
        eval("tags.@count == 1", t, "[x]");
        Person *e = person(nil, nil);
        e->tags = [NSArray array];
        eval("ANY tags == 'x'", e, "[]");
        eval("ALL tags == 'x'", e, "[]");
        eval("NONE tags == 'x'", e, "[]");
        eval("tags CONTAINS 'x'", e, "[]");
        Person *s = person(nil, nil);
        s->tags = [NSSet setWithObjects:@"p", @"q", nil];
        eval("ANY tags == 'q'", s, "a set {p, q}");
    }
    eval("age BETWEEN {18, 65}", person(nil, @18), "18");
    eval("age BETWEEN {18, 65}", person(nil, @65), "65");
    eval("age BETWEEN {18, 65}", person(nil, @17.5), "17.5");
    eval("age BETWEEN {18, 65}", person(nil, nil), "nil");
    eval("age BETWEEN {18, 65}", person(nil, @"20"), "the string 20");
    eval("age BETWEEN {18, 65, 70}", person(nil, @20), "20, three bounds");
    {
        Person *f = person(nil, nil);
        f->flag = @YES;
        eval("flag == YES", f, "@YES");
        f->flag = @1;
        eval("flag == YES", f, "@1");
        show("flag == YES", [NSPredicate predicateWithFormat:@"flag == YES"]);
    }
    {
        Person *boss = person(nil, nil);
        boss->employees = [NSArray arrayWithObjects:person(@"Ann", nil), person(@"Bob", nil), nil];
        boss->items = [NSArray arrayWithObjects:@1, @2, @3, nil];
        eval("ANY employees.name == 'Bob'", boss, "Ann and Bob");
        eval("ANY employees.name == 'Cy'", boss, "Ann and Bob");
        eval("items.@count > 2", boss, "three items");
        eval("SELF == 'x'", @"x", "the string x");
        eval("SELF == 3", @3, "3");
    }
    {
        NSString *many = repeat(@"a", 10000);
        NSPredicate *p = [NSPredicate predicateWithFormat:@"SELF LIKE '*a*a*a*a*a*a*a*a*b'"];
        printf("stars against 10000 a's: %s\n", [p evaluateWithObject:many] ? "YES" : "NO");
    }
    {
        NSPredicate *p = [NSPredicate predicateWithFormat:@"name == %@", [NSDate dateWithTimeIntervalSince1970:5]];
        printf("equal dates (isEqual:): %s, another object: %s\n",
               [p evaluateWithObject:person([NSDate dateWithTimeIntervalSince1970:5], nil)] ? "YES" : "NO",
               [p evaluateWithObject:person(person(nil, nil), nil)] ? "YES" : "NO");
    }

    /* filters */
    {
        NSMutableArray *a = [NSMutableArray arrayWithObjects:@"apple", @"Avocado", @"banana", @"apricot", nil];
        NSPredicate *p = [NSPredicate predicateWithFormat:@"SELF BEGINSWITH[c] 'a'"];
        NSArray *f = [a filteredArrayUsingPredicate:p];
        printf("filteredArray: %s (%s)\n", [[f componentsJoinedByString:@","] UTF8String], cls(f));
        [a filterUsingPredicate:[NSPredicate predicateWithFormat:@"SELF CONTAINS 'an'"]];
        printf("filterUsingPredicate: %s\n", [[a componentsJoinedByString:@","] UTF8String]);
        NSSet *s = [NSSet setWithObjects:@1, @5, @10, nil];
        NSSet *big = [s filteredSetUsingPredicate:[NSPredicate predicateWithFormat:@"SELF > 3"]];
        printf("filteredSet: %u members, has 5 %d, has 1 %d\n", (unsigned)[big count], [big containsObject:@5],
               [big containsObject:@1]);
        NSPredicate *copy = [p copy];
        printf("copy is the same object: %d\n", copy == p);
        [copy release];
    }

    [pool release];
    return 0;
}
