/* Models read from compiled model files in the bundle (made by tools/mkmom.py): one entity, an
   abstract parent with two subentities, a versioned .momd, one with a relationship and a fetched
   property. The first run (-DFILES_SAVE) describes them and saves objects of the merged model;
   the second fetches them back, then reads damaged and lying model files. */
#import "cases.h"

@interface Note : NSManagedObject
@property (nonatomic, retain) NSString *text;
@property (nonatomic, retain) NSNumber *count;
@end
@implementation Note
@dynamic text, count;
@end

static NSArray *by_name(id entities) {
    return [entities sortedArrayUsingDescriptors:@[ [NSSortDescriptor sortDescriptorWithKey:@"name" ascending:YES] ]];
}

static NSString *value_text(id v) {
    if (!v) return @"nil";
    if ([v isKindOfClass:[NSDate class]]) return [NSString stringWithFormat:@"date %.0f", [v timeIntervalSince1970]];
    return [v description];
}

__attribute__((unused)) static void describe(const char *label, NSManagedObjectModel *m) {
    if (!m) {
        printf("%s: nil\n", label);
        return;
    }
    printf("%s: versions %s\n", label, [[[[m versionIdentifiers] allObjects] componentsJoinedByString:@","] UTF8String]);
    for (NSEntityDescription *e in by_name([m entities])) {
        NSMutableArray *subs = [NSMutableArray array];
        for (NSEntityDescription *s in by_name([e subentities])) [subs addObject:[s name]];
        NSMutableArray *attrs = [NSMutableArray array];
        for (NSAttributeDescription *a in [e properties])
            [attrs addObject:[NSString stringWithFormat:@"%@:%u:%d:%@:%@", [a name], (unsigned)[a attributeType],
                                                        (int)[a isOptional], value_text([a defaultValue]),
                                                        [a attributeValueClassName] ? [a attributeValueClassName] : @"-"]];
        printf("  %s class %s abstract %d super %s subs [%s] info %s\n    %s\n", [[e name] UTF8String],
               [[e managedObjectClassName] UTF8String], (int)[e isAbstract],
               [e superentity] ? [[[e superentity] name] UTF8String] : "-", [[subs componentsJoinedByString:@","] UTF8String],
               [[[[e userInfo] allValues] componentsJoinedByString:@","] UTF8String],
               [[attrs componentsJoinedByString:@" "] UTF8String]);
    }
}

static NSURL *resource(NSString *name, NSString *ext) {
    return [[NSBundle mainBundle] URLForResource:name withExtension:ext];
}

