/* Guest SDK: CF sets, bags, binary heaps and trees. */
#ifndef _VH_CF_CFCOLLECTIONS_H
#define _VH_CF_CFCOLLECTIONS_H
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Four containers store untyped pointers, and callbacks supplied at creation decide how the values
   are retained, released, described and compared. Sets and bags share one callback layout, heaps
   order their values with a compare callback, and trees link nodes that each carry a
   caller-defined context. Create functions return a reference that the caller must release, while
   values and nodes from Get functions are borrowed. */
typedef const void *(*CFSetRetainCallBack)(CFAllocatorRef allocator, const void *value);
typedef void (*CFSetReleaseCallBack)(CFAllocatorRef allocator, const void *value);
typedef CFStringRef (*CFSetCopyDescriptionCallBack)(const void *value);
typedef Boolean (*CFSetEqualCallBack)(const void *value1, const void *value2);
/* Values that the equal callback treats as the same must hash alike, or lookups miss them. */
typedef CFHashCode (*CFSetHashCallBack)(const void *value);
typedef void (*CFSetApplierFunction)(const void *value, void *context);

/* ---- sets ---- */
typedef struct {
    CFIndex version;
    /* NULL retain and release leave value lifetimes to the caller, so a stored pointer must stay
       valid while it is in the set. */
    CFSetRetainCallBack retain;
    CFSetReleaseCallBack release;
    CFSetCopyDescriptionCallBack copyDescription;
    /* NULL means values are compared by pointer. */
    CFSetEqualCallBack equal;
    CFSetHashCallBack hash;
} CFSetCallBacks;
typedef const struct __CFSet *CFSetRef;
typedef struct __CFSet *CFMutableSetRef;
/* Stored values must be CF objects; they are retained on insertion and compared with CFEqual. */
extern const CFSetCallBacks kCFTypeSetCallBacks;
/* Copies strings on insertion, so changing a mutable original later can't leave an entry under a
   stale hash. */
extern const CFSetCallBacks kCFCopyStringSetCallBacks;

CFTypeID CFSetGetTypeID(void);
CFSetRef CFSetCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues, const CFSetCallBacks *callBacks);
CFSetRef CFSetCreateCopy(CFAllocatorRef allocator, CFSetRef theSet);
CFMutableSetRef CFSetCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFSetCallBacks *callBacks);
CFMutableSetRef CFSetCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFSetRef theSet);
CFIndex CFSetGetCount(CFSetRef theSet);
CFIndex CFSetGetCountOfValue(CFSetRef theSet, const void *value);
Boolean CFSetContainsValue(CFSetRef theSet, const void *value);
const void *CFSetGetValue(CFSetRef theSet, const void *value);
Boolean CFSetGetValueIfPresent(CFSetRef theSet, const void *candidate, const void **value);
/* The buffer needs room for CFSetGetCount pointers, since no length is passed to check it. */
void CFSetGetValues(CFSetRef theSet, const void **values);
void CFSetApplyFunction(CFSetRef theSet, CFSetApplierFunction applier, void *context);
/* The three insert calls differ on duplicates: add keeps the stored value, replace swaps it only
   if an equal one is present, and set adds or swaps as needed. */
void CFSetAddValue(CFMutableSetRef theSet, const void *value);
void CFSetReplaceValue(CFMutableSetRef theSet, const void *value);
void CFSetSetValue(CFMutableSetRef theSet, const void *value);
void CFSetRemoveValue(CFMutableSetRef theSet, const void *value);
void CFSetRemoveAllValues(CFMutableSetRef theSet);

/* ---- bags ---- */
typedef CFSetCallBacks CFBagCallBacks;
typedef CFSetApplierFunction CFBagApplierFunction;
typedef const struct __CFBag *CFBagRef;
typedef struct __CFBag *CFMutableBagRef;
extern const CFBagCallBacks kCFTypeBagCallBacks;
extern const CFBagCallBacks kCFCopyStringBagCallBacks;

CFTypeID CFBagGetTypeID(void);
CFBagRef CFBagCreate(CFAllocatorRef allocator, const void **values, CFIndex numValues, const CFBagCallBacks *callBacks);
CFBagRef CFBagCreateCopy(CFAllocatorRef allocator, CFBagRef theBag);
CFMutableBagRef CFBagCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFBagCallBacks *callBacks);
CFMutableBagRef CFBagCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFBagRef theBag);
/* Counts duplicates: after adding A, A and B this returns 3, and CFBagGetCountOfValue for A
   returns 2. */
CFIndex CFBagGetCount(CFBagRef theBag);
CFIndex CFBagGetCountOfValue(CFBagRef theBag, const void *value);
Boolean CFBagContainsValue(CFBagRef theBag, const void *value);
const void *CFBagGetValue(CFBagRef theBag, const void *value);
Boolean CFBagGetValueIfPresent(CFBagRef theBag, const void *candidate, const void **value);
void CFBagGetValues(CFBagRef theBag, const void **values);
void CFBagApplyFunction(CFBagRef theBag, CFBagApplierFunction applier, void *context);
void CFBagAddValue(CFMutableBagRef theBag, const void *value);
void CFBagReplaceValue(CFMutableBagRef theBag, const void *value);
void CFBagSetValue(CFMutableBagRef theBag, const void *value);
/* Takes out one occurrence, so a value added twice is still present once. */
void CFBagRemoveValue(CFMutableBagRef theBag, const void *value);
void CFBagRemoveAllValues(CFMutableBagRef theBag);

