/* Guest SDK: key-value coding and observing, sorting and sort descriptors, index sets, ordered
   sets and the category additions of arrays, dictionaries, strings and data. */
#ifndef _VH_FOUNDATION_KEY_VALUE_H
#define _VH_FOUNDATION_KEY_VALUE_H
#import <Foundation/Foundation.h>
#import <Foundation/NSCollections.h>
#import <Foundation/NSFiles.h>

/* Declares key-value coding and observing on NSObject, the index set and ordered set classes, and
   categories that add sorting, URL and file methods to existing classes. Key-value coding is the
   base of several parts: sort descriptors read the values they compare by key, and observers
   register by key path. NSIndexSet links the others, naming positions in arrays, in ordered sets
   and in observed to-many changes. The categories need the full class interfaces, so the imports
   above must come first. */
@class NSIndexSet, NSURL, NSDate, NSPredicate;

/* Bits to combine: New | Old is 3 and puts both values in the change dictionary. Initial sends one
   notification before addObserver: returns, and Prior adds one ahead of each change, so an
   observer using either must expect extra calls. */
enum {
    NSKeyValueObservingOptionNew = 1,
    NSKeyValueObservingOptionOld = 2,
    NSKeyValueObservingOptionInitial = 4,
    NSKeyValueObservingOptionPrior = 8
};
typedef NSUInteger NSKeyValueObservingOptions;
/* Kinds 1 to 4 are separate values, not bits; 3 is a removal, not setting plus insertion. The kind
   reaches the observer as an NSNumber under NSKeyValueChangeKindKey, so unbox it before comparing. */
enum {
    NSKeyValueChangeSetting = 1,
    NSKeyValueChangeInsertion = 2,
    NSKeyValueChangeRemoval = 3,
    NSKeyValueChangeReplacement = 4
};
typedef NSUInteger NSKeyValueChange;
/* Again plain values, telling the set forms of willChange and didChange how the given objects act
   on the set: added, subtracted, intersected or put in place of the old contents. */
enum {
    NSKeyValueUnionSetMutation = 1,
    NSKeyValueMinusSetMutation = 2,
    NSKeyValueIntersectSetMutation = 3,
    NSKeyValueSetSetMutation = 4
};
typedef NSUInteger NSKeyValueSetMutationKind;
/* These two are bits. Concurrent may run the block on several threads at once, so the block must
   guard what it shares; Reverse starts from the last element. */
enum { NSEnumerationConcurrent = 1, NSEnumerationReverse = 2 };
typedef NSUInteger NSEnumerationOptions;
/* Returns ascending if obj1 sorts before obj2, and descending if after. Answers must be
   consistent: if a comes before b, then comparing b with a must give the opposite, or the sorted
   order is undefined. */
typedef NSComparisonResult (^NSComparator)(id obj1, id obj2);

/* Keys into the change dictionary given to observeValueForKeyPath:. The indexes entry is there for
   insertions, removals and replacements in an ordered to-many relationship. */
extern NSString *const NSKeyValueChangeIndexesKey;
extern NSString *const NSKeyValueChangeKindKey;
extern NSString *const NSKeyValueChangeNewKey;
extern NSString *const NSKeyValueChangeOldKey;
/* Found just in the notification sent before a change under the Prior option, so its presence
   tells that call from the one after the change. */
extern NSString *const NSKeyValueChangeNotificationIsPriorKey;
/* Same declarations as in NSFiles.h, which is imported above; repeating an extern is legal while
   the types agree. */
extern NSString *const NSFileSize;
extern NSString *const NSFileType;
extern NSString *const NSFileModificationDate;

@interface NSObject (NSKeyValueCoding)
- (id)valueForKey:(NSString *)key;
- (void)setValue:(id)value forKey:(NSString *)key;
- (id)valueForKeyPath:(NSString *)keyPath;
- (void)setValue:(id)value forKeyPath:(NSString *)keyPath;
- (id)valueForUndefinedKey:(NSString *)key;
- (void)setValue:(id)value forUndefinedKey:(NSString *)key;
- (void)setNilValueForKey:(NSString *)key;
- (NSDictionary *)dictionaryWithValuesForKeys:(NSArray *)keys;
- (void)setValuesForKeysWithDictionary:(NSDictionary *)keyedValues;
/* A key path is split at the dots and followed one key at a time: "owner.name" gets owner, then
   asks that object for name. A key with no accessor or variable ends in the UndefinedKey methods,
   which raise unless overridden. Setting nil on a number or struct property goes to
   setNilValueForKey:, which also raises by default. In dictionaryWithValuesForKeys: a nil value
   appears as NSNull, since a dictionary can't hold nil. */