static NSString *in_documents(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static NSManagedObjectModel *model_at(NSURL *url) {
    return [[[NSManagedObjectModel alloc] initWithContentsOfURL:url] autorelease];
}

static NSManagedObjectContext *open_store(NSManagedObjectModel *model) {
    return context_for(model, NSSQLiteStoreType, [NSURL fileURLWithPath:in_documents(@"files.sqlite")]);
}

#ifdef FILES_SAVE
int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    describe("Notes.mom", model_at(resource(@"Notes", @"mom")));
    describe("Family.mom", model_at(resource(@"Family", @"mom")));
    describe("Library.momd (current version)", model_at(resource(@"Library", @"momd")));
    describe("Library.momd/Library.mom", model_at([resource(@"Library", @"momd") URLByAppendingPathComponent:@"Library.mom"]));
    describe("Links.mom", model_at(resource(@"Links", @"mom")));
    NSURL *chain_url = [NSURL fileURLWithPath:[[NSBundle mainBundle] pathForResource:@"Chain" ofType:@"mom" inDirectory:@"Deep"]];
    NSDictionary *chain = [model_at(chain_url) entitiesByName];
    NSArray *deepest = [[chain objectForKey:@"E7999"] properties], *middle = [[chain objectForKey:@"E4000"] properties];
    printf("Chain.mom: %u entities; E7999 answers %u properties (%s ... %s), %u by name; E4000 %u; E0 %u\n",
           (unsigned)[chain count], (unsigned)[deepest count], [[[deepest objectAtIndex:0] name] UTF8String],
           [[[deepest lastObject] name] UTF8String], (unsigned)[[[chain objectForKey:@"E7999"] attributesByName] count],
           (unsigned)[middle count], (unsigned)[[[chain objectForKey:@"E0"] properties] count]);

    NSManagedObjectModel *merged = [NSManagedObjectModel mergedModelFromBundles:nil];
    NSMutableArray *names = [NSMutableArray array];
    for (NSEntityDescription *e in by_name([merged entities])) [names addObject:[e name]];
    printf("merged from the main bundle: %s\n", [[names componentsJoinedByString:@","] UTF8String]);

    NSManagedObjectContext *c = open_store(merged);
    Note *n = [NSEntityDescription insertNewObjectForEntityForName:@"Note" inManagedObjectContext:c];
    printf("a new Note: class %s, text %s (defaults are not applied)\n", cls(n), [value_text([n text]) UTF8String]);
    [n setText:@"remember"];
    [n setCount:@2];
    NSManagedObject *dog = [NSEntityDescription insertNewObjectForEntityForName:@"Dog" inManagedObjectContext:c];
    [dog setValue:@"Rex" forKey:@"name"];
    [dog setValue:[NSNumber numberWithBool:YES] forKey:@"barks"];
    NSManagedObject *cat = [NSEntityDescription insertNewObjectForEntityForName:@"Cat" inManagedObjectContext:c];
    [cat setValue:@"Tom" forKey:@"name"];
    [cat setValue:@7 forKey:@"lives"];
    NSManagedObject *book = [NSEntityDescription insertNewObjectForEntityForName:@"Book" inManagedObjectContext:c];
    [book setValue:@"Atlas" forKey:@"title"];
    [book setValue:@320 forKey:@"pages"];
    NSManagedObject *person = [NSEntityDescription insertNewObjectForEntityForName:@"Person" inManagedObjectContext:c];
    [person setValue:@"Ann" forKey:@"name"];
    NSError *error = nil;
    printf("save: %d, error %s\n", (int)[c save:&error], error ? [[error description] UTF8String] : "none");
    [pool release];
    return 0;
}
#else
static void nil_model(const char *label, NSURL *url) {
    printf("%s: %s\n", label, model_at(url) ? "a model" : "nil");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSManagedObjectContext *c = open_store([NSManagedObjectModel mergedModelFromBundles:nil]);
    for (NSString *entity in @[ @"Note", @"Dog", @"Cat", @"Book", @"Person", @"Animal" ]) {
        NSArray *found = fetch(c, entity, nil, nil);
        NSMutableArray *parts = [NSMutableArray array];
        for (NSManagedObject *o in found) {
            NSMutableArray *values = [NSMutableArray array];
            for (NSString *k in [[[o entity] attributesByName] allKeys])
                [values addObject:[NSString stringWithFormat:@"%@=%@", k, value_text([o valueForKey:k])]];
            [values sortUsingSelector:@selector(compare:)];
            [parts addObject:[NSString stringWithFormat:@"%s(%@)", cls(o), [values componentsJoinedByString:@" "]]];
        }
        printf("fetched %s: %s\n", [entity UTF8String], [[parts componentsJoinedByString:@", "] UTF8String]);
    }
    Note *n = [fetch(c, @"Note", nil, nil) lastObject];
    printf("Note's accessors after a new start: %s %s\n", [[n text] UTF8String], [value_text([n count]) UTF8String]);

    /* Model files that are damaged, are no model or lie: nil, a warning, and the app goes on. */
    NSData *notes = [NSData dataWithContentsOfURL:resource(@"Notes", @"mom")];
    [[notes subdataWithRange:NSMakeRange(0, [notes length] / 2)] writeToFile:in_documents(@"Cut.mom") atomically:YES];
    [[NSData dataWithBytes:"not a model at all" length:18] writeToFile:in_documents(@"Garbage.mom") atomically:YES];
    [[NSKeyedArchiver archivedDataWithRootObject:@{ @"NSEntities" : @{} }] writeToFile:in_documents(@"Dictionary.mom") atomically:YES];
    [@{ @"key" : @"value" } writeToFile:in_documents(@"Plist.mom") atomically:YES];
    [[NSFileManager defaultManager] createDirectoryAtPath:in_documents(@"Bare.momd") withIntermediateDirectories:YES attributes:nil error:NULL];
    [[NSFileManager defaultManager] createDirectoryAtPath:in_documents(@"Wrong.momd") withIntermediateDirectories:YES attributes:nil error:NULL];
    [@{ @"NSManagedObjectModel_CurrentVersionName" : @"Missing" } writeToFile:in_documents(@"Wrong.momd/VersionInfo.plist") atomically:YES];
    for (NSString *f in @[ @"Cut.mom", @"Garbage.mom", @"Dictionary.mom", @"Plist.mom", @"Bare.momd", @"Wrong.momd", @"Absent.mom" ])
        nil_model([f UTF8String], [NSURL fileURLWithPath:in_documents(f)]);
    for (NSString *lie in @[ @"entity-class", @"dangling", @"entities-string", @"name-mismatch", @"parent-cycle",
                             @"property-class", @"counts" ])
        nil_model([[@"lie " stringByAppendingString:lie] UTF8String],
                  [NSURL fileURLWithPath:[[NSBundle mainBundle] pathForResource:lie ofType:@"mom" inDirectory:@"Lies"]]);
    nil_model("outside the sandbox", [NSURL fileURLWithPath:[NSHomeDirectory() stringByAppendingPathComponent:@"../../../Notes.mom"]]);
    nil_model("nil URL", nil);

    printf("merging nothing: %s, nil: %s\n", [NSManagedObjectModel modelByMergingModels:@[]] ? "a model" : "nil",
           [NSManagedObjectModel modelByMergingModels:nil] ? "a model" : "nil");
    [[NSFileManager defaultManager] createDirectoryAtPath:in_documents(@"Empty.bundle") withIntermediateDirectories:YES attributes:nil error:NULL];
    NSBundle *empty = [NSBundle bundleWithPath:in_documents(@"Empty.bundle")];
    printf("a bundle without models: %s\n", [NSManagedObjectModel mergedModelFromBundles:@[ empty ]] ? "a model" : "nil");
    NSManagedObjectModel *one = model_at(resource(@"Notes", @"mom"));
    reason_of("merging two models with one entity name", ^{
        [NSManagedObjectModel modelByMergingModels:@[ one, model_at(resource(@"Notes", @"mom")) ]];
    });
    printf("merged of one: %u entities\n", (unsigned)[[[NSManagedObjectModel modelByMergingModels:@[ one ]] entities] count]);
    [pool release];
    return 0;
}
#endif
