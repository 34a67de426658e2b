/* Changes and their notices: the objects-did-change, will-save and store notifications with
   their user-info keys, the objects' save hooks, validation errors, rollback, refresh, committed
   and changed values, child contexts, fetch result types, request copies and archives, model
   configurations and templates, and the exported constants. */
#import "cases.h"

static NSMutableArray *heard;

@interface Item : NSManagedObject
@property (nonatomic, retain) NSString *name;
@property (nonatomic, retain) NSNumber *rank;
@end
@implementation Item
@dynamic name, rank;
- (void)awakeFromInsert {
    [super awakeFromInsert];
    [heard addObject:@"awakeFromInsert"];
}
- (void)awakeFromFetch {
    [super awakeFromFetch];
    [heard addObject:[NSString stringWithFormat:@"awakeFromFetch %@", [self name]]];
    [self setRank:@99];  /* not a change: a fetch is not the app's edit */
}
- (void)willSave {
    [heard addObject:[NSString stringWithFormat:@"willSave %@", [self name]]];
}
- (void)didSave {
    [heard addObject:[NSString stringWithFormat:@"didSave %@", [self name]]];
}
- (void)prepareForDeletion {
    [heard addObject:[NSString stringWithFormat:@"prepareForDeletion %@", [self name]]];
}
- (void)awakeFromSnapshotEvents:(NSSnapshotEventType)events {
    [heard addObject:[NSString stringWithFormat:@"snapshot events %u %@", (unsigned)events, [self name]]];
}
@end

