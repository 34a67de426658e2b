/* CFArray and CFDictionary on Foundation collections: sorting with the app's comparator (its
   calls in order), sub-ranges, dictionary access and creation with the CF-type callbacks. */
#include "cf_cases.h"

static CFNumberRef num(int v) { return CFNumberCreate(NULL, kCFNumberIntType, &v); }
static int val(const void *n) {
    int v = 0;
    CFNumberGetValue((CFNumberRef)n, kCFNumberIntType, &v);
    return v;
}

static int calls;
static CFComparisonResult logged(const void *a, const void *b, void *context) {
    printf("  compare(%d, %d) context %s\n", val(a), val(b), (const char *)context);
    calls++;
    return (CFComparisonResult)(val(a) - val(b));
}
/* Orders by tens only, so equal keys show whether the sort is stable. */
static CFComparisonResult by_tens(const void *a, const void *b, void *context) {
    (void)context;
    return (CFComparisonResult)(val(a) / 10 - val(b) / 10);
}

static CFMutableArrayRef array_of(const int *v, int n) {
    CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < n; i++) {
        CFNumberRef x = num(v[i]);
        CFArrayAppendValue(a, x);
        CFRelease(x);
    }
    return a;
}

static void show(const char *name, CFArrayRef a) {
    printf("%s: [", name);
    for (CFIndex i = 0; i < CFArrayGetCount(a); i++) printf(i ? ", %d" : "%d", val(CFArrayGetValueAtIndex(a, i)));
    printf("]\n");
}

