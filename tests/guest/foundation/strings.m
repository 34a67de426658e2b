/* NSString objects from the app's side: literals read in place, UTF-16 lengths and units, range
   exceptions, hashes, equality, copies, class methods on other classes, C strings and a string
   subclass of the app's own. One line per case. */
#import <Foundation/Foundation.h>
#include <stdio.h>

#include "cases.h"
#include <string.h>

id NSAllocateObject(Class cls, NSUInteger extra, NSZone *zone);
extern int __CFConstantStringClassReference[];

/* A literal as the compiler lays it out: isa, flags, data, length. */
struct Literal {
    void *isa;
    unsigned flags;
    const void *data;
    unsigned length;
};


/* An app subclass that takes no host text: its own alloc, its own UTF8String. */
@interface Foreign : NSString
@end
@implementation Foreign
+ (id)alloc { return NSAllocateObject(self, 0, NULL); }
+ (id)allocWithZone:(NSZone *)zone { return NSAllocateObject(self, 0, zone); }
- (const char *)UTF8String { return "foreign text"; }
@end

/* An app subclass that keeps its own storage and answers the primitives from it. */
@interface Stored : NSString {
    unichar store[8];
    NSUInteger n;
}
- (id)initWithLetter:(unichar)c;
@end
@implementation Stored
- (id)initWithLetter:(unichar)c {
    if ((self = [super init])) {
        store[0] = c;
        n = 1;
    }
    return self;
}
- (NSUInteger)length { return n; }
- (unichar)characterAtIndex:(NSUInteger)i { return store[i]; }
@end