/* The names of the objects, sorted, joined by commas. */
static NSString *names(id collection) {
    NSMutableArray *parts = [NSMutableArray array];
    for (id o in collection) [parts addObject:[o valueForKey:@"name"] ?: @"nil"];
    return [[parts sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@","];
}

static const char *drain_heard(void) {
    NSString *s = [heard componentsJoinedByString:@"; "];
    [heard removeAllObjects];
    return [s UTF8String];
}

@interface Listener : NSObject
@end
@implementation Listener
- (void)heard:(NSNotification *)n {
    NSDictionary *info = [n userInfo];
    NSMutableArray *parts = [NSMutableArray array];
    for (NSString *key in [[info allKeys] sortedArrayUsingSelector:@selector(compare:)]) {
        id v = [info objectForKey:key];
        if ([v isKindOfClass:[NSSet class]] && [[v anyObject] isKindOfClass:[NSManagedObject class]])
            [parts addObject:[NSString stringWithFormat:@"%@=%@", key, names(v)]];
        else if ([v isKindOfClass:[NSSet class]] || [v isKindOfClass:[NSArray class]])
            [parts addObject:[NSString stringWithFormat:@"%@=%u", key, (unsigned)[v count]]];
        else
            [parts addObject:[NSString stringWithFormat:@"%@=%@", key, [v class]]];
    }
    NSString *name = [[n name] stringByReplacingOccurrencesOfString:@"NSManagedObjectContext" withString:@""];
    [heard addObject:[NSString stringWithFormat:@"%@ {%@}", name, [parts componentsJoinedByString:@" "]]];
}
@end

static NSEntityDescription *item_entity;

static Item *make(NSManagedObjectContext *c, NSString *name, int rank) {
    Item *t = [NSEntityDescription insertNewObjectForEntityForName:@"Item" inManagedObjectContext:c];
    [t setName:name];
    [t setRank:[NSNumber numberWithInt:rank]];
    return t;
}

static NSString *error_text(NSError *e) {
    if (!e) return @"no error";
    NSMutableArray *parts = [NSMutableArray arrayWithObject:[NSString stringWithFormat:@"%@ %d", [e domain], (int)[e code]]];
    NSDictionary *info = [e userInfo];
    if ([info objectForKey:NSValidationKeyErrorKey])
        [parts addObject:[NSString stringWithFormat:@"key %@ object %@", [info objectForKey:NSValidationKeyErrorKey],
                                                    [[info objectForKey:NSValidationObjectErrorKey] name]]];
    for (NSError *d in [info objectForKey:NSDetailedErrorsKey])
        [parts addObject:[NSString stringWithFormat:@"[%d %@]", (int)[d code], [[d userInfo] objectForKey:NSValidationKeyErrorKey]]];
    return [parts componentsJoinedByString:@" "];
}

static void constants(void) {
    struct { const char *symbol; NSString *value; } table[] = {
        {"NSManagedObjectContextObjectsDidChangeNotification", NSManagedObjectContextObjectsDidChangeNotification},
        {"NSManagedObjectContextWillSaveNotification", NSManagedObjectContextWillSaveNotification},
        {"NSPersistentStoreCoordinatorStoresDidChangeNotification", NSPersistentStoreCoordinatorStoresDidChangeNotification},
        {"NSPersistentStoreCoordinatorWillRemoveStoreNotification", NSPersistentStoreCoordinatorWillRemoveStoreNotification},
        {"NSRefreshedObjectsKey", NSRefreshedObjectsKey},
        {"NSInvalidatedObjectsKey", NSInvalidatedObjectsKey},
        {"NSInvalidatedAllObjectsKey", NSInvalidatedAllObjectsKey},
        {"NSAddedPersistentStoresKey", NSAddedPersistentStoresKey},
        {"NSRemovedPersistentStoresKey", NSRemovedPersistentStoresKey},
        {"NSUUIDChangedPersistentStoresKey", NSUUIDChangedPersistentStoresKey},
        {"NSDetailedErrorsKey", NSDetailedErrorsKey},
        {"NSValidationObjectErrorKey", NSValidationObjectErrorKey},
        {"NSValidationKeyErrorKey", NSValidationKeyErrorKey},
        {"NSValidationPredicateErrorKey", NSValidationPredicateErrorKey},
        {"NSValidationValueErrorKey", NSValidationValueErrorKey},
        {"NSAffectedStoresErrorKey", NSAffectedStoresErrorKey},
        {"NSAffectedObjectsErrorKey", NSAffectedObjectsErrorKey},
        {"NSPersistentStoreSaveConflictsErrorKey", NSPersistentStoreSaveConflictsErrorKey},
        {"NSSQLiteErrorDomain", NSSQLiteErrorDomain},
        {"NSStoreTypeKey", NSStoreTypeKey},
        {"NSStoreUUIDKey", NSStoreUUIDKey},
        {"NSStoreModelVersionHashesKey", NSStoreModelVersionHashesKey},
        {"NSStoreModelVersionIdentifiersKey", NSStoreModelVersionIdentifiersKey},
        {"NSPersistentStoreOSCompatibility", NSPersistentStoreOSCompatibility},
        {"NSReadOnlyPersistentStoreOption", NSReadOnlyPersistentStoreOption},
        {"NSPersistentStoreTimeoutOption", NSPersistentStoreTimeoutOption},
        {"NSSQLitePragmasOption", NSSQLitePragmasOption},
        {"NSSQLiteAnalyzeOption", NSSQLiteAnalyzeOption},
        {"NSSQLiteManualVacuumOption", NSSQLiteManualVacuumOption},
        {"NSIgnorePersistentStoreVersioningOption", NSIgnorePersistentStoreVersioningOption},
        {"NSMigratePersistentStoresAutomaticallyOption", NSMigratePersistentStoresAutomaticallyOption},
        {"NSInferMappingModelAutomaticallyOption", NSInferMappingModelAutomaticallyOption},
        {"NSPersistentStoreFileProtectionKey", NSPersistentStoreFileProtectionKey},
        {"NSPersistentStoreUbiquitousContentNameKey", NSPersistentStoreUbiquitousContentNameKey},
        {"NSPersistentStoreUbiquitousContentURLKey", NSPersistentStoreUbiquitousContentURLKey},
    };
    for (size_t i = 0; i < sizeof table / sizeof table[0]; i++) printf("%s = %s\n", table[i].symbol, [table[i].value UTF8String]);
    printf("merge policies distinct: %d\n",
           (int)([[NSSet setWithObjects:NSErrorMergePolicy, NSMergeByPropertyStoreTrumpMergePolicy,
                                        NSMergeByPropertyObjectTrumpMergePolicy, NSOverwriteMergePolicy,
                                        NSRollbackMergePolicy, nil] count] == 5));
    printf("NSCoreDataVersionNumber %.1f\n", NSCoreDataVersionNumber);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    heard = [[NSMutableArray alloc] init];
    constants();

    NSAttributeDescription *name = attribute(@"name", NSStringAttributeType);
    NSAttributeDescription *rank = attribute(@"rank", NSInteger32AttributeType);
    item_entity = entity_named(@"Item", @"Item", @[ name, rank ]);
    NSAttributeDescription *code = attribute(@"code", NSStringAttributeType);
    [code setOptional:NO];
    NSAttributeDescription *size = attribute(@"size", NSInteger32AttributeType);
    [size setOptional:NO];
    NSAttributeDescription *kind = attribute(@"kind", NSStringAttributeType);
    [kind setOptional:NO];
    [kind setDefaultValue:@"plain"];
    NSEntityDescription *strict = entity_named(@"Strict", nil, @[ attribute(@"name", NSStringAttributeType), code, size, kind ]);
    NSManagedObjectModel *model = model_of(@[ item_entity, strict ]);

    printf("back references: %s %s, kind of itself %d\n", [[[name entity] name] UTF8String],
           [item_entity managedObjectModel] == model ? "model" : "other", (int)[item_entity isKindOfEntity:item_entity]);
    printf("relationships: %u, fast enumeration:", (unsigned)[[item_entity relationshipsByName] count]);
    for (NSPropertyDescription *p in item_entity) printf(" %s", [[p name] UTF8String]);
    for (NSEntityDescription *e in model) printf(" %s", [[e name] UTF8String]);
    printf("\n");

    NSPersistentStoreCoordinator *psc = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model] autorelease];
    Listener *l = [[Listener alloc] init];
    NSNotificationCenter *nc = [NSNotificationCenter defaultCenter];
    [nc addObserver:l selector:@selector(heard:) name:NSPersistentStoreCoordinatorStoresDidChangeNotification object:nil];
    [nc addObserver:l selector:@selector(heard:) name:NSPersistentStoreCoordinatorWillRemoveStoreNotification object:nil];
    NSPersistentStore *spare = [psc addPersistentStoreWithType:NSInMemoryStoreType configuration:nil URL:nil options:nil error:NULL];
    NSPersistentStore *store = [psc addPersistentStoreWithType:NSInMemoryStoreType configuration:nil URL:nil
                                                      options:@{NSReadOnlyPersistentStoreOption : @NO} error:NULL];
    printf("stores: %s; configuration %s, coordinator %d, read-only %d, metadata type %s\n", drain_heard(),
           [[store configurationName] UTF8String], [store persistentStoreCoordinator] == psc, (int)[store isReadOnly],
           [[[psc metadataForPersistentStore:store] objectForKey:NSStoreTypeKey] UTF8String]);
    printf("remove spare: %d; %s; stores now %u\n", (int)[psc removePersistentStore:spare error:NULL], drain_heard(),
           (unsigned)[[psc persistentStores] count]);
    printf("registered types: %s\n",
           [[[[[NSPersistentStoreCoordinator registeredStoreTypes] allKeys] sortedArrayUsingSelector:@selector(compare:)]
               componentsJoinedByString:@","] UTF8String]);
    [nc removeObserver:l];

    NSManagedObjectContext *c = [[[NSManagedObjectContext alloc] init] autorelease];
    [c setPersistentStoreCoordinator:psc];
    printf("defaults: merge policy error %d, staleness %.1f, propagates %d, retains %d, undo %s, type %u\n",
           [c mergePolicy] == NSErrorMergePolicy, [c stalenessInterval], (int)[c propagatesDeletesAtEndOfEvent],
           (int)[c retainsRegisteredObjects], [c undoManager] ? "set" : "nil", (unsigned)[c concurrencyType]);
    [c setMergePolicy:NSMergeByPropertyObjectTrumpMergePolicy];
    [c setStalenessInterval:2.5];
    [[c userInfo] setObject:@"kept" forKey:@"note"];
    printf("settings kept: %d %.1f %s\n", [c mergePolicy] == NSMergeByPropertyObjectTrumpMergePolicy, [c stalenessInterval],
           [[[c userInfo] objectForKey:@"note"] UTF8String]);
    [c setRetainsRegisteredObjects:YES];
    NSManagedObjectContext *unarchived =
        [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:c]];
    printf("archived and back: class %s, policy %d, staleness %.1f, retains %d, propagates %d, coordinator %s, "
           "user info %u keys, type %u\n",
           [NSStringFromClass([unarchived class]) UTF8String], [[unarchived mergePolicy] isEqual:NSMergeByPropertyObjectTrumpMergePolicy],
           [unarchived stalenessInterval], (int)[unarchived retainsRegisteredObjects], (int)[unarchived propagatesDeletesAtEndOfEvent],
           [unarchived persistentStoreCoordinator] ? "set" : "nil", (unsigned)[[unarchived userInfo] count],
           (unsigned)[unarchived concurrencyType]);
    [c setRetainsRegisteredObjects:NO];
    printf("lock: try %d, try again on this thread %d\n", (int)[c tryLock], (int)[c tryLock]);
    [c unlock];
    [c unlock];
    [c lock];
    [c unlock];

    [nc addObserver:l selector:@selector(heard:) name:NSManagedObjectContextObjectsDidChangeNotification object:c];
    [nc addObserver:l selector:@selector(heard:) name:NSManagedObjectContextWillSaveNotification object:c];
    [nc addObserver:l selector:@selector(heard:) name:NSManagedObjectContextDidSaveNotification object:c];

    Item *a = make(c, @"a", 1);
    make(c, @"b", 2);
    printf("insert: %s\n", drain_heard());
    [c processPendingChanges];
    printf("process pending: %s\n", drain_heard());
    [c processPendingChanges];
    printf("process again: %s\n", drain_heard());
    printf("changed values of a new object: %u keys\n", (unsigned)[[a changedValues] count]);
    printf("save: %d; %s\n", (int)[c save:NULL], drain_heard());

    [a setRank:@5];
    NSDictionary *changed = [a changedValues];
    printf("after a change: changed %s, committed rank %s\n", [[[changed allKeys] componentsJoinedByString:@","] UTF8String],
           [[[[a committedValuesForKeys:@[ @"rank" ]] objectForKey:@"rank"] description] UTF8String]);
    [c processPendingChanges];
    printf("process pending: %s\n", drain_heard());
    [c deleteObject:a];
    Item *gone = make(c, @"gone", 0);
    [c deleteObject:gone];
    [c processPendingChanges];
    printf("delete: %s\n", drain_heard());
    [c rollback];
    printf("rollback: rank %s, deleted %d, changes %d; %s\n", [[[a rank] description] UTF8String], (int)[a isDeleted],
           (int)[c hasChanges], drain_heard());

    [a setName:@"a2"];
    [c refreshObject:a mergeChanges:YES];
    printf("refresh merging: name %s, updated %d\n", [[a name] UTF8String], (int)[a isUpdated]);
    [c refreshObject:a mergeChanges:NO];
    printf("refresh: name %s, updated %d; %s\n", [[a name] UTF8String], (int)[a isUpdated], drain_heard());

    NSManagedObject *s = [NSEntityDescription insertNewObjectForEntityForName:@"Strict" inManagedObjectContext:c];
    [s setValue:@"s" forKey:@"name"];
    [c processPendingChanges];
    [heard removeAllObjects];
    NSError *error = nil;
    printf("save missing code and size: %d, %s; changes kept %d\n", (int)[c save:&error], [error_text(error) UTF8String],
           (int)[c hasChanges]);
    [s setValue:@"x" forKey:@"code"];
    error = nil;
    printf("save missing size: %d, %s\n", (int)[s validateForInsert:&error], [error_text(error) UTF8String]);
    [s setValue:@3 forKey:@"size"];
    printf("save complete: %d\n", (int)[c save:NULL]);
    [heard removeAllObjects];

    NSManagedObjectContext *child = [[[NSManagedObjectContext alloc] initWithConcurrencyType:NSMainQueueConcurrencyType] autorelease];
    [child setParentContext:c];
    printf("child: parent %d, coordinator %d\n", [child parentContext] == c, [child persistentStoreCoordinator] == psc);
    Item *k = make(child, @"kid", 7);
    NSFetchRequest *all = [NSFetchRequest fetchRequestWithEntityName:@"Item"];
    printf("child sees %s, parent sees %s\n", [names([child executeFetchRequest:all error:NULL]) UTF8String],
           [names([c executeFetchRequest:all error:NULL]) UTF8String]);
    [child deleteObject:[[c executeFetchRequest:[NSFetchRequest fetchRequestWithEntityName:@"Item"] error:NULL] objectAtIndex:1]];
    [heard removeAllObjects];
    printf("child save: %d; parent has changes %d, inserted %s, deleted %s, kid inserted in child %d; %s\n",
           (int)[child save:NULL], (int)[c hasChanges], [names([c insertedObjects]) UTF8String],
           [names([c deletedObjects]) UTF8String], (int)[k isInserted], drain_heard());
    [c save:NULL];
    printf("parent save: store holds %s\n", [names([c executeFetchRequest:all error:NULL]) UTF8String]);
    [heard removeAllObjects];

    /* Objects a context takes over from a store file are fetched into it. */
    NSString *path = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/changes.store"];
    [[NSFileManager defaultManager] removeItemAtPath:path error:NULL];
    NSURL *url = [NSURL fileURLWithPath:path];
    NSManagedObjectContext *writer = context_for(model, NSBinaryStoreType, url);
    make(writer, @"filed", 4);
    [writer save:NULL];
    [heard removeAllObjects];
    NSManagedObjectContext *reader = context_for(model, NSBinaryStoreType, url);
    Item *filed = [[reader executeFetchRequest:all error:NULL] lastObject];
    printf("from the file: %s; rank %s, changes %d\n", drain_heard(), [[[filed rank] description] UTF8String],
           (int)[reader hasChanges]);

    NSManagedObjectContext *other = [[[NSManagedObjectContext alloc] init] autorelease];
    [other setPersistentStoreCoordinator:psc];
    [nc addObserver:l selector:@selector(heard:) name:NSManagedObjectContextObjectsDidChangeNotification object:other];
    make(c, @"late", 8);
    [c save:NULL];
    [heard removeAllObjects];
    NSNotification *saved = [NSNotification notificationWithName:NSManagedObjectContextDidSaveNotification object:c
                                        userInfo:@{NSInsertedObjectsKey : [NSSet setWithObject:k], NSUpdatedObjectsKey : [NSSet set]}];
    [other mergeChangesFromContextDidSaveNotification:saved];
    printf("merge into another context: %s\n", drain_heard());
    [nc removeObserver:l];

    /* Result types, pending changes and distinct results. */
    make(c, @"a", 3);
    NSFetchRequest *r = [NSFetchRequest fetchRequestWithEntityName:@"Item"];
    [r setSortDescriptors:@[ [NSSortDescriptor sortDescriptorWithKey:@"name" ascending:YES] ]];
    [r setResultType:NSCountResultType];
    printf("count result: %s, counted %u\n", [[[[c executeFetchRequest:r error:NULL] lastObject] description] UTF8String],
           (unsigned)[c countForFetchRequest:r error:NULL]);
    [r setResultType:NSDictionaryResultType];
    [r setPropertiesToFetch:@[ @"name" ]];
    printf("dictionaries: %s\n", [[[[c executeFetchRequest:r error:NULL] valueForKey:@"name"] componentsJoinedByString:@","] UTF8String]);
    [r setReturnsDistinctResults:YES];
    printf("distinct: %s\n", [[[[c executeFetchRequest:r error:NULL] valueForKey:@"name"] componentsJoinedByString:@","] UTF8String]);
    [r setPropertiesToFetch:@[ name, rank ]];
    [r setFetchLimit:1];
    NSDictionary *row = [[c executeFetchRequest:r error:NULL] lastObject];
    printf("both properties, limit 1: %s %s of %u keys\n", [[row objectForKey:@"name"] UTF8String],
           [[[row objectForKey:@"rank"] description] UTF8String], (unsigned)[row count]);
    [r setFetchLimit:0];
    [r setResultType:NSManagedObjectResultType];
    [r setIncludesPendingChanges:NO];
    printf("without pending changes: %s\n", [names([c executeFetchRequest:r error:NULL]) UTF8String]);

    /* Requests copied and archived, and templates. */
    [r setPredicate:[NSPredicate predicateWithFormat:@"rank > 5"]];
    [r setFetchBatchSize:20];
    NSFetchRequest *copy = [[r copy] autorelease];
    [r setFetchBatchSize:1];
    printf("copy: %s %s batch %u pending %d\n", [[copy entityName] UTF8String], [[[copy predicate] predicateFormat] UTF8String],
           (unsigned)[copy fetchBatchSize], (int)[copy includesPendingChanges]);
    NSFetchRequest *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:copy]];
    printf("archived: %s batch %u sorts %u faults %d\n", [[back entityName] UTF8String], (unsigned)[back fetchBatchSize],
           (unsigned)[[back sortDescriptors] count], (int)[back returnsObjectsAsFaults]);
    [model setFetchRequestTemplate:copy forName:@"ranked"];
    NSFetchRequest *bound = [model fetchRequestFromTemplateWithName:@"ranked" substitutionVariables:@{}];
    [bound setIncludesPendingChanges:YES];
    printf("template: %s -> %s: %s; templates %u, unknown %s\n", [[[copy predicate] predicateFormat] UTF8String],
           [[[bound predicate] predicateFormat] UTF8String], [names([c executeFetchRequest:bound error:NULL]) UTF8String],
           (unsigned)[[model fetchRequestTemplatesByName] count],
           [model fetchRequestFromTemplateWithName:@"none" substitutionVariables:nil] ? "request" : "nil");
    [model setEntities:@[ item_entity ] forConfiguration:@"Small"];
    printf("configurations %s: Small %u, default %u, other %s\n", [[[model configurations] componentsJoinedByString:@","] UTF8String],
           (unsigned)[[model entitiesForConfiguration:@"Small"] count], (unsigned)[[model entitiesForConfiguration:nil] count],
           [model entitiesForConfiguration:@"Other"] ? "entities" : "nil");
    NSEntityDescription *decoded = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:item_entity]];
    printf("archived entity: %s class %s, properties %s, entity of its first %s\n", [[decoded name] UTF8String],
           [[decoded managedObjectClassName] UTF8String],
           [[[[decoded properties] valueForKey:@"name"] componentsJoinedByString:@","] UTF8String],
           [[[[[decoded properties] objectAtIndex:0] entity] name] UTF8String]);

    /* A damaged archive: a list that is no array and a back reference are left out. */
    NSMutableData *forged = [NSMutableData data];
    NSKeyedArchiver *forger = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:forged] autorelease];
    [forger encodeObject:@{@"name" : @"Bad", @"properties" : @"oops"} forKey:@"NSCoreDataObjectSettings"];
    [forger encodeObject:@{@"superentity" : @1234, @"abstract" : @1} forKey:@"NSCoreDataNumberSettings"];
    [forger finishEncoding];
    NSKeyedUnarchiver *reading = [[[NSKeyedUnarchiver alloc] initForReadingWithData:forged] autorelease];
    NSEntityDescription *bad = [[[NSEntityDescription alloc] initWithCoder:reading] autorelease];
    printf("damaged archive: %s, properties %u, superentity %s, abstract %d\n", [[bad name] UTF8String],
           (unsigned)[[bad properties] count], [bad superentity] ? "set" : "nil", (int)[bad isAbstract]);

    /* Version hashes and the store's metadata, kept in its file. */
    NSEntityDescription *same = entity_named(@"Item", @"Item", @[ attribute(@"name", NSStringAttributeType),
                                                                 attribute(@"rank", NSInteger32AttributeType) ]);
    NSEntityDescription *retyped = entity_named(@"Item", @"Item", @[ attribute(@"name", NSStringAttributeType),
                                                                    attribute(@"rank", NSInteger64AttributeType) ]);
    printf("version hashes: %u bytes, equal descriptions equal %d, another type differs %d, attribute's own differs %d, by name %u\n",
           (unsigned)[[item_entity versionHash] length], (int)[[same versionHash] isEqual:[item_entity versionHash]],
           (int)![[retyped versionHash] isEqual:[item_entity versionHash]],
           (int)![[rank versionHash] isEqual:[[[retyped properties] lastObject] versionHash]],
           (unsigned)[[model entityVersionHashesByName] count]);
    NSError *metaError = nil;
    NSDictionary *meta = [NSPersistentStoreCoordinator metadataForPersistentStoreOfType:NSBinaryStoreType URL:url error:&metaError];
    NSManagedObjectModel *changedModel = model_of(@[ retyped, strict ]);
    printf("file metadata: type %s, uuid kept %d, compatible %d, with another model %d, merged for it %s\n",
           [[meta objectForKey:NSStoreTypeKey] UTF8String],
           (int)[[meta objectForKey:NSStoreUUIDKey] isEqual:[[[[reader persistentStoreCoordinator] persistentStores] lastObject] identifier]],
           (int)[model isConfiguration:nil compatibleWithStoreMetadata:meta],
           (int)[changedModel isConfiguration:nil compatibleWithStoreMetadata:meta],
           [NSManagedObjectModel modelByMergingModels:@[ changedModel ] forStoreMetadata:meta] ? "model" : "nil");
    NSPersistentStore *opened = [[[reader persistentStoreCoordinator] persistentStores] lastObject];
    NSMutableDictionary *mine = [[[[reader persistentStoreCoordinator] metadataForPersistentStore:opened] mutableCopy] autorelease];
    [mine setObject:@"seeded" forKey:@"AppState"];
    [[reader persistentStoreCoordinator] setMetadata:mine forPersistentStore:opened];
    [filed setRank:@5];
    [reader save:NULL];
    NSManagedObjectContext *third = context_for(model, NSSQLiteStoreType, url);
    NSPersistentStore *reopened = [[[third persistentStoreCoordinator] persistentStores] lastObject];
    printf("metadata after a save and a new add: %s, same identifier %d\n",
           [[[reopened metadata] objectForKey:@"AppState"] UTF8String], (int)[[reopened identifier] isEqual:[opened identifier]]);
    NSMutableDictionary *edited = [[meta mutableCopy] autorelease];
    [edited setObject:@"outside" forKey:@"AppState"];
    printf("set in the file: %d, read back %s\n", (int)[NSPersistentStore setMetadata:edited forPersistentStoreWithURL:url error:NULL],
           [[[NSPersistentStore metadataForPersistentStoreWithURL:url error:NULL] objectForKey:@"AppState"] UTF8String]);
    NSURL *nowhere = [NSURL fileURLWithPath:[NSHomeDirectory() stringByAppendingPathComponent:@"Documents/none.store"]];
    metaError = nil;
    printf("no file: metadata %s, %s; set %d\n",
           [NSPersistentStoreCoordinator metadataForPersistentStoreOfType:NSSQLiteStoreType URL:nowhere error:&metaError] ? "dictionary" : "nil",
           [error_text(metaError) UTF8String],
           (int)[NSPersistentStoreCoordinator setMetadata:edited forPersistentStoreOfType:NSSQLiteStoreType URL:nowhere error:NULL]);
    printf("objects still load: %s\n", [names([third executeFetchRequest:all error:NULL]) UTF8String]);

    /* A change on the main thread is announced when the run loop finishes the event. */
    [c processPendingChanges];
    [heard removeAllObjects];
    [nc addObserver:l selector:@selector(heard:) name:NSManagedObjectContextObjectsDidChangeNotification object:c];
    [a setRank:@6];
    make(c, @"evented", 9);
    printf("before the run loop: %s\n", drain_heard());
    for (int i = 0; i < 200 && [heard count] == 0; i++)
        [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
    printf("after a pass: %s\n", drain_heard());
    [nc removeObserver:l];

    [l release];
    [heard release];
    [pool release];
    return 0;
}