int main(void) {
    int v312[] = {3, 1, 2};
    CFMutableArrayRef a = array_of(v312, 3);
    printf("sort [3, 1, 2]:\n");
    CFArraySortValues(a, CFRangeMake(0, 3), logged, "ctx");
    show("  result", a);

    int v9540[] = {9, 5, 4, 0};
    CFMutableArrayRef sub = array_of(v9540, 4);
    CFArraySortValues(sub, CFRangeMake(1, 2), logged, "sub");
    show("sort range {1, 2} of [9, 5, 4, 0]", sub);

    int one[] = {7};
    CFMutableArrayRef single = array_of(one, 1);
    const void *before = CFArrayGetValueAtIndex(single, 0);
    calls = 0;
    CFArraySortValues(single, CFRangeMake(0, 1), logged, "one");
    CFArraySortValues(single, CFRangeMake(0, 0), logged, "none");
    printf("sort lengths 1 and 0: %d calls, same element %d\n", calls, CFArrayGetValueAtIndex(single, 0) == before);

    int ties[] = {31, 12, 35, 11, 20, 33, 14};
    CFMutableArrayRef stable = array_of(ties, 7);
    CFArraySortValues(stable, CFRangeMake(0, 7), by_tens, NULL);
    show("stable sort by tens", stable);

    CFIndex count = CFArrayGetCount(a);
    printf("CFArrayGetCount %ld, CFDictionaryGetCount of an empty dictionary %ld\n", count,
           CFDictionaryGetCount(CFDictionaryCreate(NULL, NULL, NULL, 0, &kCFTypeDictionaryKeyCallBacks,
                                                   &kCFTypeDictionaryValueCallBacks)));

    /* Dictionaries. */
    CFStringRef keys[] = {CFSTR("a"), CFSTR("b"), CFSTR("a")};
    CFNumberRef values[] = {num(1), num(2), num(3)};
    CFDictionaryRef d = CFDictionaryCreate(NULL, (const void **)keys, (const void **)values, 3,
                                           &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    printf("CFDictionaryCreate with a repeated key: count %ld, a %d, b %d\n", CFDictionaryGetCount(d),
           val(CFDictionaryGetValue(d, CFSTR("a"))), val(CFDictionaryGetValue(d, CFSTR("b"))));
    CFDictionaryRef neg = CFDictionaryCreate(NULL, (const void **)keys, (const void **)values, -2,
                                             &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    printf("CFDictionaryCreate with count -2: count %ld\n", CFDictionaryGetCount(neg));
    const void *found = NULL;
    Boolean present = CFDictionaryGetValueIfPresent(d, CFSTR("b"), &found);
    printf("CFDictionaryGetValueIfPresent b: %d, value %d\n", present, val(found));
    found = (const void *)1;
    present = CFDictionaryGetValueIfPresent(d, CFSTR("zz"), &found);
    printf("CFDictionaryGetValueIfPresent zz: %d, pointer untouched %d\n", present, found == (const void *)1);
    printf("CFDictionaryGetValueIfPresent b with a NULL pointer: %d\n", CFDictionaryGetValueIfPresent(d, CFSTR("b"), NULL));
    printf("CFDictionaryGetValue of a missing key: %p\n", CFDictionaryGetValue(d, CFSTR("zz")));

    CFMutableDictionaryRef m = CFDictionaryCreateMutable(NULL, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFMutableStringRef key = CFStringCreateMutable(NULL, 0);
    CFStringAppend(key, CFSTR("k"));
    CFDictionarySetValue(m, key, values[0]);
    CFStringAppend(key, CFSTR("2"));
    printf("copy-string keys: value for k %d, for k2 %p\n", val(CFDictionaryGetValue(m, CFSTR("k"))),
           CFDictionaryGetValue(m, CFSTR("k2")));
    CFDictionarySetValue(m, CFSTR("k"), values[1]);
    CFDictionarySetValue(m, CFSTR("j"), values[2]);
    CFDictionaryRemoveValue(m, CFSTR("j"));
    CFDictionaryRemoveValue(m, CFSTR("absent"));
    printf("after set, replace and remove: count %ld, k %d\n", CFDictionaryGetCount(m),
           val(CFDictionaryGetValue(m, CFSTR("k"))));

    /* Add only adds, replace only replaces; keys and values come out in one order. */
    CFDictionaryAddValue(m, CFSTR("k"), values[2]);
    CFDictionaryAddValue(m, CFSTR("n"), values[0]);
    CFDictionaryReplaceValue(m, CFSTR("absent"), values[0]);
    CFDictionaryReplaceValue(m, CFSTR("n"), values[2]);
    printf("add and replace: count %ld, k %d, n %d, contains absent %d, contains n %d\n", CFDictionaryGetCount(m),
           val(CFDictionaryGetValue(m, CFSTR("k"))), val(CFDictionaryGetValue(m, CFSTR("n"))),
           CFDictionaryContainsKey(m, CFSTR("absent")), CFDictionaryContainsKey(m, CFSTR("n")));
    const void *ks[2] = {0}, *vs[2] = {0};
    CFDictionaryGetKeysAndValues(m, ks, vs);
    int paired = 1;
    for (int i = 0; i < 2; i++) paired &= CFDictionaryGetValue(m, ks[i]) == vs[i];
    const void *only_values[2] = {0};
    CFDictionaryGetKeysAndValues(m, NULL, only_values);
    printf("keys and values paired %d, values alone in the same order %d %d\n", paired, only_values[0] == vs[0],
           only_values[1] == vs[1]);
    CFDictionaryRemoveAllValues(m);
    printf("after remove all: count %ld\n", CFDictionaryGetCount(m));

    /* Replacing a range of an array: shorter, longer, an insertion, a removal, the whole array. */
    static const struct {
        const char *name;
        CFIndex loc, len;
        int count;
    } replace_cases[] = {
        {"[1,2) by 2", 1, 1, 2}, {"[0,3) by 1", 0, 3, 1}, {"insert at 3", 3, 0, 2},
        {"remove [1,3)", 1, 2, 0}, {"append at end", 4, 0, 1},
    };
    for (size_t c = 0; c < sizeof replace_cases / sizeof replace_cases[0]; c++) {
        CFMutableArrayRef a = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
        for (int i = 0; i < 4; i++) CFArrayAppendValue(a, values[i % 3]);
        const void *fresh[2] = {CFSTR("x"), CFSTR("y")};
        CFArrayReplaceValues(a, CFRangeMake(replace_cases[c].loc, replace_cases[c].len), fresh,
                             replace_cases[c].count);
        printf("CFArrayReplaceValues %s: count %ld:", replace_cases[c].name, CFArrayGetCount(a));
        for (CFIndex i = 0; i < CFArrayGetCount(a); i++) {
            const void *e = CFArrayGetValueAtIndex(a, i);
            if (e == fresh[0] || e == fresh[1]) printf(" %s", e == fresh[0] ? "x" : "y");
            else printf(" %d", val(e));
        }
        printf("\n");
        CFRelease(a);
    }
    CFMutableArrayRef whole = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(whole, values[0]);
    CFArrayAppendValue(whole, values[1]);
    CFMutableArrayRef more = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendArray(more, whole, CFRangeMake(0, 2));
    CFArrayAppendArray(more, more, CFRangeMake(1, 1));
    const void *got[3] = {0};
    CFArrayGetValues(more, CFRangeMake(0, 3), got);
    printf("CFArrayAppendArray and CFArrayGetValues: count %ld, %d %d %d\n", CFArrayGetCount(more), val(got[0]),
           val(got[1]), val(got[2]));
    /* The elements it keeps in place of themselves stay alive. */
    const void *same[1] = {CFArrayGetValueAtIndex(more, 0)};
    CFArrayReplaceValues(more, CFRangeMake(0, 3), same, 1);
    printf("replacing all by its own first: count %ld, %d\n", CFArrayGetCount(more),
           val(CFArrayGetValueAtIndex(more, 0)));
    return 0;
}
