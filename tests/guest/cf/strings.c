/* The CF string functions on NSStrings: creation, copies, appending and formatting, comparison,
   prefixes, lengths and characters, lowercasing, splitting and percent escapes. */
#include "cf_cases.h"

/* Calls CF string functions on fixed inputs and prints what they give; nothing is judged here, and
   main returns 0 whatever the results. main is one straight run through the cases, and some
   mutable strings carry their text from one case into the next, so cases that share a string
   cannot be reordered. The helpers build strings from raw UTF-16 units and put variadic arguments
   into a va_list, and TEXT makes a CF string printable with %s. */
static CFStringRef chars(const UniChar *u, CFIndex n) { return CFStringCreateWithCharacters(NULL, u, n); }

/* The va_list forms, as an app's own variadic logger calls them. */
static CFStringRef format_list(CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringRef made = CFStringCreateWithFormatAndArguments(NULL, NULL, format, args);
    va_end(args);
    return made;
}
static void append_list(CFMutableStringRef to, CFStringRef format, ...) {
    va_list args;
    va_start(args, format);
    CFStringAppendFormatAndArguments(to, NULL, format, args);
    va_end(args);
}

int main(void) {
    /* The 2 is less than the three characters of the first append, so the text passes this length
       at once. */
    CFMutableStringRef m = CFStringCreateMutable(NULL, 2);
    CFStringAppend(m, CFSTR("abc"));
    CFStringAppendFormat(m, NULL, CFSTR("-%d-%@-%s-%.2f"), 42, CFSTR("obj"), "cstr", 1.5);
    printf("CFStringCreateMutable + CFStringAppend + CFStringAppendFormat: %s\n", TEXT(m));
    /* 0xD800 is the first half of a surrogate pair with no second half, so it is no character by
       itself. The ! and ? show what becomes of the text around it. */
    CFStringAppendCharacters(m, (const UniChar[]){'!', 0xD800, '?'}, 3);
    CFStringAppendCharacters(m, (const UniChar[]){'x'}, 0);
    CFStringAppendCharacters(m, (const UniChar[]){'x'}, -1);
    printf("CFStringAppendCharacters (lone surrogate, then counts 0 and -1): %s\n", TEXT(m));
    CFStringRef f = CFStringCreateWithFormat(NULL, NULL, CFSTR("%5s|%-3d|%x|%@"), "ab", 7, 255, NULL);
    printf("CFStringCreateWithFormat: %s\n", TEXT(f));

    /* Both copies are taken before the + is appended, so only mcopy may show it; a + in copy or m
       would mean shared storage. */
    CFStringRef copy = CFStringCreateCopy(NULL, m);
    CFMutableStringRef mcopy = CFStringCreateMutableCopy(NULL, 0, m);
    CFStringAppend(mcopy, CFSTR("+"));
    printf("CFStringCreateCopy %s; CFStringCreateMutableCopy appended %s; original %s\n", TEXT(copy), TEXT(mcopy),
           TEXT(m));
    printf("CFStringCreateCopy NULL: %p; CFStringCreateMutableCopy NULL: '%s'\n", CFStringCreateCopy(NULL, NULL),
           TEXT(CFStringCreateMutableCopy(NULL, 0, NULL)));
    printf("CFStringCreateWithSubstring {1, 3}: %s\n", TEXT(CFStringCreateWithSubstring(NULL, CFSTR("abcdef"),
                                                                                       CFRangeMake(1, 3))));

    /* Results are -1, 0 or 1. Without flags ABC sorts before abc, since A is 0x41 and a is 0x61.
       By characters x10 would come before x9, but kCFCompareNumerically compares 10 with 9 and
       gives 1. The last row has no left-hand string. */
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

    /* The pair makes U+1F600: 0x10000 + 0x3D * 0x400 + 0x200. Length counts UTF-16 units, so this
       one character has length 2 and the e-acute length 1. */
    CFStringRef emoji = chars((const UniChar[]){0xD83D, 0xDE00}, 2), e_acute = chars((const UniChar[]){0xE9}, 1);
    printf("CFStringGetLength: emoji %ld, e-acute %ld, NULL %ld\n", CFStringGetLength(emoji),
           CFStringGetLength(e_acute), CFStringGetLength(NULL));
    UniChar buf[4] = {0, 0, 0, 0};
    CFStringGetCharacters(CFSTR("wxyz"), CFRangeMake(2, 2), buf);
    printf("CFStringGetCharacters {2, 2} of wxyz: %c%c, untouched %d\n", buf[0], buf[1], buf[2] == 0);

    /* Unicode lowers a capital sigma to U+03C3 inside a word but to U+03C2 at its end, so having
       it at both ends shows whether context counts. */
    CFMutableStringRef sigma = CFStringCreateMutableCopy(NULL, 0, chars((const UniChar[]){0x3A3, 0x391, 0x3A3}, 3));
    CFStringLowercase(sigma, NULL);
    printf("CFStringLowercase of capital sigma, alpha, sigma: %s\n", TEXT(sigma));
    CFMutableStringRef mixed = CFStringCreateMutableCopy(NULL, 0, CFSTR("MiXeD \u0130"));
    CFStringLowercase(mixed, NULL);
    printf("CFStringLowercase of MiXeD and dotted capital I: %s\n", TEXT(mixed));

    /* Two separators in a row enclose an empty string that keeps its place, so c is at index 3.
       The array owns the parts. */
    CFArrayRef parts = CFStringCreateArrayBySeparatingStrings(NULL, CFSTR("a,b,,c"), CFSTR(","));
    printf("CFStringCreateArrayBySeparatingStrings a,b,,c: %ld parts, third '%s', last %s\n", CFArrayGetCount(parts),
           TEXT(CFArrayGetValueAtIndex(parts, 2)), TEXT(CFArrayGetValueAtIndex(parts, 3)));

    CFStringRef url = chars((const UniChar[]){'a', ' ', 'b', '/', 'c', '?', 'd', '=', 0xE9}, 9);
    /* leave holds characters to keep though they would be escaped, escape holds legal ones to
       escape anyway. With no sets the space becomes %20 and the e-acute its UTF-8 bytes %C3%A9,
       while the slash stays. The '/' both row shows which set wins. */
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
    /* The two units must be encoded together, as the UTF-8 bytes F0 9F 98 80; a surrogate half
       alone has no valid UTF-8 form. */
    printf("CFURLCreateStringByAddingPercentEscapes of an emoji: %s; of NULL: '%s'\n",
           TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, emoji, NULL, NULL, kCFStringEncodingUTF8)),
           TEXT(CFURLCreateStringByAddingPercentEscapes(NULL, NULL, NULL, NULL, kCFStringEncodingUTF8)));

    /* A mutable string over the app's own buffer: edits land in the buffer while they fit. */
    UniChar units[8] = {'a', 'b', 'c', '-', '-', '-', '-', '-'};
    /* 3 is the length in use and 8 the capacity, both in UniChars. kCFAllocatorNull keeps CF from
       freeing units, which is on the stack and must outlive ext. */
    CFMutableStringRef ext = CFStringCreateMutableWithExternalCharactersNoCopy(NULL, units, 3, 8, kCFAllocatorNull);
    printf("external string %s, characters pointer %p\n", TEXT(ext), (const void *)CFStringGetCharactersPtr(ext));
    CFStringAppend(ext, CFSTR("de"));
    printf("after append: %s, buffer %c%c%c%c%c%c\n", TEXT(ext), units[0], units[1], units[2], units[3], units[4], units[5]);
    CFStringReplace(ext, CFRangeMake(0, 1), CFSTR("Z"));
    printf("after replace: buffer %c%c%c%c%c%c, length %ld\n", units[0], units[1], units[2], units[3], units[4], units[5],
           CFStringGetLength(ext));
    /* Index 5 equals the length, so this insert is an append: Zbcde!. The delete then moves the
       rest down to Zcde!, five units again, and units[5] is outside the string. */
    CFStringInsert(ext, 5, CFSTR("!"));
    CFStringDelete(ext, CFRangeMake(1, 1));
    printf("after insert and delete: %s, buffer %c%c%c%c%c%c\n", TEXT(ext), units[0], units[1], units[2], units[3], units[4],
           units[5]);
    /* A direct write to units cannot tell ext about a new length. The set call passes the same
       buffer again with length 2, so the string is now ZQ. */
    units[1] = 'Q';
    CFStringSetExternalCharactersNoCopy(ext, units, 2, 8);
    printf("after the app's own edit and set: %s\n", TEXT(ext));
    /* Two units and eight more make ten, over the capacity of 8, so the text has to move to other
       storage. The buffer keeps Z, Q, d. */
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
    /* This replaces the whole text. The trim then takes whole copies of xx off each end, and the
       odd x behind stays: abcx. */
    CFStringReplaceAll(t, CFSTR("xxabcxxx"));
    CFStringTrim(t, CFSTR("xx"));
    printf("Trim xx from xxabcxxx: %s\n", TEXT(t));
    CFRelease(t);
    printf("IntValue of \" 42abc\" %d, of \"x\" %d; DoubleValue of \"2.5e2\" %g\n", (int)CFStringGetIntValue(CFSTR(" 42abc")),
           (int)CFStringGetIntValue(CFSTR("x")), CFStringGetDoubleValue(CFSTR("2.5e2")));

    /* Pascal, C and file-system strings */
    CFMutableStringRef ms = CFStringCreateMutable(NULL, 0);
    /* In Latin-1 the byte E9 alone is an e-acute, while FF never occurs in UTF-8. ms is kept for
       the ASCII case below. */
    CFStringAppendCString(ms, "caf\xE9", kCFStringEncodingISOLatin1);
    CFStringAppendPascalString(ms, (ConstStringPtr)"\003-ok", kCFStringEncodingASCII);
    CFStringAppendCString(ms, "\xFF", kCFStringEncodingUTF8);
    printf("AppendCString and AppendPascalString: %s (invalid UTF-8 appends nothing)\n", TEXT(ms));
    CFStringRef ps = CFStringCreateWithPascalString(NULL, (ConstStringPtr)"\005hello world", kCFStringEncodingASCII);
    printf("CreateWithPascalString: %s, PascalStringPtr %p\n", TEXT(ps), (const void *)CFStringGetPascalStringPtr(ps, kCFStringEncodingASCII));
    /* hello needs six bytes, a length byte and five characters, so 6 fits exactly and 5 is one
       short. No terminator is promised, hence %.5s. In the 20-byte case there is room, and only
       the e-acute is in the way. */
    unsigned char pbuf[8];
    memset(pbuf, '#', sizeof pbuf);
    Boolean pok = CFStringGetPascalString(ps, pbuf, 6, kCFStringEncodingASCII);
    printf("GetPascalString into 6: %d, length byte %d, %.5s\n", pok, pbuf[0], (const char *)pbuf + 1);
    printf("GetPascalString into 5: %d, into 20 with a character ASCII lacks: %d\n",
           CFStringGetPascalString(ps, pbuf, 5, kCFStringEncodingASCII),
           CFStringGetPascalString(ms, (StringPtr)(char[20]){0}, 20, kCFStringEncodingASCII));
    CFRelease(ps);
    CFStringRef fs = CFStringCreateWithFileSystemRepresentation(NULL, "/tmp/caf\xC3\xA9");
    char fbuf[16];
    printf("file-system: %s, back %d [%u bytes], into 5 %d, maximum size %ld\n", TEXT(fs),
           CFStringGetFileSystemRepresentation(fs, fbuf, sizeof fbuf), (unsigned)strlen(fbuf),
           CFStringGetFileSystemRepresentation(fs, fbuf, 5), (long)CFStringGetMaximumSizeOfFileSystemRepresentation(fs));
    CFRelease(fs);
    UInt8 *heap_bytes = malloc(3);
    memcpy(heap_bytes, "xyz", 3);
    /* kCFAllocatorDefault as the last argument hands heap_bytes over to CF, which frees it with
       the string, so it must come from the heap and not be freed here. */
    CFStringRef nb = CFStringCreateWithBytesNoCopy(NULL, heap_bytes, 3, kCFStringEncodingASCII, 0, kCFAllocatorDefault);
    /* From here to the end of main this array hides the chars helper, so later code calls
       CFStringCreateWithCharacters itself. */
    UniChar chars[2] = {'h', 'i'};
    CFStringRef nc = CFStringCreateWithCharactersNoCopy(NULL, chars, 2, kCFAllocatorNull);
    printf("BytesNoCopy %s, CharactersNoCopy %s\n", TEXT(nb), TEXT(nc));
    CFRelease(nb);
    CFRelease(nc);
    CFStringRef pieces[3] = {CFSTR("a"), CFSTR("b"), CFSTR("c")};
    CFArrayRef list = CFArrayCreate(NULL, (const void **)pieces, 3, &kCFTypeArrayCallBacks);
    CFStringRef joined = CFStringCreateByCombiningStrings(NULL, list, CFSTR(", "));
    printf("CreateByCombiningStrings: %s\n", TEXT(joined));
    CFRelease(joined);
    CFRelease(list);

    /* comparing and finding */
    CFStringRef hay = CFSTR("One two ONE two one");
    printf("CompareWithOptions of [4,3] with two: %ld, TWO case-insensitive %ld, TWO %ld\n",
           (long)CFStringCompareWithOptions(hay, CFSTR("two"), CFRangeMake(4, 3), 0),
           (long)CFStringCompareWithOptionsAndLocale(hay, CFSTR("TWO"), CFRangeMake(4, 3), kCFCompareCaseInsensitive, NULL),
           (long)CFStringCompareWithOptions(hay, CFSTR("TWO"), CFRangeMake(4, 3), 0));
    /* Both searches give {16, 3}: the first passes over One and ONE because of case, the second
       starts from the end. A failed search gives kCFNotFound, which is -1, and length 0. */
    CFRange r = CFStringFind(hay, CFSTR("one"), 0);
    CFRange r2 = CFStringFind(hay, CFSTR("one"), kCFCompareCaseInsensitive | kCFCompareBackwards);
    CFRange r3 = CFStringFind(hay, CFSTR("three"), 0);
    printf("Find one {%ld, %ld}, backwards case-insensitive {%ld, %ld}, three {%ld, %ld}\n", (long)r.location,
           (long)r.length, (long)r2.location, (long)r2.length, (long)r3.location, (long)r3.length);
    /* 99 would show that nothing was written. The two at 4 starts before the range, so the match
       is {12, 3}, counted from the start of hay and not of the range. An anchored search accepts a
       match only where its range starts. */
    CFRange found = {99, 99};
    Boolean fw = CFStringFindWithOptions(hay, CFSTR("two"), CFRangeMake(5, 14), 0, &found);
    printf("FindWithOptions two after 5: %d {%ld, %ld}; anchored at 4: %d\n", fw, (long)found.location, (long)found.length,
           CFStringFindWithOptionsAndLocale(hay, CFSTR("two"), CFRangeMake(4, 15), kCFCompareAnchored, NULL, NULL));
    /* Ignoring case, the matches start at 0, 8 and 16. The elements are pointers to CFRange
       values, not CF objects, and must be read before all is released. With no match the call
       returns NULL. */
    CFArrayRef all = CFStringCreateArrayWithFindResults(NULL, hay, CFSTR("ONE"), CFRangeMake(0, CFStringGetLength(hay)),
                                                        kCFCompareCaseInsensitive);
    printf("ArrayWithFindResults: %ld:", (long)CFArrayGetCount(all));
    for (CFIndex i = 0; i < CFArrayGetCount(all); i++) {
        const CFRange *each = CFArrayGetValueAtIndex(all, i);
        printf(" {%ld, %ld}", (long)each->location, (long)each->length);
    }
    printf("; none: %s\n", CFStringCreateArrayWithFindResults(NULL, hay, CFSTR("x"), CFRangeMake(0, 3), 0) ? "array" : "NULL");
    CFRelease(all);
    CFMutableStringRef rep = CFStringCreateMutableCopy(NULL, 0, hay);
    /* Starting at 1 skips the One at 0, and the length drops by 1 so the range still ends with the
       string. Result: One two 1 two 1. */
    CFIndex replaced = CFStringFindAndReplace(rep, CFSTR("one"), CFSTR("1"), CFRangeMake(1, CFStringGetLength(rep) - 1),
                                              kCFCompareCaseInsensitive);
    printf("FindAndReplace one after 0: %ld, %s\n", (long)replaced, TEXT(rep));
    CFRelease(rep);

    /* bounds */
    CFStringRef lines = CFSTR("ab\r\ncd\nef");
    /* \r\n counts as one line end. From 5, the line begins at 4, its text ends at 6 and the line
       end is passed at 7; from 0 the figures are 0, 2 and 4. The last line has no terminator, so
       its contents end at 9. */
    CFIndex begin = -1, end = -1, contents = -1;
    CFStringGetLineBounds(lines, CFRangeMake(5, 0), &begin, &end, &contents);
    printf("LineBounds at 5: %ld %ld %ld", (long)begin, (long)end, (long)contents);
    CFStringGetLineBounds(lines, CFRangeMake(0, 1), &begin, &end, &contents);
    printf("; at 0: %ld %ld %ld", (long)begin, (long)end, (long)contents);
    CFStringGetParagraphBounds(lines, CFRangeMake(8, 0), &begin, NULL, &contents);
    printf("; paragraph at 8: %ld %ld\n", (long)begin, (long)contents);
    /* Indexes 1 and 3 are the second units of their characters, so the ranges reach back to cover
       both units: {0, 2} and {2, 2}. */
    UniChar composed[4] = {'e', 0x0301, 0xD83D, 0xDE00};
    CFStringRef cs = CFStringCreateWithCharacters(NULL, composed, 4);
    CFRange c0 = CFStringGetRangeOfComposedCharactersAtIndex(cs, 1), c1 = CFStringGetRangeOfComposedCharactersAtIndex(cs, 3);
    printf("composed at 1 {%ld, %ld}, at 3 {%ld, %ld}\n", (long)c0.location, (long)c0.length, (long)c1.location,
           (long)c1.length);
    CFRelease(cs);

    /* changing a mutable string */
    CFMutableStringRef p = CFStringCreateMutableCopy(NULL, 0, CFSTR("abc"));
    /* Reaching 7 takes four more units, from xyz in a cycle that starts at index 1: y, z, x, y. A
       length below the current one cuts the string, and then no pad string is needed. */
    CFStringPad(p, CFSTR("xyz"), 7, 1);
    printf("Pad to 7 from index 1: %s", TEXT(p));
    CFStringPad(p, NULL, 2, 0);
    printf(", cut to 2: %s\n", TEXT(p));
    CFStringReplaceAll(p, CFSTR("\u00C9t\u00E9 FOLD"));
    CFStringFold(p, kCFCompareCaseInsensitive | 128, NULL);
    printf("Fold case and diacritics: %s\n", TEXT(p));
    /* These two units become the single U+00E9 in form C, length 1, and form D splits that result
       again, length 2. */
    CFStringReplaceAll(p, CFSTR("e\u0301"));
    CFStringNormalize(p, kCFStringNormalizationFormC);
    printf("Normalize C: length %ld %s", (long)CFStringGetLength(p), TEXT(p));
    CFStringNormalize(p, kCFStringNormalizationFormD);
    printf(", D: length %ld\n", (long)CFStringGetLength(p));
    CFStringReplaceAll(p, CFSTR("\u00C5ngstr\u00F6m"));
    printf("Transform strip diacritics: %d %s", CFStringTransform(p, NULL, kCFStringTransformStripDiacritics, 0), TEXT(p));
    CFStringReplaceAll(p, CFSTR("\u041C\u043E\u0441\u043A\u0432\u0430"));
    CFRange tr = CFRangeMake(0, CFStringGetLength(p));
    printf("; to Latin: %d %s, range {%ld, %ld}", CFStringTransform(p, &tr, kCFStringTransformToLatin, 0), TEXT(p),
           (long)tr.location, (long)tr.length);
    CFStringReplaceAll(p, CFSTR("ab"));
    printf("; to XML hex: %d %s", CFStringTransform(p, NULL, kCFStringTransformToXMLHex, 0), TEXT(p));
    /* The 1 asks for the inverse transform, applied to the character references that the call
       before left in p. */
    printf("; reversed: %d %s", CFStringTransform(p, NULL, kCFStringTransformToXMLHex, 1), TEXT(p));
    printf("; unknown: %d\n", CFStringTransform(p, NULL, CFSTR("No-Such-Transform"), 0));
    CFRelease(p);

    /* encodings */
    printf("Windows code pages: Latin1 %u, UTF-8 %u, UTF-16 %u, MacRoman %u, Shift-JIS %x; back: 1252 %x, 65001 %x, 1200 %x, 437 %x\n",
           (unsigned)CFStringConvertEncodingToWindowsCodepage(kCFStringEncodingWindowsLatin1),
           (unsigned)CFStringConvertEncodingToWindowsCodepage(kCFStringEncodingUTF8),
           (unsigned)CFStringConvertEncodingToWindowsCodepage(kCFStringEncodingUTF16),
           (unsigned)CFStringConvertEncodingToWindowsCodepage(kCFStringEncodingMacRoman),
           (unsigned)CFStringConvertEncodingToWindowsCodepage(0x0A01),
           (unsigned)CFStringConvertWindowsCodepageToEncoding(1252), (unsigned)CFStringConvertWindowsCodepageToEncoding(65001),
           (unsigned)CFStringConvertWindowsCodepageToEncoding(1200), (unsigned)CFStringConvertWindowsCodepageToEncoding(437));
    /* The list has no count and ends with kCFStringEncodingInvalidId. It belongs to CF and is not
       freed. avail[n_avail - 1] is the last real entry, so the list must not be empty. */
    const CFStringEncoding *avail = CFStringGetListOfAvailableEncodings();
    int n_avail = 0, has_utf8 = 0;
    for (; avail[n_avail] != kCFStringEncodingInvalidId; n_avail++) has_utf8 |= avail[n_avail] == kCFStringEncodingUTF8;
    printf("available encodings: %d, UTF-8 among them %d, each available %d, Shift-JIS available %d\n", n_avail, has_utf8,
           CFStringIsEncodingAvailable(avail[0]) && CFStringIsEncodingAvailable(avail[n_avail - 1]),
           CFStringIsEncodingAvailable(0x0A01));
    printf("system encoding %x, smallest of abc %x, of e-acute %x, of a CJK character %x\n", (unsigned)CFStringGetSystemEncoding(),
           (unsigned)CFStringGetSmallestEncoding(CFSTR("abc")), (unsigned)CFStringGetSmallestEncoding(CFSTR("\u00E9")),
           (unsigned)CFStringGetSmallestEncoding(CFSTR("\u4E2D")));
    printf("most compatible Mac encoding of Latin1 %x, of UTF-8 %x, of 0x0A01 %x\n",
           (unsigned)CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingISOLatin1),
           (unsigned)CFStringGetMostCompatibleMacStringEncoding(kCFStringEncodingUTF8),
           (unsigned)CFStringGetMostCompatibleMacStringEncoding(0x0A01));
    printf("names: %s; %s; unknown %s\n", TEXT(CFStringGetNameOfEncoding(kCFStringEncodingUTF8)),
           TEXT(CFStringGetNameOfEncoding(kCFStringEncodingMacRoman)), TEXT(CFStringGetNameOfEncoding(0x7777)));
    CFStringRef fl = format_list(CFSTR("%d-%s-%.1f"), 7, "x", 2.5);
    CFMutableStringRef fa = CFStringCreateMutableCopy(NULL, 0, CFSTR(">"));
    /* The L matters: %ld reads a long, and a plain int would have the wrong type. The result is
       >obj|12. */
    append_list(fa, CFSTR("%@|%ld"), CFSTR("obj"), 12L);
    printf("CreateWithFormatAndArguments %s, AppendFormatAndArguments %s\n", TEXT(fl), TEXT(fa));
    CFRelease(fl);
    CFRelease(fa);
    CFRelease(ms);
    return 0;
}
