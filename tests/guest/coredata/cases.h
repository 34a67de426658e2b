/* What the Core Data programs share: models built in code and contexts over a coordinator, each
   case printed as one line. */
#import "../keyvalue/cases.h"
#import <CoreData/CoreData.h>

static inline NSAttributeDescription *attribute(NSString *name, NSAttributeType type) {
    NSAttributeDescription *a = [[[NSAttributeDescription alloc] init] autorelease];
    [a setName:name];
    [a setAttributeType:type];
    return a;
}

static inline NSEntityDescription *entity_named(NSString *name, NSString *class_name, NSArray *properties) {
    NSEntityDescription *e = [[[NSEntityDescription alloc] init] autorelease];
    [e setName:name];
    [e setManagedObjectClassName:class_name];
    [e setProperties:properties];
    return e;
}

static inline NSManagedObjectModel *model_of(NSArray *entities) {
    NSManagedObjectModel *m = [[[NSManagedObjectModel alloc] init] autorelease];
    [m setEntities:entities];
    return m;
}

/* A confinement context over a coordinator of the model with one store of the type (at the URL). */
static inline NSManagedObjectContext *context_for(NSManagedObjectModel *model, NSString *type, NSURL *url) {
    NSPersistentStoreCoordinator *psc =
        [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model] autorelease];
    [psc addPersistentStoreWithType:type configuration:nil URL:url options:nil error:NULL];
    NSManagedObjectContext *c = [[[NSManagedObjectContext alloc] init] autorelease];
    [c setPersistentStoreCoordinator:psc];
    return c;
}

static inline NSArray *fetch(NSManagedObjectContext *c, NSString *entity, NSPredicate *p, NSArray *sorts) {
    NSFetchRequest *r = [NSFetchRequest fetchRequestWithEntityName:entity];
    [r setPredicate:p];
    [r setSortDescriptors:sorts];
    return [c executeFetchRequest:r error:NULL];
}

/* The values of one key over the objects, joined by commas. */
static inline const char *joined(NSArray *objects, NSString *key) {
    NSMutableArray *parts = [NSMutableArray array];
    for (id o in objects) {
        id v = [o valueForKey:key];
        [parts addObject:v ? [v description] : @"nil"];
    }
    return [[parts componentsJoinedByString:@","] UTF8String];
}