@end

@interface NSObject (NSKeyValueObserving)
- (void)observeValueForKeyPath:(NSString *)keyPath ofObject:(id)object change:(NSDictionary *)change
                       context:(void *)context;
- (void)addObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath
            options:(NSKeyValueObservingOptions)options context:(void *)context;
- (void)removeObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath;
- (void)removeObserver:(NSObject *)observer forKeyPath:(NSString *)keyPath context:(void *)context;
- (void)willChangeValueForKey:(NSString *)key;
- (void)didChangeValueForKey:(NSString *)key;
- (void)willChange:(NSKeyValueChange)change valuesAtIndexes:(NSIndexSet *)indexes forKey:(NSString *)key;
- (void)didChange:(NSKeyValueChange)change valuesAtIndexes:(NSIndexSet *)indexes forKey:(NSString *)key;
- (void)willChangeValueForKey:(NSString *)key withSetMutation:(NSKeyValueSetMutationKind)mutation usingObjects:(NSSet *)objects;
- (void)didChangeValueForKey:(NSString *)key withSetMutation:(NSKeyValueSetMutationKind)mutation usingObjects:(NSSet *)objects;
/* Manual notifications must be balanced: each willChange needs a didChange with the same key and
   arguments, with the change itself between them, because the old value is captured at the first
   and the new one at the second. Adding an observer does not retain it, so remove it before it
   goes away. Removing one that isn't registered raises. A unique context pointer lets a class tell
   its own registrations from those of its superclass. */
@end

@interface NSSortDescriptor : NSObject
+ (id)sortDescriptorWithKey:(NSString *)key ascending:(BOOL)ascending;
+ (id)sortDescriptorWithKey:(NSString *)key ascending:(BOOL)ascending selector:(SEL)selector;
- (id)initWithKey:(NSString *)key ascending:(BOOL)ascending;
- (id)initWithKey:(NSString *)key ascending:(BOOL)ascending selector:(SEL)selector;
- (NSComparisonResult)compareObject:(id)object1 toObject:(id)object2;
- (id)reversedSortDescriptor;
- (NSString *)key;
- (BOOL)ascending;
- (SEL)selector;
/* compareObject:toObject: fetches the value for the key from both objects, sends the selector to
   the first value with the second as argument, and flips the result when ascending is NO. Values 3
   and 5 give ascending, or descending when the flag is NO. Without a given selector compare: is
   used, so the values must implement it. */
@end

@interface NSArray (Sorting)
- (NSArray *)sortedArrayUsingFunction:(NSInteger (*)(id, id, void *))comparator context:(void *)context;
- (NSArray *)sortedArrayUsingSelector:(SEL)comparator;
- (NSArray *)sortedArrayUsingDescriptors:(NSArray *)sortDescriptors;
- (NSArray *)sortedArrayUsingComparator:(NSComparator)cmptr;
- (NSArray *)objectsAtIndexes:(NSIndexSet *)indexes;
- (id)initWithArray:(NSArray *)array copyItems:(BOOL)flag;
- (NSString *)descriptionWithLocale:(id)locale indent:(NSUInteger)level;
/* The sorted forms return a new array and leave the receiver alone. With several descriptors the
   first decides and later ones break ties. objectsAtIndexes: returns objects in ascending index
   order and raises if an index is past the end. copyItems:YES sends each element a copy message,
   so the elements must support NSCopying. */
@end

@interface NSMutableArray (Sorting)
- (void)sortUsingFunction:(NSInteger (*)(id, id, void *))compare context:(void *)context;
- (void)sortUsingSelector:(SEL)comparator;
- (void)sortUsingDescriptors:(NSArray *)sortDescriptors;
- (void)sortUsingComparator:(NSComparator)cmptr;
- (void)insertObjects:(NSArray *)objects atIndexes:(NSIndexSet *)indexes;
- (void)removeObjectsAtIndexes:(NSIndexSet *)indexes;
/* These change the receiver in place. Insertion indexes are positions in the final array: putting
   b, c into [a, d] at {1, 2} gives [a, b, c, d], and the number of indexes must equal the number
   of objects. Removal indexes refer to the array as it was before the call, so no adjustment for
   earlier removals is needed. */
