/* NSPredicate, NSHashTable, NSMapTable and NSUUID. */
#import <Foundation/NSCollections.h>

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
enum {
    NSPointerFunctionsStrongMemory = 0,
    NSPointerFunctionsOpaqueMemory = 2,
    NSPointerFunctionsObjectPersonality = 0,
    NSPointerFunctionsOpaquePersonality = 1 << 8,
    NSPointerFunctionsObjectPointerPersonality = 2 << 8,
    NSPointerFunctionsIntegerPersonality = 5 << 8,
    NSPointerFunctionsCopyIn = 1 << 16,
    NSPointerFunctionsWeakMemory = 5,
};
typedef NSUInteger NSHashTableOptions;
typedef NSUInteger NSMapTableOptions;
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

@interface NSHashTable : NSObject <NSFastEnumeration>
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
@end

@interface NSMapTable : NSObject <NSFastEnumeration>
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

@interface NSUUID : NSObject <NSCopying>
+ (id)UUID;
- (id)initWithUUIDString:(NSString *)string;
- (id)initWithUUIDBytes:(const unsigned char *)bytes;
- (void)getUUIDBytes:(unsigned char *)bytes;
- (NSString *)UUIDString;
@end
