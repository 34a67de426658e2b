/* The store file across two runs of one app (-DSTORE_SAVE writes, the plain build reads), and
   store files of other shapes placed by the program itself. */
#import "cases.h"
#include <sqlite3.h>

static NSManagedObjectModel *model(void) {
    NSEntityDescription *record = entity_named(@"Record", nil, @[
        attribute(@"count", NSInteger32AttributeType), attribute(@"ratio", NSDoubleAttributeType),
        attribute(@"flag", NSBooleanAttributeType), attribute(@"title", NSStringAttributeType),
        attribute(@"blob", NSBinaryDataAttributeType), attribute(@"when", NSDateAttributeType),
        attribute(@"extra", NSTransformableAttributeType)
    ]);
    NSEntityDescription *note = entity_named(@"Note", nil, @[ attribute(@"text", NSStringAttributeType) ]);
    return model_of(@[ record, note ]);
}

static NSString *at(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static const char *kind(id v) {
    if (!v) return "nil";
    if ([v isKindOfClass:[NSNumber class]]) return [[NSString stringWithFormat:@"NSNumber %s %@", [v objCType], v] UTF8String];
    if ([v isKindOfClass:[NSDate class]]) return [[NSString stringWithFormat:@"NSDate %.0f", [v timeIntervalSince1970]] UTF8String];
    if ([v isKindOfClass:[NSData class]]) return [[NSString stringWithFormat:@"NSData %u bytes", (unsigned)[v length]] UTF8String];
    if ([v isKindOfClass:[NSString class]]) return [[NSString stringWithFormat:@"NSString %@", v] UTF8String];
    if ([v isKindOfClass:[NSArray class]]) return [[NSString stringWithFormat:@"NSArray %@", [v componentsJoinedByString:@","]] UTF8String];
    if ([v isKindOfClass:[NSDictionary class]]) return [[NSString stringWithFormat:@"NSDictionary %@", [[v allKeys] componentsJoinedByString:@","]] UTF8String];
    return cls(v);
}

static NSManagedObjectContext *open_store(NSString *type, NSString *file) {
    return context_for(model(), type, [NSURL fileURLWithPath:at(file)]);
}

static unsigned count_of(NSManagedObjectContext *c, NSString *entity) {
    return (unsigned)[c countForFetchRequest:[NSFetchRequest fetchRequestWithEntityName:entity] error:NULL];
}

static const char *keys_of_file(NSString *file) {
    NSDictionary *d = [NSDictionary dictionaryWithContentsOfFile:at(file)];
    return [[[d allKeys] componentsJoinedByString:@","] UTF8String];
}

#ifdef STORE_SAVE
int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSManagedObjectContext *c = open_store(NSSQLiteStoreType, @"main.sqlite");
    printf("empty store at a path without a file: %u records, file %d\n", count_of(c, @"Record"),
           (int)[[NSFileManager defaultManager] fileExistsAtPath:at(@"main.sqlite")]);
    NSManagedObject *r = [NSEntityDescription insertNewObjectForEntityForName:@"Record" inManagedObjectContext:c];
    [r setValue:@42 forKey:@"count"];
    [r setValue:@2.5 forKey:@"ratio"];
    [r setValue:[NSNumber numberWithBool:YES] forKey:@"flag"];
    [r setValue:@"first" forKey:@"title"];
    [r setValue:[NSData dataWithBytes:"abc" length:3] forKey:@"blob"];
    [r setValue:[NSDate dateWithTimeIntervalSince1970:-141004800] forKey:@"when"];
    [r setValue:@[ @"x", @"y" ] forKey:@"extra"];
    NSManagedObject *sparse = [NSEntityDescription insertNewObjectForEntityForName:@"Record" inManagedObjectContext:c];
    [sparse setValue:@"sparse" forKey:@"title"];
    [sparse setValue:@"plain text" forKey:@"extra"];
    NSManagedObject *n = [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:c];
    [n setValue:@"note" forKey:@"text"];
    printf("save: %d, file %d, no temporary left %d\n", (int)[c save:NULL],
           (int)[[NSFileManager defaultManager] fileExistsAtPath:at(@"main.sqlite")],
           !(int)[[NSFileManager defaultManager] fileExistsAtPath:[at(@"main.sqlite") stringByAppendingString:@".vh-tmp"]]);
    NSDictionary *raw = [NSDictionary dictionaryWithContentsOfFile:at(@"main.sqlite")];
    printf("file: entities %s, transformable string written as %s\n", keys_of_file(@"main.sqlite"),
           kind([[[raw objectForKey:@"Record"] objectAtIndex:1] objectForKey:@"extra"]));
    [pool release];
    return 0;
}
#else
int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSManagedObjectContext *c = open_store(NSBinaryStoreType, @"main.sqlite");
    NSSortDescriptor *byTitle = [NSSortDescriptor sortDescriptorWithKey:@"title" ascending:YES];
    for (NSManagedObject *o in fetch(c, @"Record", nil, @[ byTitle ])) {
        printf("record %s:\n", [[o valueForKey:@"title"] UTF8String]);
        for (NSString *k in @[ @"count", @"ratio", @"flag", @"blob", @"when", @"extra" ])
            printf("  %s: %s\n", [k UTF8String], kind([o valueForKey:k]));
        printf("  inserted %d updated %d context %d\n", (int)[o isInserted], (int)[o isUpdated], [o managedObjectContext] == c);
    }
    printf("notes: %s\n", joined(fetch(c, @"Note", nil, nil), @"text"));

    NSError *error = nil;
    NSPersistentStoreCoordinator *psc = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    id none = [psc addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:nil options:nil error:&error];
    printf("no URL: store %s, %s %d %s\n", none ? "set" : "nil", [[error domain] UTF8String], (int)[error code],
           [[error localizedDescription] UTF8String]);
    NSURL *url = [NSURL fileURLWithPath:at(@"main.sqlite")];
    NSPersistentStore *store = [psc addPersistentStoreWithType:NSInMemoryStoreType configuration:@"x" URL:url
                                                       options:@{ @"k" : @"v" } error:NULL];
    printf("in-memory store with a URL: type %s, URL kept %d, options %s\n", [[store type] UTF8String],
           [[store URL] isEqual:url], [[[store options] objectForKey:@"k"] UTF8String]);

    [@{ @"Record" : @[ @{ @"title" : @{ @"archived" : [NSData dataWithBytes:"zz" length:2] }, @"ghostly" : @1 } ],
        @"Ghost" : @[ @{ @"text" : @"boo" } ],
        @"Note" : @"not an array" } writeToFile:at(@"xml.store") atomically:YES];
    NSManagedObjectContext *x = open_store(NSSQLiteStoreType, @"xml.store");
    NSManagedObject *first = [fetch(x, @"Record", nil, nil) lastObject];
    printf("XML store file: %u records, title %s, count %s\n", count_of(x, @"Record"), kind([first valueForKey:@"title"]),
           kind([first valueForKey:@"count"]));
    [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:x];
    [x save:NULL];
    printf("after a save the unknown entity is gone: %s\n", keys_of_file(@"xml.store"));

    /* Files that are there and are no store are refused, and no save replaces them: bytes that
       are no property list, a root that is no dictionary, a real SQLite database, a folder. */
    [[NSData dataWithBytes:"garbage!" length:8] writeToFile:at(@"garbage.store") atomically:YES];
    [@[ @1, @2 ] writeToFile:at(@"array.store") atomically:YES];
    sqlite3 *db = NULL;
    sqlite3_open([at(@"real.sqlite") UTF8String], &db);
    sqlite3_exec(db, "CREATE TABLE ZRECORD (Z_PK INTEGER PRIMARY KEY, ZTITLE TEXT)", NULL, NULL, NULL);
    sqlite3_exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                     "INSERT INTO ZRECORD (ZTITLE) SELECT 'row ' || i FROM n", NULL, NULL, NULL);
    sqlite3_close(db);
    for (NSString *f in @[ @"garbage.store", @"array.store", @"real.sqlite", @"" ]) {
        NSData *before = [NSData dataWithContentsOfFile:at(f)];
        NSPersistentStoreCoordinator *p = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
        NSError *e = nil;
        id s = [p addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:[NSURL fileURLWithPath:at(f)]
                                     options:nil error:&e];
        NSManagedObjectContext *k = [[[NSManagedObjectContext alloc] init] autorelease];
        [k setPersistentStoreCoordinator:p];
        [NSEntityDescription insertNewObjectForEntityForName:@"Record" inManagedObjectContext:k];
        BOOL saved = [k save:NULL];
        printf("%s: store %s, error %s %d, save %d, file unchanged %d\n", [f length] ? [f UTF8String] : "a folder",
               s ? "set" : "nil", [[e domain] UTF8String], (int)[e code], (int)saved,
               [f length] ? [[NSData dataWithContentsOfFile:at(f)] isEqual:before] : [[NSFileManager defaultManager] fileExistsAtPath:at(f)]);
    }

    /* A store in the app's bundle is read, and never written: its save fails and keeps the changes. */
    NSString *bundled = [[NSBundle mainBundle] pathForResource:@"bundled" ofType:@"store"];
    NSData *shipped = [NSData dataWithContentsOfFile:bundled];
    NSManagedObjectContext *inBundle = context_for(model(), NSSQLiteStoreType, [NSURL fileURLWithPath:bundled]);
    printf("bundled store: notes %s\n", joined(fetch(inBundle, @"Note", nil, nil), @"text"));
    [[NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:inBundle] setValue:@"more" forKey:@"text"];
    NSError *bundleError = nil;
    BOOL bundleSaved = [inBundle save:&bundleError];
    printf("  save %d, %s %d, changes kept %d, file unchanged %d, notes %s\n", (int)bundleSaved,
           [[bundleError domain] UTF8String], (int)[bundleError code], (int)[inBundle hasChanges],
           [[NSData dataWithContentsOfFile:bundled] isEqual:shipped], joined(fetch(inBundle, @"Note", nil, nil), @"text"));
    NSError *noError = (id)0x1;
    printf("  a save without changes: %d, error untouched %d\n", (int)[context_for(model(), NSSQLiteStoreType, [NSURL fileURLWithPath:bundled]) save:&noError], noError == (id)0x1);

    /* A write that fails (the store's folder is missing) leaves the context's changes too. */
    NSManagedObjectContext *lost = open_store(NSSQLiteStoreType, @"no/such/folder.store");
    [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:lost];
    NSError *writeError = nil;
    BOOL lostSaved = [lost save:&writeError];
    printf("store in a missing folder: save %d, %s %d, changes kept %d, notes %u\n", (int)lostSaved,
           [[writeError domain] UTF8String], (int)[writeError code], (int)[lost hasChanges], count_of(lost, @"Note"));

    NSPersistentStoreCoordinator *two = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    [two addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:url options:nil error:NULL];
    [two addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:[NSURL fileURLWithPath:at(@"xml.store")]
                            options:nil error:NULL];
    [two addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:[NSURL fileURLWithPath:at(@"xml.store")]
                            options:nil error:NULL];
    NSManagedObjectContext *t = [[[NSManagedObjectContext alloc] init] autorelease];
    [t setPersistentStoreCoordinator:two];
    printf("two stores, the second twice: %u records, %u notes\n", count_of(t, @"Record"), count_of(t, @"Note"));
    [[NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:t] setValue:@"new" forKey:@"text"];
    [t save:NULL];
    printf("the save writes everything into the last store: %u records there, main file keeps %u\n",
           (unsigned)[[[NSDictionary dictionaryWithContentsOfFile:at(@"xml.store")] objectForKey:@"Record"] count],
           (unsigned)[[[NSDictionary dictionaryWithContentsOfFile:at(@"main.sqlite")] objectForKey:@"Record"] count]);

    [@{ @"Record" : @[ @{ @"title" : @"kept" }, @{ @"title" : @"bad", @"extra" : @{ @"archived" : [NSData dataWithBytes:"no" length:2] } } ] }
        writeToFile:at(@"bad.store") atomically:YES];
    NSPersistentStoreCoordinator *bad = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:model()] autorelease];
    __block id got = nil;
    reason_of("archived value that is no keyed archive", ^{
        got = [bad addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:[NSURL fileURLWithPath:at(@"bad.store")]
                                      options:nil error:NULL];
    });
    NSManagedObjectContext *b = [[[NSManagedObjectContext alloc] init] autorelease];
    [b setPersistentStoreCoordinator:bad];
    printf("  store %s, earlier objects kept: %s\n", got ? "returned" : "nil", joined(fetch(b, @"Record", nil, nil), @"title"));
    [pool release];
    return 0;
}
#endif
