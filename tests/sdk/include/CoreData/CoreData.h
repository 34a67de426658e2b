// Core Data: models built in code or read from compiled model files, managed objects, fetch
// requests, contexts and the store coordinator.
#import <Foundation/Foundation.h>

// Objects move between memory and storage through a chain: a model describes entities, a
// coordinator built on that model holds the stores, and a context tracks the managed objects.
// Inserts, edits and deletes gather in the context until save: passes them to its parent context
// or coordinator. Set up in that order, since a coordinator takes its model at init and a context
// needs a coordinator or parent before it can fetch. Other contexts learn of a save through a
// notification that carries the changed objects.
@class NSManagedObjectContext, NSPersistentStoreCoordinator;

// The objects in its user info belong to the saving context, so pass the notification to
// mergeChangesFromContextDidSaveNotification: on another context instead of using them there
// directly.
extern NSString *const NSManagedObjectContextDidSaveNotification;
// These three keys hold sets, and a key can be absent when nothing of that kind changed, so treat
// nil as empty.
extern NSString *const NSInsertedObjectsKey;
extern NSString *const NSUpdatedObjectsKey;
extern NSString *const NSDeletedObjectsKey;
// Contents last only as long as the store stays open, even though saves to it succeed.
extern NSString *const NSInMemoryStoreType;
extern NSString *const NSSQLiteStoreType;
extern NSString *const NSBinaryStoreType;
// Posted when pending changes are processed, so one notification can cover several edits, none of
// which need be saved yet.
extern NSString *const NSManagedObjectContextObjectsDidChangeNotification;
extern NSString *const NSManagedObjectContextWillSaveNotification;
extern NSString *const NSPersistentStoreCoordinatorStoresDidChangeNotification;
extern NSString *const NSPersistentStoreCoordinatorWillRemoveStoreNotification;
extern NSString *const NSPersistentStoreDidImportUbiquitousContentChangesNotification;
extern NSString *const NSRefreshedObjectsKey;
extern NSString *const NSInvalidatedObjectsKey;
// Signals that the whole context was invalidated, as reset does, so listeners should drop the
// objects they hold rather than look for a list of changes.
extern NSString *const NSInvalidatedAllObjectsKey;
extern NSString *const NSAddedPersistentStoresKey;
extern NSString *const NSRemovedPersistentStoresKey;
extern NSString *const NSUUIDChangedPersistentStoresKey;
// Holds the array of individual errors when the code is NSValidationMultipleErrorsError; a single
// failure carries the validation keys below itself.
extern NSString *const NSDetailedErrorsKey;
extern NSString *const NSValidationObjectErrorKey;
extern NSString *const NSValidationKeyErrorKey;
extern NSString *const NSValidationPredicateErrorKey;
extern NSString *const NSValidationValueErrorKey;
extern NSString *const NSAffectedStoresErrorKey;
extern NSString *const NSAffectedObjectsErrorKey;
extern NSString *const NSPersistentStoreSaveConflictsErrorKey;
extern NSString *const NSSQLiteErrorDomain;
extern NSString *const NSStoreTypeKey;
extern NSString *const NSStoreUUIDKey;
// Kept in store metadata and matched against the model's entityVersionHashesByName to decide
// whether the store can be opened with that model.
extern NSString *const NSStoreModelVersionHashesKey;
extern NSString *const NSStoreModelVersionIdentifiersKey;
extern NSString *const NSPersistentStoreOSCompatibility;
extern NSString *const NSReadOnlyPersistentStoreOption;
extern NSString *const NSPersistentStoreTimeoutOption;
extern NSString *const NSSQLitePragmasOption;
extern NSString *const NSSQLiteAnalyzeOption;
extern NSString *const NSSQLiteManualVacuumOption;
extern NSString *const NSIgnorePersistentStoreVersioningOption;
// Works with the infer option below: migration needs a mapping model, and inference derives one
// from the two model versions when none is found. With migration off, inference has no effect and
// a mismatched store fails to open.
extern NSString *const NSMigratePersistentStoresAutomaticallyOption;
extern NSString *const NSInferMappingModelAutomaticallyOption;
extern NSString *const NSPersistentStoreFileProtectionKey;
extern NSString *const NSPersistentStoreUbiquitousContentNameKey;
extern NSString *const NSPersistentStoreUbiquitousContentURLKey;
// Merge policies settle conflicts at save time, when the stored row changed after the object was
// fetched. This one makes save: fail and report the conflicts, and is a context's default.
extern id NSErrorMergePolicy;
// Merges property by property. If the store changed a name while memory changed name and age, this
// keeps the store's name and memory's age; the object-trump policy below keeps both of memory's
// values.
extern id NSMergeByPropertyStoreTrumpMergePolicy;
extern id NSMergeByPropertyObjectTrumpMergePolicy;
// Writes the whole in-memory object over the row, so store-side changes to properties that memory
// left alone are lost too.
extern id NSOverwriteMergePolicy;
// The conflicting object's in-memory changes are discarded and the stored row stands.
extern id NSRollbackMergePolicy;
extern double NSCoreDataVersionNumber;

