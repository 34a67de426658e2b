/* NSCharacterSet and NSMutableCharacterSet membership, inversion, union and intersection, and the
   NSString methods that take a set. One line per case. */
#import <Foundation/Foundation.h>
#include <stdio.h>

#include "cases.h"

/* A set of the app's own: the vowels a, e, i, o, u, answered through characterIsMember:. */
@interface Vowels : NSObject
@end
@implementation Vowels
- (BOOL)characterIsMember:(unichar)c {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
@end

static void members(const char *name, NSCharacterSet *set, const unichar *units, unsigned n) {
    printf("%s:", name);
    for (unsigned i = 0; i < n; i++) printf(" %04X=%d", units[i], [set characterIsMember:units[i]]);
    printf("\n");
}
#define MEMBERS(name, set, ...)                                                  \
    do {                                                                         \
        unichar u_[] = {__VA_ARGS__};                                            \
        members(name, set, u_, sizeof u_ / sizeof u_[0]);                        \
    } while (0)

static void strings(const char *name, NSArray *parts) {
    printf("%s: %u [", name, (unsigned)[parts count]);
    for (NSUInteger i = 0; i < [parts count]; i++) printf("%s\"%s\"", i ? ", " : "", [[parts objectAtIndex:i] UTF8String]);
    printf("]\n");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- predefined sets ---- */
    MEMBERS("whitespace", [NSCharacterSet whitespaceCharacterSet], 0x09, 0x20, 0xA0, 0x3000, 0x0A, 0x0D, 0x0B, 0x85, 0x2028);
    MEMBERS("whitespaceAndNewline", [NSCharacterSet whitespaceAndNewlineCharacterSet], 0x09, 0x20, 0xA0, 0x0A, 0x0D, 0x0B,
            0x85, 0x2028, 0x2029, 0x200B, 'a');
    MEMBERS("newline", [NSCharacterSet newlineCharacterSet], 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029, 0x09, 0x20);
    MEMBERS("decimalDigit", [NSCharacterSet decimalDigitCharacterSet], '0', '9', 'a', 0xB2, 0x2155, 0x0661, 0x2160, 0xB1);
    MEMBERS("letter", [NSCharacterSet letterCharacterSet], 'a', 'Z', '1', 0xAA, 0xC0, 0x3042, 0xD83D, 0xDE00, 0xA9);
    MEMBERS("alphanumeric", [NSCharacterSet alphanumericCharacterSet], 'a', '7', 0xB2, 0xE9, '_', ' ');
    MEMBERS("punctuation", [NSCharacterSet punctuationCharacterSet], '!', '/', ':', '@', '[', '`', '{', '~', 'a', 0xA1,
            0x2014, 0xBF);
    MEMBERS("uppercase", [NSCharacterSet uppercaseLetterCharacterSet], 'A', 'a', 0xC0, 0xDE, 0xDF, 0x0391);
    MEMBERS("lowercase", [NSCharacterSet lowercaseLetterCharacterSet], 'a', 'A', 0xAA, 0xB5, 0xDF, 0x03C3, 0x02B0);

    /* ---- explicit sets ---- */
    MEMBERS("charactersInString a U+1F600", [NSCharacterSet characterSetWithCharactersInString:@"a\U0001F600"], 'a',
            0xD83D, 0xDE00, 'b');
    MEMBERS("charactersInString nil", [NSCharacterSet characterSetWithCharactersInString:nil], 'a', 0);
    MEMBERS("range {0x41, 26}", [NSCharacterSet characterSetWithRange:NSMakeRange(0x41, 26)], 0x40, 'A', 'Z', 0x5B);
    MEMBERS("range length 0", [NSCharacterSet characterSetWithRange:NSMakeRange(0x41, 0)], 0x41, 0);
    MEMBERS("range {0, 0xFFFFFFFF}", [NSCharacterSet characterSetWithRange:NSMakeRange(0, 0xFFFFFFFFu)], 0, 0xD800,
            0xFFFF);
    MEMBERS("range {0xFFFF, 0xFFFFFFFF}", [NSCharacterSet characterSetWithRange:NSMakeRange(0xFFFF, 0xFFFFFFFFu)],
            0xFFFE, 0xFFFF);

    /* ---- inversion ---- */
    NSCharacterSet *notLetter = [[NSCharacterSet letterCharacterSet] invertedSet];
    MEMBERS("inverted letter", notLetter, 'a', '1', 0xD800, 0xDBFF, 0xDC00, 0xDFFF);
    printf("invertedSet of a mutable set: %s\n", cls([[NSMutableCharacterSet letterCharacterSet] invertedSet]));
    NSMutableCharacterSet *twice = [NSMutableCharacterSet decimalDigitCharacterSet];
    [twice invert];
    [twice invert];
    MEMBERS("digits inverted twice", twice, '5', 'a', 0xB2, 0xD800);

    /* ---- mutation ---- */
    NSMutableCharacterSet *m = [NSMutableCharacterSet characterSetWithCharactersInString:@"ac"];
    [m addCharactersInRange:NSMakeRange('x', 2)];
    [m addCharactersInString:@"b"];
    MEMBERS("ac + x-y + b", m, 'a', 'b', 'c', 'd', 'x', 'y', 'z');
    NSMutableCharacterSet *letters = [[NSCharacterSet letterCharacterSet] mutableCopy];
    [letters addCharactersInString:@"1"];
    MEMBERS("letters + 1", letters, 'a', '1', '2');
    [letters formIntersectionWithCharacterSet:[NSCharacterSet characterSetWithCharactersInString:@"a1b2"]];
    MEMBERS("  intersected with a1b2", letters, 'a', 'b', '1', '2', 'c');
    [letters release];
    NSMutableCharacterSet *u = [NSMutableCharacterSet characterSetWithCharactersInString:@"q"];
    [u formUnionWithCharacterSet:nil];
    [u formUnionWithCharacterSet:(NSCharacterSet *)[[[Vowels alloc] init] autorelease]];
    MEMBERS("q with nil and a foreign set", u, 'q', 'a', 'r');
    NSMutableCharacterSet *fresh = [[[NSMutableCharacterSet alloc] init] autorelease];
    MEMBERS("alloc init", fresh, 0, 'a', 0xFFFF);
    NSMutableCharacterSet *bare = [NSMutableCharacterSet alloc];
    MEMBERS("alloc without init", bare, 'a');
    [bare addCharactersInString:@"z"];
    MEMBERS("  then addCharactersInString z", bare, 'a', 'z');
    [bare release];
    printf("classes: %s %s %s %s\n", cls([NSMutableCharacterSet whitespaceCharacterSet]),
           cls([[[NSMutableCharacterSet whitespaceCharacterSet] copy] autorelease]),
           cls([[[NSCharacterSet whitespaceCharacterSet] mutableCopy] autorelease]),
           [NSCharacterSet letterCharacterSet] == [NSCharacterSet letterCharacterSet] ? "shared" : "distinct");
    NSMutableCharacterSet *base = [NSMutableCharacterSet characterSetWithCharactersInString:@"a"];
    NSCharacterSet *snapshot = [[base copy] autorelease];
    [base addCharactersInString:@"b"];
    MEMBERS("copy before a change", snapshot, 'a', 'b');

    /* a long loop of invert and union: {a} after an even number of rounds */
    NSMutableCharacterSet *deep = [[NSMutableCharacterSet alloc] init];
    NSCharacterSet *a = [NSCharacterSet characterSetWithCharactersInString:@"a"];
    for (int i = 0; i < 100000; i++) {
        [deep invert];
        [deep formUnionWithCharacterSet:a];
    }
    MEMBERS("100000 x invert and union", deep, 'a', 'b', 0xD800);
    NSCharacterSet *deepInverted = [deep invertedSet];
    MEMBERS("  inverted", deepInverted, 'a', 'b');
    [deep release];
    NSMutableCharacterSet *wide = [NSMutableCharacterSet characterSetWithCharactersInString:@"0"];
    for (int i = 1; i < 2000; i++) [wide formUnionWithCharacterSet:[NSCharacterSet characterSetWithRange:NSMakeRange(0x100 + i, 1)]];
    MEMBERS("2000 unions", wide, '0', 0x101, 0x8CF, 0x8D0);

    /* ---- NSString methods with sets ---- */
    NSCharacterSet *ws = [NSCharacterSet whitespaceCharacterSet];
    id vowels = [[[Vowels alloc] init] autorelease];
    NSRange r = [@"xyz1" rangeOfCharacterFromSet:[NSCharacterSet decimalDigitCharacterSet]];
    printf("rangeOfCharacterFromSet: digit in xyz1 {%u, %u}\n", (unsigned)r.location, (unsigned)r.length);
    r = [@"xyz" rangeOfCharacterFromSet:[NSCharacterSet decimalDigitCharacterSet]];
    printf("rangeOfCharacterFromSet: none %d\n", r.location == NSNotFound && r.length == 0);
    r = [@"x\U0001F600" rangeOfCharacterFromSet:[NSCharacterSet characterSetWithRange:NSMakeRange(0xDE00, 1)]];
    printf("rangeOfCharacterFromSet: low surrogate {%u, %u}\n", (unsigned)r.location, (unsigned)r.length);
    r = [@"xyzoa" rangeOfCharacterFromSet:vowels];
    printf("rangeOfCharacterFromSet: foreign vowels {%u, %u}\n", (unsigned)r.location, (unsigned)r.length);
    r = [@"abc" rangeOfCharacterFromSet:nil];
    printf("rangeOfCharacterFromSet: nil %d\n", r.location == NSNotFound);
    static const struct { const char *name; NSUInteger options, loc, len; } char_cases[] = {
        {"forwards", 0, 0, 8}, {"backwards", 4, 0, 8}, {"in {3, 3}", 0, 3, 3}, {"backwards in {0, 3}", 4, 0, 3},
        {"anchored", 8, 0, 8}, {"anchored at 1", 8, 1, 7}, {"backwards anchored", 12, 0, 8},
        {"backwards anchored in {0, 4}", 12, 0, 4}, {"empty range", 0, 4, 0},
    };
    NSCharacterSet *digits = [NSCharacterSet decimalDigitCharacterSet];
    for (size_t i = 0; i < sizeof char_cases / sizeof char_cases[0]; i++) {
        r = [@"a1b22c3d" rangeOfCharacterFromSet:digits options:char_cases[i].options
                                            range:NSMakeRange(char_cases[i].loc, char_cases[i].len)];
        printf("rangeOfCharacterFromSet:options:range: %s {%d, %u}\n", char_cases[i].name,
               r.location == NSNotFound ? -1 : (int)r.location, (unsigned)r.length);
    }
    r = [@"a1b22c3d" rangeOfCharacterFromSet:digits options:4];
    printf("rangeOfCharacterFromSet:options: backwards {%u, %u}\n", (unsigned)r.location, (unsigned)r.length);
    @try {
        [@"abc" rangeOfCharacterFromSet:digits options:0 range:NSMakeRange(2, 2)];
    } @catch (NSException *e) {
        printf("beyond the string: %s\n", [[e name] UTF8String]);
    }
    printf("trim spaces only: \"%s\"\n", [[@"    " stringByTrimmingCharactersInSet:ws] UTF8String]);
    printf("trim: \"%s\"\n", [[@" \t a b \u00A0" stringByTrimmingCharactersInSet:ws] UTF8String]);
    printf("trim newline set keeps spaces: \"%s\"\n",
           [[@"\n a \n" stringByTrimmingCharactersInSet:[NSCharacterSet newlineCharacterSet]] UTF8String]);
    printf("trim nil: \"%s\"\n", [[@" a " stringByTrimmingCharactersInSet:nil] UTF8String]);
    printf("trim foreign vowels: \"%s\"\n", [[@"aexyzio" stringByTrimmingCharactersInSet:vowels] UTF8String]);
    strings("split \",a,,b,\"", [@",a,,b," componentsSeparatedByCharactersInSet:[NSCharacterSet punctuationCharacterSet]]);
    NSMutableArray *parts = (NSMutableArray *)[@"a b" componentsSeparatedByCharactersInSet:ws];
    [parts addObject:@"c"];
    strings("split then addObject:", parts);
    strings("split empty", [@"" componentsSeparatedByCharactersInSet:ws]);
    strings("split by foreign vowels", [@"banana" componentsSeparatedByCharactersInSet:vowels]);
    strings("split nil", [@"a b" componentsSeparatedByCharactersInSet:nil]);


    /* the property sets, one line each: members and non-members the character tables fix */
    struct { const char *name; NSCharacterSet *set; uint32_t in, out; } props[] = {
        {"capitalizedLetter", [NSCharacterSet capitalizedLetterCharacterSet], 0x01C5, 'A'},
        {"decomposable", [NSCharacterSet decomposableCharacterSet], 0x00E9, 'e'},
        {"illegal", [NSCharacterSet illegalCharacterSet], 0x0378, 'a'},
        {"nonBase", [NSCharacterSet nonBaseCharacterSet], 0x0301, 'a'},
        {"symbol", [NSCharacterSet symbolCharacterSet], '+', '!'},
    };
    for (unsigned i = 0; i < sizeof props / sizeof props[0]; i++)
        printf("%sCharacterSet: U+%04X %d, U+%04X %d\n", props[i].name, (unsigned)props[i].in,
               [props[i].set longCharacterIsMember:props[i].in], (unsigned)props[i].out,
               [props[i].set longCharacterIsMember:props[i].out]);

    NSMutableCharacterSet *planes = [[[NSMutableCharacterSet alloc] init] autorelease];
    [planes addCharactersInString:@"abcdef"];
    [planes addCharactersInRange:NSMakeRange(0x1F600, 3)];
    printf("longCharacterIsMember: U+1F601 %d, U+1F603 %d; characterIsMember: of its low unit %d\n",
           [planes longCharacterIsMember:0x1F601], [planes longCharacterIsMember:0x1F603], [planes characterIsMember:0xF601]);
    printf("hasMemberInPlane: 0 %d, 1 %d, 2 %d, 17 %d\n", [planes hasMemberInPlane:0], [planes hasMemberInPlane:1],
           [planes hasMemberInPlane:2], [planes hasMemberInPlane:17]);
    [planes removeCharactersInString:@"bd"];
    [planes removeCharactersInRange:NSMakeRange(0x1F600, 1)];
    printf("after removals: b %d, c %d, d %d, U+1F600 %d, U+1F601 %d\n", [planes characterIsMember:'b'],
           [planes characterIsMember:'c'], [planes characterIsMember:'d'], [planes longCharacterIsMember:0x1F600],
           [planes longCharacterIsMember:0x1F601]);
    NSCharacterSet *alpha = [NSCharacterSet letterCharacterSet];
    printf("isSupersetOfSet: letters of ace %d, ace of letters %d, of itself %d, of the empty set %d\n",
           [alpha isSupersetOfSet:[NSCharacterSet characterSetWithCharactersInString:@"ace"]],
           [[NSCharacterSet characterSetWithCharactersInString:@"ace"] isSupersetOfSet:alpha],
           [planes isSupersetOfSet:planes], [planes isSupersetOfSet:[NSCharacterSet characterSetWithRange:NSMakeRange(0, 0)]]);
    NSData *bitmap = [planes bitmapRepresentation];
    const unsigned char *b = [bitmap bytes];
    NSCharacterSet *again = [NSCharacterSet characterSetWithBitmapRepresentation:bitmap];
    printf("bitmapRepresentation: %u bytes, byte 12 0x%02x, plane byte %u; read back equal %d, U+1F602 %d\n",
           (unsigned)[bitmap length], b[12], b[8192], [again isEqual:planes], [again longCharacterIsMember:0x1F602]);
    NSCharacterSet *basic = [NSCharacterSet characterSetWithBitmapRepresentation:
                                                [NSData dataWithBytes:"\x00\x00\x00\x00\x02" length:5]];
    printf("a 5-byte bitmap: U+0021 %d, U+0022 %d, U+0029 %d\n", [basic characterIsMember:0x21],
           [basic characterIsMember:0x22], [basic characterIsMember:0x29]);
    NSString *file = [NSTemporaryDirectory() stringByAppendingPathComponent:@"set.bitmap"];
    [bitmap writeToFile:file atomically:NO];
    printf("characterSetWithContentsOfFile: equal %d; a missing file %s\n",
           [[NSCharacterSet characterSetWithContentsOfFile:file] isEqual:planes],
           [NSCharacterSet characterSetWithContentsOfFile:@"/no/such/set"] ? "a set" : "nil");

    [pool release];
    return 0;
}
