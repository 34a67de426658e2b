/* Raw arrays (CFArrays made with NULL callbacks: plain words, never retained) and bit vectors;
   and the range errors of CFArraySortValues, which the app may catch. */
#import <Foundation/Foundation.h>
#import "../foundation/cases.h"
#include "cf_cases.h"

/* Counts the retains it receives. */
@interface Counted : NSObject {
@public
    int retains;
}
@end
@implementation Counted
- (id)retain {
    retains++;
    return [super retain];
}
@end

static void words(const char *name, CFArrayRef a) {
    printf("%s: [", name);
    for (CFIndex i = 0; i < CFArrayGetCount(a); i++) printf(i ? ", %lu" : "%lu", (unsigned long)CFArrayGetValueAtIndex(a, i));
    printf("]\n");
}

static void bits(const char *name, CFBitVectorRef v) {
    printf("%s: count %ld, bits ", name, CFBitVectorGetCount(v));
    for (CFIndex i = 0; i < CFBitVectorGetCount(v); i++) printf("%u", (unsigned)CFBitVectorGetBitAtIndex(v, i));
    printf("\n");
}

static CFComparisonResult by_word(const void *a, const void *b, void *context) {
    (void)context;
    return (CFComparisonResult)((long)a - (long)b);
}

static CFComparisonResult never(const void *a, const void *b, void *context) {
    (void)a, (void)b, (void)context;
    printf("  comparator called\n");
    return 0;
}