enum {
    NSManagedObjectValidationError = 1550,
    NSValidationMultipleErrorsError = 1560,
    NSValidationMissingMandatoryPropertyError = 1570,
    NSPersistentStoreInvalidTypeError = 134000,
    // Reports a database-level problem such as a missing table, not a version-hash mismatch.
    NSPersistentStoreIncompatibleSchemaError = 134020,
    NSPersistentStoreSaveError = 134030,
    NSPersistentStoreOperationError = 134070,
};

typedef NSUInteger NSFetchRequestResultType;
enum {
    // Although the values look like flags, a request uses one kind at a time. It decides what the
    // array from executeFetchRequest:error: contains.
    NSManagedObjectResultType = 0x00,
    NSManagedObjectIDResultType = 0x01,
    // Dictionary results come from the store, so unsaved changes in the context don't show in
    // them.
    NSDictionaryResultType = 0x02,
    NSCountResultType = 0x04,
};

// Bit flags passed to awakeFromSnapshotEvents:. They start at bit 1, so undoing an insertion is 2,
// undoing a deletion is 4, and both together are 6.
enum {
    NSSnapshotEventUndoInsertion = 1 << 1,
    NSSnapshotEventUndoDeletion = 1 << 2,
    NSSnapshotEventUndoUpdate = 1 << 3,
    NSSnapshotEventRollback = 1 << 4,
    NSSnapshotEventRefresh = 1 << 5,
    NSSnapshotEventMergePolicy = 1 << 6,
};
typedef NSUInteger NSSnapshotEventType;

typedef NSUInteger NSAttributeType;
enum {
    // For transient attributes only; a stored attribute needs a concrete type.
    NSUndefinedAttributeType = 0,
    NSInteger16AttributeType = 100,
    NSInteger32AttributeType = 200,
    NSInteger64AttributeType = 300,
    NSDecimalAttributeType = 400,
    NSDoubleAttributeType = 500,
    NSFloatAttributeType = 600,
    NSStringAttributeType = 700,
    NSBooleanAttributeType = 800,
    NSDateAttributeType = 900,
    NSBinaryDataAttributeType = 1000,
    // Values pass through the transformer named by valueTransformerName on their way to and from
    // stored data.
    NSTransformableAttributeType = 1800,
};

typedef NSUInteger NSManagedObjectContextConcurrencyType;
enum {
    // Leaves threading to the caller: use the context only on the thread that created it, and
    // don't call performBlock: on it.
    NSConfinementConcurrencyType = 0,
    // Reach this context and its objects through performBlock: or performBlockAndWait:, which run
    // on its private queue.
    NSPrivateQueueConcurrencyType = 1,
    NSMainQueueConcurrencyType = 2,
};

@class NSEntityDescription, NSManagedObjectModel;