@end

@interface NSDictionary (Sorting)
- (NSArray *)keysSortedByValueUsingSelector:(SEL)comparator;
- (NSArray *)keysSortedByValueUsingComparator:(NSComparator)cmptr;
- (id)initWithDictionary:(NSDictionary *)other copyItems:(BOOL)flag;
- (NSString *)descriptionWithLocale:(id)locale indent:(NSUInteger)level;
- (unsigned long long)fileSize;
- (NSString *)fileType;
- (NSDate *)fileModificationDate;
/* The sorted forms return keys, ordered by comparing their values. fileSize, fileType and
   fileModificationDate look up the file attribute keys in the receiver, so they make sense on a
   dictionary from the file manager; a missing entry gives 0 or nil. */
@end

@interface NSString (PathComponents)
+ (NSString *)pathWithComponents:(NSArray *)components;
/* Joins the parts with slashes; a first part of "/" makes the path absolute, so "/", "usr", "lib"
   becomes "/usr/lib". */
@end

@interface NSData (URLs)
+ (id)dataWithContentsOfURL:(NSURL *)url;
- (id)initWithContentsOfURL:(NSURL *)url;
+ (id)dataWithContentsOfURL:(NSURL *)url options:(NSUInteger)options error:(NSError **)error;
- (id)initWithContentsOfFile:(NSString *)path options:(NSUInteger)options error:(NSError **)error;
- (BOOL)writeToURL:(NSURL *)url atomically:(BOOL)atomically;
- (BOOL)writeToURL:(NSURL *)url options:(NSUInteger)options error:(NSError **)error;
/* Reading from a URL blocks the calling thread until it finishes, and nil means failure. Atomic
   writing goes to an auxiliary file that is then moved into place, so a failed write does not
   leave a half-written target. */
@end

@interface NSDictionary (URLs)
+ (id)dictionaryWithContentsOfURL:(NSURL *)url;
/* Gives nil if the contents can't be read or are not a property list with a dictionary at the top. */
@end

enum { NSDirectoryEnumerationSkipsSubdirectoryDescendants = 1, NSDirectoryEnumerationSkipsHiddenFiles = 4 };
/* Bits 1 and 4 may be joined: 5 lists one level and leaves out hidden items. */
typedef NSUInteger NSDirectoryEnumerationOptions;

/* URL counterparts of the path methods of NSFileManager. A category can't extend a class known
   just by name, so the import of NSFiles.h has to stay above it. */
@interface NSFileManager (URLs)
- (BOOL)copyItemAtURL:(NSURL *)src toURL:(NSURL *)dst error:(NSError **)error;
- (BOOL)moveItemAtURL:(NSURL *)src toURL:(NSURL *)dst error:(NSError **)error;
- (BOOL)removeItemAtURL:(NSURL *)url error:(NSError **)error;
- (BOOL)linkItemAtURL:(NSURL *)src toURL:(NSURL *)dst error:(NSError **)error;
- (BOOL)createSymbolicLinkAtURL:(NSURL *)url withDestinationURL:(NSURL *)dest error:(NSError **)error;
- (BOOL)replaceItemAtURL:(NSURL *)original withItemAtURL:(NSURL *)replacement backupItemName:(NSString *)backup
                 options:(NSUInteger)options resultingItemURL:(NSURL **)result error:(NSError **)error;
- (BOOL)isUbiquitousItemAtURL:(NSURL *)url;
- (BOOL)setUbiquitous:(BOOL)flag itemAtURL:(NSURL *)url destinationURL:(NSURL *)dest error:(NSError **)error;
- (BOOL)startDownloadingUbiquitousItemAtURL:(NSURL *)url error:(NSError **)error;
- (BOOL)evictUbiquitousItemAtURL:(NSURL *)url error:(NSError **)error;
- (NSURL *)URLForPublishingUbiquitousItemAtURL:(NSURL *)url expirationDate:(NSDate **)date error:(NSError **)error;
- (BOOL)createDirectoryAtURL:(NSURL *)url withIntermediateDirectories:(BOOL)intermediates
                  attributes:(NSDictionary *)attributes error:(NSError **)error;
- (NSArray *)contentsOfDirectoryAtURL:(NSURL *)url includingPropertiesForKeys:(NSArray *)keys
                              options:(NSDirectoryEnumerationOptions)mask error:(NSError **)error;