static void units(const char *name, NSString *s) {
    printf("%s: length %u units", name, (unsigned)[s length]);
    for (NSUInteger i = 0; i < [s length]; i++) printf(" %04X", [s characterAtIndex:i]);
    printf("\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- literals ---- */
    units("utf16 literal", @"a\U0001F600");
    static const char e9[] = {(char)0xE9};
    struct Literal latin = {__CFConstantStringClassReference, 0x7c8, e9, 1};
    NSString *latin_s = (NSString *)&latin;
    const unsigned char *u = (const unsigned char *)[latin_s UTF8String];
    printf("byte literal E9: length %u, UTF8String %02X %02X %02X\n", (unsigned)[latin_s length], u[0], u[1], u[2]);
    static const unsigned short lone[] = {0xD800, 'x'};
    struct Literal lone_lit = {__CFConstantStringClassReference, 0x7d0, lone, 2};
    units("lone D800", (NSString *)&lone_lit);
    struct Literal empty_lit = {__CFConstantStringClassReference, 0x7d0, (void *)4, 0};
    printf("empty literal at a bad address: length %u\n", (unsigned)[(NSString *)&empty_lit length]);

    /* ---- ranges ---- */
    NSString *ten = [NSString stringWithUTF8String:"0123456789"];
    reason_of("characterAtIndex: at length", ^{ [ten characterAtIndex:10]; });
    unsigned short buf[12], *bp = buf;
    memset(buf, 0xAB, sizeof buf);
    reason_of("getCharacters:range: {5, 0xFFFFFFFF}", ^{ [ten getCharacters:bp range:NSMakeRange(5, 0xFFFFFFFFu)]; });
    reason_of("getCharacters:range: {8, 3}", ^{ [ten getCharacters:bp range:NSMakeRange(8, 3)]; });
    printf("nothing written: %s\n", buf[0] == 0xABAB && buf[11] == 0xABAB ? "yes" : "no");
    [ten getCharacters:buf range:NSMakeRange(8, 2)];
    printf("getCharacters:range: {8, 2}: %c%c, next %04X\n", buf[0], buf[1], buf[2]);
    [@"a\U0001F600" getCharacters:buf];
    printf("getCharacters: %04X %04X %04X, next %04X\n", buf[0], buf[1], buf[2], buf[3]);

    /* ---- hashes and equality ---- */
    printf("hash of empty: %u, of a: %u, of made a: %u\n", (unsigned)[@"" hash], (unsigned)[@"a" hash],
           (unsigned)[[NSString stringWithUTF8String:"a"] hash]);
    NSString *made = [NSString stringWithUTF8String:"abc"];
    printf("literal isEqual: made %d, made isEqual: literal %d, isEqualToString: %d\n", [@"abc" isEqual:made],
           [made isEqual:@"abc"], [made isEqualToString:@"abc"]);
    printf("isEqual: number %d, isEqual: nil %d, isEqualToString: nil %d, abd %d\n",
           [made isEqual:[NSNumber numberWithInt:1]], [made isEqual:nil], [made isEqualToString:nil],
           [made isEqual:@"abd"]);
    printf("precomposed vs decomposed: %d\n", [@"\u00E9" isEqual:@"e\u0301"]);

    /* ---- copies ---- */
    NSString *plain = [[NSString alloc] initWithString:@"plain"];
    NSString *plain_copy = [plain copy];
    printf("copy of NSString: same %d, retainCount %u\n", plain_copy == plain, (unsigned)[plain retainCount]);
    NSMutableString *m = [@"mutable" mutableCopy];
    printf("mutableCopy of literal: %s, retainCount %u\n", cls(m), (unsigned)[m retainCount]);
    NSString *frozen = [m copy];
    [m release];
    printf("copy of NSMutableString: %s, different %d, retainCount %u, text %s\n", cls(frozen), frozen != m,
           (unsigned)[frozen retainCount], [frozen UTF8String]);
    NSString *lit = @"lit";
    NSString *lit_copy = [lit copy];
    printf("copy of literal: same %d, retainCount %u\n", lit_copy == lit, (unsigned)[lit retainCount]);
    [lit release];
    [lit release];
    printf("literal after releases: %s\n", [lit UTF8String]);
    [plain_copy release];
    [plain release];
    [frozen release];

    /* ---- class methods sent to other classes ---- */
    printf("+string to NSMutableString: %s\n", cls([NSMutableString string]));
    printf("+string to a literal's class: %s\n", cls([[@"x" class] string]));
    printf("+stringWithString: to NSMutableString: %s\n", cls([NSMutableString stringWithString:@"y"]));
    printf("+stringWithCapacity: %s, -initWithCapacity: %s\n", cls([NSMutableString stringWithCapacity:9]),
           cls([[[NSMutableString alloc] initWithCapacity:3] autorelease]));
    printf("stringWithString: nil: length %u; stringWithUTF8String: invalid: %p\n",
           (unsigned)[[NSString stringWithString:nil] length], [NSString stringWithUTF8String:"\xC3"]);
    reason_of("stringWithUTF8String: NULL", ^{ [NSString stringWithUTF8String:NULL]; });

    /* ---- C strings ---- */
    NSString *owner = [NSString stringWithUTF8String:"owner"];
    const char *first = [owner UTF8String];
    const char *second = [owner UTF8String];
    printf("two UTF8String buffers: different %d, first %s, second %s\n", first != second, first, second);

    /* A buffer lives until the pool that was current when it was made is popped: the next
       pool's buffer of the same size takes the freed block. */
    const char *inner1, *inner2;
    @autoreleasepool { inner1 = [@"pooled" UTF8String]; }
    @autoreleasepool { inner2 = [@"pooled" UTF8String]; }
    printf("pool pop frees the literal's buffer: %d\n", inner1 == inner2);
    NSString *kept = [[NSString alloc] initWithString:@"kept"];
    const char *outer = [kept UTF8String];
    @autoreleasepool { [@"other" UTF8String]; }
    printf("a buffer made in an outer pool outlives an inner pool: %s\n", outer);
    const char *held;
    @autoreleasepool { held = [kept UTF8String]; }
    printf("the string's current buffer outlives its pool: %s\n", held);
    [kept release];
    /* 7000 buffers of 80 KB outgrow the guest heap unless each pool pop frees its own. */
    NSString *wide = [NSString stringWithFormat:@"%80000d", 1];
    for (int k = 0; k < 7000; k++) @autoreleasepool { [wide UTF8String]; [wide UTF8String]; }
    printf("7000 pools of two 80 KB buffers: done\n");

    /* ---- a subclass with its own UTF8String ---- */
    Foreign *f = [Foreign alloc];  /* no init: NSString's would give it host text */
    NSString *copied = [NSString stringWithString:f];
    printf("foreign: %s, length %u, equal %d\n", [copied UTF8String], (unsigned)[copied length],
           [@"foreign text" isEqualToString:f]);

    /* ---- a subclass with its own storage ---- */
    Stored *given = [[[Stored alloc] initWithCString:"ascii"] autorelease];
    Stored *own = [[[Stored alloc] initWithLetter:'z'] autorelease];
    printf("stored: inherited initialiser %s, equal %d, format [%s]; own initialiser %s, equal %d\n",
           [given UTF8String], [given isEqualToString:@"ascii"], [[NSString stringWithFormat:@"%@", given] UTF8String],
           [own UTF8String], [@"z" isEqualToString:own]);

    /* Text read as a property list: the old text form and XML; text that is neither raises. */
    NSDictionary *plist = [@"{ name = \"A B\"; list = (1, two); data = <0aff>; }" propertyList];
    printf("propertyList: %s, name %s, list %u, second %s, data %u bytes\n",
           [[[plist class] description] isEqualToString:@"NSDictionary"] || [plist isKindOfClass:[NSDictionary class]]
               ? "dictionary" : "other",
           [[plist objectForKey:@"name"] UTF8String], (unsigned)[[plist objectForKey:@"list"] count],
           [[[plist objectForKey:@"list"] objectAtIndex:1] UTF8String],
           (unsigned)[(NSData *)[plist objectForKey:@"data"] length]);
    NSArray *xml = [@"<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>7</integer></array></plist>"
        propertyList];
    printf("propertyList of XML: count %u, first %d; of a word: %s\n", (unsigned)[xml count],
           [[xml objectAtIndex:0] intValue], [[@"word" propertyList] UTF8String]);
    @try {
        [@"{ unclosed = (" propertyList];
    } @catch (NSException *e) {
        printf("propertyList of bad text raises %s\n", [[e name] UTF8String]);
    }

    [pool drain];
    return 0;
}