@interface NSPropertyDescription : NSObject <NSCopying, NSCoding>
- (NSEntityDescription *)entity;
- (NSString *)renamingIdentifier;
- (void)setRenamingIdentifier:(NSString *)identifier;
- (NSString *)versionHashModifier;
- (void)setVersionHashModifier:(NSString *)modifier;
- (NSArray *)validationPredicates;
- (NSArray *)validationWarnings;
- (void)setValidationPredicates:(NSArray *)predicates withValidationWarnings:(NSArray *)warnings;
- (NSData *)versionHash;
- (NSString *)name;
- (void)setName:(NSString *)name;
- (BOOL)isOptional;
- (void)setOptional:(BOOL)flag;
- (BOOL)isTransient;
- (void)setTransient:(BOOL)flag;
- (BOOL)isIndexed;
- (void)setIndexed:(BOOL)flag;
- (NSDictionary *)userInfo;
- (void)setUserInfo:(NSDictionary *)info;
// The version hash covers what affects storage and leaves out userInfo and validation predicates.
// Set versionHashModifier to force a new hash when only the meaning of the stored data changed.
// renamingIdentifier links a renamed property to its old name for inferred migration.
@end

@interface NSAttributeDescription : NSPropertyDescription
- (NSAttributeType)attributeType;
- (void)setAttributeType:(NSAttributeType)type;
- (NSString *)attributeValueClassName;
- (void)setAttributeValueClassName:(NSString *)name;
- (id)defaultValue;
- (void)setDefaultValue:(id)value;
- (NSString *)valueTransformerName;
- (void)setValueTransformerName:(NSString *)name;
- (BOOL)allowsExternalBinaryDataStorage;
- (void)setAllowsExternalBinaryDataStorage:(BOOL)flag;
// External storage is a permission, not an order: the store decides for each binary value whether
// to put it in a separate file.
@end

@interface NSEntityDescription : NSObject <NSCopying, NSCoding, NSFastEnumeration>
- (NSManagedObjectModel *)managedObjectModel;
- (BOOL)isKindOfEntity:(NSEntityDescription *)entity;
- (NSDictionary *)subentitiesByName;
- (NSDictionary *)relationshipsByName;
- (NSArray *)relationshipsWithDestinationEntity:(NSEntityDescription *)entity;
- (NSString *)renamingIdentifier;
- (void)setRenamingIdentifier:(NSString *)identifier;
- (NSArray *)compoundIndexes;
- (NSData *)versionHash;
- (void)setCompoundIndexes:(NSArray *)indexes;
+ (NSEntityDescription *)entityForName:(NSString *)name inManagedObjectContext:(NSManagedObjectContext *)context;
+ (id)insertNewObjectForEntityForName:(NSString *)name inManagedObjectContext:(NSManagedObjectContext *)context;
- (NSString *)name;
- (void)setName:(NSString *)name;
- (NSString *)managedObjectClassName;
- (void)setManagedObjectClassName:(NSString *)name;
- (NSString *)versionHashModifier;
- (void)setVersionHashModifier:(NSString *)modifier;
- (NSArray *)properties;
- (void)setProperties:(NSArray *)properties;
- (NSDictionary *)attributesByName;
- (NSDictionary *)propertiesByName;
- (NSDictionary *)userInfo;
- (void)setUserInfo:(NSDictionary *)info;
- (BOOL)isAbstract;
- (void)setAbstract:(BOOL)flag;
- (NSEntityDescription *)superentity;
- (NSArray *)subentities;
- (void)setSubentities:(NSArray *)entities;
// The two class methods find the entity by name in the model behind the context's coordinator, so
// the context must be connected first. An abstract entity can't have instances of its own, only of
// its subentities.
@end

@class NSFetchRequest;