- (NSEnumerator *)enumeratorAtURL:(NSURL *)url includingPropertiesForKeys:(NSArray *)keys
                          options:(NSDirectoryEnumerationOptions)mask errorHandler:(id)handler;
- (NSArray *)URLsForDirectory:(NSSearchPathDirectory)directory inDomains:(NSSearchPathDomainMask)domainMask;
- (const char *)fileSystemRepresentationWithPath:(NSString *)path;
- (NSString *)stringWithFileSystemRepresentation:(const char *)str length:(NSUInteger)len;
- (BOOL)setAttributes:(NSDictionary *)attributes ofItemAtPath:(NSString *)path error:(NSError **)error;
- (NSURL *)URLForUbiquityContainerIdentifier:(NSString *)identifier;
- (id)ubiquityIdentityToken;
/* The out-parameters for errors, result URLs and dates are pointers to the caller's variables.
   fileSystemRepresentationWithPath: returns a C string the caller must not free and should copy to
   keep. The length given to stringWithFileSystemRepresentation: counts bytes, not characters. */
@end

@interface NSDate (Intervals)
+ (id)dateWithTimeInterval:(NSTimeInterval)seconds sinceDate:(NSDate *)date;
- (id)initWithTimeInterval:(NSTimeInterval)seconds sinceDate:(NSDate *)date;
/* Seconds may be negative: -60 gives the moment one minute before the given date. */
@end

#include <Foundation/NSURL.h>

#include <Foundation/NSBundle.h>

@interface NSFormatter (ObjectValues)
- (BOOL)getObjectValue:(id *)obj forString:(NSString *)string errorDescription:(NSString **)error;
- (BOOL)getObjectValue:(id *)obj forString:(NSString *)string range:(NSRange *)rangep error:(NSError **)error;
/* Read *obj after a YES result. In the range form rangep goes both ways: in with the part of the
   string to parse, out with the part that was used. */
@end

@interface NSIndexSet : NSObject <NSCopying, NSMutableCopying>
+ (id)indexSet;
+ (id)indexSetWithIndex:(NSUInteger)value;
+ (id)indexSetWithIndexesInRange:(NSRange)range;
+ (id)indexSetWithIndexSet:(NSIndexSet *)indexSet;
- (id)initWithIndex:(NSUInteger)value;
- (id)initWithIndexesInRange:(NSRange)range;
- (id)initWithIndexSet:(NSIndexSet *)indexSet;
- (NSUInteger)count;
- (NSUInteger)firstIndex;
- (NSUInteger)lastIndex;
- (NSUInteger)indexGreaterThanIndex:(NSUInteger)value;
- (NSUInteger)indexLessThanIndex:(NSUInteger)value;
- (NSUInteger)indexGreaterThanOrEqualToIndex:(NSUInteger)value;
- (NSUInteger)indexLessThanOrEqualToIndex:(NSUInteger)value;
- (BOOL)containsIndex:(NSUInteger)value;
- (BOOL)containsIndexes:(NSIndexSet *)indexSet;
- (BOOL)containsIndexesInRange:(NSRange)range;
- (BOOL)intersectsIndexesInRange:(NSRange)range;
- (NSUInteger)countOfIndexesInRange:(NSRange)range;
- (NSUInteger)getIndexes:(NSUInteger *)indexBuffer maxCount:(NSUInteger)bufferSize inIndexRange:(NSRange *)range;
- (BOOL)isEqualToIndexSet:(NSIndexSet *)indexSet;
- (void)enumerateIndexesUsingBlock:(void (^)(NSUInteger idx, BOOL *stop))block;
- (void)enumerateIndexesWithOptions:(NSEnumerationOptions)opts usingBlock:(void (^)(NSUInteger idx, BOOL *stop))block;
- (NSUInteger)indexPassingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (NSUInteger)indexWithOptions:(NSEnumerationOptions)opts passingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (NSUInteger)indexInRange:(NSRange)range options:(NSEnumerationOptions)opts
               passingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesPassingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesWithOptions:(NSEnumerationOptions)opts passingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesInRange:(NSRange)range options:(NSEnumerationOptions)opts
                   passingTest:(BOOL (^)(NSUInteger idx, BOOL *stop))predicate;
- (void)enumerateIndexesInRange:(NSRange)range options:(NSEnumerationOptions)opts
                     usingBlock:(void (^)(NSUInteger idx, BOOL *stop))block;
