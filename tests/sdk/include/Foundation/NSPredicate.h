/* NSPredicate, NSHashTable, NSMapTable and NSUUID. */
#import <Foundation/NSCollections.h>

/* Declares predicates that test objects and filter collections, hash and map tables with
   configurable memory rules, and UUID values. Tables can be built in two ways: from option masks
   through the class methods, or from callback structures through the C functions. Either way the
   choice made at creation governs how entries are compared, kept and released for the table's
   lifetime. Filtering returns a new collection for NSArray and NSSet, and changes the receiver for
   the mutable classes. */
@interface NSPredicate : NSObject <NSCopying>
+ (NSPredicate *)predicateWithFormat:(NSString *)format, ...;
+ (NSPredicate *)predicateWithFormat:(NSString *)format argumentArray:(NSArray *)arguments;
+ (NSPredicate *)predicateWithValue:(BOOL)value;
- (BOOL)evaluateWithObject:(id)object;
- (NSString *)predicateFormat;
+ (NSPredicate *)predicateWithBlock:(BOOL (^)(id evaluatedObject, NSDictionary *bindings))block;
- (BOOL)evaluateWithObject:(id)object substitutionVariables:(NSDictionary *)bindings;
- (NSPredicate *)predicateWithSubstitutionVariables:(NSDictionary *)variables;
@end

@interface NSArray (NSPredicateFiltering)
- (NSArray *)filteredArrayUsingPredicate:(NSPredicate *)predicate;
@end
@interface NSMutableArray (NSPredicateFiltering)
- (void)filterUsingPredicate:(NSPredicate *)predicate;
@end
@interface NSSet (NSPredicateFiltering)
- (NSSet *)filteredSetUsingPredicate:(NSPredicate *)predicate;
@end
@interface NSMutableSet (NSPredicateFiltering)
- (void)filterUsingPredicate:(NSPredicate *)predicate;
@end

typedef NSUInteger NSPointerFunctionsOptions;
/* Packs three choices into one integer: the memory kind in the low bits, the personality from bit
   8 and copying at bit 16. Weak memory with pointer identity is 5 | 512 = 517. Within a group the
   values are alternatives, so combine at most one from each. */
enum {
    NSPointerFunctionsStrongMemory = 0,
    NSPointerFunctionsOpaqueMemory = 2,
    /* Zero is also the strong memory value, so options of 0 mean strong references compared with
       isEqual:. */
    NSPointerFunctionsObjectPersonality = 0,
    NSPointerFunctionsOpaquePersonality = 1 << 8,
    /* Compares by address instead of isEqual:, so two separate strings with the same text are two
       entries. */
    NSPointerFunctionsObjectPointerPersonality = 2 << 8,
    /* Treats the pointer-sized value itself as the number. Pair it with opaque memory, 1280 | 2 =
       1282, so that the value is not retained as an object. */
    NSPointerFunctionsIntegerPersonality = 5 << 8,
    NSPointerFunctionsCopyIn = 1 << 16,
    /* An entry goes away once its object is deallocated, without a remove call, so code must not
       assume that the contents stay fixed. */
    NSPointerFunctionsWeakMemory = 5,
};
typedef NSUInteger NSHashTableOptions;
typedef NSUInteger NSMapTableOptions;
/* Aliases for the pointer function options, so a mask has the same meaning for both kinds of
   table. */
enum {
    NSHashTableStrongMemory = 0,
    NSHashTableCopyIn = NSPointerFunctionsCopyIn,
    NSHashTableObjectPointerPersonality = NSPointerFunctionsObjectPointerPersonality,
    NSHashTableWeakMemory = NSPointerFunctionsWeakMemory,
    NSMapTableStrongMemory = 0,
    NSMapTableCopyIn = NSPointerFunctionsCopyIn,
    NSMapTableObjectPointerPersonality = NSPointerFunctionsObjectPointerPersonality,
    NSMapTableWeakMemory = NSPointerFunctionsWeakMemory,
};

/* Behaves like a mutable set whose ownership and equality come from the options. member: returns
   the stored object, which may be a different instance from the equal one passed in. */
@interface NSHashTable : NSObject <NSCopying, NSCoding, NSFastEnumeration>
+ (id)weakObjectsHashTable;
+ (id)hashTableWithWeakObjects;
+ (id)hashTableWithOptions:(NSPointerFunctionsOptions)options;
- (id)initWithOptions:(NSPointerFunctionsOptions)options capacity:(NSUInteger)capacity;
- (void)addObject:(id)object;
- (void)removeObject:(id)object;
- (void)removeAllObjects;
- (BOOL)containsObject:(id)object;
- (id)member:(id)object;
- (NSUInteger)count;
- (NSArray *)allObjects;
- (id)anyObject;
- (NSEnumerator *)objectEnumerator;
- (NSSet *)setRepresentation;
- (void)unionHashTable:(NSHashTable *)other;
- (void)intersectHashTable:(NSHashTable *)other;
- (void)minusHashTable:(NSHashTable *)other;
- (BOOL)intersectsHashTable:(NSHashTable *)other;
- (BOOL)isSubsetOfHashTable:(NSHashTable *)other;
- (BOOL)isEqualToHashTable:(NSHashTable *)other;
@end

