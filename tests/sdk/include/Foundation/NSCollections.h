/* Collections, enumerators, data and errors: the rest of their interfaces, as categories and
   classes after the basic declarations of Foundation.h. */
#import <Foundation/Foundation.h>

/* Extends arrays and dictionaries with bulk construction, searching, enumeration and file access,
   and declares sets, data, enumerators and errors in full. Reading methods sit on the immutable
   classes, and the mutable subclasses add the edits. Contents can be walked with an enumerator,
   with a block, or with a for-in loop driven by NSFastEnumerationState. The header has no guard
   macro, so it must be brought in with #import. NSError is named ahead because NSData's file
   methods use it before its interface appears. */
@class NSError;

/* The compiler generates for-in loops against this exact layout, so the order and size of the
   fields must not change. It takes eight words: 64 bytes where a word has 8 bytes, 32 where it has
   4. */
typedef struct {
    /* Zero on the first call of a loop; the collection then keeps its position here between
       batches. */
    unsigned long state;
    /* Start of the current batch, either in the caller's buffer or in the collection's own
       storage. The objects aren't retained, so the collection must keep them alive during the
       loop. */
    id __unsafe_unretained *itemsPtr;
    /* The loop compares the value behind this pointer with the one it first saw and reports a
       mutation if it differs, so the pointer must be valid whenever a batch is returned. */
    unsigned long *mutationsPtr;
    /* Scratch space for the collection being walked; the loop itself doesn't read it. */
    unsigned long extra[5];
} NSFastEnumerationState;

/* An enumerator runs once: nextObject gives nil at the end, and allObjects returns just what is
   left. After two of five objects have been taken, it returns three. */
@interface NSEnumerator : NSObject <NSFastEnumeration>
- (id)nextObject;
- (NSArray *)allObjects;
@end

@interface NSArray (Collections)
+ (id)arrayWithArray:(NSArray *)array;
+ (id)arrayWithContentsOfFile:(NSString *)path;
- (id)initWithObjects:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
- (id)initWithObjects:(const id[])objects count:(NSUInteger)count;
- (id)initWithArray:(NSArray *)array;
- (id)initWithContentsOfFile:(NSString *)path;
- (id)firstObject;
- (NSUInteger)indexOfObjectIdenticalTo:(id)object;
- (NSEnumerator *)objectEnumerator;
- (NSEnumerator *)reverseObjectEnumerator;
- (void)enumerateObjectsUsingBlock:(void (^)(id obj, NSUInteger idx, BOOL *stop))block;
- (void)makeObjectsPerformSelector:(SEL)selector;
- (void)makeObjectsPerformSelector:(SEL)selector withObject:(id)argument;
- (NSArray *)arrayByAddingObject:(id)object;
- (NSArray *)arrayByAddingObjectsFromArray:(NSArray *)other;
- (NSArray *)subarrayWithRange:(NSRange)range;
- (BOOL)isEqualToArray:(NSArray *)other;
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)atomically;
/* Argument lists end at the first nil, so a nil in the middle silently drops the objects after it.
   indexOfObjectIdenticalTo: compares pointers, not equality, and gives NSNotFound when nothing
   matches. */
@end

@interface NSMutableArray (Collections)
- (id)initWithCapacity:(NSUInteger)capacity;
- (void)addObjectsFromArray:(NSArray *)array;
- (void)removeObject:(id)object;
- (void)removeObjectIdenticalTo:(id)object;
- (void)removeObjectsInArray:(NSArray *)array;
- (void)removeObjectsInRange:(NSRange)range;
- (void)replaceObjectAtIndex:(NSUInteger)index withObject:(id)object;
- (void)exchangeObjectAtIndex:(NSUInteger)i withObjectAtIndex:(NSUInteger)j;
- (void)setArray:(NSArray *)array;
/* removeObject: takes out every equal element, not just the first, while removeObjectIdenticalTo:
   goes by pointer. */
@end

@interface NSDictionary (Collections)
+ (id)dictionaryWithObjects:(NSArray *)objects forKeys:(NSArray *)keys;
+ (id)dictionaryWithDictionary:(NSDictionary *)other;
+ (id)dictionaryWithContentsOfFile:(NSString *)path;
- (id)initWithDictionary:(NSDictionary *)other;
- (id)initWithObjectsAndKeys:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
- (id)initWithObjects:(NSArray *)objects forKeys:(NSArray *)keys;
- (id)initWithObjects:(const id[])objects forKeys:(const id[])keys count:(NSUInteger)count;
- (id)initWithContentsOfFile:(NSString *)path;
- (id)valueForKey:(NSString *)key;
- (NSArray *)allKeysForObject:(id)object;
- (NSEnumerator *)keyEnumerator;
- (NSEnumerator *)objectEnumerator;
- (void)enumerateKeysAndObjectsUsingBlock:(void (^)(id key, id obj, BOOL *stop))block;
- (BOOL)isEqualToDictionary:(NSDictionary *)other;
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)atomically;
/* In initWithObjectsAndKeys: each value comes before its key. The forms taking two arrays need
   equal counts, since objects and keys are paired by index. */
@end

