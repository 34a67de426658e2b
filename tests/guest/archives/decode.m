/* Keyed decoding from guest code: the scalar conversions, geometry, bytes, the value classes'
   initWithCoder:, shared references, a cycle, awakeAfterUsingCoder: and unarchiving failures. */
#import "archive.h"

/* Prints what each decode method makes of the keys of its archived object. */
@interface Probe : NSObject
@end
@implementation Probe
- (id)initWithCoder:(NSCoder *)c {
    printf("int: big %d, 3.99 %d, -3.99 %d, 3e9 %d, nan %d, true %d, string %d\n", [c decodeIntForKey:@"big"],
           [c decodeIntForKey:@"r399"], [c decodeIntegerForKey:@"rm399"], [c decodeInt32ForKey:@"r3e9"],
           [c decodeIntForKey:@"nan"], [c decodeIntForKey:@"yes"], [c decodeIntForKey:@"str"]);
    printf("int64: 1e30 %lld, -1e30 %lld; bool: 0.5 %d, 256 %d, absent %d\n", [c decodeInt64ForKey:@"r1e30"],
           [c decodeInt64ForKey:@"rm1e30"], [c decodeBoolForKey:@"half"], [c decodeBoolForKey:@"i256"],
           [c decodeBoolForKey:@"absent"]);
    printf("float: absent %g, 0.1 %.9g; double: -2 %g, 0.1 %.17g\n", [c decodeFloatForKey:@"absent"],
           [c decodeFloatForKey:@"tenth"], [c decodeDoubleForKey:@"im2"], [c decodeDoubleForKey:@"tenth"]);
    printf("nil: contains %d, object %p; absent: contains %d\n", [c containsValueForKey:@"nil"],
           [c decodeObjectForKey:@"nil"], [c containsValueForKey:@"absent"]);
    id s1 = [c decodeObjectForKey:@"seven"], s2 = [c decodeObjectForKey:@"seven"];
    printf("plain 7: %s %d, same object %d; shared reference same object %d\n", cls(s1), [s1 intValue], s1 == s2,
           [c decodeObjectForKey:@"text"] == [c decodeObjectForKey:@"text2"]);
    const char *rects[] = {"r1", "r2", "r3", "rref", "absent", "seven"};
    for (int i = 0; i < 6; i++) {
        CGRect r = [c decodeCGRectForKey:[NSString stringWithUTF8String:rects[i]]];
        printf("rect %s: %g %g %g %g\n", rects[i], r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    const char *points[] = {"p6", "p7", "p5", "p6short"};
    for (int i = 0; i < 4; i++) {
        CGPoint p = [c decodeCGPointForKey:[NSString stringWithUTF8String:points[i]]];
        printf("point %s: %g %g\n", points[i], p.x, p.y);
    }
    CGSize sz = [c decodeCGSizeForKey:@"r1"];
    printf("size r1: %g %g\n", sz.width, sz.height);
    CGAffineTransform t = [c decodeCGAffineTransformForKey:@"absent"], u = [c decodeCGAffineTransformForKey:@"one"];
    printf("transform absent: %g %g %g %g %g %g; integer: %g %g %g %g %g %g\n", t.a, t.b, t.c, t.d, t.tx, t.ty, u.a,
           u.b, u.c, u.d, u.tx, u.ty);
    struct { UIEdgeInsets in; float guard; } e;
    e.guard = 99;
    e.in = [c decodeUIEdgeInsetsForKey:@"six"];
    printf("insets: %g %g %g %g, guard %g\n", e.in.top, e.in.left, e.in.bottom, e.in.right, e.guard);
    NSUInteger n = 77;
    const uint8_t *b = [c decodeBytesForKey:@"empty" returnedLength:&n];
    printf("bytes empty: non-NULL %d, length %u\n", b != NULL, (unsigned)n);
    n = 77;
    b = [c decodeBytesForKey:@"str" returnedLength:&n];
    printf("bytes of a string: %p, length %u\n", b, (unsigned)n);
    b = [c decodeBytesForKey:@"three" returnedLength:NULL];
    printf("bytes, no length pointer: %d %d %d\n", b[0], b[1], b[2]);
    [self release];
    return (id)[@"probed" retain];
}
@end

/* Each node keeps the node under "other". */
@interface Node : NSObject {
@public
    Node *other;
    int tag;
}
@end
@implementation Node
- (id)initWithCoder:(NSCoder *)c {
    self = [super init];
    tag = [c decodeIntForKey:@"tag"];
    other = [[c decodeObjectForKey:@"other"] retain];
    printf("  node %d decoded, other %s\n", tag, other ? "set" : "nil");
    return self;
}
@end

/* Replaces itself after decoding. */
@interface Swap : NSObject
@end
@implementation Swap
- (id)initWithCoder:(NSCoder *)c {
    return [super init];
}
- (id)awakeAfterUsingCoder:(NSCoder *)c {
    [self release];
    return [@"awake replacement" retain];
}
@end

/* Raises inside its initWithCoder:. */
@interface Thrower : NSObject
@end
@implementation Thrower
- (id)initWithCoder:(NSCoder *)c {
    [NSException raise:@"Broken" format:@"cannot decode"];
    return nil;
}
@end

/* Catches what decoding its member raised and goes on with its own keys. */
@interface Catcher : NSObject
@end
@implementation Catcher
- (id)initWithCoder:(NSCoder *)c {
    @try {
        [c decodeObjectForKey:@"member"];
    } @catch (NSException *e) {
        printf("caught %s; own key after it: %d\n", [[e name] UTF8String], [c decodeIntForKey:@"after"]);
    }
    return [super init];
}
@end

static const char *kProbe = ARCHIVE("<key>root</key>" U(1),
    "<dict><key>$class</key>" U(2)
    "<key>big</key><integer>4294967301</integer><key>r399</key><real>3.99</real>"
    "<key>rm399</key><real>-3.99</real><key>r3e9</key><real>3e9</real><key>nan</key><real>nan</real>"
    "<key>yes</key><true/><key>str</key><string>x</string><key>r1e30</key><real>1e30</real>"
    "<key>rm1e30</key><real>-1e30</real><key>half</key><real>0.5</real><key>i256</key><integer>256</integer>"
    "<key>im2</key><integer>-2</integer><key>tenth</key><real>0.1</real><key>nil</key>" U(0)
    "<key>seven</key><integer>7</integer><key>text</key>" U(3) "<key>text2</key>" U(3)
    "<key>r1</key><string>{{10, 20}, {300.5, 40}}</string><key>r2</key><string>{{1,-2},{3e1,4}}</string>"
    "<key>r3</key><string>{1-2, 3}</string><key>rref</key>" U(3)
    "<key>p6</key><data>BgAAgD8AAABA</data><key>p7</key><data>BwAAAAAAAPg/AAAAAAAABEA=</data>"
    "<key>p5</key><data>BQAAgD8=</data><key>p6short</key><data>BgAAgD8AAA==</data>"
    "<key>one</key><integer>1</integer><key>six</key><string>{1, 2, 3, 4, 5, 6}</string>"
    "<key>empty</key><data></data><key>three</key><data>AQID</data></dict>"
    CLASSES(NAME("Probe")) "<string>{{5, 6}, {7, 8}}</string>");

static const char *kValues = ARCHIVE("<key>root</key>" U(1),
    "<dict><key>$class</key>" U(2) "<key>NS.objects</key><array>" U(3) U(5) U(6) U(7) U(8) U(9) U(13) U(14) U(16)
    U(18) U(20) "</array></dict>"
    CLASSES(NAME("NSArray"))
    "<dict><key>$class</key>" U(4) "<key>NS.bytes</key><data>SGn/</data></dict>"
    CLASSES(NAME("NSString"))
    "<dict><key>$class</key>" U(4) "<key>NS.bytes</key><integer>1</integer><key>NS.string</key><string>x</string></dict>"
    "<dict><key>$class</key>" U(10) "<key>NS.boolval</key><true/><key>NS.intval</key><integer>5</integer></dict>"
    "<dict><key>$class</key>" U(10) "<key>NS.floatval</key><integer>3</integer></dict>"
    "<dict><key>$class</key>" U(10) "<key>NS.intval</key><real>-7.9</real></dict>"
    "<dict><key>$class</key>" U(12) "<key>NS.keys</key><array>" U(3) U(5) U(11) "</array>"
    "<key>NS.objects</key><array>" U(6) U(7) "</array></dict>"
    CLASSES(NAME("NSNumber"))
    "<string>third key</string>"
    CLASSES(NAME("NSDictionary"))
    "<dict><key>$class</key>" U(12) "<key>NS.objects</key><array>" U(7) "</array></dict>"
    "<dict><key>$class</key>" U(15) "<key>NS.time</key><integer>-5</integer></dict>"
    "<dict><key>$classname</key><string>NSDate</string></dict>"
    "<dict><key>$class</key>" U(17) "<key>NS.objects</key><array>" U(7) U(7) "</array></dict>"
    CLASSES(NAME("NoSuchClass") NAME("NSMutableArray"))
    "<dict><key>$class</key>" U(19) "<key>NS.objects</key><array/></dict>"
    "<dict><key>$classname</key><string>NSMutableArray</string></dict>"
    "<dict><key>$class</key>" U(21) "<key>NS.objects</key><array><integer>4</integer><integer>4</integer></array></dict>"
    CLASSES(NAME("NSSet") NAME("NSObject")));

static const char *kCycle = ARCHIVE("<key>root</key>" U(1),
    "<dict><key>$class</key>" U(3) "<key>tag</key><integer>1</integer><key>other</key>" U(2) "</dict>"
    "<dict><key>$class</key>" U(3) "<key>tag</key><integer>2</integer><key>other</key>" U(1) "</dict>"
    CLASSES(NAME("Node")));

static const char *kSwap = ARCHIVE("<key>root</key>" U(1), "<dict><key>$class</key>" U(2) "</dict>" CLASSES(NAME("Swap")));
static const char *kCatch = ARCHIVE("<key>root</key>" U(1),
    "<dict><key>$class</key>" U(2) "<key>member</key>" U(3) "<key>after</key><integer>9</integer></dict>"
    CLASSES(NAME("Catcher")) "<dict><key>$class</key>" U(4) "</dict>" CLASSES(NAME("Thrower")));
static const char *kNoRoot = ARCHIVE("<key>other</key>" U(1), "<string>x</string>");
static const char *kTopClass = ARCHIVE("<key>root</key>" U(1) "<key>$class</key>" U(1), "<string>top</string>");

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("probe: %s\n", [unarchive(kProbe) UTF8String]);

    NSArray *v = unarchive(kValues);
    printf("values: %s of %u\n", cls(v), (unsigned)[v count]);
    NSString *s = [v objectAtIndex:0];
    printf("NS.bytes 48 69 FF: length %u, last U+%04X\n", (unsigned)[s length], [s characterAtIndex:2]);
    printf("NS.bytes an integer beside NS.string: \"%s\"\n", [[v objectAtIndex:1] UTF8String]);
    NSNumber *b = [v objectAtIndex:2], *f = [v objectAtIndex:3], *i = [v objectAtIndex:4];
    printf("numbers: boolval+intval %s %s, floatval 3 %s %g, intval -7.9 %s %d\n", [b objCType],
           [b boolValue] ? "YES" : "NO", [f objCType], [f doubleValue], [i objCType], [i intValue]);
    NSDictionary *d = [v objectAtIndex:5];
    printf("dictionary of 3 keys, 2 objects: %u pairs, NS.bytes key -> %s\n", (unsigned)[d count],
           [[d objectForKey:[v objectAtIndex:0]] boolValue] ? "YES" : "NO");
    NSDictionary *d2 = [v objectAtIndex:6];
    printf("dictionary, no keys: %s of %u\n", cls(d2), (unsigned)[d2 count]);
    printf("date: %s %g\n", cls([v objectAtIndex:7]), [[v objectAtIndex:7] timeIntervalSinceReferenceDate]);
    printf("fallback class: %s of %u; shared members same %d\n", cls([v objectAtIndex:8]),
           (unsigned)[[v objectAtIndex:8] count], [[v objectAtIndex:8] objectAtIndex:0] == [[v objectAtIndex:8] objectAtIndex:1]);
    printf("$classname only: %s\n", cls([v objectAtIndex:9]));
    NSSet *set = [v objectAtIndex:10];
    printf("set of two plain 4s: %s of %u\n", cls(set), (unsigned)[set count]);

    Node *a = unarchive(kCycle);
    printf("cycle: root %d, other %d, back to root %d\n", a->tag, a->other->tag, a->other->other == a);
    printf("awakeAfterUsingCoder: %s\n", [unarchive(kSwap) UTF8String]);
    printf("exception inside a member: root %s\n", cls(unarchive(kCatch)));

    printf("nil data: %p; no root: %p\n", [NSKeyedUnarchiver unarchiveObjectWithData:nil], unarchive(kNoRoot));
    reason_of("five ASCII bytes", ^{ [NSKeyedUnarchiver unarchiveObjectWithData:bytes_of("hello")]; });
    reason_of("initForReadingWithData: garbage", ^{ [[NSKeyedUnarchiver alloc] initForReadingWithData:bytes_of("garbage!")]; });
    printf("file outside: %p; missing file: %p\n", [NSKeyedUnarchiver unarchiveObjectWithFile:@"/etc/passwd"],
           [NSKeyedUnarchiver unarchiveObjectWithFile:[NSHomeDirectory() stringByAppendingPathComponent:@"none"]]);

    NSKeyedUnarchiver *u = [[NSKeyedUnarchiver alloc] initForReadingWithData:bytes_of(kTopClass)];
    [u setDelegate:(id)pool];
    printf("top object: root %s, $class kept %d, delegate kept %d, keyed %d, secure %d\n",
           [[u decodeObjectForKey:@"root"] UTF8String], [u containsValueForKey:@"$class"], [u delegate] == (id)pool,
           [u allowsKeyedCoding], [u requiresSecureCoding]);
    [u finishDecoding];
    [u release];
    [pool drain];
    return 0;
}