- (void)enumerateRangesUsingBlock:(void (^)(NSRange range, BOOL *stop))block;
- (void)enumerateRangesWithOptions:(NSEnumerationOptions)opts usingBlock:(void (^)(NSRange range, BOOL *stop))block;
- (void)enumerateRangesInRange:(NSRange)range options:(NSEnumerationOptions)opts
                    usingBlock:(void (^)(NSRange range, BOOL *stop))block;
/* Holds unique indexes in ascending order, and searches that find nothing return NSNotFound, as do
   firstIndex and lastIndex on an empty set. For {2, 5, 9}, greater than 5 gives 9, greater than or
   equal to 5 gives 5, and greater than 9 gives NSNotFound, which ends a loop. getIndexes: fills at
   most maxCount entries and updates the range to what is left, so repeated calls read a large set
   in pieces. Range enumeration joins neighbours: {1, 2, 3, 7} is reported as location 1 length 3,
   then location 7 length 1. */
@end

@interface NSMutableIndexSet : NSIndexSet
- (void)addIndex:(NSUInteger)value;
- (void)addIndexes:(NSIndexSet *)indexSet;
- (void)addIndexesInRange:(NSRange)range;
- (void)removeIndex:(NSUInteger)value;
- (void)removeIndexes:(NSIndexSet *)indexSet;
- (void)removeIndexesInRange:(NSRange)range;
- (void)removeAllIndexes;
- (void)shiftIndexesStartingAtIndex:(NSUInteger)index by:(NSInteger)delta;
/* Adding a present index or removing an absent one changes nothing. A positive shift opens a gap:
   {1, 4, 5} from 4 by 2 becomes {1, 6, 7}. A negative shift first drops the indexes it moves over:
   {1, 3, 5} from 4 by -2 loses 3 and moves 5 to 3, giving {1, 3}. */
@end

@interface NSOrderedSet : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
+ (id)orderedSet;
+ (id)orderedSetWithObject:(id)object;
+ (id)orderedSetWithObjects:(id)firstObj, ... NS_REQUIRES_NIL_TERMINATION;
+ (id)orderedSetWithArray:(NSArray *)array;
+ (id)orderedSetWithSet:(NSSet *)set;
+ (id)orderedSetWithOrderedSet:(NSOrderedSet *)set;
- (id)initWithObject:(id)object;
- (id)initWithObjects:(id)firstObj, ... NS_REQUIRES_NIL_TERMINATION;
- (id)initWithArray:(NSArray *)array;
- (id)initWithSet:(NSSet *)set;
- (id)initWithOrderedSet:(NSOrderedSet *)set;
- (NSUInteger)count;
- (id)objectAtIndex:(NSUInteger)idx;
- (NSUInteger)indexOfObject:(id)object;
- (BOOL)containsObject:(id)object;
- (id)firstObject;
- (id)lastObject;
- (NSArray *)array;
- (NSSet *)set;
- (NSArray *)objectsAtIndexes:(NSIndexSet *)indexes;
- (NSEnumerator *)objectEnumerator;
- (NSEnumerator *)reverseObjectEnumerator;
- (NSOrderedSet *)reversedOrderedSet;
- (void)enumerateObjectsUsingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (BOOL)isEqualToOrderedSet:(NSOrderedSet *)other;
+ (id)orderedSetWithArray:(NSArray *)array range:(NSRange)range copyItems:(BOOL)flag;
+ (id)orderedSetWithOrderedSet:(NSOrderedSet *)set range:(NSRange)range copyItems:(BOOL)flag;
+ (id)orderedSetWithSet:(NSSet *)set copyItems:(BOOL)flag;
+ (id)orderedSetWithObjects:(const id *)objects count:(NSUInteger)count;
- (id)initWithArray:(NSArray *)array copyItems:(BOOL)flag;
- (id)initWithArray:(NSArray *)array range:(NSRange)range copyItems:(BOOL)flag;
- (id)initWithOrderedSet:(NSOrderedSet *)set copyItems:(BOOL)flag;
- (id)initWithOrderedSet:(NSOrderedSet *)set range:(NSRange)range copyItems:(BOOL)flag;
- (id)initWithSet:(NSSet *)set copyItems:(BOOL)flag;
- (id)initWithObjects:(const id *)objects count:(NSUInteger)count;
- (NSString *)descriptionWithLocale:(id)locale;
- (NSString *)descriptionWithLocale:(id)locale indent:(NSUInteger)level;
- (void)enumerateObjectsWithOptions:(NSUInteger)opts usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (void)enumerateObjectsAtIndexes:(NSIndexSet *)s options:(NSUInteger)opts
                       usingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (void)getObjects:(id *)objects range:(NSRange)range;
