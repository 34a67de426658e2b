// Core Data: models built in code or read from compiled model files, managed objects, fetch
// requests, contexts and the store coordinator.
#import <Foundation/Foundation.h>

@class NSManagedObjectContext, NSPersistentStoreCoordinator;

extern NSString *const NSManagedObjectContextDidSaveNotification;
extern NSString *const NSInsertedObjectsKey;
extern NSString *const NSUpdatedObjectsKey;
extern NSString *const NSDeletedObjectsKey;
extern NSString *const NSInMemoryStoreType;
extern NSString *const NSSQLiteStoreType;
extern NSString *const NSBinaryStoreType;

typedef NSUInteger NSAttributeType;
enum {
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
    NSTransformableAttributeType = 1800,
};

typedef NSUInteger NSManagedObjectContextConcurrencyType;
enum {
    NSConfinementConcurrencyType = 0,
    NSPrivateQueueConcurrencyType = 1,
    NSMainQueueConcurrencyType = 2,
};

@interface NSPropertyDescription : NSObject <NSCopying>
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
@end

@interface NSEntityDescription : NSObject <NSCopying>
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
@end

@interface NSManagedObjectModel : NSObject <NSCopying>
+ (NSManagedObjectModel *)mergedModelFromBundles:(NSArray *)bundles;
+ (NSManagedObjectModel *)modelByMergingModels:(NSArray *)models;
- (id)initWithContentsOfURL:(NSURL *)url;
- (NSArray *)entities;
- (void)setEntities:(NSArray *)entities;
- (NSSet *)versionIdentifiers;
- (void)setVersionIdentifiers:(NSSet *)identifiers;
- (NSDictionary *)entitiesByName;
@end

@interface NSFetchRequest : NSObject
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
@end

@interface NSPersistentStoreCoordinator : NSObject
- (id)initWithManagedObjectModel:(NSManagedObjectModel *)model;
- (NSManagedObjectModel *)managedObjectModel;
- (NSPersistentStore *)addPersistentStoreWithType:(NSString *)type
                                    configuration:(NSString *)configuration
                                              URL:(NSURL *)url
                                          options:(NSDictionary *)options
                                            error:(NSError **)error;
- (NSArray *)persistentStores;
- (NSPersistentStore *)persistentStoreForURL:(NSURL *)url;
@end

@interface NSManagedObjectContext : NSObject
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
@end
