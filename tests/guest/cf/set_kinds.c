/* CFSet, CFBag, CFBinaryHeap and CFTree, each case with its documented answer: the app's
   callbacks decide equality, retains and releases; the standard callbacks act as CFRetain,
   CFRelease and CFEqual; a bag counts; a heap gives its minimum first; a tree's children keep the
   order the app's comparator gives them. */
#include "cf_cases.h"

/* CFNumberCreate copies the value out, so passing the address of the parameter is fine. The caller
   owns the result. */
static CFNumberRef num(int v) { return CFNumberCreate(NULL, kCFNumberIntType, &v); }
static int val(const void *n) {
    int v = 0;
    CFNumberGetValue((CFNumberRef)n, kCFNumberIntType, &v);
    return v;
}

/* Values are C strings, equal by their text; the callbacks count what they are asked. */
static int retains, releases;
/* Returning the pointer unchanged makes the collection hold the app's own string, so the tests can
   tell by address which of several equal strings is stored. */
static const void *count_retain(CFAllocatorRef a, const void *v) { (void)a; retains++; return v; }
static void count_release(CFAllocatorRef a, const void *v) { (void)a; (void)v; releases++; }
static Boolean text_equal(const void *a, const void *b) { return strcmp(a, b) == 0; }
/* Equal texts have equal lengths, so this agrees with text_equal as a hash must. Different texts
   can collide: "bean" and "pear" both hash to 4, and the equality callback has to separate them. */
static CFHashCode text_hash(const void *v) { return (CFHashCode)strlen(v); }
static const CFSetCallBacks text_callbacks = {0, count_retain, count_release, NULL, text_equal, text_hash};

/* The context is the separator printed ahead of the value. */
static void print_text(const void *v, void *context) { printf("%s%s", (const char *)context, (const char *)v); }
/* The context points to a running int total, which the caller must set to zero first. */
static void add_int(const void *v, void *context) { *(int *)context += val(v); }

/* The values are small integers stored in the pointers themselves and are never dereferenced. The
   cast to intptr_t makes the comparison signed. */