// Can be changed only until a coordinator uses it; after that the setters raise, so finish
// building first or edit a copy.
@interface NSManagedObjectModel : NSObject <NSCopying, NSCoding, NSFastEnumeration>
- (NSArray *)configurations;
+ (NSManagedObjectModel *)mergedModelFromBundles:(NSArray *)bundles forStoreMetadata:(NSDictionary *)metadata;
+ (NSManagedObjectModel *)modelByMergingModels:(NSArray *)models forStoreMetadata:(NSDictionary *)metadata;
- (NSDictionary *)entityVersionHashesByName;
- (BOOL)isConfiguration:(NSString *)configuration compatibleWithStoreMetadata:(NSDictionary *)metadata;
- (NSArray *)entitiesForConfiguration:(NSString *)configuration;
- (void)setEntities:(NSArray *)entities forConfiguration:(NSString *)configuration;
- (NSFetchRequest *)fetchRequestTemplateForName:(NSString *)name;
- (void)setFetchRequestTemplate:(NSFetchRequest *)request forName:(NSString *)name;
- (NSDictionary *)fetchRequestTemplatesByName;
- (NSFetchRequest *)fetchRequestFromTemplateWithName:(NSString *)name substitutionVariables:(NSDictionary *)variables;
- (NSDictionary *)localizationDictionary;
- (void)setLocalizationDictionary:(NSDictionary *)dictionary;
+ (NSManagedObjectModel *)mergedModelFromBundles:(NSArray *)bundles;
+ (NSManagedObjectModel *)modelByMergingModels:(NSArray *)models;
- (id)initWithContentsOfURL:(NSURL *)url;
- (NSArray *)entities;
- (void)setEntities:(NSArray *)entities;
- (NSSet *)versionIdentifiers;
- (void)setVersionIdentifiers:(NSSet *)identifiers;
- (NSDictionary *)entitiesByName;
// Configurations name subsets of entities so that separate stores can hold them. Substituting
// variables returns a filled-in copy of a fetch template and leaves the template as it was.
@end

@interface NSFetchRequest : NSObject <NSCopying, NSCoding>
- (NSFetchRequestResultType)resultType;
- (void)setResultType:(NSFetchRequestResultType)type;
- (BOOL)includesPendingChanges;
- (void)setIncludesPendingChanges:(BOOL)flag;
- (BOOL)includesPropertyValues;
- (void)setIncludesPropertyValues:(BOOL)flag;
- (BOOL)includesSubentities;
- (void)setIncludesSubentities:(BOOL)flag;
- (BOOL)returnsDistinctResults;
- (void)setReturnsDistinctResults:(BOOL)flag;
- (BOOL)shouldRefreshRefetchedObjects;
- (void)setShouldRefreshRefetchedObjects:(BOOL)flag;
- (NSArray *)propertiesToFetch;
- (void)setPropertiesToFetch:(NSArray *)properties;
- (NSArray *)propertiesToGroupBy;
- (void)setPropertiesToGroupBy:(NSArray *)properties;
- (NSPredicate *)havingPredicate;
- (void)setHavingPredicate:(NSPredicate *)predicate;
- (NSArray *)relationshipKeyPathsForPrefetching;
- (void)setRelationshipKeyPathsForPrefetching:(NSArray *)keyPaths;
- (NSArray *)affectedStores;
- (void)setAffectedStores:(NSArray *)stores;
+ (id)fetchRequestWithEntityName:(NSString *)name;
- (id)initWithEntityName:(NSString *)name;
- (NSEntityDescription *)entity;
- (void)setEntity:(NSEntityDescription *)entity;
- (NSString *)entityName;
- (void)setEntityName:(NSString *)name;
- (NSPredicate *)predicate;
- (void)setPredicate:(NSPredicate *)predicate;
- (NSArray *)sortDescriptors;
- (void)setSortDescriptors:(NSArray *)descriptors;
- (NSUInteger)fetchLimit;
- (void)setFetchLimit:(NSUInteger)limit;
- (NSUInteger)fetchOffset;
- (void)setFetchOffset:(NSUInteger)offset;
- (NSUInteger)fetchBatchSize;
- (void)setFetchBatchSize:(NSUInteger)size;
- (BOOL)returnsObjectsAsFaults;
- (void)setReturnsObjectsAsFaults:(BOOL)flag;
// Offset applies before limit: with ten matches, offset 4 and limit 3 return the fifth to seventh,
// and limit 0 means no limit. Sort when paging, or the order isn't defined. Batch size doesn't
// shorten the result; it only loads rows in groups as they are touched.
@end

