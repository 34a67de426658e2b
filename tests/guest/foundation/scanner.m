/* NSScanner: numbers, strings, character-set runs, skipping and the scan location. One line per
   case. */
#import <Foundation/Foundation.h>
#include <stdio.h>

#include "cases.h"

/* A skip set of the app's own: underscores. */
@interface Underscores : NSObject
@end
@implementation Underscores
- (BOOL)characterIsMember:(unichar)c {
    return c == '_';
}
@end

static void ints(NSString *text) {
    NSScanner *s = [NSScanner scannerWithString:text];
    int v = -7;
    BOOL ok = [s scanInt:&v];
    NSScanner *l = [NSScanner scannerWithString:text];
    long long w = -7;
    BOOL okl = [l scanLongLong:&w];
    printf("scanInt: \"%s\": %d %d at %u; scanLongLong: %d %lld at %u\n", [text UTF8String], ok, v,
           (unsigned)[s scanLocation], okl, w, (unsigned)[l scanLocation]);
}

static void hexes(NSString *text) {
    NSScanner *s = [NSScanner scannerWithString:text];
    unsigned v = 7;
    BOOL ok = [s scanHexInt:&v];
    NSScanner *l = [NSScanner scannerWithString:text];
    unsigned long long w = 7;
    BOOL okl = [l scanHexLongLong:&w];
    printf("scanHexInt: \"%s\": %d %u at %u; scanHexLongLong: %d %llu\n", [text UTF8String], ok, v,
           (unsigned)[s scanLocation], okl, w);
}

static void reals(NSString *text) {
    NSScanner *s = [NSScanner scannerWithString:text];
    double v = -7;
    BOOL ok = [s scanDouble:&v];
    NSScanner *f = [NSScanner scannerWithString:text];
    float g = -7;
    BOOL okf = [f scanFloat:&g];
    printf("scanDouble: \"%s\": %d %.17g at %u; scanFloat: %d %.9g\n", [text UTF8String], ok, v,
           (unsigned)[s scanLocation], okf, g);
}