@interface NSMapTable : NSObject <NSCopying, NSCoding, NSFastEnumeration>
+ (id)strongToStrongObjectsMapTable;
+ (id)weakToStrongObjectsMapTable;
+ (id)strongToWeakObjectsMapTable;
+ (id)weakToWeakObjectsMapTable;
+ (id)mapTableWithStrongToStrongObjects;
+ (id)mapTableWithWeakToStrongObjects;
+ (id)mapTableWithStrongToWeakObjects;
+ (id)mapTableWithWeakToWeakObjects;
+ (id)mapTableWithKeyOptions:(NSPointerFunctionsOptions)keyOptions valueOptions:(NSPointerFunctionsOptions)valueOptions;
- (id)initWithKeyOptions:(NSPointerFunctionsOptions)keyOptions valueOptions:(NSPointerFunctionsOptions)valueOptions
                capacity:(NSUInteger)capacity;
- (id)objectForKey:(id)key;
- (void)setObject:(id)object forKey:(id)key;
- (void)removeObjectForKey:(id)key;
- (void)removeAllObjects;
- (NSUInteger)count;
- (NSEnumerator *)keyEnumerator;
- (NSEnumerator *)objectEnumerator;
- (NSDictionary *)dictionaryRepresentation;
@end

/* The C functions of hash and map tables, and their callback structures. */
typedef struct {
    /* Items that isEqual treats as equal must produce the same hash, or lookups will miss entries
       that are present. */
    NSUInteger (*hash)(NSHashTable *table, const void *);
    BOOL (*isEqual)(NSHashTable *table, const void *, const void *);
    /* Returns nothing, so it can take ownership of an item but cannot substitute a copy for it. */
    void (*retain)(NSHashTable *table, const void *);
    void (*release)(NSHashTable *table, void *);
    NSString *(*describe)(NSHashTable *table, const void *);
} NSHashTableCallBacks;
/* The caller keeps this state, usually on the stack, and passes its address to each step. Do not
   change the table while an enumeration is in progress. */
typedef struct { NSUInteger _pi; NSUInteger _si; void *_bs; } NSHashEnumerator;
/* The name tells who owns an item: the owned pointer set frees it on removal, the non-owned set
   leaves it alone, and the object set retains and releases it. */
extern const NSHashTableCallBacks NSIntegerHashCallBacks, NSIntHashCallBacks, NSNonOwnedPointerHashCallBacks,
    NSNonRetainedObjectHashCallBacks, NSObjectHashCallBacks, NSOwnedObjectIdentityHashCallBacks,
    NSOwnedPointerHashCallBacks;
NSHashTable *NSCreateHashTable(NSHashTableCallBacks callBacks, NSUInteger capacity);
NSHashTable *NSCreateHashTableWithZone(NSHashTableCallBacks callBacks, NSUInteger capacity, NSZone *zone);
NSHashTable *NSCopyHashTableWithZone(NSHashTable *table, NSZone *zone);
void NSFreeHashTable(NSHashTable *table);
/* Releases the items but keeps the table for reuse, whereas NSFreeHashTable gives up the table as
   well. */
void NSResetHashTable(NSHashTable *table);
BOOL NSCompareHashTables(NSHashTable *table1, NSHashTable *table2);
NSUInteger NSCountHashTable(NSHashTable *table);
/* Returns the stored item that matches, not the pointer passed in, or NULL when there is none. */
void *NSHashGet(NSHashTable *table, const void *pointer);
NSArray *NSAllHashTableObjects(NSHashTable *table);
NSHashEnumerator NSEnumerateHashTable(NSHashTable *table);
/* Returns NULL when the items run out, which ends the usual while loop. */
void *NSNextHashEnumeratorItem(NSHashEnumerator *enumerator);
void NSEndHashTableEnumeration(NSHashEnumerator *enumerator);
/* Replaces an equal item that is already present. NSHashInsertIfAbsent instead keeps and returns
   the existing one, giving NULL when it inserted, and NSHashInsertKnownAbsent treats a match as an
   error. */