@interface NSMutableDictionary (Collections)
- (id)initWithCapacity:(NSUInteger)capacity;
- (void)setValue:(id)value forKey:(NSString *)key;
- (void)removeObjectsForKeys:(NSArray *)keys;
- (void)removeAllObjects;
- (void)addEntriesFromDictionary:(NSDictionary *)other;
- (void)setDictionary:(NSDictionary *)other;
/* setValue:forKey: with a nil value removes the key. Added entries replace those already stored
   under the same key. */
@end

@interface NSSet : NSObject <NSCopying, NSMutableCopying, NSFastEnumeration>
+ (id)set;
+ (id)setWithObject:(id)object;
+ (id)setWithObjects:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
+ (id)setWithArray:(NSArray *)array;
+ (id)setWithSet:(NSSet *)set;
- (id)initWithArray:(NSArray *)array;
- (id)initWithSet:(NSSet *)set;
- (id)initWithObjects:(id)first, ... NS_REQUIRES_NIL_TERMINATION;
- (NSUInteger)count;
- (id)member:(id)object;
- (BOOL)containsObject:(id)object;
- (NSArray *)allObjects;
- (id)anyObject;
- (NSEnumerator *)objectEnumerator;
- (void)makeObjectsPerformSelector:(SEL)selector;
/* member: returns the stored object, which may be a different instance from the equal one passed
   in. */
@end

@interface NSMutableSet : NSSet
+ (id)setWithCapacity:(NSUInteger)capacity;
- (id)initWithCapacity:(NSUInteger)capacity;
- (void)addObject:(id)object;
- (void)addObjectsFromArray:(NSArray *)array;
- (void)removeObject:(id)object;
- (void)removeAllObjects;
- (void)unionSet:(NSSet *)other;
- (void)minusSet:(NSSet *)other;
/* An object's hash must not change while it is in a set, or later lookups can miss it. */
@end

@interface NSCountedSet : NSMutableSet
- (NSUInteger)countForObject:(id)object;
/* An object added three times and removed once has a count of 2 and is still in the set, whereas
   count on the set counts it once. */
@end

@interface NSData : NSObject <NSCopying, NSMutableCopying>
+ (id)data;
+ (id)dataWithBytes:(const void *)bytes length:(NSUInteger)length;
+ (id)dataWithBytesNoCopy:(void *)bytes length:(NSUInteger)length;
+ (id)dataWithBytesNoCopy:(void *)bytes length:(NSUInteger)length freeWhenDone:(BOOL)free;
+ (id)dataWithData:(NSData *)data;
+ (id)dataWithContentsOfFile:(NSString *)path;
+ (id)dataWithContentsOfFile:(NSString *)path options:(NSUInteger)options error:(NSError **)error;
- (id)initWithBytes:(const void *)bytes length:(NSUInteger)length;
- (id)initWithBytesNoCopy:(void *)bytes length:(NSUInteger)length freeWhenDone:(BOOL)free;
- (id)initWithData:(NSData *)data;
- (id)initWithContentsOfFile:(NSString *)path;
- (const void *)bytes;
- (NSUInteger)length;
- (void)getBytes:(void *)buffer;
- (void)getBytes:(void *)buffer length:(NSUInteger)length;
- (void)getBytes:(void *)buffer range:(NSRange)range;
- (NSData *)subdataWithRange:(NSRange)range;
- (BOOL)isEqualToData:(NSData *)other;
- (BOOL)writeToFile:(NSString *)path atomically:(BOOL)atomically;
- (BOOL)writeToFile:(NSString *)path options:(NSUInteger)options error:(NSError **)error;
/* The NoCopy forms use the caller's buffer itself. When it is to be freed, it must come from
   malloc and must not be freed by the caller too; otherwise it has to outlive the data object. */
@end

@interface NSMutableData : NSData
+ (id)dataWithLength:(NSUInteger)length;
+ (id)dataWithCapacity:(NSUInteger)capacity;
- (id)initWithLength:(NSUInteger)length;
- (id)initWithCapacity:(NSUInteger)capacity;
- (void *)mutableBytes;
- (void)setLength:(NSUInteger)length;
- (void)increaseLengthBy:(NSUInteger)extra;
- (void)appendBytes:(const void *)bytes length:(NSUInteger)length;
- (void)appendData:(NSData *)data;
- (void)setData:(NSData *)data;
- (void)replaceBytesInRange:(NSRange)range withBytes:(const void *)bytes;
- (void)replaceBytesInRange:(NSRange)range withBytes:(const void *)bytes length:(NSUInteger)length;
/* The form with a separate length can resize the data: replacing range {2, 3} with 5 bytes makes
   it 2 bytes longer. Fetch mutableBytes again after a change of length, as the storage may move. */
@end

@interface NSError : NSObject
+ (id)errorWithDomain:(NSString *)domain code:(NSInteger)code userInfo:(NSDictionary *)info;
- (id)initWithDomain:(NSString *)domain code:(NSInteger)code userInfo:(NSDictionary *)info;
- (NSString *)domain;
- (NSInteger)code;
- (NSDictionary *)userInfo;
- (NSString *)localizedDescription;
/* A code has meaning only together with its domain, so compare both. */
@end
