/* The CF string functions on NSStrings: creation, copies, appending and formatting, comparison,
   prefixes, lengths and characters, lowercasing, splitting and percent escapes. */
#include "cf_cases.h"

static CFStringRef chars(const UniChar *u, CFIndex n) { return CFStringCreateWithCharacters(NULL, u, n); }

int main(void) {
    CFMutableStringRef m = CFStringCreateMutable(NULL, 2);
    CFStringAppend(m, CFSTR("abc"));
    CFStringAppendFormat(m, NULL, CFSTR("-%d-%@-%s-%.2f"), 42, CFSTR("obj"), "cstr", 1.5);
    printf("CFStringCreateMutable + CFStringAppend + CFStringAppendFormat: %s\n", TEXT(m));
    CFStringAppendCharacters(m, (const UniChar[]){'!', 0xD800, '?'}, 3);
    CFStringAppendCharacters(m, (const UniChar[]){'x'}, 0);
    CFStringAppendCharacters(m, (const UniChar[]){'x'}, -1);
    printf("CFStringAppendCharacters (lone surrogate, then counts 0 and -1): %s\n", TEXT(m));
    CFStringRef f = CFStringCreateWithFormat(NULL, NULL, CFSTR("%5s|%-3d|%x|%@"), "ab", 7, 255, NULL);
    printf("CFStringCreateWithFormat: %s\n", TEXT(f));

    CFStringRef copy = CFStringCreateCopy(NULL, m);
    CFMutableStringRef mcopy = CFStringCreateMutableCopy(NULL, 0, m);
    CFStringAppend(mcopy, CFSTR("+"));
    printf("CFStringCreateCopy %s; CFStringCreateMutableCopy appended %s; original %s\n", TEXT(copy), TEXT(mcopy),
           TEXT(m));
    printf("CFStringCreateCopy NULL: %p; CFStringCreateMutableCopy NULL: '%s'\n", CFStringCreateCopy(NULL, NULL),
           TEXT(CFStringCreateMutableCopy(NULL, 0, NULL)));
    printf("CFStringCreateWithSubstring {1, 3}: %s\n", TEXT(CFStringCreateWithSubstring(NULL, CFSTR("abcdef"),
                                                                                       CFRangeMake(1, 3))));

    struct { CFStringRef a, b; CFStringCompareFlags flags; } cmp[] = {
        {CFSTR("abc"), CFSTR("abd"), 0},
        {CFSTR("b"), CFSTR("a"), 0},
        {CFSTR("ABC"), CFSTR("abc"), 0},
        {CFSTR("ABC"), CFSTR("abc"), kCFCompareCaseInsensitive},
        {CFSTR("x10"), CFSTR("x9"), kCFCompareNumerically},
        {NULL, CFSTR("a"), 0},
    };
    for (size_t i = 0; i < sizeof cmp / sizeof cmp[0]; i++)
        printf("CFStringCompare %s %s flags %lu: %ld\n", TEXT(cmp[i].a), TEXT(cmp[i].b), cmp[i].flags,
               CFStringCompare(cmp[i].a, cmp[i].b, cmp[i].flags));

    printf("CFStringHasPrefix: empty %d, ab %d, longer %d, bc %d\n", CFStringHasPrefix(CFSTR("abc"), CFSTR("")),
           CFStringHasPrefix(CFSTR("abc"), CFSTR("ab")), CFStringHasPrefix(CFSTR("abc"), CFSTR("abcd")),
           CFStringHasPrefix(CFSTR("abc"), CFSTR("bc")));
    printf("CFStringHasSuffix: bc %d, ab %d, empty %d\n", CFStringHasSuffix(CFSTR("abc"), CFSTR("bc")),
           CFStringHasSuffix(CFSTR("abc"), CFSTR("ab")), CFStringHasSuffix(CFSTR("abc"), CFSTR("")));

    CFStringRef emoji = chars((const UniChar[]){0xD83D, 0xDE00}, 2), e_acute = chars((const UniChar[]){0xE9}, 1);
    printf("CFStringGetLength: emoji %ld, e-acute %ld, NULL %ld\n", CFStringGetLength(emoji),
           CFStringGetLength(e_acute), CFStringGetLength(NULL));
    UniChar buf[4] = {0, 0, 0, 0};
    CFStringGetCharacters(CFSTR("wxyz"), CFRangeMake(2, 2), buf);
    printf("CFStringGetCharacters {2, 2} of wxyz: %c%c, untouched %d\n", buf[0], buf[1], buf[2] == 0);

    CFMutableStringRef sigma = CFStringCreateMutableCopy(NULL, 0, chars((const UniChar[]){0x3A3, 0x391, 0x3A3}, 3));
    CFStringLowercase(sigma, NULL);
    printf("CFStringLowercase of capital sigma, alpha, sigma: %s\n", TEXT(sigma));
    CFMutableStringRef mixed = CFStringCreateMutableCopy(NULL, 0, CFSTR("MiXeD \u0130"));
    CFStringLowercase(mixed, NULL);
    printf("CFStringLowercase of MiXeD and dotted capital I: %s\n", TEXT(mixed));

    CFArrayRef parts = CFStringCreateArrayBySeparatingStrings(NULL, CFSTR("a,b,,c"), CFSTR(","));
    printf("CFStringCreateArrayBySeparatingStrings a,b,,c: %ld parts, third '%s', last %s\n", CFArrayGetCount(parts),
           TEXT(CFArrayGetValueAtIndex(parts, 2)), TEXT(CFArrayGetValueAtIndex(parts, 3)));

    CFStringRef url = chars((const UniChar[]){'a', ' ', 'b', '/', 'c', '?', 'd', '=', 0xE9}, 9);
    struct { const char *name; CFStringRef leave, escape; } esc[] = {
        {"no sets", NULL, NULL},
        {"'/' escaped", NULL, CFSTR("/")},
        {"space left", CFSTR(" "), NULL},
        {"'/' both", CFSTR("/"), CFSTR("/")},
        {"e-acute left", e_acute, NULL},
    };
    for (size_t i = 0; i < sizeof esc / sizeof esc[0]; i++)
        printf("CFURLCreateStringByAddingPercentEscapes %s: %s\n", esc[i].name,
               TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, url, esc[i].leave, esc[i].escape,
                                                            kCFStringEncodingUTF8)));
    printf("CFURLCreateStringByAddingPercentEscapes of the unreserved set and others: %s\n",
           TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, CFSTR("-._~!$&'()*+,;=:@/?#[]%\"<>\\^`{|}"), NULL, NULL,
                                                        kCFStringEncodingUTF8)));
    printf("CFURLCreateStringByAddingPercentEscapes of an emoji: %s; of NULL: '%s'\n",
           TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, emoji, NULL, NULL, kCFStringEncodingUTF8)),
           TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, NULL, NULL, NULL, kCFStringEncodingUTF8)));

    /* A mutable string over the app's own buffer: edits land in the buffer while they fit. */
    UniChar units[8] = {'a', 'b', 'c', '-', '-', '-', '-', '-'};
    CFMutableStringRef ext = CFStringCreateMutableWithExternalCharactersNoCopy(NULL, units, 3, 8, kCFAllocatorNull);
    printf("external string %s, characters pointer %p\n", TEXT(ext), (const void *)CFStringGetCharactersPtr(ext));
    CFStringAppend(ext, CFSTR("de"));
    printf("after append: %s, buffer %c%c%c%c%c%c\n", TEXT(ext), units[0], units[1], units[2], units[3], units[4], units[5]);
    CFStringReplace(ext, CFRangeMake(0, 1), CFSTR("Z"));
    printf("after replace: buffer %c%c%c%c%c%c, length %ld\n", units[0], units[1], units[2], units[3], units[4], units[5],
           CFStringGetLength(ext));
    CFStringInsert(ext, 5, CFSTR("!"));
    CFStringDelete(ext, CFRangeMake(1, 1));
    printf("after insert and delete: %s, buffer %c%c%c%c%c%c\n", TEXT(ext), units[0], units[1], units[2], units[3], units[4],
           units[5]);
    units[1] = 'Q';
    CFStringSetExternalCharactersNoCopy(ext, units, 2, 8);
    printf("after the app's own edit and set: %s\n", TEXT(ext));
    CFStringAppend(ext, CFSTR("12345678"));
    printf("grown past the capacity: %s, buffer untouched %c%c%c\n", TEXT(ext), units[0], units[1], units[2]);
    CFRelease(ext);
    CFMutableStringRef none = CFStringCreateMutableWithExternalCharactersNoCopy(NULL, NULL, 0, 0, kCFAllocatorNull);
    CFStringAppend(none, CFSTR("ok"));
    printf("no buffer: %s\n", TEXT(none));
    CFRelease(none);

    CFMutableStringRef t = CFStringCreateMutableCopy(NULL, 0, CFSTR("  hello wide world \n"));
    CFStringTrimWhitespace(t);
    printf("TrimWhitespace: [%s]\n", TEXT(t));
    CFStringCapitalize(t, NULL);
    printf("Capitalize: %s\n", TEXT(t));
    CFStringUppercase(t, NULL);
    printf("Uppercase: %s, character 4 %c\n", TEXT(t), (char)CFStringGetCharacterAtIndex(t, 4));
    CFStringReplaceAll(t, CFSTR("xxabcxxx"));
    CFStringTrim(t, CFSTR("xx"));
    printf("Trim xx from xxabcxxx: %s\n", TEXT(t));
    CFRelease(t);
    printf("IntValue of \" 42abc\" %d, of \"x\" %d; DoubleValue of \"2.5e2\" %g\n", (int)CFStringGetIntValue(CFSTR(" 42abc")),
           (int)CFStringGetIntValue(CFSTR("x")), CFStringGetDoubleValue(CFSTR("2.5e2")));
    return 0;
}
