/* CFNumberFormatter: a formatter made with a style and a locale, and values read from the units
   of a range of a string into each kind of CFNumberType, with the range's length given back only
   for a value that was stored. */
#include "cf_cases.h"

/* A string's UTF-8 text in one of four buffers taken in turn, so one printf can show several. */
static const char *ctext(CFStringRef s) {
    /* The returned text lives here, so callers must not free it, and a fifth call overwrites the
       first result. One printf can therefore use at most four; the largest below uses three. */
    static char bufs[4][128];
    static int next;
    char *b = bufs[next++ % 4];
    /* The NULL test comes first, so a missing string never reaches the conversion. Text that needs
       more than 127 bytes plus the terminator also yields the question mark. */
    return s && CFStringGetCString(s, b, 128, kCFStringEncodingUTF8) ? b : "?";
}

int main(void) {
    CFNumberFormatterRef decimal = CFNumberFormatterCreate(NULL, NULL, kCFNumberFormatterDecimalStyle);
    CFNumberFormatterRef with_locale = CFNumberFormatterCreate(NULL, CFLocaleGetSystem(), kCFNumberFormatterNoStyle);
    printf("created: %d %d\n", decimal != NULL, with_locale != NULL);

    /* A row with whole set passes no range, so its location and length are ignored. In the padded
       string, units 2 to 5 are 12.5 and unit 6 is the x: length 3 cuts the number short, 4 fits it
       and 5 takes in the x. {5, 100} reaches beyond the seven units, of which only 67 remains, and
       300 lies outside SInt8's -128 to 127. */
    struct { const char *name; CFStringRef s; CFIndex location, length; int whole; CFNumberType type; } cases[] = {
        {"'42' whole as SInt32", CFSTR("42"), 0, 0, 1, kCFNumberSInt32Type},
        {"{2, 3} of '  12.5x' as double", CFSTR("  12.5x"), 2, 3, 0, kCFNumberDoubleType},
        {"{2, 4} of '  12.5x' as double", CFSTR("  12.5x"), 2, 4, 0, kCFNumberDoubleType},
        {"{2, 5} of '  12.5x' as double", CFSTR("  12.5x"), 2, 5, 0, kCFNumberDoubleType},
        {"'12.5' whole as SInt32", CFSTR("12.5"), 0, 0, 1, kCFNumberSInt32Type},
        {"'300' whole as SInt8", CFSTR("300"), 0, 0, 1, kCFNumberSInt8Type},
        {"{5, 100} of '1234567' as SInt64", CFSTR("1234567"), 5, 100, 0, kCFNumberSInt64Type},
        {"{9, 2} of '1234567' (past the end)", CFSTR("1234567"), 9, 2, 0, kCFNumberSInt32Type},
        {"'0.25' whole as float", CFSTR("0.25"), 0, 0, 1, kCFNumberFloatType},
        {"'abc' whole", CFSTR("abc"), 0, 0, 1, kCFNumberSInt32Type},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        /* One storage area, large enough and aligned for the widest type, whose bytes can be
           dumped whatever type was requested. */
        union { UInt8 b[8]; SInt8 s8; SInt32 s32; SInt64 s64; float f; double d; } out;
        /* Marks the bytes the call leaves alone. On a little-endian machine a stored SInt32 of 42
           shows 2A 00 00 00 followed by four EE. */
        memset(&out, 0xEE, sizeof out);
        /* The call may change the range, so a fresh one is built for every case and printed
           afterwards. */
        CFRange range = CFRangeMake(cases[i].location, cases[i].length);
        Boolean ok = CFNumberFormatterGetValueFromString(decimal, cases[i].s, cases[i].whole ? NULL : &range,
                                                         cases[i].type, &out);
        printf("%s: %s, bytes %s", cases[i].name, ok ? "stored" : "not stored", HEX(out.b, 8));
        if (!cases[i].whole) printf(", range {%ld, %ld}", (long)range.location, (long)range.length);
        printf("\n");
    }

    /* The formatter's getters and texts, and the current locale. */
    printf("style %ld, format %s, type ids %d %d\n", (long)CFNumberFormatterGetStyle(decimal),
           ctext(CFNumberFormatterGetFormat(decimal)), CFGetTypeID(decimal) == CFNumberFormatterGetTypeID(),
           CFGetTypeID(CFNumberFormatterGetLocale(decimal)) == CFLocaleGetTypeID());
    double pi = 3.14159;
    SInt64 big = 1234567890123LL;
    SInt8 small = -5;
    /* The value travels as an untyped pointer, so the type constant must match the variable behind
       it; a wider type would read past a small variable such as the SInt8 below. */
    CFStringRef t = CFNumberFormatterCreateStringWithValue(NULL, decimal, kCFNumberDoubleType, &pi);
    printf("double: %s\n", ctext(t));
    /* Each created string is owned here and must be released before t is pointed at the next one. */
    CFRelease(t);
    t = CFNumberFormatterCreateStringWithValue(NULL, decimal, kCFNumberSInt64Type, &big);
    printf("SInt64: %s\n", ctext(t));
    CFRelease(t);
    t = CFNumberFormatterCreateStringWithValue(NULL, decimal, kCFNumberSInt8Type, &small);
    printf("SInt8: %s\n", ctext(t));
    CFRelease(t);
    /* 99 is no CFNumberType, so the formatter cannot know how to read the value; the test looks
       only at whether a string came back. */
    printf("bad type: %s\n", CFNumberFormatterCreateStringWithValue(NULL, decimal, 99, &pi) ? "a string" : "NULL");
    /* The part after the semicolon is the pattern for negatives, so -2.5 should appear as (2.50).
       This changes the formatter itself, which is why the property checks below start with a new
       one. */
    CFNumberFormatterSetFormat(decimal, CFSTR("0.00;(0.00)"));
    double minus = -2.5;
    CFNumberRef n = CFNumberCreate(NULL, kCFNumberDoubleType, &minus);
    t = CFNumberFormatterCreateStringWithNumber(NULL, decimal, n);
    printf("set format: %s -> %s\n", ctext(CFNumberFormatterGetFormat(decimal)), ctext(t));
    CFRelease(t);
    CFRelease(n);
    /* Properties by key. */
    CFNumberFormatterRef f = CFNumberFormatterCreate(NULL, NULL, kCFNumberFormatterDecimalStyle);
    /* Copied properties are owned by the caller, and their class depends on the key: here a
       string, a number and a boolean. */
    CFStringRef code = CFNumberFormatterCopyProperty(f, kCFNumberFormatterCurrencyCode);
    CFNumberRef max = CFNumberFormatterCopyProperty(f, kCFNumberFormatterMaxFractionDigits);
    CFBooleanRef grouping = CFNumberFormatterCopyProperty(f, kCFNumberFormatterUseGroupingSeparator);
    int max_value = 0;
    CFNumberGetValue(max, kCFNumberIntType, &max_value);
    printf("properties: code %s, max fraction %d, grouping %d, default format %s, unknown key %s\n", ctext(code),
           max_value, CFBooleanGetValue(grouping), ctext(CFNumberFormatterCopyProperty(f, kCFNumberFormatterDefaultFormat)),
           CFNumberFormatterCopyProperty(f, CFSTR("nothing")) ? "a value" : "NULL");
    CFRelease(code);
    CFRelease(max);
    CFRelease(grouping);
    int one = 1;
    CFNumberRef one_number = CFNumberCreate(NULL, kCFNumberIntType, &one);
    CFNumberFormatterSetProperty(f, kCFNumberFormatterMaxFractionDigits, one_number);
    CFNumberFormatterSetProperty(f, kCFNumberFormatterDecimalSeparator, CFSTR(","));
    CFNumberFormatterSetProperty(f, kCFNumberFormatterGroupingSeparator, CFSTR("."));
    CFNumberFormatterSetProperty(f, kCFNumberFormatterPositivePrefix, CFSTR("+"));
    /* Switches grouping off although a separator was just set, so the full stop should not appear.
       With one fraction digit, a comma and a plus prefix, 12345.678 becomes +12345,7. */
    CFNumberFormatterSetProperty(f, kCFNumberFormatterUseGroupingSeparator, kCFBooleanFalse);
    /* Leniency concerns parsing and has no effect on the text produced below, so it is checked by
       reading the property back. */
    CFNumberFormatterSetProperty(f, kCFNumberFormatterIsLenient, kCFBooleanTrue);
    double value = 12345.678;
    t = CFNumberFormatterCreateStringWithValue(NULL, f, kCFNumberDoubleType, &value);
    CFBooleanRef lenient = CFNumberFormatterCopyProperty(f, kCFNumberFormatterIsLenient);
    printf("set properties: %s, lenient %d\n", ctext(t), CFBooleanGetValue(lenient));
    CFRelease(lenient);
    CFRelease(t);
    CFRelease(one_number);
    CFRelease(f);

    CFLocaleRef here = CFLocaleCopyCurrent();
    CFArrayRef languages = CFLocaleCopyPreferredLanguages();
    /* The identifier and the looked-up values are borrowed from the locale, so the locale is
       released only after they are printed. The casts are needed because the lookup returns an
       untyped reference. */
    printf("locale %s, languages %ld, decimal separator %s, language %s\n", ctext(CFLocaleGetIdentifier(here)),
           (long)CFArrayGetCount(languages), ctext((CFStringRef)CFLocaleGetValue(here, CFSTR("locale:decimalSeparator"))),
           ctext((CFStringRef)CFLocaleGetValue(here, CFSTR("locale:languageCode"))));
    CFRelease(languages);
    CFRelease(here);
    CFRelease(decimal);
    CFRelease(with_locale);
    return 0;
}
