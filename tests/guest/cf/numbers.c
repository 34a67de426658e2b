/* CFNumber, CFBoolean and CFData: conversions of each CFNumberType both ways, the boolean test,
   and the NoCopy data constructor's handling of the app's buffer. */
#include "cf_cases.h"

/* Static storage puts these bytes in the image's data segment rather than on the heap, which the
   NoCopy case near the end of main depends on. The first and last values, 9 and 2, are what that
   case checks. */
static unsigned char in_data_segment[8] = {9, 8, 7, 6, 5, 4, 3, 2};

/* The caller owns the returned number. CFNumberCreate reads through the pointer as the given type,
   so the variable behind it must have that type's width. */
static CFNumberRef make(CFNumberType type, const void *value) { return CFNumberCreate(NULL, type, value); }

int main(void) {
    SInt64 i300 = 300, big = 1LL << 40;
    float f25 = 2.5f, f2 = 2.0f;
    double d01 = 0.1;
    /* A row pairs a stored number with the type it is read back as, so the loop below covers
       narrowing (300 into SInt8), fractions (2.5 into int), lost precision (0.1 into float),
       special values and an object that is not a number at all. */
    struct { const char *name; CFNumberRef n; CFNumberType as; } cases[] = {
        {"300 as SInt8", make(kCFNumberSInt64Type, &i300), kCFNumberSInt8Type},
        {"300 as SInt16", make(kCFNumberSInt64Type, &i300), kCFNumberSInt16Type},
        {"300 as SInt32", make(kCFNumberSInt64Type, &i300), kCFNumberSInt32Type},
        {"2^40 as int", make(kCFNumberSInt64Type, &big), kCFNumberIntType},
        {"2^40 as long long", make(kCFNumberSInt64Type, &big), kCFNumberLongLongType},
        {"2.5f as int", make(kCFNumberFloatType, &f25), kCFNumberIntType},
        {"2.0f as int", make(kCFNumberFloatType, &f2), kCFNumberIntType},
        {"0.1 as float", make(kCFNumberDoubleType, &d01), kCFNumberFloatType},
        {"0.1 as double", make(kCFNumberDoubleType, &d01), kCFNumberDoubleType},
        {"2.5f as CGFloat", make(kCFNumberFloatType, &f25), kCFNumberCGFloatType},
        {"kCFBooleanTrue as SInt32", (CFNumberRef)kCFBooleanTrue, kCFNumberSInt32Type},
        {"NaN as SInt32", kCFNumberNaN, kCFNumberSInt32Type},
        {"+inf as double", kCFNumberPositiveInfinity, kCFNumberDoubleType},
        {"2.5f as type 17", make(kCFNumberFloatType, &f25), 17},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        /* The union gives room and alignment for the widest type read here, while b exposes the
           same storage as raw bytes for the dump. */
        union { UInt8 b[8]; SInt8 s8; SInt16 s16; SInt32 s32; SInt64 s64; float f; double d; } out;
        /* The filler shows how many bytes the conversion wrote. 300 is 0x12C, so an SInt16 read on
           a little-endian target stores 0x2C and 0x01 and leaves six bytes of 0xEE. Without a
           refill on every pass, bytes from the previous row would show through. */
        memset(&out, 0xEE, sizeof out);
        Boolean exact = CFNumberGetValue(cases[i].n, cases[i].as, &out);
        printf("CFNumberGetValue %s: %s, bytes %s\n", cases[i].name, exact ? "exact" : "not exact", HEX(out.b, 8));
    }

    SInt8 c = -5;
    SInt16 s = -300;
    /* CFNumberCreate will read one CGFloat from this variable, so a plain float matches a target
       whose CGFloat is 32 bits wide. */
    float g = 1.5f;
    CFNumberRef sc = make(kCFNumberCharType, &c), ss = make(kCFNumberShortType, &s), cg = make(kCFNumberCGFloatType, &g);
    SInt64 back = 0;
    double dback = 0;
    CFNumberGetValue(sc, kCFNumberSInt64Type, &back);
    printf("CFNumberCreate char -5: %lld\n", back);
    CFNumberGetValue(ss, kCFNumberSInt64Type, &back);
    printf("CFNumberCreate short -300: %lld\n", back);
    CFNumberGetValue(cg, kCFNumberDoubleType, &dback);
    printf("CFNumberCreate CGFloat 1.5: %g, type %ld\n", dback, CFNumberGetType(cg));

    SInt32 two = 2;
    double zero = 0.0;
    /* The casts pass real CFNumbers where a CFBoolean is declared, so the last two results show
       how the boolean test treats a nonzero and a zero number. */
    printf("CFBooleanGetValue: true %d, false %d, number 2 %d, number 0.0 %d\n", CFBooleanGetValue(kCFBooleanTrue),
           CFBooleanGetValue(kCFBooleanFalse), CFBooleanGetValue((CFBooleanRef)make(kCFNumberSInt32Type, &two)),
           CFBooleanGetValue((CFBooleanRef)make(kCFNumberDoubleType, &zero)));

    /* NoCopy: the app's buffer stays readable while the data lives, and is freed with it unless
       the deallocator is kCFAllocatorNull's or the buffer is not a heap block. */
    UInt8 *buffer = malloc(200);
    memset(buffer, 0x5A, 200);
    CFDataRef nocopy = CFDataCreateWithBytesNoCopy(NULL, buffer, 200, NULL);
    /* Kept in volatile words: the compiler may not fold comparisons of malloc results. */
    volatile uintptr_t other = (uintptr_t)malloc(200);
    /* If creating the data had already freed the buffer, the second malloc of the same size could
       have been given its address; a different address is taken as proof that the block is still
       allocated. "copied" needs both a different byte pointer and the right last byte. */
    printf("NoCopy with NULL: buffer intact %d, still allocated %d, data length %ld, copied %d\n",
           buffer[0] == 0x5A && buffer[199] == 0x5A, other != (uintptr_t)buffer, CFDataGetLength(nocopy),
           CFDataGetBytePtr(nocopy) != buffer && CFDataGetBytePtr(nocopy)[199] == 0x5A);
    CFRelease(nocopy);
    /* The reverse check: once the block is free, one of two new requests of 200 bytes is expected
       to land on its old address. This leans on the allocator reusing freed blocks of equal size. */
    volatile uintptr_t a = (uintptr_t)malloc(200), b = (uintptr_t)malloc(200);
    printf("NoCopy with NULL after CFRelease: buffer freed %d\n", a == (uintptr_t)buffer || b == (uintptr_t)buffer);

    UInt8 *kept = malloc(64);
    kept[0] = 0x11;
    /* kCFAllocatorNull's deallocate does nothing, so the block still belongs to the test, which
       reads it after the release and frees it itself. */
    CFDataRef with_null = CFDataCreateWithBytesNoCopy(NULL, kept, 64, kCFAllocatorNull);
    CFRelease(with_null);
    printf("NoCopy with kCFAllocatorNull after CFRelease: buffer intact %d\n", kept[0] == 0x11);
    free(kept);

    CFDataRef in_segment = CFDataCreateWithBytesNoCopy(NULL, in_data_segment, 8, NULL);
    CFRelease(in_segment);
    printf("NoCopy of the data segment: intact %d\n", in_data_segment[0] == 9 && in_data_segment[7] == 2);
    CFDataRef empty = CFDataCreateWithBytesNoCopy(NULL, NULL, 8, NULL);
    printf("NoCopy of NULL: length %ld\n", CFDataGetLength(empty));

    /* The two appends add up to 3 + 2 = 5 bytes, one more than the capacity of 4, so the dump
       shows whether the capacity is a limit or a hint. */
    CFMutableDataRef m = CFDataCreateMutable(NULL, 4);
    CFDataAppendBytes(m, (const UInt8 *)"abc", 3);
    CFDataAppendBytes(m, (const UInt8 *)"de", 2);
    printf("CFDataCreateMutable + CFDataAppendBytes: %s\n", HEX(CFDataGetBytePtr(m), CFDataGetLength(m)));
    return 0;
}
