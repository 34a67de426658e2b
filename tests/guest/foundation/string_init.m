/* NSString's initialisers over raw bytes and UTF-16 buffers, the encoding test, padding, percent
   decoding, the substring test and file-system representations. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAdditions.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "cases.h"

/* The string's UTF-16 units in hexadecimal, or "nil". */
static const char *units(NSString *s) {
    static char out[256];
    if (!s) return "nil";
    out[0] = 0;
    for (NSUInteger i = 0; i < [s length] && i < 40; i++)
        snprintf(out + strlen(out), sizeof out - strlen(out), "%s%04X", i ? " " : "", [s characterAtIndex:i]);
    return out;
}

static NSString *utf8(const char *s) { return [NSString stringWithUTF8String:s]; }

static NSString *no_copy(const char *bytes, unsigned length, NSStringEncoding encoding) {
    void *copy = malloc(length ? length : 1);
    memcpy(copy, bytes, length);
    NSString *s = [[NSString alloc] initWithBytesNoCopy:copy length:length encoding:encoding freeWhenDone:YES];
    if (!s) free(copy); /* a failed initialiser leaves the buffer to its owner */
    return [s autorelease];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    struct { const char *name; const char *bytes; unsigned length; NSStringEncoding encoding; } decodes[] = {
        {"FF FE 41 00 as 10", "\xFF\xFE\x41\x00", 4, 10},
        {"FE FF 00 41 as 10", "\xFE\xFF\x00\x41", 4, 10},
        {"41 00 as 10", "\x41\x00", 2, 10},
        {"41 00 42 as 10 (odd byte dropped)", "\x41\x00\x42", 3, 10},
        {"00 D8 41 00 as 10 (lone surrogate)", "\x00\xD8\x41\x00", 4, 10},
        {"FF FE 41 00 as UTF-16LE (mark kept)", "\xFF\xFE\x41\x00", 4, 0x94000100},
        {"00 41 as UTF-16BE", "\x00\x41", 2, 0x90000100},
        {"41 00 00 00 as UTF-32", "\x41\x00\x00\x00", 4, 0x8C000100},
        {"41 as non-lossy ASCII", "\x41", 1, 7},
        {"E9 as ASCII", "\xE9", 1, 1},
        {"E9 as Latin 1", "\xE9", 1, 5},
        {"80 as Windows Latin 1", "\x80", 1, 12},
        {"A5 DB F0 as Mac OS Roman", "\xA5\xDB\xF0", 3, 30},
        {"EF BB BF 41 as UTF-8 (mark kept)", "\xEF\xBB\xBF\x41", 4, 4},
        {"C3 28 as UTF-8", "\xC3\x28", 2, 4},
        {"empty as UTF-8", "", 0, 4},
    };
    for (unsigned i = 0; i < sizeof decodes / sizeof decodes[0]; i++)
        printf("no copy %s: %s\n", decodes[i].name, units(no_copy(decodes[i].bytes, decodes[i].length, decodes[i].encoding)));
    printf("UTF-32 convertible: %d\n", [@"A" canBeConvertedToEncoding:0x8C000100]);

    /* The buffers a failed initialiser left behind were freed by this program; what it allocates
       now must not overlap anything still alive. */
    char *a = malloc(32), *b = malloc(32);
    memset(a, 'a', 32);
    memset(b, 'b', 32);
    NSString *kept = no_copy("kept", 4, 1);
    printf("after the failures: blocks distinct %d, a intact %d, b intact %d, string %s\n", a != b,
           a[31] == 'a', b[0] == 'b', [kept UTF8String]);
    free(a);
    free(b);

    unichar chars[] = {'h', 'i', 0xD800};
    unichar *heap = malloc(sizeof chars);
    memcpy(heap, chars, sizeof chars);
    NSString *hi = [[[NSString alloc] initWithCharactersNoCopy:heap length:3 freeWhenDone:YES] autorelease];
    printf("characters no copy: %s\n", units(hi));
    printf("C string A5: %s\n", units([[[NSString alloc] initWithCString:"\xA5"] autorelease]));
    reason_of("C string NULL", ^{ [[NSString alloc] initWithCString:NULL]; });
    printf("default C-string encoding: %d\n", (int)[NSString defaultCStringEncoding]);

    NSString *e_acute = utf8("\xC3\xA9"), *euro = utf8("\xE2\x82\xAC");
    NSStringEncoding tests[] = {1, 4, 5, 7, 10, 12, 30, 0x90000100};
    for (unsigned i = 0; i < sizeof tests / sizeof tests[0]; i++)
        printf("convertible to %u: abc %d, e-acute %d, euro %d\n", (unsigned)tests[i],
               [@"abc" canBeConvertedToEncoding:tests[i]], [e_acute canBeConvertedToEncoding:tests[i]],
               [euro canBeConvertedToEncoding:tests[i]]);

    struct { NSString *s; NSUInteger n; NSString *pad; NSUInteger at; } pads[] = {
        {@"abc", 6, @"xy", 1}, {@"abc", 2, @"xy", 9}, {@"abc", 3, @"", 0}, {@"", 5, @"xyz", 2},
        {nil, 2, @"-", 0}, {@"a", 3, nil, 1},
    };
    pads[4].s = utf8("a\xF0\x9F\x98\x80"); /* a surrogate pair cut after its first unit */
    pads[5].pad = utf8("\xF0\x9F\x98\x80"); /* padding from the pair's second unit */
    for (unsigned i = 0; i < sizeof pads / sizeof pads[0]; i++)
        printf("pad %u: %s\n", i, units([pads[i].s stringByPaddingToLength:pads[i].n withString:pads[i].pad
                                                            startingAtIndex:pads[i].at]));
    reason_of("pad with an empty string", ^{ [@"abc" stringByPaddingToLength:6 withString:@"" startingAtIndex:0]; });
    reason_of("pad from index 2 of xy", ^{ [@"abc" stringByPaddingToLength:6 withString:@"xy" startingAtIndex:2]; });

    NSString *percents[] = {@"a%20b", @"a%2", @"a%zz", @"%C3%A9", @"%c3%a9", @"%FF", @"a+b%", @"plain"};
    for (unsigned i = 0; i < sizeof percents / sizeof percents[0]; i++)
        printf("percent %s: %s\n", [percents[i] UTF8String], units([percents[i] stringByRemovingPercentEncoding]));

    printf("contains: empty %d, lo %d, ol %d\n", [@"hello" containsString:@""], [@"hello" containsString:@"lo"],
           [@"hello" containsString:@"ol"]);
    reason_of("contains nil", ^{ [@"hello" containsString:nil]; });
    printf("lowercase with locale: %s\n", [[@"MiXeD" lowercaseStringWithLocale:nil] UTF8String]);

    NSString *fs = [NSString stringWithFileSystemRepresentation:"a\0b\xFFz" length:5];
    printf("file-system representation: %s\n", units(fs));
    printf("symlinks resolved: %s\n", [[@"/tmp/./x//y/" stringByResolvingSymlinksInPath] UTF8String]);

    [pool drain];
    return 0;
}
