/* Encoding names and numbers, strings from UTF-16 units, CFNumberGetType and the CFData basics. */
#include "cf_cases.h"

static int g_allocs, g_frees;
static void *counting_allocate(CFIndex size, CFOptionFlags hint, void *info) {
    (void)hint;
    g_allocs++;
    printf("  allocate %ld with info %s\n", (long)size, (const char *)info);
    return malloc((size_t)size);
}
static void counting_deallocate(void *ptr, void *info) {
    (void)info;
    g_frees++;
    free(ptr);
}

int main(void) {
    const char *names[] = {"UTF-8", "Utf8", "utf8", "ISO_8859-1", "latin1", "us-ascii", "ASCII", "macintosh",
                           "cp1252", "Shift_JIS", "x-sjis", "UTF-32LE", "iso-8859-5", "utf-7", ""};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; i++) {
        CFStringRef n = CFStringCreateWithCharacters(NULL, NULL, 0);
        CFMutableStringRef m = CFStringCreateMutableCopy(NULL, 0, n);
        for (const char *p = names[i]; *p; p++) CFStringAppendCharacters(m, &(UniChar){(UniChar)*p}, 1);
        printf("name '%s': 0x%X\n", names[i], (unsigned)CFStringConvertIANACharSetNameToEncoding(m));
    }
    printf("name NULL: 0x%X\n", (unsigned)CFStringConvertIANACharSetNameToEncoding(NULL));
    CFStringEncoding encodings[] = {0x0600, 0x0A01, 0x0000, 0x1C000100, 0x0B01};
    for (size_t i = 0; i < sizeof encodings / sizeof encodings[0]; i++)
        printf("IANA name of 0x%X: %s\n", (unsigned)encodings[i],
               TEXT(CFStringConvertEncodingToIANACharSetName(encodings[i])));
    printf("IANA name asked twice is one object: %d\n",
           CFStringConvertEncodingToIANACharSetName(0x0201) == CFStringConvertEncodingToIANACharSetName(0x0201));
    UInt32 cf_to_ns[] = {0x08000100, 0x0000, 0x10000100, 0x0A02};
    for (size_t i = 0; i < sizeof cf_to_ns / sizeof cf_to_ns[0]; i++)
        printf("CFStringConvertEncodingToNSStringEncoding 0x%X: 0x%X\n", (unsigned)cf_to_ns[i],
               (unsigned)CFStringConvertEncodingToNSStringEncoding(cf_to_ns[i]));
    UInt32 ns_to_cf[] = {4, 30, 0x9C000100, 0x80000A02, 2};
    for (size_t i = 0; i < sizeof ns_to_cf / sizeof ns_to_cf[0]; i++)
        printf("CFStringConvertNSStringEncodingToEncoding 0x%X: 0x%X\n", (unsigned)ns_to_cf[i],
               (unsigned)CFStringConvertNSStringEncodingToEncoding(ns_to_cf[i]));

    UniChar units[] = {0x0048, 0xD800, 0x0049, 0xD83D, 0xDE00, 0xDC00};
    printf("CFStringCreateWithCharacters H D800 I + pair + DC00: %s\n", TEXT(CFStringCreateWithCharacters(NULL, units, 6)));
    printf("CFStringCreateWithCharacters count -3: '%s'\n", TEXT(CFStringCreateWithCharacters(NULL, units, -3)));

    SInt64 two31 = 1LL << 31, seven = 7;
    float f = 1.5f;
    double d = 1.5;
    printf("CFNumberGetType: 2^31 %ld, 7 %ld, float %ld, double %ld, kCFBooleanTrue %ld\n",
           CFNumberGetType(CFNumberCreate(NULL, kCFNumberSInt64Type, &two31)),
           CFNumberGetType(CFNumberCreate(NULL, kCFNumberSInt64Type, &seven)),
           CFNumberGetType(CFNumberCreate(NULL, kCFNumberFloatType, &f)),
           CFNumberGetType(CFNumberCreate(NULL, kCFNumberDoubleType, &d)), CFNumberGetType((CFNumberRef)kCFBooleanTrue));
    CFStringRef one_five = CFStringCreateWithCharacters(NULL, (const UniChar[]){'1', '.', '5'}, 3);
    double parsed = 0;
    printf("CFNumberGetType of a string 1.5: %ld, its value %g\n", CFNumberGetType((CFNumberRef)one_five),
           CFNumberGetValue((CFNumberRef)one_five, kCFNumberDoubleType, &parsed) ? parsed : -1.0);
    printf("CFNumberGetType of an array (no value): %ld\n",
           CFNumberGetType((CFNumberRef)CFArrayCreate(NULL, NULL, 0, &kCFTypeArrayCallBacks)));

    CFDataRef data = CFDataCreate(NULL, (const UInt8 *)"\x01\x02\x03\x04", 4);
    UInt8 out[16];
    memset(out, 0xEE, sizeof out);
    CFDataGetBytes(data, CFRangeMake(2, 10), out);
    printf("CFDataGetBytes {2, 10}: %s\n", HEX(out, 4));
    memset(out, 0xEE, sizeof out);
    CFDataGetBytes(data, CFRangeMake(9, 2), out);
    CFDataGetBytes(data, CFRangeMake(1, -1), out);
    printf("CFDataGetBytes {9, 2} and {1, -1}: %s\n", HEX(out, 4));
    printf("CFDataCreate NULL, 8: length %ld; length -2: %ld\n", CFDataGetLength(CFDataCreate(NULL, NULL, 8)),
           CFDataGetLength(CFDataCreate(NULL, (const UInt8 *)"ab", -2)));
    printf("CFDataGetBytePtr: %s\n", HEX(CFDataGetBytePtr(data), CFDataGetLength(data)));
    printf("CFMakeCollectable answers its argument: %d\n", CFMakeCollectable(data) == data);

    /* mutable data */
    CFMutableDataRef md = CFDataCreateMutableCopy(NULL, 0, CFDataCreate(NULL, (const UInt8 *)"abcabc", 6));
    CFDataReplaceBytes(md, CFRangeMake(1, 2), (const UInt8 *)"XYZ", 3);
    printf("ReplaceBytes: %.*s", (int)CFDataGetLength(md), (const char *)CFDataGetBytePtr(md));
    CFDataDeleteBytes(md, CFRangeMake(0, 1));
    printf(", DeleteBytes: %.*s", (int)CFDataGetLength(md), (const char *)CFDataGetBytePtr(md));
    CFDataGetMutableBytePtr(md)[0] = 'x';
    CFDataIncreaseLength(md, 2);
    printf(", through the mutable pointer and grown by 2: %s", HEX(CFDataGetBytePtr(md), CFDataGetLength(md)));
    CFDataSetLength(md, 3);
    CFDataRef dcopy = CFDataCreateCopy(NULL, md);
    printf(", cut to 3 and copied: %.*s\n", (int)CFDataGetLength(dcopy), (const char *)CFDataGetBytePtr(dcopy));
    CFDataRef hay = CFDataCreate(NULL, (const UInt8 *)"abcabc", 6), needle = CFDataCreate(NULL, (const UInt8 *)"bc", 2);
    CFRange f1 = CFDataFind(hay, needle, CFRangeMake(0, 6), 0), f2 = CFDataFind(hay, needle, CFRangeMake(0, 6), kCFDataSearchBackwards),
            f3 = CFDataFind(hay, needle, CFRangeMake(0, 6), kCFDataSearchAnchored);
    printf("DataFind: {%ld, %ld}, backwards {%ld, %ld}, anchored {%ld, %ld}\n", (long)f1.location, (long)f1.length,
           (long)f2.location, (long)f2.length, (long)f3.location, (long)f3.length);
    CFRelease(md);
    CFRelease(dcopy);

    /* dates, numbers, errors, locales and type identifiers */
    CFDateRef d1 = CFDateCreate(NULL, 1000.5), d2 = CFDateCreate(NULL, 990.0);
    printf("dates: absolute %.1f, since the other %.1f, compare %ld %ld %ld, type id %d\n", CFDateGetAbsoluteTime(d1),
           CFDateGetTimeIntervalSinceDate(d1, d2), (long)CFDateCompare(d1, d2, NULL), (long)CFDateCompare(d2, d1, NULL),
           (long)CFDateCompare(d1, d1, NULL), CFGetTypeID(d1) == CFDateGetTypeID());
    int i5 = 5;
    double d7 = 7.5;
    long long big = 1LL << 40;
    CFNumberRef n5 = CFNumberCreate(NULL, kCFNumberIntType, &i5), n7 = CFNumberCreate(NULL, kCFNumberDoubleType, &d7),
                nb = CFNumberCreate(NULL, kCFNumberLongLongType, &big);
    printf("numbers: compare %ld %ld, byte sizes %ld %ld %ld, float %d %d\n", (long)CFNumberCompare(n5, n7, NULL),
           (long)CFNumberCompare(n7, n5, NULL), (long)CFNumberGetByteSize(n5), (long)CFNumberGetByteSize(n7),
           (long)CFNumberGetByteSize(nb), CFNumberIsFloatType(n5), CFNumberIsFloatType(n7));
    const void *keys[2] = {kCFErrorLocalizedFailureReasonKey, kCFErrorLocalizedRecoverySuggestionKey};
    const void *texts[2] = {CFSTR("it broke"), CFSTR("try again")};
    CFDictionaryRef info = CFDictionaryCreate(NULL, keys, texts, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFErrorRef err = CFErrorCreate(NULL, kCFErrorDomainPOSIX, 2, info);
    printf("error: %s %ld, reason %s, suggestion %s, type id %d; without them: %s %s\n", TEXT(CFErrorGetDomain(err)),
           (long)CFErrorGetCode(err), TEXT(CFErrorCopyFailureReason(err)), TEXT(CFErrorCopyRecoverySuggestion(err)),
           CFGetTypeID(err) == CFErrorGetTypeID(),
           TEXT(CFErrorCopyFailureReason(CFErrorCreate(NULL, kCFErrorDomainCocoa, 1, NULL))),
           TEXT(CFErrorCopyRecoverySuggestion(CFErrorCreate(NULL, kCFErrorDomainOSStatus, 1, NULL))));
    printf("error keys: %s %s %s %s; domains %s %s\n", TEXT(kCFErrorLocalizedDescriptionKey), TEXT(kCFErrorLocalizedFailureReasonKey),
           TEXT(kCFErrorLocalizedRecoverySuggestionKey), TEXT(kCFErrorUnderlyingErrorKey), TEXT(kCFErrorDomainMach),
           TEXT(kCFErrorDomainCocoa));
    CFLocaleRef here = CFLocaleCopyCurrent();
    CFArrayRef langs = CFLocaleCopyPreferredLanguages();
    printf("locale %s, first language %s, type id %d\n", TEXT(CFLocaleGetIdentifier(here)),
           TEXT((CFStringRef)CFArrayGetValueAtIndex(langs, 0)), CFGetTypeID(here) == CFLocaleGetTypeID());
    printf("type ids: null %d, uuid %d; descriptions %s %s %s, unknown %s; allocator of a string %p\n",
           CFGetTypeID(kCFNull) == CFNullGetTypeID(), CFGetTypeID(CFUUIDCreate(NULL)) == CFUUIDGetTypeID(),
           TEXT(CFCopyTypeIDDescription(CFStringGetTypeID())), TEXT(CFCopyTypeIDDescription(CFDateGetTypeID())),
           TEXT(CFCopyTypeIDDescription(CFErrorGetTypeID())), TEXT(CFCopyTypeIDDescription(9999)),
           (const void *)CFGetAllocator(CFSTR("x")));

    /* allocators */
    char *block = CFAllocatorAllocate(NULL, 8, 0);
    strcpy(block, "abcdefg");
    block = CFAllocatorReallocate(kCFAllocatorDefault, block, 64, 0);
    printf("allocators: reallocated keeps %s, null allocator gives %p, default is the system one %d, type id %d\n", block,
           CFAllocatorAllocate(kCFAllocatorNull, 8, 0), CFAllocatorGetDefault() == kCFAllocatorSystemDefault,
           CFGetTypeID(kCFAllocatorSystemDefault) == CFAllocatorGetTypeID());
    CFAllocatorDeallocate(kCFAllocatorMalloc, block);
    CFAllocatorContext counting = {0, "ctx", NULL, NULL, NULL, counting_allocate, NULL, counting_deallocate, NULL};
    CFAllocatorRef mine = CFAllocatorCreate(NULL, &counting);
    void *p = CFAllocatorAllocate(mine, 24, 0);
    CFAllocatorDeallocate(mine, p);
    CFAllocatorSetDefault(mine);
    void *q = CFAllocatorAllocate(NULL, 5, 0);
    CFAllocatorDeallocate(NULL, q);
    printf("an app allocator: allocations %d, frees %d, the default now %d, preferred size of 10 %ld\n", g_allocs, g_frees,
           CFAllocatorGetDefault() == mine, (long)CFAllocatorGetPreferredSizeForSize(mine, 10, 0));
    CFAllocatorSetDefault(kCFAllocatorSystemDefault);
    CFRelease(mine);
    printf("back to the system default %d\n", CFAllocatorGetDefault() == kCFAllocatorSystemDefault);
    return 0;
}