- (NSUInteger)indexOfObject:(id)object inSortedRange:(NSRange)range options:(NSUInteger)opts
            usingComparator:(NSComparator)cmp;
- (NSUInteger)indexOfObjectPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSUInteger)indexOfObjectWithOptions:(NSUInteger)opts passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSUInteger)indexOfObjectAtIndexes:(NSIndexSet *)s options:(NSUInteger)opts
                         passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsPassingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsWithOptions:(NSUInteger)opts
                                passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSIndexSet *)indexesOfObjectsAtIndexes:(NSIndexSet *)s options:(NSUInteger)opts
                              passingTest:(BOOL (^)(id obj, NSUInteger idx, BOOL *stop))predicate;
- (NSArray *)sortedArrayUsingComparator:(NSComparator)cmptr;
- (NSArray *)sortedArrayWithOptions:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
- (BOOL)intersectsOrderedSet:(NSOrderedSet *)other;
- (BOOL)intersectsSet:(NSSet *)set;
- (BOOL)isSubsetOfOrderedSet:(NSOrderedSet *)other;
- (BOOL)isSubsetOfSet:(NSSet *)set;
/* Keeps the first of equal objects, so building from [a, b, a] gives [a, b] and count may be less
   than the input's. Built from a plain set, the order is unspecified. The class derives from
   NSObject, not NSArray or NSSet; use array or set where one of those is required.
   isSubsetOfOrderedSet: also compares relative order, while isSubsetOfSet: tests membership. The
   buffer for getObjects:range: needs range.length slots, and a binary search in a sorted range is
   valid if that range was sorted by the same comparator. */
@end

@interface NSMutableOrderedSet : NSOrderedSet
+ (id)orderedSetWithCapacity:(NSUInteger)numItems;
- (id)initWithCapacity:(NSUInteger)numItems;
- (void)addObject:(id)object;
- (void)addObjectsFromArray:(NSArray *)array;
- (void)insertObject:(id)object atIndex:(NSUInteger)idx;
- (void)removeObject:(id)object;
- (void)removeObjectAtIndex:(NSUInteger)idx;
- (void)removeObjectsInArray:(NSArray *)array;
- (void)removeAllObjects;
- (void)replaceObjectAtIndex:(NSUInteger)idx withObject:(id)object;
- (void)setObject:(id)obj atIndex:(NSUInteger)idx;
- (void)exchangeObjectAtIndex:(NSUInteger)idx1 withObjectAtIndex:(NSUInteger)idx2;
- (void)addObjects:(const id *)objects count:(NSUInteger)count;
- (void)filterUsingPredicate:(NSPredicate *)p;
- (void)insertObjects:(NSArray *)objects atIndexes:(NSIndexSet *)indexes;
- (void)intersectOrderedSet:(NSOrderedSet *)other;
- (void)intersectSet:(NSSet *)other;
- (void)minusOrderedSet:(NSOrderedSet *)other;
- (void)minusSet:(NSSet *)other;
- (void)unionOrderedSet:(NSOrderedSet *)other;
- (void)unionSet:(NSSet *)other;
- (void)moveObjectsAtIndexes:(NSIndexSet *)indexes toIndex:(NSUInteger)idx;
- (void)removeObjectsAtIndexes:(NSIndexSet *)indexes;
- (void)removeObjectsInRange:(NSRange)range;
- (void)replaceObjectsAtIndexes:(NSIndexSet *)indexes withObjects:(NSArray *)objects;
- (void)replaceObjectsInRange:(NSRange)range withObjects:(const id *)objects count:(NSUInteger)count;
- (void)sortUsingComparator:(NSComparator)cmptr;
- (void)sortWithOptions:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
- (void)sortRange:(NSRange)range options:(NSUInteger)opts usingComparator:(NSComparator)cmptr;
- (void)sortUsingDescriptors:(NSArray *)sortDescriptors;
/* Adding or inserting an object already present does nothing and leaves it at its old position:
   adding a to [a, b] keeps [a, b]. A union appends the missing objects at the end; minus and
   intersect keep the order of what remains. setObject:atIndex: replaces, or appends when idx
   equals count, whereas a larger idx raises. Members are found by hash and equality, so don't
   change an object in a way that alters either while it is in the set. */
@end

#endif
