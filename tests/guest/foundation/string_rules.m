/* C strings in the default C-string encoding, searches with a pattern, data read in encodings with
   and without a converter, and the root path without an extension. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

static void range_of(const char *label, NSString *s, NSString *needle, NSUInteger options) {
    NSRange r = [s rangeOfString:needle options:options];
    if (r.location == NSNotFound) printf("%s: not found, length %u\n", label, (unsigned)r.length);
    else printf("%s: {%u, %u}\n", label, (unsigned)r.location, (unsigned)r.length);
}

int main(void) {
    @autoreleasepool {
        printf("defaultCStringEncoding: %u\n", (unsigned)[NSString defaultCStringEncoding]);
        NSString *cafe = @"caf\u00e9";
        const char *c = [cafe cString];
        printf("cString of café:");
        for (size_t i = 0; c[i]; i++) printf(" %02X", (unsigned char)c[i]);
        printf("\n");
        printf("stringWithCString: 8E: U+%04X\n", [[NSString stringWithCString:"\x8E"] characterAtIndex:0]);
        NSString *inited = [[NSString alloc] initWithCString:"\x8E"];
        printf("initWithCString: 8E: U+%04X\n", [inited characterAtIndex:0]);
        [inited release];
        printf("round trip through cString: %d\n", [[NSString stringWithCString:c] isEqualToString:cafe]);

        struct { const char *label; NSString *s, *needle; NSUInteger options; } searches[] = {
            {"b+ in aabbbc", @"aabbbc", @"b+", NSRegularExpressionSearch},
            {"b+ in AABBBC, case-insensitive", @"AABBBC", @"b+", NSRegularExpressionSearch | NSCaseInsensitiveSearch},
            {"a anchored in xab", @"xab", @"a", NSRegularExpressionSearch | NSAnchoredSearch},
            {"[a-c]{2} anchored in abc", @"abc", @"[a-c]{2}", NSRegularExpressionSearch | NSAnchoredSearch},
            {"\\d+ in a12b345", @"a12b345", @"\\d+", NSRegularExpressionSearch},
            {"unbalanced (", @"a(b", @"(", NSRegularExpressionSearch},
            {"b+ literally in ab+c", @"ab+c", @"b+", 0},
        };
        for (unsigned i = 0; i < sizeof searches / sizeof searches[0]; i++)
            range_of(searches[i].label, searches[i].s, searches[i].needle, searches[i].options);
        NSRange r = [@"ab ab" rangeOfString:@"a." options:NSRegularExpressionSearch range:NSMakeRange(1, 4)];
        printf("a. in {1, 4} of 'ab ab': {%u, %u}\n", (unsigned)r.location, (unsigned)r.length);

        NSData *data = [NSData dataWithBytes:"caf\xE9" length:4];
        NSStringEncoding encodings[] = {0, 3, 8, NSISOLatin1StringEncoding, NSWindowsCP1252StringEncoding};
        for (unsigned i = 0; i < sizeof encodings / sizeof encodings[0]; i++) {
            NSString *s = [[[NSString alloc] initWithData:data encoding:encodings[i]] autorelease];
            printf("initWithData:encoding: %u: %s\n", (unsigned)encodings[i], s ? [s UTF8String] : "nil");
        }

        printf("/ without its extension: '%s'; // : '%s'\n", [[@"/" stringByDeletingPathExtension] UTF8String],
               [[@"//" stringByDeletingPathExtension] UTF8String]);
    }
    return 0;
}
