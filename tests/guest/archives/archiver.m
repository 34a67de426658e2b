/* NSKeyedArchiver from guest code: the "$objects" order read back through
   NSPropertyListSerialization, uniquing, cycles, app objects, conditional objects, output formats,
   geometry texts, files, failures and round trips through NSKeyedUnarchiver. */
#import "archive.h"
#import <Foundation/NSLocale.h>
#import <Foundation/NSAttributedString.h>
#import <Foundation/NSKeyValue.h>
#include <objc/runtime.h>
#include <math.h>
#include <stdlib.h>

/* A property-list value as short text: strings quoted, dictionaries in their key order. */
static void put(NSMutableString *out, id v) {
    if ([v isKindOfClass:[NSString class]]) {
        [out appendFormat:@"\"%@\"", v];
    } else if ([v isKindOfClass:[NSNumber class]]) {
        if (!strcmp([v objCType], "c")) [out appendString:[v boolValue] ? @"true" : @"false"];
        else [out appendFormat:@"%@", v];
    } else if ([v isKindOfClass:[NSData class]]) {
        [out appendFormat:@"<%u bytes>", (unsigned)[v length]];
    } else if ([v isKindOfClass:[NSArray class]]) {
        [out appendString:@"["];
        for (NSUInteger i = 0; i < [v count]; i++) {
            if (i) [out appendString:@", "];
            put(out, [v objectAtIndex:i]);
        }
        [out appendString:@"]"];
    } else if ([v isKindOfClass:[NSDictionary class]]) {
        [out appendString:@"{"];
        NSArray *keys = [v allKeys];
        for (NSUInteger i = 0; i < [keys count]; i++) {
            [out appendFormat:@"%@%@: ", i ? @", " : @"", [keys objectAtIndex:i]];
            put(out, [v objectForKey:[keys objectAtIndex:i]]);
        }
        [out appendString:@"}"];
    }
}

/* Prints "$objects" and "$top" of an archive. */
static void show(const char *name, NSData *archive) {
    NSPropertyListFormat f = 0;
    NSDictionary *root = [NSPropertyListSerialization propertyListWithData:archive options:0 format:&f error:NULL];
    NSMutableString *out = [NSMutableString string];
    put(out, [root allKeys]);
    [out appendString:@" objects "];
    put(out, [root objectForKey:@"$objects"]);
    [out appendString:@" top "];
    put(out, [root objectForKey:@"$top"]);
    printf("%s (%u): %s\n", name, (unsigned)f, [out UTF8String]);
}

@interface Counter : NSObject
@end
@implementation Counter
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeInt:3 forKey:@"count"];
}
@end

/* Encodes "late" conditionally, then "late" itself under another key. */
@interface Conditional : NSObject {
@public
    id late;
}
@end
@implementation Conditional
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeConditionalObject:late forKey:@"maybe"];
    [c encodeObject:late forKey:@"late"];
    [c encodeConditionalObject:late forKey:@"after"];
}
@end

/* Every primitive encoder once. */
@interface Scalars : NSObject
@end
@implementation Scalars
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeBool:YES forKey:@"b"];
    [c encodeInt:-1 forKey:@"i"];
    [c encodeInteger:7 forKey:@"n"];
    [c encodeInt32:8 forKey:@"i32"];
    [c encodeInt64:-5000000000LL forKey:@"i64"];
    [c encodeFloat:0.5f forKey:@"f"];
    [c encodeDouble:0.1 forKey:@"d"];
    [c encodeBytes:(const uint8_t *)"abc" length:3 forKey:@"bytes"];
    [c encodeBytes:NULL length:9 forKey:@"none"];
    [c encodeInt:1 forKey:@"i"];
    [c encodeCGPoint:CGPointMake(10, 20.5f) forKey:@"p"];
    [c encodeCGSize:CGSizeMake(-0.0f, 0.1f) forKey:@"s"];
    [c encodeCGRect:CGRectMake(0, 0, 320, 480) forKey:@"r"];
    [c encodeCGPoint:CGPointMake(NAN, -INFINITY) forKey:@"odd"];
    [c encodeCGSize:CGSizeMake(1e10f, 1.0f / 3) forKey:@"big"];
}
@end