/* ---- binary heaps ---- */
typedef struct {
    CFIndex version;
    const void *(*retain)(CFAllocatorRef allocator, const void *ptr);
    void (*release)(CFAllocatorRef allocator, const void *ptr);
    CFStringRef (*copyDescription)(const void *ptr);
    /* The value that compares least sits at the top, so reversing the result gives a max-heap.
       context is the info pointer of the compare context. */
    CFComparisonResult (*compare)(const void *ptr1, const void *ptr2, void *context);
} CFBinaryHeapCallBacks;
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFBinaryHeapCompareContext;
typedef void (*CFBinaryHeapApplierFunction)(const void *val, void *context);
typedef struct __CFBinaryHeap *CFBinaryHeapRef;
extern const CFBinaryHeapCallBacks kCFStringBinaryHeapCallBacks;

CFTypeID CFBinaryHeapGetTypeID(void);
CFBinaryHeapRef CFBinaryHeapCreate(CFAllocatorRef allocator, CFIndex capacity, const CFBinaryHeapCallBacks *callBacks,
                                   const CFBinaryHeapCompareContext *compareContext);
CFBinaryHeapRef CFBinaryHeapCreateCopy(CFAllocatorRef allocator, CFIndex capacity, CFBinaryHeapRef heap);
CFIndex CFBinaryHeapGetCount(CFBinaryHeapRef heap);
CFIndex CFBinaryHeapGetCountOfValue(CFBinaryHeapRef heap, const void *value);
Boolean CFBinaryHeapContainsValue(CFBinaryHeapRef heap, const void *value);
/* Borrowed from the heap: retain it before CFBinaryHeapRemoveMinimumValue if it is needed
   afterwards. */
const void *CFBinaryHeapGetMinimum(CFBinaryHeapRef heap);
Boolean CFBinaryHeapGetMinimumIfPresent(CFBinaryHeapRef heap, const void **value);
/* Fills the array in sorted order, smallest first, and needs room for CFBinaryHeapGetCount
   entries. */
void CFBinaryHeapGetValues(CFBinaryHeapRef heap, const void **values);
void CFBinaryHeapApplyFunction(CFBinaryHeapRef heap, CFBinaryHeapApplierFunction applier, void *context);
void CFBinaryHeapAddValue(CFBinaryHeapRef heap, const void *value);
void CFBinaryHeapRemoveMinimumValue(CFBinaryHeapRef heap);
void CFBinaryHeapRemoveAllValues(CFBinaryHeapRef heap);

/* ---- trees ---- */
typedef struct {
    CFIndex version;
    void *info;
    const void *(*retain)(const void *info);
    void (*release)(const void *info);
    CFStringRef (*copyDescription)(const void *info);
} CFTreeContext;
typedef struct __CFTree *CFTreeRef;
typedef void (*CFTreeApplierFunction)(const void *value, void *context);

CFTypeID CFTreeGetTypeID(void);
CFTreeRef CFTreeCreate(CFAllocatorRef allocator, const CFTreeContext *context);
CFTreeRef CFTreeGetParent(CFTreeRef tree);
CFTreeRef CFTreeGetNextSibling(CFTreeRef tree);
/* Follow CFTreeGetNextSibling from here until NULL to visit the children. Read the next sibling
   before removing a node, because removal breaks the link. */
CFTreeRef CFTreeGetFirstChild(CFTreeRef tree);
/* Set context->version to 0 before the call. */
void CFTreeGetContext(CFTreeRef tree, CFTreeContext *context);
CFIndex CFTreeGetChildCount(CFTreeRef tree);
CFTreeRef CFTreeGetChildAtIndex(CFTreeRef tree, CFIndex idx);
void CFTreeGetChildren(CFTreeRef tree, CFTreeRef *children);
/* Visits direct children only; the applier must recurse to reach deeper levels. */
void CFTreeApplyFunctionToChildren(CFTreeRef tree, CFTreeApplierFunction applier, void *context);
CFTreeRef CFTreeFindRoot(CFTreeRef tree);
void CFTreeSetContext(CFTreeRef tree, const CFTreeContext *context);
/* The parent retains the child, so the caller may release its own reference afterwards. The child
   must not already have a parent. */
void CFTreePrependChild(CFTreeRef tree, CFTreeRef newChild);
void CFTreeAppendChild(CFTreeRef tree, CFTreeRef newChild);
/* The tree must already have a parent, because the new node joins the same child list. */
void CFTreeInsertSibling(CFTreeRef tree, CFTreeRef newSibling);
/* Drops the parent's retain, so hold a reference first if the node is to be used again. */
void CFTreeRemove(CFTreeRef tree);
void CFTreeRemoveAllChildren(CFTreeRef tree);
void CFTreeSortChildren(CFTreeRef tree, CFComparatorFunction comparator, void *context);

#ifdef __cplusplus
}
#endif
#endif