@interface NSPersistentStore : NSObject
- (NSURL *)URL;
- (void)setURL:(NSURL *)url;
- (NSString *)type;
- (void)setType:(NSString *)type;
- (NSDictionary *)options;
- (void)setOptions:(NSDictionary *)options;
- (NSString *)identifier;
- (void)setIdentifier:(NSString *)identifier;
+ (NSDictionary *)metadataForPersistentStoreWithURL:(NSURL *)url error:(NSError **)error;
+ (BOOL)setMetadata:(NSDictionary *)metadata forPersistentStoreWithURL:(NSURL *)url error:(NSError **)error;
- (id)initWithPersistentStoreCoordinator:(NSPersistentStoreCoordinator *)coordinator
                       configurationName:(NSString *)configuration
                                     URL:(NSURL *)url
                                 options:(NSDictionary *)options;
- (NSPersistentStoreCoordinator *)persistentStoreCoordinator;
- (NSString *)configurationName;
- (BOOL)isReadOnly;
- (void)setReadOnly:(BOOL)flag;
- (NSDictionary *)metadata;
- (void)setMetadata:(NSDictionary *)metadata;
- (BOOL)loadMetadata:(NSError **)error;
- (void)didAddToPersistentStoreCoordinator:(NSPersistentStoreCoordinator *)coordinator;
- (void)willRemoveFromPersistentStoreCoordinator:(NSPersistentStoreCoordinator *)coordinator;
// The class-level metadata methods work on a store file without adding it to a coordinator. A
// store subclass must set up its metadata, including type and UUID, in loadMetadata:.
@end

@interface NSManagedObject : NSObject
- (id)initWithEntity:(NSEntityDescription *)entity insertIntoManagedObjectContext:(NSManagedObjectContext *)context;
- (NSEntityDescription *)entity;
- (NSManagedObjectContext *)managedObjectContext;
- (id)primitiveValueForKey:(NSString *)key;
- (void)setPrimitiveValue:(id)value forKey:(NSString *)key;
- (BOOL)isInserted;
- (BOOL)isUpdated;
- (BOOL)isDeleted;
- (BOOL)hasChanges;
+ (BOOL)contextShouldIgnoreUnmodeledPropertyChanges;
- (NSDictionary *)changedValues;
- (NSDictionary *)committedValuesForKeys:(NSArray *)keys;
- (BOOL)validateForInsert:(NSError **)error;
- (BOOL)validateForUpdate:(NSError **)error;
- (BOOL)validateForDelete:(NSError **)error;
- (void)awakeFromInsert;
- (void)awakeFromFetch;
- (void)awakeFromSnapshotEvents:(NSSnapshotEventType)events;
- (void)willSave;
- (void)didSave;
- (void)prepareForDeletion;
- (void)willTurnIntoFault;
- (void)didTurnIntoFault;
- (void)willAccessValueForKey:(NSString *)key;
- (void)didAccessValueForKey:(NSString *)key;
- (BOOL)isFault;
- (NSUInteger)faultingState;
// awakeFromInsert runs once in an object's life and awakeFromFetch each time a fault is filled, so
// set initial values in the first and recompute transient ones in the second. Primitive accessors
// skip change notification. In willSave, compare before setting a property, because each set marks
// the object dirty and calls willSave again.
@end

