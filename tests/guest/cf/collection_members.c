/* The rest of CFArray's and CFDictionary's functions, each case with its documented answer:
   searches and counts over a range, the applier's calls, binary search (a hit, between two, past
   the end), copies, exchanges and the type identifiers. */
#include "cf_cases.h"

static CFNumberRef num(int v) { return CFNumberCreate(NULL, kCFNumberIntType, &v); }
static int val(const void *n) {
    int v = 0;
    CFNumberGetValue((CFNumberRef)n, kCFNumberIntType, &v);
    return v;
}
static CFComparisonResult ascending(const void *a, const void *b, void *context) {
    (void)context;
    return (CFComparisonResult)(val(a) < val(b) ? -1 : val(a) > val(b));
}
static void print_value(const void *v, void *context) { printf(" %s%d", (const char *)context, val(v)); }
static void sum_entry(const void *k, const void *v, void *context) { *(int *)context += val(v); }
static void show(const char *name, CFArrayRef a) {
    printf("%s:", name);
    CFArrayApplyFunction(a, CFRangeMake(0, CFArrayGetCount(a)), print_value, "");
    printf("\n");
}

int main(void) {
    int values[] = {10, 20, 20, 30, 50};
    CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < 5; i++) {
        CFNumberRef x = num(values[i]);
        CFArrayAppendValue(a, x);
        CFRelease(x);
    }
    CFNumberRef twenty = num(20), forty = num(40), sixty = num(60), five = num(5);
    CFRange all = CFRangeMake(0, 5), tail = CFRangeMake(2, 3);
    printf("contains 20: all %d, from 3 on %d\n", CFArrayContainsValue(a, all, twenty),
           CFArrayContainsValue(a, CFRangeMake(3, 2), twenty));
    printf("count of 20: all %ld, tail %ld\n", (long)CFArrayGetCountOfValue(a, all, twenty),
           (long)CFArrayGetCountOfValue(a, tail, twenty));
    printf("first index of 20 %ld, last %ld, of 40 %ld\n", (long)CFArrayGetFirstIndexOfValue(a, all, twenty),
           (long)CFArrayGetLastIndexOfValue(a, all, twenty), (long)CFArrayGetFirstIndexOfValue(a, all, forty));
    printf("apply over {1, 3}:");
    CFArrayApplyFunction(a, CFRangeMake(1, 3), print_value, "#");
    printf("\n");
    printf("bsearch 30 -> %ld, 40 -> %ld, 60 -> %ld, 5 -> %ld\n",
           (long)CFArrayBSearchValues(a, all, (const void *)num(30), ascending, NULL),
           (long)CFArrayBSearchValues(a, all, forty, ascending, NULL), (long)CFArrayBSearchValues(a, all, sixty, ascending, NULL),
           (long)CFArrayBSearchValues(a, all, five, ascending, NULL));
    CFArrayRef copy = CFArrayCreateCopy(NULL, a);
    CFArrayExchangeValuesAtIndices(a, 0, 4);
    show("after exchanging 0 and 4", a);
    show("the copy made before", copy);
    printf("type ids: array %d, dictionary %d\n", CFGetTypeID(copy) == CFArrayGetTypeID(),
           CFArrayGetTypeID() != CFDictionaryGetTypeID());

    /* a raw array compares its words by identity */
    CFMutableArrayRef raw = CFArrayCreateMutable(NULL, 0, NULL);
    CFArrayAppendValue(raw, (const void *)7);
    CFArrayAppendValue(raw, (const void *)9);
    CFArrayAppendValue(raw, (const void *)7);
    CFArrayRef raw_copy = CFArrayCreateCopy(NULL, raw);
    CFArrayExchangeValuesAtIndices(raw, 0, 1);
    printf("raw: count of 7 %ld, last index of 7 %ld, copy's first %ld, after exchange first %ld\n",
           (long)CFArrayGetCountOfValue(raw, CFRangeMake(0, 3), (const void *)7),
           (long)CFArrayGetLastIndexOfValue(raw, CFRangeMake(0, 3), (const void *)7),
           (long)CFArrayGetValueAtIndex(raw_copy, 0), (long)CFArrayGetValueAtIndex(raw, 0));

    /* dictionaries */
    const void *keys[] = {CFSTR("a"), CFSTR("b"), CFSTR("c")};
    const void *vals[] = {twenty, twenty, forty};
    CFDictionaryRef d = CFDictionaryCreate(NULL, keys, vals, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    int sum = 0;
    CFDictionaryApplyFunction(d, sum_entry, &sum);
    printf("dictionary: applied sum %d, contains 40 %d, 60 %d, count of 20 %ld, of key b %ld, of key z %ld\n", sum,
           CFDictionaryContainsValue(d, forty), CFDictionaryContainsValue(d, sixty),
           (long)CFDictionaryGetCountOfValue(d, twenty), (long)CFDictionaryGetCountOfKey(d, CFSTR("b")),
           (long)CFDictionaryGetCountOfKey(d, CFSTR("z")));
    CFMutableDictionaryRef m = CFDictionaryCreateMutableCopy(NULL, 0, d);
    CFDictionarySetValue(m, CFSTR("z"), sixty);
    CFDictionaryRef frozen = CFDictionaryCreateCopy(NULL, m);
    CFDictionaryRemoveValue(m, CFSTR("a"));
    printf("mutable copy %ld entries, the copy of it %ld, the original %ld, type %d\n", (long)CFDictionaryGetCount(m),
           (long)CFDictionaryGetCount(frozen), (long)CFDictionaryGetCount(d), CFGetTypeID(d) == CFDictionaryGetTypeID());
    return 0;
}