void NSHashInsert(NSHashTable *table, const void *pointer);
void NSHashInsertKnownAbsent(NSHashTable *table, const void *pointer);
void *NSHashInsertIfAbsent(NSHashTable *table, const void *pointer);
void NSHashRemove(NSHashTable *table, const void *pointer);
NSString *NSStringFromHashTable(NSHashTable *table);

typedef struct {
    NSUInteger (*hash)(NSMapTable *table, const void *);
    BOOL (*isEqual)(NSMapTable *table, const void *, const void *);
    void (*retain)(NSMapTable *table, const void *);
    void (*release)(NSMapTable *table, void *);
    NSString *(*describe)(NSMapTable *table, const void *);
    /* A reserved value that can never be a key in the table. Choose one that lies outside the
       range of real keys. */
    const void *notAKeyMarker;
} NSMapTableKeyCallBacks;
typedef struct {
    void (*retain)(NSMapTable *table, const void *);
    void (*release)(NSMapTable *table, void *);
    NSString *(*describe)(NSMapTable *table, const void *);
} NSMapTableValueCallBacks;
typedef struct { NSUInteger _pi; NSUInteger _si; void *_bs; } NSMapEnumerator;
#define NSNotAnIntMapKey ((const void *)0x80000000)
#define NSNotAnIntegerMapKey ((const void *)0x80000000)
/* Used as the marker when NULL must be a legal key, as with
   NSNonOwnedPointerOrNullMapKeyCallBacks. */
#define NSNotAPointerMapKey ((const void *)0xFFFFFFFF)
extern const NSMapTableKeyCallBacks NSIntegerMapKeyCallBacks, NSIntMapKeyCallBacks, NSNonOwnedPointerMapKeyCallBacks,
    NSNonOwnedPointerOrNullMapKeyCallBacks, NSNonRetainedObjectMapKeyCallBacks, NSObjectMapKeyCallBacks,
    NSOwnedPointerMapKeyCallBacks;
extern const NSMapTableValueCallBacks NSIntegerMapValueCallBacks, NSIntMapValueCallBacks,
    NSNonOwnedPointerMapValueCallBacks, NSObjectMapValueCallBacks, NSNonRetainedObjectMapValueCallBacks,
    NSOwnedPointerMapValueCallBacks;
/* Keys and values have separate callbacks, so a table can own one side and merely borrow the
   other. Only keys need hashing and comparison. */
NSMapTable *NSCreateMapTable(NSMapTableKeyCallBacks keyCallBacks, NSMapTableValueCallBacks valueCallBacks,
                             NSUInteger capacity);
NSMapTable *NSCreateMapTableWithZone(NSMapTableKeyCallBacks keyCallBacks, NSMapTableValueCallBacks valueCallBacks,
                                     NSUInteger capacity, NSZone *zone);
NSMapTable *NSCopyMapTableWithZone(NSMapTable *table, NSZone *zone);
void NSFreeMapTable(NSMapTable *table);
void NSResetMapTable(NSMapTable *table);
BOOL NSCompareMapTables(NSMapTable *table1, NSMapTable *table2);
NSUInteger NSCountMapTable(NSMapTable *table);
/* Reports presence through its result and hands back the stored key and value. NSMapGet cannot
   distinguish a missing key from a stored NULL. */
BOOL NSMapMember(NSMapTable *table, const void *key, void **originalKey, void **value);
void *NSMapGet(NSMapTable *table, const void *key);
NSMapEnumerator NSEnumerateMapTable(NSMapTable *table);
/* Fills in key and value and returns NO once no pairs remain. */
BOOL NSNextMapEnumeratorPair(NSMapEnumerator *enumerator, void **key, void **value);
void NSEndMapTableEnumeration(NSMapEnumerator *enumerator);
NSArray *NSAllMapTableKeys(NSMapTable *table);
NSArray *NSAllMapTableValues(NSMapTable *table);
void NSMapInsert(NSMapTable *table, const void *key, const void *value);
/* Leaves an existing entry untouched and returns its value, or returns NULL after inserting.
   NSMapInsert overwrites the value instead. */
void *NSMapInsertIfAbsent(NSMapTable *table, const void *key, const void *value);
void NSMapInsertKnownAbsent(NSMapTable *table, const void *key, const void *value);
void NSMapRemove(NSMapTable *table, const void *key);
NSString *NSStringFromMapTable(NSMapTable *table);

/* Wraps a 128-bit identifier: 16 raw bytes or 36 characters of text. The byte methods take no
   length, so their buffers must hold at least 16 bytes. */
@interface NSUUID : NSObject <NSCopying>
+ (id)UUID;
- (id)initWithUUIDString:(NSString *)string;
- (id)initWithUUIDBytes:(const unsigned char *)bytes;
- (void)getUUIDBytes:(unsigned char *)bytes;
- (NSString *)UUIDString;
@end