int main(void) {
    Counted *counted = [[Counted alloc] init];
    const void *values[] = {(const void *)1, (const void *)2, counted};
    CFArrayRef raw = CFArrayCreate(NULL, values, 3, NULL);
    printf("CFArrayCreate with NULL callbacks: class %s, count %ld, retains %d\n", cls((id)raw), CFArrayGetCount(raw),
           counted->retains);
    printf("  values 1, 2 read back: %lu %lu, object word kept %d\n", (unsigned long)CFArrayGetValueAtIndex(raw, 0),
           (unsigned long)CFArrayGetValueAtIndex(raw, 1), CFArrayGetValueAtIndex(raw, 2) == counted);
    CFArrayRef typed = CFArrayCreate(NULL, values + 2, 1, &kCFTypeArrayCallBacks);
    printf("CFArrayCreate with kCFTypeArrayCallBacks: class %s, retains %d\n", cls((id)typed), counted->retains);
    printf("CFArrayCreate with count -4: count %ld\n", CFArrayGetCount(CFArrayCreate(NULL, values, -4, NULL)));

    CFMutableArrayRef m = CFArrayCreateMutable(NULL, 0, NULL);
    CFArrayAppendValue(m, (const void *)5);
    CFArraySetValueAtIndex(m, 1, (const void *)7);
    words("append 5, set index 1 to 7", m);
    CFArraySetValueAtIndex(m, 0, (const void *)9);
    words("set index 0 to 9", m);
    CFArrayInsertValueAtIndex(m, 1, (const void *)8);
    CFArrayInsertValueAtIndex(m, 10, (const void *)6);
    words("insert 8 at 1, 6 at 10", m);
    CFArrayRemoveValueAtIndex(m, 10);
    CFArrayRemoveValueAtIndex(m, 0);
    words("remove index 10, then 0", m);
    CFMutableArrayRef copy = CFArrayCreateMutableCopy(NULL, 0, m);
    CFArrayAppendValue(copy, (const void *)4);
    printf("CFArrayCreateMutableCopy: class %s\n", cls((id)copy));
    words("  copy after appending 4", copy);
    words("  original", m);
    CFMutableArrayRef empty = CFArrayCreateMutable(NULL, 0, NULL);
    CFArrayInsertValueAtIndex(empty, 10, (const void *)3);
    words("insert into an empty raw array at 10", empty);
    CFArrayRemoveAllValues(copy);
    printf("CFArrayRemoveAllValues: count %ld\n", CFArrayGetCount(copy));
    reason_of("objectAtIndex: -1", ^{ CFArrayGetValueAtIndex(m, -1); });
    CFMutableArrayRef ns = CFArrayCreateMutableCopy(NULL, 0, typed);
    printf("CFArrayCreateMutableCopy of an NSArray: class %s\n", cls((id)ns));
    CFRelease(raw);
    printf("CFRelease of a raw array releases no word: retains %d, retainCount %u\n", counted->retains,
           (unsigned)[counted retainCount]);

    CFMutableArrayRef unsorted = CFArrayCreateMutable(NULL, 0, NULL);
    CFArrayAppendValue(unsorted, (const void *)30), CFArrayAppendValue(unsorted, (const void *)10);
    CFArrayAppendValue(unsorted, (const void *)20);
    CFArraySortValues(unsorted, CFRangeMake(0, 3), by_word, NULL);
    words("CFArraySortValues of a raw array", unsorted);

    /* Range errors of CFArraySortValues. */
    reason_of("CFArraySortValues {2, 5}", ^{ CFArraySortValues(m, CFRangeMake(2, 5), never, NULL); });
    reason_of("CFArraySortValues {-1, 1}", ^{ CFArraySortValues(m, CFRangeMake(-1, 1), never, NULL); });
    reason_of("CFArraySortValues {1, -1}", ^{ CFArraySortValues(m, CFRangeMake(1, -1), never, NULL); });
    @try {
        CFArraySortValues((CFMutableArrayRef)typed, CFRangeMake(0, 1), never, NULL);
    } @catch (NSException *e) {
        printf("CFArraySortValues of an NSArray: %s, unrecognized selector %d\n", [[e name] UTF8String],
               [[e reason] rangeOfString:@"unrecognized selector"].length > 0);
    }

    /* Bit vectors. */
    UInt8 a0 = 0xA0;
    CFBitVectorRef v = CFBitVectorCreate(NULL, &a0, 3);
    bits("CFBitVectorCreate 0xA0, 3 bits", v);
    UInt8 two[] = {0x81, 0x7F};
    bits("CFBitVectorCreate 0x81 0x7F, 12 bits", CFBitVectorCreate(NULL, two, 12));
    bits("CFBitVectorCreate NULL, 5 bits", CFBitVectorCreate(NULL, NULL, 5));
    CFMutableBitVectorRef mv = CFBitVectorCreateMutableCopy(NULL, 0, v);
    CFBitVectorSetCount(mv, 10);
    bits("set count 3 -> 10", mv);
    CFBitVectorSetBitAtIndex(mv, 9, 5);
    CFBitVectorSetBitAtIndex(mv, 0, 0);
    CFBitVectorSetBitAtIndex(mv, 10, 1);
    bits("set bit 9 to 5, bit 0 to 0, bit 10 to 1", mv);
    printf("bit at the count: %u, at -1: %u\n", (unsigned)CFBitVectorGetBitAtIndex(mv, 10),
           (unsigned)CFBitVectorGetBitAtIndex(mv, -1));
    CFBitVectorSetCount(mv, 2);
    CFBitVectorSetCount(mv, 100);
    printf("cut to 2 then grown to 100: count %ld, bit 9 %u, bit 0 %u\n", CFBitVectorGetCount(mv),
           (unsigned)CFBitVectorGetBitAtIndex(mv, 9), (unsigned)CFBitVectorGetBitAtIndex(mv, 0));
    CFBitVectorSetCount(mv, -1);
    bits("set count -1", mv);
    bits("the original after the copy changed", v);
    printf("bit vector functions on an array: count %ld, bit %u\n", CFBitVectorGetCount((CFBitVectorRef)m),
           (unsigned)CFBitVectorGetBitAtIndex((CFBitVectorRef)m, 0));
    bits("CFBitVectorCreateMutableCopy of an array", CFBitVectorCreateMutableCopy(NULL, 8, (CFBitVectorRef)m));

    /* the rest of the bit-vector functions */
    UInt8 pattern[2] = {0xA5, 0xC0}; /* 1010 0101 11 */
    CFBitVectorRef bv = CFBitVectorCreate(NULL, pattern, 10);
    CFRange all10 = CFRangeMake(0, 10);
    printf("bit vector: ones %ld, zeros %ld, contains 0 in [8,2] %d, first 1 from 1 %ld, last 0 %ld, first 0 in [8,2] %ld, type id %d\n",
           (long)CFBitVectorGetCountOfBit(bv, all10, 1), (long)CFBitVectorGetCountOfBit(bv, all10, 0),
           CFBitVectorContainsBit(bv, CFRangeMake(8, 2), 0), (long)CFBitVectorGetFirstIndexOfBit(bv, CFRangeMake(1, 9), 1),
           (long)CFBitVectorGetLastIndexOfBit(bv, all10, 0), (long)CFBitVectorGetFirstIndexOfBit(bv, CFRangeMake(8, 2), 0),
           CFGetTypeID(bv) == CFBitVectorGetTypeID());
    CFMutableBitVectorRef mbv = CFBitVectorCreateMutableCopy(NULL, 0, CFBitVectorCreateCopy(NULL, bv));
    CFBitVectorFlipBitAtIndex(mbv, 0);
    bits("FlipBitAtIndex 0", mbv);
    CFBitVectorFlipBits(mbv, CFRangeMake(2, 4));
    bits("FlipBits [2,4]", mbv);
    CFBitVectorSetBits(mbv, CFRangeMake(6, 3), 1);
    bits("SetBits [6,3] to 1", mbv);
    UInt8 out[3] = {0xEE, 0xEE, 0xEE};
    CFBitVectorGetBits(mbv, CFRangeMake(1, 9), out);
    printf("GetBits [1,9]: %02X %02X, past them %02X\n", out[0], out[1], out[2]);
    CFBitVectorSetAllBits(mbv, 0);
    bits("SetAllBits 0", mbv);
    CFMutableBitVectorRef grown = CFBitVectorCreateMutable(NULL, 4);
    CFBitVectorSetCount(grown, 3);
    CFBitVectorSetAllBits(grown, 1);
    bits("CreateMutable, count 3, all set", grown);
    return 0;
}