static CFComparisonResult int_compare(const void *a, const void *b, void *info) {
    (void)info;
    return (intptr_t)a < (intptr_t)b ? kCFCompareLessThan : (intptr_t)a > (intptr_t)b ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

/* The compare context's info reaches the comparator: -1 orders the heap largest first. */
static CFComparisonResult signed_compare(const void *a, const void *b, void *info) {
    /* The results are -1, 0 and 1, so multiplying by -1 reverses the order: 3 against 8 gives -1,
       which becomes 1, and 8 comes out first. int_compare ignores its info, so NULL is fine there. */
    return int_compare(a, b, NULL) * *(const int *)info;
}

static int info_retains, info_releases;
static const void *info_retain(const void *info) { info_retains++; return info; }
static void info_release(const void *info) { (void)info; info_releases++; }
/* The tree keeps the name pointer itself, since info_retain returns it unchanged, so the name must
   outlive the node; the calls here pass literals. The caller owns the returned tree in addition to
   any reference a parent takes. */
static CFTreeRef node(const char *name) {
    CFTreeContext context = {0, (void *)name, info_retain, info_release, NULL};
    return CFTreeCreate(NULL, &context);
}
/* The context is copied into a local, but its info is the pointer the node was made with, so the
   result stays usable after return and must not be freed. */
static const char *name_of(CFTreeRef tree) {
    CFTreeContext context;
    CFTreeGetContext(tree, &context);
    return context.info;
}
/* strcmp may return any positive or negative number, so its sign is mapped to the three results CF
   defines. */
static CFComparisonResult by_name(const void *a, const void *b, void *context) {
    (void)context;
    int c = strcmp(name_of((CFTreeRef)a), name_of((CFTreeRef)b));
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
static void print_children(const char *label, CFTreeRef tree) {
    printf("%s:", label);
    for (CFTreeRef c = CFTreeGetFirstChild(tree); c; c = CFTreeGetNextSibling(c)) printf(" %s", name_of(c));
    printf("\n");
}

int main(void) {
    /* ---- a set with the app's callbacks ---- */
    char a1[] = "apple", a2[] = "apple", a3[] = "apple", b[] = "bean";
    /* The three apple arrays have equal text at different addresses, so the test can see which one
       the set holds. Equal literals could be merged into one address. */
    CFMutableSetRef set = CFSetCreateMutable(NULL, 0, &text_callbacks);
    CFSetAddValue(set, a1);
    CFSetAddValue(set, b);
    /* An equal value is already present, so this add changes nothing: the count stays 2, the
       retains stay 2, and a lookup with a3 still finds a1. */
    CFSetAddValue(set, a2);
    printf("custom set: count %ld, retains %d, count of apple %ld, stored apple is the first %d\n",
           (long)CFSetGetCount(set), retains, (long)CFSetGetCountOfValue(set, "apple"), CFSetGetValue(set, a3) == a1);
    const void *found = NULL;
    printf("custom set: get-if-present pear %d, bean %d (%s)\n", CFSetGetValueIfPresent(set, "pear", &found),
           CFSetGetValueIfPresent(set, "bean", &found), (const char *)found);
    /* Replace acts on a value already present: a1 is released and a3 retained, which brings the
       totals to 3 retains and 1 release. */
    CFSetReplaceValue(set, a3);
    printf("replace apple: stored is the new one %d, retains %d, releases %d\n", CFSetGetValue(set, "apple") == a3,
           retains, releases);
    /* Replacing an absent value does nothing, whereas CFSetSetValue adds one. The set then holds
       apple, bean and fig, with 4 retains so far. */
    CFSetReplaceValue(set, "pear");
    CFSetSetValue(set, "fig");
    printf("replace pear (absent) then set fig: count %ld, contains pear %d, fig %d\n", (long)CFSetGetCount(set),
           CFSetContainsValue(set, "pear"), CFSetContainsValue(set, "fig"));
    CFSetRemoveValue(set, "bean");
    /* The second removal finds nothing and must not call the release callback again, so the count
       is 2 and the releases are 2. */
    CFSetRemoveValue(set, "bean");
    printf("remove bean twice: count %ld, releases %d\n", (long)CFSetGetCount(set), releases);
    /* The copy takes over the callbacks and retains its two values itself, which raises the
       retains from 4 to 6. */
    CFSetRef set_copy = CFSetCreateCopy(NULL, set);
    printf("copy: count %ld, retains %d, same type %d\n", (long)CFSetGetCount(set_copy), retains,
           CFGetTypeID(set_copy) == CFSetGetTypeID());
    printf("apply:");
    CFSetApplyFunction(set_copy, print_text, " ");
    printf("\n");
    CFRelease(set_copy);
    /* Releasing the copy gives back two values and emptying the set two more, so the releases
       reach 6 and match the retains. */
    CFSetRemoveAllValues(set);
    printf("remove all and release the copy: count %ld, releases %d\n", (long)CFSetGetCount(set), releases);
    CFRelease(set);

    /* ---- sets with the standard callbacks ---- */
    CFNumberRef n1 = num(1), n2 = num(2), n2b = num(2), n3 = num(3);
    /* n2 and n2b are made separately but are equal under CFEqual, so the set keeps three values
       and their sum is 1 + 2 + 3 = 6. */
    const void *numbers[] = {n1, n2, n2b, n3};
    CFSetRef type_set = CFSetCreate(NULL, numbers, 4, &kCFTypeSetCallBacks);
    int sum = 0;
    CFSetApplyFunction(type_set, add_int, &sum);
    const void *values[4] = {0};
    CFSetGetValues(type_set, values);
    printf("type set: count %ld, sum %d, contains a new 2 %d, first value %d, type id %d\n", (long)CFSetGetCount(type_set),
           sum, CFSetContainsValue(type_set, n2b), val(values[0]), CFGetTypeID(type_set) == CFSetGetTypeID());
    /* Taken as a baseline rather than compared with a fixed number: the mutable copy retains n1
       and the removal from it releases n1, so the count returns to this value while the original
       set still holds the number. */
    CFIndex before = CFGetRetainCount(n1);
    CFMutableSetRef type_copy = CFSetCreateMutableCopy(NULL, 0, type_set);
    CFSetRemoveValue(type_copy, n1);
    printf("mutable copy: count %ld, the original keeps 1 %d, retain count of 1 back to %d\n",
           (long)CFSetGetCount(type_copy), CFSetContainsValue(type_set, n1), CFGetRetainCount(n1) == before);
    CFRelease(type_copy);
    CFRelease(type_set);

    /* With NULL callbacks the set compares plain pointers and retains nothing, so bare integers
       can be values. The second 7 is a duplicate, and the count is 2. */
    CFMutableSetRef raw = CFSetCreateMutable(NULL, 0, NULL);
    CFSetAddValue(raw, (const void *)7);
    CFSetAddValue(raw, (const void *)7);
    CFSetAddValue(raw, (const void *)9);
    printf("NULL callbacks: count %ld, contains 9 %d, 8 %d\n", (long)CFSetGetCount(raw), CFSetContainsValue(raw, (const void *)9),
           CFSetContainsValue(raw, (const void *)8));
    CFRelease(raw);

    CFMutableStringRef text = CFStringCreateMutableCopy(NULL, 0, CFSTR("kiwi"));
    CFMutableSetRef strings = CFSetCreateMutable(NULL, 0, &kCFCopyStringSetCallBacks);
    CFSetAddValue(strings, text);
    /* Changing the string after the add shows that these callbacks copy it: the set still finds
       "kiwi" and does not find "kiwi!". */
    CFStringAppend(text, CFSTR("!"));
    printf("copy-string set: holds kiwi %d, kiwi! %d, stored is a copy %d\n", CFSetContainsValue(strings, CFSTR("kiwi")),
           CFSetContainsValue(strings, text), CFSetGetValue(strings, CFSTR("kiwi")) != text);
    CFRelease(strings);
    CFRelease(text);

    /* ---- bags ---- */
    CFNumberRef n5 = num(5), n7 = num(7);
    /* A bag keeps duplicates, so 5 counts twice here; the add below makes it three, for a total
       count of 4. */
    const void *bag_values[] = {n5, n7, n5};
    CFMutableBagRef bag = CFBagCreateMutableCopy(NULL, 0, CFBagCreate(NULL, bag_values, 3, &kCFTypeBagCallBacks));
    CFBagAddValue(bag, n5);
    printf("bag: count %ld, of 5 %ld, of 7 %ld, of 1 %ld, type id %d\n", (long)CFBagGetCount(bag),
           (long)CFBagGetCountOfValue(bag, n5), (long)CFBagGetCountOfValue(bag, n7), (long)CFBagGetCountOfValue(bag, n1),
           CFGetTypeID(bag) == CFBagGetTypeID());
    /* sum still holds the result of the set test. Applying the function for each occurrence gives
       5 + 5 + 5 + 7 = 22. */
    sum = 0;
    CFBagApplyFunction(bag, add_int, &sum);
    CFBagRemoveValue(bag, n5);
    printf("bag: applied sum %d; after one removal of 5: count %ld, of 5 %ld\n", sum, (long)CFBagGetCount(bag),
           (long)CFBagGetCountOfValue(bag, n5));
    /* Room for four, though three values remain after the removal: two 5s and a 7. Their order is
       up to the bag. */
    const void *bag_out[4] = {0};
    CFBagGetValues(bag, bag_out);
    printf("bag values: %d %d %d\n", val(bag_out[0]), val(bag_out[1]), val(bag_out[2]));
    CFRelease(bag);

    /* The set tests used the same counters, so they are cleared to make the bag's numbers stand
       alone. */
    retains = releases = 0;
    CFMutableBagRef text_bag = CFBagCreateMutable(NULL, 0, &text_callbacks);
    CFBagAddValue(text_bag, a1);
    CFBagAddValue(text_bag, a2);
    CFBagAddValue(text_bag, b);
    /* The apples went in as two equal strings. Printing the counters after this removal and again
       after the last one shows whether the callbacks run per occurrence or per distinct value. */
    CFBagRemoveValue(text_bag, "apple");
    printf("custom bag: count %ld, retains %d, releases %d after one removal\n", (long)CFBagGetCount(text_bag), retains,
           releases);
    CFBagRemoveValue(text_bag, "apple");
    printf("custom bag: contains apple %d, releases %d after the last\n", CFBagContainsValue(text_bag, "apple"), releases);
    CFRelease(text_bag);
    printf("custom bag released: releases %d\n", releases);

    /* ---- binary heaps ---- */
    CFBinaryHeapCallBacks int_heap = {0, NULL, NULL, NULL, int_compare};
    /* Only a comparator is supplied; the values are integers in pointers, so they need no retain
       or release. */
    CFBinaryHeapRef heap = CFBinaryHeapCreate(NULL, 0, &int_heap, NULL);
    int pushed[] = {5, 3, 8, 1, 9, 2, 8};
    for (int i = 0; i < 7; i++) CFBinaryHeapAddValue(heap, (const void *)(intptr_t)pushed[i]);
    const void *sorted[7];
    /* The values come out in ascending order, 1 2 3 5 8 8 9, with the duplicate 8 kept, so the
       count of 8 is 2. The array must have room for the whole heap. */
    CFBinaryHeapGetValues(heap, sorted);
    printf("heap values:");
    for (int i = 0; i < 7; i++) printf(" %d", (int)(intptr_t)sorted[i]);
    printf("; count of 8 %ld, contains 4 %d\n", (long)CFBinaryHeapGetCountOfValue(heap, (const void *)8),
           CFBinaryHeapContainsValue(heap, (const void *)4));
    /* Copied before the loop below empties the original, to show that the copy keeps its seven
       values. */
    CFBinaryHeapRef heap_copy = CFBinaryHeapCreateCopy(NULL, 0, heap);
    printf("minimums:");
    while (CFBinaryHeapGetCount(heap) > 0) {
        printf(" %d", (int)(intptr_t)CFBinaryHeapGetMinimum(heap));
        /* CFBinaryHeapGetMinimum only looks at the value; without this removal the loop would
           never end. */
        CFBinaryHeapRemoveMinimumValue(heap);
    }
    /* A marker that is not among the pushed values: if it survives the call on the empty heap,
       nothing was written through the pointer. */
    const void *min = (const void *)-1;
    printf("; empty: minimum-if-present %d, value untouched %d; the copy still has %ld\n",
           CFBinaryHeapGetMinimumIfPresent(heap, &min), min == (const void *)-1, (long)CFBinaryHeapGetCount(heap_copy));
    CFRelease(heap);
    CFRelease(heap_copy);

    /* The heap's comparator reads this through the context for as long as the heap lives, so it
       has to outlast the heap. */
    static const int descending = -1;
    CFBinaryHeapCallBacks signed_heap = {0, NULL, NULL, NULL, signed_compare};
    /* Here the info belongs to the compare context, not to the values. With -1 as the factor the
       heap's "minimum" is the largest number, 9. */
    CFBinaryHeapCompareContext order = {0, (void *)&descending, info_retain, info_release, NULL};
    CFBinaryHeapRef largest_first = CFBinaryHeapCreate(NULL, 0, &signed_heap, &order);
    for (int i = 0; i < 7; i++) CFBinaryHeapAddValue(largest_first, (const void *)(intptr_t)pushed[i]);
    printf("heap with a descending context: minimum %d, info retained %d\n", (int)(intptr_t)CFBinaryHeapGetMinimum(largest_first),
           info_retains);
    CFRelease(largest_first);
    printf("heap released: info released %d\n", info_releases);
    /* The tree nodes below use the same info callbacks, so their counts start again from zero. */
    info_retains = info_releases = 0;

    CFBinaryHeapRef words = CFBinaryHeapCreate(NULL, 0, &kCFStringBinaryHeapCallBacks, NULL);
    CFBinaryHeapAddValue(words, CFSTR("pear"));
    CFBinaryHeapAddValue(words, CFSTR("apple"));
    CFBinaryHeapAddValue(words, CFSTR("fig"));
    printf("string heap: minimum %s, type id %d\n", TEXT(CFBinaryHeapGetMinimum(words)),
           CFGetTypeID(words) == CFBinaryHeapGetTypeID());
    CFBinaryHeapRemoveAllValues(words);
    printf("string heap emptied: count %ld\n", (long)CFBinaryHeapGetCount(words));
    CFRelease(words);

    /* ---- trees ---- */
    CFTreeRef root = node("root");
    /* The variables keep their own references besides the ones root takes on adding, so the nodes
       can still be used after they are removed from the tree. */
    CFTreeRef c = node("c"), a = node("a"), bb = node("b"), z = node("z");
    CFTreeAppendChild(root, c);
    CFTreeAppendChild(root, a);
    CFTreeAppendChild(root, bb);
    /* Goes ahead of the three appended nodes, giving z c a b; the sort then makes it a b c z. */
    CFTreePrependChild(root, z);
    print_children("children", root);
    CFTreeSortChildren(root, by_name, NULL);
    print_children("sorted", root);
    CFTreeRef m = node("m");
    /* Places m directly after a under the same parent: a m b c z. */
    CFTreeInsertSibling(a, m);
    print_children("m after a", root);
    CFTreeRef leaf = node("leaf");
    /* leaf hangs below m, so root still has five direct children. Child 2 is b, and index 9 is
       past the end. */
    CFTreeAppendChild(m, leaf);
    printf("leaf: root %s, parent %s, children of root %ld, child 2 %s, child 9 is NULL %d\n", name_of(CFTreeFindRoot(leaf)),
           name_of(CFTreeGetParent(leaf)), (long)CFTreeGetChildCount(root), name_of(CFTreeGetChildAtIndex(root, 2)),
           CFTreeGetChildAtIndex(root, 9) == NULL);
    /* Detaches b without destroying it, as the test still holds a reference; that is why its
       parent can be asked for afterwards. */
    CFTreeRemove(bb);
    print_children("b removed", root);
    printf("b: parent is NULL %d, type id %d\n", CFTreeGetParent(bb) == NULL, CFGetTypeID(bb) == CFTreeGetTypeID());
    int releases_before = info_releases;
    /* b is out of the tree, so this frees it. The following releases drop just the test's own
       references, because root still holds c, a, z and m, and m holds leaf. */
    CFRelease(bb);
    CFRelease(leaf);
    CFRelease(m);
    CFRelease(c);
    CFRelease(a);
    CFRelease(z);
    /* Drops root's references, which frees the four children and, through m, leaf. Seven infos
       were retained and six are now released, b's included; root's own is the seventh, released
       below. */
    CFTreeRemoveAllChildren(root);
    printf("tree: retains of infos %d, releases after freeing b and the children %d\n", info_retains,
           info_releases - releases_before);
    CFRelease(root);
    printf("root released: releases %d\n", info_releases - releases_before);
    return 0;
}