static void hex_reals(NSString *text) {
    NSScanner *s = [NSScanner scannerWithString:text];
    double v = -7;
    BOOL ok = [s scanHexDouble:&v];
    NSScanner *f = [NSScanner scannerWithString:text];
    float g = -7;
    BOOL okf = [f scanHexFloat:&g];
    printf("scanHexDouble: \"%s\": %d %.17g at %u; scanHexFloat: %d %.9g\n", [text UTF8String], ok, v,
           (unsigned)[s scanLocation], okf, g);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- the walk through "  42 apples" ---- */
    NSScanner *s = [NSScanner scannerWithString:@"  42 apples"];
    int n = 0;
    BOOL ok = [s scanInt:&n];
    printf("scanInt: %d %d at %u\n", ok, n, (unsigned)[s scanLocation]);
    NSString *word = nil;
    ok = [s scanString:@"apples" intoString:&word];
    printf("scanString: apples %d \"%s\" at %u, isAtEnd %d\n", ok, [word UTF8String], (unsigned)[s scanLocation],
           [s isAtEnd]);

    /* ---- numbers ---- */
    NSString *intTexts[] = {@"99999999999", @"-99999999999", @"-x", @"+7", @"  -12abc", @"+", @"007",
                            @"99999999999999999999999", @"-99999999999999999999999", @""};
    for (unsigned i = 0; i < sizeof intTexts / sizeof intTexts[0]; i++) ints(intTexts[i]);
    NSString *hexTexts[] = {@"0x1F", @"ff", @"123456789", @"0xg", @"0X10", @"12345678901234567890", @"-1", @"g"};
    for (unsigned i = 0; i < sizeof hexTexts / sizeof hexTexts[0]; i++) hexes(hexTexts[i]);
    NSString *realTexts[] = {@"3.25e2x", @"1e", @"1e+", @".5", @"-.5", @"5.", @".", @"-", @"1E-3", @"0.1",
                             @"1.00000000000000011102230246251565404236316680908203125",
                             @"3.4028235677973366e38", @"1e400", @"inf", @"0x10"};
    for (unsigned i = 0; i < sizeof realTexts / sizeof realTexts[0]; i++) reals(realTexts[i]);
    NSString *hex_texts[] = {@"0x1.8p3", @"  -0X10", @"1p-2", @"ff.8 rest", @"0x.8", @"+a.Bp+1", @"0xg", @"p3",
                             @"1.0p", @"0x1p2000", @""};
    for (size_t i = 0; i < sizeof hex_texts / sizeof hex_texts[0]; i++) hex_reals(hex_texts[i]);
    NSScanner *integer = [NSScanner scannerWithString:@" 12"];
    NSInteger ni = 0;
    printf("scanInteger: %d %d\n", [integer scanInteger:&ni], (int)ni);
    NSScanner *nullOut = [NSScanner scannerWithString:@"5 x"];
    printf("scanInt: with NULL %d at %u\n", [nullOut scanInt:NULL], (unsigned)[nullOut scanLocation]);

    /* ---- skipping ---- */
    NSScanner *sp = [NSScanner scannerWithString:@"\u00A0\u3000\n5"];
    printf("default skipping of U+00A0 U+3000 LF: %d %d\n", [sp scanInt:&n], n);
    NSScanner *none = [NSScanner scannerWithString:@"  5"];
    [none setCharactersToBeSkipped:nil];
    printf("skip nil: %d at %u, skip set %s\n", [none scanInt:&n], (unsigned)[none scanLocation],
           [none charactersToBeSkipped] ? "set" : "nil");
    NSScanner *own = [NSScanner scannerWithString:@"__7 "];
    [own setCharactersToBeSkipped:(NSCharacterSet *)[[[Underscores alloc] init] autorelease]];
    printf("foreign skip set: %d %d at %u, isAtEnd %d\n", [own scanInt:&n], n, (unsigned)[own scanLocation],
           [own isAtEnd]);
    NSScanner *sk = [NSScanner scannerWithString:@"x"];
    NSCharacterSet *def = [sk charactersToBeSkipped];
    printf("default charactersToBeSkipped: %s, newline member %d\n", cls(def), [def characterIsMember:'\n']);
    NSScanner *failed = [NSScanner scannerWithString:@"   x"];
    printf("failed scan keeps the skip: %d at %u\n", [failed scanInt:&n], (unsigned)[failed scanLocation]);

    /* ---- strings ---- */
    NSScanner *ci = [NSScanner scannerWithString:@"abcdef"];
    NSString *got = nil;
    printf("caseSensitive default %d\n", [ci caseSensitive]);
    ok = [ci scanString:@"ABC" intoString:&got];
    printf("scanString: ABC on abcdef %d \"%s\" at %u\n", ok, [got UTF8String], (unsigned)[ci scanLocation]);
    NSScanner *cs = [NSScanner scannerWithString:@"abcdef"];
    [cs setCaseSensitive:YES];
    printf("scanString: ABC case-sensitive %d, empty %d, nil %d\n", [cs scanString:@"ABC" intoString:NULL],
           [cs scanString:@"" intoString:NULL], [cs scanString:nil intoString:NULL]);
    NSScanner *sigma = [NSScanner scannerWithString:@"STRASSE"];
    printf("scanString: stra\u00DFe on STRASSE %d\n", [sigma scanString:@"stra\u00DFe" intoString:NULL]);
    NSScanner *up = [NSScanner scannerWithString:@"a,b"];
    ok = [up scanUpToString:@"," intoString:&got];
    printf("scanUpToString: , on a,b %d \"%s\" at %u\n", ok, [got UTF8String], (unsigned)[up scanLocation]);
    printf("scanUpToString: , at the comma %d\n", [up scanUpToString:@"," intoString:NULL]);
    NSScanner *rest = [NSScanner scannerWithString:@"a b"];
    ok = [rest scanUpToString:@";" intoString:&got];
    printf("scanUpToString: absent %d \"%s\"\n", ok, [got UTF8String]);
    NSScanner *upci = [NSScanner scannerWithString:@"xxENDyy"];
    ok = [upci scanUpToString:@"end" intoString:&got];
    printf("scanUpToString: end case-insensitive %d \"%s\" at %u\n", ok, [got UTF8String], (unsigned)[upci scanLocation]);
    NSScanner *upnil = [NSScanner scannerWithString:@"abc"];
    ok = [upnil scanUpToString:nil intoString:&got];
    printf("scanUpToString: nil %d \"%s\"\n", ok, [got UTF8String]);

    /* ---- character-set runs ---- */
    NSScanner *run = [NSScanner scannerWithString:@"123abc 45"];
    NSCharacterSet *digits = [NSCharacterSet decimalDigitCharacterSet];
    ok = [run scanCharactersFromSet:digits intoString:&got];
    printf("scanCharactersFromSet: digits %d \"%s\"\n", ok, [got UTF8String]);
    printf("  again %d\n", [run scanCharactersFromSet:digits intoString:NULL]);
    ok = [run scanUpToCharactersFromSet:digits intoString:&got];
    printf("scanUpToCharactersFromSet: digits %d \"%s\" at %u\n", ok, [got UTF8String], (unsigned)[run scanLocation]);
    printf("scanCharactersFromSet: nil %d\n", [run scanCharactersFromSet:nil intoString:NULL]);
    ok = [run scanUpToCharactersFromSet:nil intoString:&got];
    printf("scanUpToCharactersFromSet: nil %d \"%s\", isAtEnd %d\n", ok, [got UTF8String], [run isAtEnd]);

    /* ---- location ---- */
    NSScanner *loc = [NSScanner scannerWithString:@"\U0001F600x"];
    [loc setScanLocation:2];
    ok = [loc scanString:@"x" intoString:NULL];
    printf("after U+1F600 at 2: %d\n", ok);
    [loc setScanLocation:3];
    printf("setScanLocation: 3 (the length), isAtEnd %d\n", [loc isAtEnd]);
    reason_of("setScanLocation: 4", ^{ [loc setScanLocation:4]; });
    printf("location kept: %u\n", (unsigned)[loc scanLocation]);
    NSScanner *ws = [NSScanner scannerWithString:@"  \n"];
    printf("only white space: isAtEnd %d at %u\n", [ws isAtEnd], (unsigned)[ws scanLocation]);

    /* ---- the text is a copy ---- */
    NSMutableString *m = [NSMutableString stringWithString:@"12"];
    NSScanner *copy = [[NSScanner alloc] initWithString:m];
    [m setString:@"99"];
    printf("mutable text changed after init: %d %d, string %s, same object %d\n", [copy scanInt:&n], n,
           [[copy string] UTF8String], [copy string] == (id)m);
    [copy release];
    printf("nil string: %s, isAtEnd %d, localized class %s\n", [[NSScanner scannerWithString:nil] string] ? "set" : "nil",
           [[NSScanner scannerWithString:nil] isAtEnd], cls([NSScanner localizedScannerWithString:@"x"]));

    [pool release];
    return 0;
}