/* A node of a graph: a tag and another node. */
@interface Node : NSObject <NSCoding> {
@public
    int tag;
    Node *other;
}
@end
@implementation Node
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeInt:tag forKey:@"tag"];
    [c encodeObject:other forKey:@"other"];
}
- (id)initWithCoder:(NSCoder *)c {
    self = [super init];
    tag = [c decodeIntForKey:@"tag"];
    other = [[c decodeObjectForKey:@"other"] retain];
    return self;
}
@end

/* Archived as a Node with the replacement's keys; its own encodeWithCoder: is not sent. */
@interface Stand : NSObject
@end
@implementation Stand
- (void)encodeWithCoder:(NSCoder *)c {
    printf("Stand encoded itself\n");
}
- (id)replacementObjectForKeyedArchiver:(NSKeyedArchiver *)a {
    Node *n = [[[Node alloc] init] autorelease];
    n->tag = 42;
    return n;
}
@end

/* Claims another class for the archive. */
@interface Disguised : Counter
@end
@implementation Disguised
- (Class)classForKeyedArchiver {
    return [Node class];
}
@end

/* Makes two short-lived nodes inside pools of its own while it encodes: each must keep its own
   entry although the first is freed before the second is made. */
@interface Churn : NSObject
@end
@implementation Churn
- (void)encodeWithCoder:(NSCoder *)c {
    for (int i = 0; i < 2; i++) {
        NSAutoreleasePool *p = [[NSAutoreleasePool alloc] init];
        Node *n = [[[Node alloc] init] autorelease];
        n->tag = 10 + i;
        [c encodeObject:n forKey:i ? @"second" : @"first"];
        [p drain];
    }
}
- (id)initWithCoder:(NSCoder *)c {
    printf("churn: first %d, second %d\n", ((Node *)[c decodeObjectForKey:@"first"])->tag,
           ((Node *)[c decodeObjectForKey:@"second"])->tag);
    return [super init];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    show("nil", [NSKeyedArchiver archivedDataWithRootObject:nil]);
    show("array", [NSKeyedArchiver archivedDataWithRootObject:[NSArray arrayWithObjects:@"a", [NSNumber numberWithInt:1], nil]]);
    NSString *one = [NSString stringWithFormat:@"%s", "same"], *other = [NSString stringWithFormat:@"%s", "same"];
    show("shared and equal strings", [NSKeyedArchiver archivedDataWithRootObject:[NSArray arrayWithObjects:one, one, other, nil]]);
    NSMutableArray *loop = [NSMutableArray array];
    add_to(loop, loop);
    show("array inside itself", [NSKeyedArchiver archivedDataWithRootObject:loop]);
    show("mutable string", [NSKeyedArchiver archivedDataWithRootObject:[NSMutableString stringWithString:@"m"]]);
    show("numbers", [NSKeyedArchiver archivedDataWithRootObject:[NSArray arrayWithObjects:[NSNumber numberWithBool:NO],
                                                                 [NSNumber numberWithFloat:1.5f], nil]]);
    show("values", [NSKeyedArchiver archivedDataWithRootObject:[NSArray arrayWithObjects:[NSNull null],
        [NSDate dateWithTimeIntervalSinceReferenceDate:2.5], [NSMutableData dataWithLength:2],
        [NSSet setWithObject:@"s"], [NSDictionary dictionaryWithObject:@"v" forKey:@"k"], nil]]);
    show("app object", [NSKeyedArchiver archivedDataWithRootObject:[[Counter new] autorelease]]);
    Conditional *cond = [[Conditional new] autorelease];
    cond->late = @"late";
    show("conditional", [NSKeyedArchiver archivedDataWithRootObject:cond]);
    show("scalars", [NSKeyedArchiver archivedDataWithRootObject:[[Scalars new] autorelease]]);
    show("replacement", [NSKeyedArchiver archivedDataWithRootObject:[[Stand new] autorelease]]);
    show("classForKeyedArchiver", [NSKeyedArchiver archivedDataWithRootObject:[[Disguised new] autorelease]]);

    /* An archiver of one's own: formats, keys of "$top", finishEncoding once. */
    unsigned formats[] = {100, 200, 7};
    for (int i = 0; i < 3; i++) {
        NSMutableData *data = [NSMutableData data];
        NSKeyedArchiver *a = [[NSKeyedArchiver alloc] initForWritingWithMutableData:data];
        [a setOutputFormat:formats[i]];
        [a encodeObject:@"x" forKey:@"first"];
        [a encodeInt:2 forKey:@"second"];
        [a finishEncoding];
        NSUInteger once = [data length];
        [a finishEncoding];
        printf("format %u: outputFormat %u, begins %.6s, finishEncoding twice adds nothing %d, keyed %d\n", formats[i],
               (unsigned)[a outputFormat], (const char *)[data bytes], [data length] == once, [a allowsKeyedCoding]);
        if (i == 0) show("own archiver", data);
        [a release];
    }
    NSMutableData *unfinished = [NSMutableData data];
    [[[NSKeyedArchiver alloc] initForWritingWithMutableData:unfinished] release];
    printf("released without finishEncoding: %u bytes\n", (unsigned)[unfinished length]);

    NSObject *plain = [[NSObject new] autorelease];
    NSString *want = [NSString stringWithFormat:@"-[NSObject encodeWithCoder:]: unrecognized selector sent to instance %p", plain];
    @try {
        [NSKeyedArchiver archivedDataWithRootObject:plain];
        printf("plain NSObject: archived\n");
    } @catch (NSException *e) {
        printf("plain NSObject: %s, reason as expected %d\n", [[e name] UTF8String], [[e reason] isEqualToString:want]);
    }

    /* Round trips. */
    Node *a = [[Node new] autorelease], *b = [[Node new] autorelease];
    a->tag = 1, b->tag = 2, a->other = b, b->other = a;
    NSArray *graph = [NSArray arrayWithObjects:a, b, a, nil];
    NSArray *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:graph]];
    Node *a2 = [back objectAtIndex:0];
    printf("graph: tags %d %d, shared %d, cycle %d\n", a2->tag, a2->other->tag, [back objectAtIndex:2] == a2,
           a2->other->other == a2);
    NSDictionary *values = [NSDictionary dictionaryWithObjectsAndKeys:[NSMutableString stringWithString:@"ms"], @"ms",
        [NSNumber numberWithDouble:0.25], @"d", [NSNull null], @"null", [NSDate dateWithTimeIntervalSinceReferenceDate:-7],
        @"date", [NSMutableData dataWithLength:3], @"md", [NSSet setWithObjects:@"p", @"q", nil], @"set", nil];
    NSDictionary *vback = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:values]];
    NSMutableArray *differ = [NSMutableArray array];
    for (NSString *k in values)  /* the set by its members */
        if (![k isEqualToString:@"set"] && ![[vback objectForKey:k] isEqual:[values objectForKey:k]]) [differ addObject:k];
    NSSet *set_back = [vback objectForKey:@"set"];
    printf("values: differ \"%s\" (set of %u: p %d q %d), %s %s %s %s %s\n", [[differ componentsJoinedByString:@","] UTF8String],
           (unsigned)[set_back count], [set_back member:@"p"] != nil, [set_back member:@"q"] != nil, cls([vback objectForKey:@"ms"]),
           cls([vback objectForKey:@"null"]), cls([vback objectForKey:@"date"]), cls([vback objectForKey:@"md"]),
           cls([vback objectForKey:@"set"]));
    NSMutableArray *self_array = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:loop]];
    printf("array inside itself: %s of %u, member a live %s of %u\n", cls(self_array), (unsigned)[self_array count],
           cls([self_array objectAtIndex:0]), (unsigned)[[self_array objectAtIndex:0] count]);
    [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:[[Churn new] autorelease]]];

    /* Files. */
    NSString *bundle = [[NSString stringWithUTF8String:argv[0]] stringByDeletingLastPathComponent];
    NSString *in_bundle = [bundle stringByAppendingPathComponent:@"root.archive"];
    printf("archive into the bundle: %d, created %d\n", [NSKeyedArchiver archiveRootObject:@"x" toFile:in_bundle],
           fopen([in_bundle fileSystemRepresentation], "r") != NULL);
    NSString *path = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/root.archive"];
    printf("archive into Documents: %d", [NSKeyedArchiver archiveRootObject:graph toFile:path]);
    NSData *file = [NSData dataWithContentsOfFile:path];
    Node *fa = [[NSKeyedUnarchiver unarchiveObjectWithFile:path] objectAtIndex:0];
    printf(", begins %.6s, reads back tag %d\n", (const char *)[file bytes], fa->tag);

    /* Round trips of the classes with coding methods of their own. */
    NSMutableAttributedString *styled = [[[objc_getClass("NSMutableAttributedString") alloc]
        initWithString:@"plain bold"] autorelease];
    [styled addAttribute:@"Weight" value:@"bold" range:NSMakeRange(6, 4)];
    NSArray *coded = [NSArray arrayWithObjects:
        [NSSortDescriptor sortDescriptorWithKey:@"name" ascending:NO selector:@selector(caseInsensitiveCompare:)],
        [NSError errorWithDomain:@"app.domain" code:-42
                        userInfo:[NSDictionary dictionaryWithObject:@"why" forKey:@"NSLocalizedDescription"]],
        [NSLocale currentLocale], [NSCalendar currentCalendar], [NSValue valueWithRange:NSMakeRange(3, 9)],
        [NSNotification notificationWithName:@"Ping" object:@"sender"
                                    userInfo:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"]],
        [NSCharacterSet characterSetWithCharactersInString:@"aeiou\u00e9"], styled, nil];
    NSArray *decoded = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:coded]];
    NSSortDescriptor *sd = [decoded objectAtIndex:0];
    NSError *coded_error = [decoded objectAtIndex:1];
    printf("round trip: sort descriptor %s %s %d %s; error %s %d %s; locale %s; calendar %s\n",
           [[[sd class] description] UTF8String], [[sd key] UTF8String], [sd ascending], sel_getName([sd selector]),
           [[coded_error domain] UTF8String], (int)[coded_error code], [[coded_error localizedDescription] UTF8String],
           [[[decoded objectAtIndex:2] localeIdentifier] UTF8String],
           [[decoded objectAtIndex:3] isKindOfClass:[NSCalendar class]] ? "NSCalendar" : "other");
    NSRange vr = [[decoded objectAtIndex:4] rangeValue];
    NSNotification *note = [decoded objectAtIndex:5];
    printf("round trip: value {%u, %u} of type %s; notification %s from %s, info %s\n", (unsigned)vr.location,
           (unsigned)vr.length, [[decoded objectAtIndex:4] objCType], [[note name] UTF8String],
           [[note object] UTF8String], [[[note userInfo] objectForKey:@"k"] UTF8String]);
    NSCharacterSet *vowels = [decoded objectAtIndex:6];
    printf("round trip: character set a %d e-acute %d b %d, class %s\n", [vowels characterIsMember:'a'],
           [vowels characterIsMember:0xE9], [vowels characterIsMember:'b'], [[[vowels class] description] UTF8String]);
    NSAttributedString *styled_back = [decoded objectAtIndex:7];
    NSRange run;
    NSDictionary *at0 = [styled_back attributesAtIndex:0 effectiveRange:&run];
    NSRange bold_run;
    id weight = [styled_back attribute:@"Weight" atIndex:7 effectiveRange:&bold_run];
    printf("round trip: attributed %s, class %s, first run {%u, %u} %u attributes, Weight %s over {%u, %u}, equal %d\n",
           [[styled_back string] UTF8String], [[[styled_back class] description] UTF8String], (unsigned)run.location,
           (unsigned)run.length, (unsigned)[at0 count], [weight UTF8String], (unsigned)bold_run.location,
           (unsigned)bold_run.length, [styled_back isEqual:styled]);
    [pool drain];
    return 0;
}
