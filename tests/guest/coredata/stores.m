/* Stores are added only where the guest file system maps their URL; a save with changes and no
   store fails and keeps them; the coordinator's stores and the context's sets of objects. */
#import "cases.h"

static NSManagedObjectModel *model(void) {
    return model_of(@[ entity_named(@"Note", nil, @[ attribute(@"text", NSStringAttributeType) ]) ]);
}

static NSString *in_documents(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static NSString *listing(void) {
    NSArray *names = [[NSFileManager defaultManager] contentsOfDirectoryAtPath:in_documents(@"") error:NULL];
    return [[names sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@","];
}

static NSManagedObjectContext *context_of(NSPersistentStoreCoordinator *psc) {
    NSManagedObjectContext *c = [[[NSManagedObjectContext alloc] init] autorelease];
    [c setPersistentStoreCoordinator:psc];
    return c;
}

/* Inserts a note and saves: the result, the error and whether the changes stayed. */
static void save_one(const char *label, NSManagedObjectContext *c) {
    [[NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:c] setValue:@"kept" forKey:@"text"];
    NSError *e = nil;
    BOOL saved = [c save:&e];
    printf("%s: save %d, %s %d, reason %s, changes kept %d, inserted %u\n", label, (int)saved,
           e ? [[e domain] UTF8String] : "-", (int)[e code], e ? [[[e userInfo] objectForKey:@"reason"] UTF8String] : "-",
           (int)[c hasChanges], (unsigned)[[c insertedObjects] count]);
}

static const char *count_of(NSSet *set) {
    return [[NSString stringWithFormat:@"%u", (unsigned)[set count]] UTF8String];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    for (NSString *f in @[ @"a.sqlite", @"b.sqlite" ]) [[NSFileManager defaultManager] removeItemAtPath:in_documents(f) error:NULL];
    [@"x" writeToFile:in_documents(@"keep.txt") atomically:YES encoding:NSUTF8StringEncoding error:NULL];
    NSString *before = listing();

    NSPersistentStoreCoordinator *none = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    printf("no store added: %u stores\n", (unsigned)[[none persistentStores] count]);
    NSManagedObjectContext *c = context_of(none);
    save_one("  a save", c);
    NSError *e = nil;
    [c save:&e];
    printf("  again: %s\n", [[e localizedDescription] UTF8String]);

    struct { const char *label; NSURL *url; } refused[] = {
        {"an absolute host path", [NSURL fileURLWithPath:@"/tmp/vh-coredata-outside.sqlite"]},
        {"the home folder and ../../..", [NSURL fileURLWithPath:[NSHomeDirectory() stringByAppendingPathComponent:@"../../../escape.sqlite"]]},
        {"Documents and ../../../..", [NSURL fileURLWithPath:[in_documents(@"") stringByAppendingPathComponent:@"../../../../escape.sqlite"]]},
        {"a URL of another scheme", [NSURL URLWithString:@"http://example.com/remote.sqlite"]},
    };
    for (unsigned i = 0; i < sizeof refused / sizeof refused[0]; i++) {
        for (NSString *type in @[ NSSQLiteStoreType, NSBinaryStoreType ]) {
            NSPersistentStoreCoordinator *p = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
            NSError *error = nil;
            id store = [p addPersistentStoreWithType:type configuration:nil URL:refused[i].url options:nil error:&error];
            printf("%s (%s): store %s, %s %d, %u stores\n", refused[i].label, [type UTF8String], store ? "added" : "nil",
                   [[error domain] UTF8String], (int)[error code], (unsigned)[[p persistentStores] count]);
            save_one("  then", context_of(p));
        }
    }
    NSPersistentStoreCoordinator *memory = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    id inMemory = [memory addPersistentStoreWithType:NSInMemoryStoreType configuration:nil URL:refused[0].url options:nil error:NULL];
    printf("an in-memory store with such a URL: %s, %u stores\n", inMemory ? "added" : "nil", (unsigned)[[memory persistentStores] count]);
    save_one("  its save", context_of(memory));
    printf("Documents unchanged: %d\n", [listing() isEqual:before]);

    /* A refused add beside a store that was added: the save goes to the store. */
    NSPersistentStoreCoordinator *mixed = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    NSURL *aURL = [NSURL fileURLWithPath:in_documents(@"a.sqlite")];
    NSURL *bURL = [NSURL fileURLWithPath:in_documents(@"b.sqlite")];
    NSPersistentStore *a = [mixed addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:aURL options:nil error:NULL];
    [mixed addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:refused[1].url options:nil error:NULL];
    printf("one store added and one refused: %u stores\n", (unsigned)[[mixed persistentStores] count]);
    save_one("  a save", context_of(mixed));
    printf("  a.sqlite written: %d\n", (int)[[NSFileManager defaultManager] fileExistsAtPath:in_documents(@"a.sqlite")]);

    /* A store whose folder the app turns into a link out of the sandbox after the add: the save
       cannot write it, fails and keeps the changes. */
    [[NSFileManager defaultManager] removeItemAtPath:in_documents(@"later") error:NULL];
    NSManagedObjectContext *moved = context_for(model(), NSSQLiteStoreType, [NSURL fileURLWithPath:in_documents(@"later/x.sqlite")]);
    printf("a store whose folder becomes a link to /etc: %u stores, link made %d\n",
           (unsigned)[[[moved persistentStoreCoordinator] persistentStores] count],
           (int)[[NSFileManager defaultManager] createSymbolicLinkAtPath:in_documents(@"later") withDestinationPath:@"/etc" error:NULL]);
    [[NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:moved] setValue:@"kept" forKey:@"text"];
    NSError *movedError = nil;
    printf("  save %d, %s %d, changes kept %d\n", (int)[moved save:&movedError], [[movedError domain] UTF8String],
           (int)[movedError code], (int)[moved hasChanges]);
    [[NSFileManager defaultManager] removeItemAtPath:in_documents(@"later") error:NULL];

    /* The coordinator's stores, in the order added, and the store's URL, type and identifier. */
    NSPersistentStore *b = [mixed addPersistentStoreWithType:NSBinaryStoreType configuration:nil URL:bURL options:nil error:NULL];
    NSArray *stores = [mixed persistentStores];
    printf("stores: %u, first %d, second %d\n", (unsigned)[stores count], [stores objectAtIndex:0] == a, [stores objectAtIndex:1] == b);
    printf("  types %s %s, URLs %s %s\n", [[a type] UTF8String], [[b type] UTF8String], [[[a URL] lastPathComponent] UTF8String],
           [[[b URL] lastPathComponent] UTF8String]);
    printf("  identifiers: %u characters, distinct %d, stable %d\n", (unsigned)[[a identifier] length],
           ![[a identifier] isEqual:[b identifier]], [[a identifier] isEqual:[[[mixed persistentStores] objectAtIndex:0] identifier]]);
    printf("  for an equal URL: %s; for another: %s; for nil: %s\n",
           [mixed persistentStoreForURL:[NSURL fileURLWithPath:in_documents(@"b.sqlite")]] == b ? "the second" : "wrong",
           [mixed persistentStoreForURL:[NSURL fileURLWithPath:in_documents(@"c.sqlite")]] ? "a store" : "nil",
           [mixed persistentStoreForURL:nil] ? "a store" : "nil");

    /* The context's inserted, updated, deleted and registered objects through a save. */
    NSManagedObjectContext *k = context_for(model(), NSInMemoryStoreType, nil);
    NSManagedObject *one = [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:k];
    NSManagedObject *two = [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:k];
    printf("two inserted: inserted %s (holds both %d), updated %s, deleted %s, registered %s\n", count_of([k insertedObjects]),
           [[k insertedObjects] containsObject:one] && [[k insertedObjects] containsObject:two], count_of([k updatedObjects]),
           count_of([k deletedObjects]), count_of([k registeredObjects]));
    [k save:NULL];
    printf("saved: inserted %s, registered %s\n", count_of([k insertedObjects]), count_of([k registeredObjects]));
    [one setValue:@"changed" forKey:@"text"];
    [k deleteObject:two];
    printf("one changed, one deleted: updated %s (the changed %d), deleted %s (the deleted %d), registered %s\n",
           count_of([k updatedObjects]), [[k updatedObjects] containsObject:one], count_of([k deletedObjects]),
           [[k deletedObjects] containsObject:two], count_of([k registeredObjects]));
    [k save:NULL];
    printf("saved again: updated %s, deleted %s, registered %s (the kept %d)\n", count_of([k updatedObjects]),
           count_of([k deletedObjects]), count_of([k registeredObjects]), [[k registeredObjects] containsObject:one]);
    NSManagedObjectContext *fresh = [[[NSManagedObjectContext alloc] init] autorelease];
    printf("a context without a coordinator: registered %s, inserted %s\n", count_of([fresh registeredObjects]),
           count_of([fresh insertedObjects]));
    [pool release];
    return 0;
}