@interface NSPersistentStoreCoordinator : NSObject <NSLocking>
+ (NSDictionary *)registeredStoreTypes;
+ (NSDictionary *)metadataForPersistentStoreOfType:(NSString *)type URL:(NSURL *)url error:(NSError **)error;
+ (BOOL)setMetadata:(NSDictionary *)metadata forPersistentStoreOfType:(NSString *)type URL:(NSURL *)url error:(NSError **)error;
+ (void)registerStoreClass:(Class)storeClass forStoreType:(NSString *)storeType;
- (BOOL)removePersistentStore:(NSPersistentStore *)store error:(NSError **)error;
- (NSURL *)URLForPersistentStore:(NSPersistentStore *)store;
- (BOOL)setURL:(NSURL *)url forPersistentStore:(NSPersistentStore *)store;
- (NSDictionary *)metadataForPersistentStore:(NSPersistentStore *)store;
- (void)setMetadata:(NSDictionary *)metadata forPersistentStore:(NSPersistentStore *)store;
- (id)executeRequest:(id)request withContext:(NSManagedObjectContext *)context error:(NSError **)error;
- (BOOL)tryLock;
- (id)initWithManagedObjectModel:(NSManagedObjectModel *)model;
- (NSManagedObjectModel *)managedObjectModel;
- (NSPersistentStore *)addPersistentStoreWithType:(NSString *)type
                                    configuration:(NSString *)configuration
                                              URL:(NSURL *)url
                                          options:(NSDictionary *)options
                                            error:(NSError **)error;
- (NSArray *)persistentStores;
- (NSPersistentStore *)persistentStoreForURL:(NSURL *)url;
// Metadata can be read before a store is added and tested with the model's
// isConfiguration:compatibleWithStoreMetadata:. Adding a store returns nil on failure, and a nil
// configuration means all entities.
@end

@interface NSManagedObjectContext : NSObject <NSLocking>
- (NSManagedObjectContextConcurrencyType)concurrencyType;
- (NSManagedObjectContext *)parentContext;
- (void)setParentContext:(NSManagedObjectContext *)parent;
- (void)processPendingChanges;
- (void)rollback;
- (void)reset;
- (void)refreshObject:(NSManagedObject *)object mergeChanges:(BOOL)flag;
- (void)mergeChangesFromContextDidSaveNotification:(NSNotification *)notification;
- (void)undo;
- (void)redo;
- (id)undoManager;
- (void)setUndoManager:(id)manager;
- (id)mergePolicy;
- (void)setMergePolicy:(id)policy;
- (NSMutableDictionary *)userInfo;
- (NSTimeInterval)stalenessInterval;
- (void)setStalenessInterval:(NSTimeInterval)interval;
- (BOOL)propagatesDeletesAtEndOfEvent;
- (void)setPropagatesDeletesAtEndOfEvent:(BOOL)flag;
- (BOOL)retainsRegisteredObjects;
- (void)setRetainsRegisteredObjects:(BOOL)flag;
- (void)detectConflictsForObject:(NSManagedObject *)object;
- (void)assignObject:(id)object toPersistentStore:(NSPersistentStore *)store;
- (BOOL)tryLock;
- (id)initWithConcurrencyType:(NSManagedObjectContextConcurrencyType)type;
- (NSPersistentStoreCoordinator *)persistentStoreCoordinator;
- (void)setPersistentStoreCoordinator:(NSPersistentStoreCoordinator *)coordinator;
- (void)performBlock:(void (^)(void))block;
- (void)performBlockAndWait:(void (^)(void))block;
- (void)insertObject:(NSManagedObject *)object;
- (void)deleteObject:(NSManagedObject *)object;
- (BOOL)hasChanges;
- (NSSet *)insertedObjects;
- (NSSet *)updatedObjects;
- (NSSet *)deletedObjects;
- (NSSet *)registeredObjects;
- (BOOL)save:(NSError **)error;
- (NSArray *)executeFetchRequest:(NSFetchRequest *)request error:(NSError **)error;
- (NSUInteger)countForFetchRequest:(NSFetchRequest *)request error:(NSError **)error;
// Saving a child context moves changes only to its parent; they reach the store when the root
// context saves. A failed fetch returns nil, whereas no matches gives an empty array, and a failed
// count returns NSNotFound. After reset, objects fetched earlier must not be used.
@end
