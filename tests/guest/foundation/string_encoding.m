/* NSString encodings: decoding bytes, encoding text, C strings, incremental conversion and text
   files. One line per case. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cases.h"

static void units(const char *name, NSString *s) {
    if (!s) {
        printf("%s: nil\n", name);
        return;
    }
    printf("%s:", name);
    for (NSUInteger i = 0; i < [s length]; i++) printf(" %04X", [s characterAtIndex:i]);
    printf("\n");
}

static void hex(const char *name, const void *p, NSUInteger n) {
    printf("%s:", name);
    if (!p) printf(" NULL");
    for (NSUInteger i = 0; i < n; i++) printf(" %02X", ((const unsigned char *)p)[i]);
    printf("\n");
}

static void data(const char *name, NSData *d) {
    if (!d) printf("%s: nil\n", name);
    else hex(name, [d bytes], [d length]);
}

static NSString *decode(const char *bytes, NSUInteger n, NSStringEncoding encoding) {
    return [[[NSString alloc] initWithBytes:bytes length:n encoding:encoding] autorelease];
}

static NSString *documents(const char *name) {
    return [NSString stringWithFormat:@"%s/Documents/%s", getenv("HOME"), name];
}

static void error_line(const char *name, id result, NSError *err) {
    printf("%s: %s, error %d: %s\n", name, result ? "object" : "nil", (int)[err code],
           err ? [[err localizedDescription] UTF8String] : "none");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* ---- decoding ---- */
    struct { const char *name, *bytes; unsigned n; NSStringEncoding encoding; } dec[] = {
        {"10 FF FE 41 00", "\xFF\xFE\x41\x00", 4, 10},
        {"10 FE FF 00 41", "\xFE\xFF\x00\x41", 4, 10},
        {"10 41 00 42", "\x41\x00\x42", 3, 10},
        {"10 lone D800", "\x00\xD8\x41\x00", 4, 10},
        {"0x90000100 FE FF 00 41", "\xFE\xFF\x00\x41", 4, NSUTF16BigEndianStringEncoding},
        {"0x94000100 FF FE 41 00", "\xFF\xFE\x41\x00", 4, NSUTF16LittleEndianStringEncoding},
        {"0x8C000100 BOM BE U+1F600", "\x00\x00\xFE\xFF\x00\x01\xF6\x00", 8, NSUTF32StringEncoding},
        {"0x8C000100 no BOM 41 + odd", "\x41\x00\x00\x00\x42\x00", 6, NSUTF32StringEncoding},
        {"0x98000100 00 00 00 41", "\x00\x00\x00\x41", 4, NSUTF32BigEndianStringEncoding},
        {"0x9C000100 BOM kept, 0x110000", "\xFF\xFE\x00\x00\x00\x00\x11\x00", 8, NSUTF32LittleEndianStringEncoding},
        {"1 C3", "\xC3", 1, 1},
        {"4 C0 80", "\xC0\x80", 2, 4},
        {"4 ED A0 80", "\xED\xA0\x80", 3, 4},
        {"5 80 E9", "\x80\xE9", 2, 5},
        {"12 80 81 9F E9", "\x80\x81\x9F\xE9", 4, 12},
        {"30 8E DB F0 41", "\x8E\xDB\xF0\x41", 4, 30},
        {"unlisted 999 E9", "\xE9", 1, 999},
        {"7 E9", "\xE9", 1, 7},
    };
    for (unsigned i = 0; i < sizeof dec / sizeof dec[0]; i++) units(dec[i].name, decode(dec[i].bytes, dec[i].n, dec[i].encoding));
    units("length 0 at NULL", decode(NULL, 0, 4));

    NSString *failing = [NSString alloc];
    [failing retain];
    id result = [failing initWithBytes:"\xC3" length:1 encoding:1];
    printf("failed init: %s, receiver released to %u\n", result ? "object" : "nil", (unsigned)[failing retainCount]);
    [failing release];

    unsigned char ff_fe[] = {0xFF, 0xFE, 0x41, 0x00};
    units("initWithData: 10", [[[NSString alloc] initWithData:[NSData dataWithBytes:ff_fe length:4] encoding:10] autorelease]);
    units("initWithData: nil", [[[NSString alloc] initWithData:nil encoding:4] autorelease]);
    unsigned short chars[] = {0x41, 0xD83D, 0xDE00, 0xD800};
    units("initWithCharacters:", [[[NSString alloc] initWithCharacters:chars length:4] autorelease]);
    units("stringWithCharacters: 0 at NULL", [NSString stringWithCharacters:NULL length:0]);
    units("stringWithCString: 48 E9", [NSString stringWithCString:"H\xE9"]);
    units("stringWithCString:encoding: 30", [NSString stringWithCString:"\x8E" encoding:30]);
    units("initWithCString:encoding: 1 of E9", [[[NSString alloc] initWithCString:"\xE9" encoding:1] autorelease]);
    units("initWithUTF8String: invalid", [[[NSString alloc] initWithUTF8String:"\xFF"] autorelease]);
    units("initWithUTF8String: valid", [[[NSString alloc] initWithUTF8String:"\xC3\xA9"] autorelease]);
    reason_of("initWithUTF8String: NULL", ^{ [[NSString alloc] initWithUTF8String:NULL]; });

    /* ---- encoding ---- */
    struct { const char *name; NSString *text; NSStringEncoding encoding; } enc[] = {
        {"\u00E9 in 1", @"\u00E9", 1},
        {"\u00E9 in 5", @"\u00E9", 5},
        {"\u00E9 in 30", @"\u00E9", 30},
        {"\u20AC in 5", @"\u20AC", 5},
        {"\u20AC in 12", @"\u20AC", 12},
        {"\u20AC in 30", @"\u20AC", 30},
        {"\u0100 in 12", @"\u0100", 12},
        {"A\u00E9 in 4", @"A\u00E9", 4},
        {"A in 10", @"A", 10},
        {"A in 0x90000100", @"A", NSUTF16BigEndianStringEncoding},
        {"U+1F600 in 0x94000100", @"\U0001F600", NSUTF16LittleEndianStringEncoding},
        {"AU+1F600 in 0x8C000100", @"A\U0001F600", NSUTF32StringEncoding},
        {"A in 0x98000100", @"A", NSUTF32BigEndianStringEncoding},
        {"\u00E9 in unlisted 999", @"\u00E9", 999},
    };
    for (unsigned i = 0; i < sizeof enc / sizeof enc[0]; i++) data(enc[i].name, [enc[i].text dataUsingEncoding:enc[i].encoding]);
    data("lossy \u00E9 in 1", [@"\u00E9" dataUsingEncoding:1 allowLossyConversion:NO]);
    printf("lengthOfBytes: \u00E9 in 4 %u, in 1 %u, in 10 %u, in 0x8C000100 %u\n",
           (unsigned)[@"\u00E9" lengthOfBytesUsingEncoding:4], (unsigned)[@"\u00E9" lengthOfBytesUsingEncoding:1],
           (unsigned)[@"\u00E9" lengthOfBytesUsingEncoding:10],
           (unsigned)[@"\u00E9" lengthOfBytesUsingEncoding:NSUTF32StringEncoding]);

    /* ---- C strings ---- */
    hex("cStringUsingEncoding: 10 of AB", [@"AB" cStringUsingEncoding:10], 6);
    hex("cStringUsingEncoding: 0x8C000100 of A", [@"A" cStringUsingEncoding:NSUTF32StringEncoding], 8);
    hex("cStringUsingEncoding: 30 of \u00E9", [@"\u00E9" cStringUsingEncoding:30], 2);
    printf("cStringUsingEncoding: 1 of \u00E9: %s\n", [@"\u00E9" cStringUsingEncoding:1] ? "bytes" : "NULL");
    struct { const char *name; NSString *text; unsigned max; NSStringEncoding encoding; } gc[] = {
        {"abc", @"abc", 3, 4}, {"abc", @"abc", 4, 4}, {"AB in 10", @"AB", 5, 10}, {"AB in 10", @"AB", 6, 10},
        {"\u00E9 in 1", @"\u00E9", 8, 1},
    };
    for (unsigned i = 0; i < sizeof gc / sizeof gc[0]; i++) {
        char buf[8];
        memset(buf, 'x', sizeof buf);
        BOOL ok = [gc[i].text getCString:buf maxLength:gc[i].max encoding:gc[i].encoding];
        char name[64];
        snprintf(name, sizeof name, "getCString: %s max %u: %s", gc[i].name, gc[i].max, ok ? "YES" : "NO");
        hex(name, buf, 7);
    }

    /* ---- incremental conversion ---- */
    struct { const char *name; NSString *text; NSStringEncoding encoding; unsigned options; NSRange range; unsigned max; BOOL buffer; } gb[] = {
        {"a\u00E9 1 opts 0", @"a\u00E9", 1, 0, {0, 2}, 16, YES},
        {"a\u00E9 1 opts 1", @"a\u00E9", 1, 1, {0, 2}, 16, YES},
        {"range {0, 0}", @"a\u00E9", 1, 0, {0, 0}, 16, YES},
        {"2 x U+1F600 4 max 3", @"\U0001F600\U0001F600", 4, 0, {0, 4}, 3, YES},
        {"2 x U+1F600 4 max 5", @"\U0001F600\U0001F600", 4, 0, {0, 4}, 5, YES},
        {"cut pair in 4", @"\U0001F600", 4, 0, {0, 1}, 16, YES},
        {"no buffer 4", @"a\u00E9", 4, 0, {0, 2}, 0, NO},
        {"\u20AC 12", @"x\u20AC", 12, 0, {0, 2}, 16, YES},
        {"range beyond", @"a\u00E9", 4, 0, {5, 3}, 16, YES},
        {"U+1F600 0x98000100", @"\U0001F600", NSUTF32BigEndianStringEncoding, 0, {0, 2}, 16, YES},
        {"unlisted 999", @"a", 999, 0, {0, 1}, 16, YES},
    };
    for (unsigned i = 0; i < sizeof gb / sizeof gb[0]; i++) {
        unsigned char buf[16];
        memset(buf, 0, sizeof buf);
        NSUInteger used = 77;
        NSRange rest = {77, 77};
        BOOL ok = [gb[i].text getBytes:gb[i].buffer ? buf : NULL maxLength:gb[i].max usedLength:&used
                              encoding:gb[i].encoding options:gb[i].options range:gb[i].range remainingRange:&rest];
        char name[96];
        snprintf(name, sizeof name, "getBytes: %s: %s used %u rest {%u, %u} bytes", gb[i].name, ok ? "YES" : "NO",
                 (unsigned)used, (unsigned)rest.location, (unsigned)rest.length);
        hex(name, buf, used < 16 && gb[i].buffer ? used : 0);
    }

    /* ---- files ---- */
    NSError *err = nil;
    NSString *path = documents("t.txt");
    printf("write atomically: %d, in place: %d\n",
           [@"h\u00E9llo" writeToFile:path atomically:YES encoding:4 error:&err],
           [@"h\u00E9llo" writeToFile:path atomically:NO encoding:4 error:&err]);
    units("read back in 4", [NSString stringWithContentsOfFile:path encoding:4 error:&err]);
    err = nil;
    result = [NSString stringWithContentsOfFile:path encoding:1 error:&err];
    error_line("read in 1", result, err);
    unsigned char h_e9[] = {0x48, 0xE9};
    [[NSData dataWithBytes:h_e9 length:2] writeToFile:documents("latin.txt") atomically:NO];
    units("stringWithContentsOfFile: 48 E9", [NSString stringWithContentsOfFile:documents("latin.txt")]);
    units("stringWithContentsOfFile: utf-8", [NSString stringWithContentsOfFile:path]);
    units("stringWithContentsOfFile: missing", [NSString stringWithContentsOfFile:documents("none.txt")]);
    err = nil;
    result = [NSString stringWithContentsOfFile:@"/etc/passwd" encoding:4 error:&err];
    error_line("outside the app", result, err);
    err = nil;
    result = [NSString stringWithContentsOfFile:documents("") encoding:4 error:&err];
    error_line("a folder", result, err);
    err = nil;
    result = [[NSString alloc] initWithContentsOfFile:documents("none.txt") encoding:4 error:&err];
    error_line("initWithContentsOfFile: missing", result, err);
    printf("missing with NULL error pointer: %s\n",
           [NSString stringWithContentsOfFile:documents("none.txt") encoding:4 error:NULL] ? "object" : "nil");
    err = nil;
    NSString *bundled = [NSString stringWithFormat:@"%s/Foundation_string_encoding.app/x.txt", getenv("HOME")];
    BOOL ok = [@"x" writeToFile:bundled atomically:YES encoding:4 error:&err];
    printf("write into the bundle: %d, error %d: %s\n", ok, (int)[err code], [[err localizedDescription] UTF8String]);
    err = nil;
    ok = [@"\u00E9" writeToFile:documents("ascii.txt") atomically:NO encoding:1 error:&err];
    printf("non-ASCII in 1: %d, error %d, file %s\n", ok, (int)[err code],
           [NSData dataWithContentsOfFile:documents("ascii.txt")] ? "made" : "not made");
    printf("write outside: %d\n", [@"x" writeToFile:@"/etc/x.txt" atomically:NO encoding:4 error:NULL]);
    [@"A\u00E9" writeToFile:documents("u16.txt") atomically:YES encoding:0x90000100 error:NULL];
    data("UTF-16 BE file", [NSData dataWithContentsOfFile:documents("u16.txt")]);

    [pool release];
    return 0;
}
