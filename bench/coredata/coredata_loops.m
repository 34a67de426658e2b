/* Loops the Core Data benchmarks time from the host: one saved store of n objects, fetched,
   filtered, re-added and read as a property list. */
#import <CoreData/CoreData.h>

volatile unsigned g_sink;
static NSManagedObjectModel *g_model;
static NSManagedObjectContext *g_context;
static NSArray *g_all;
static NSPredicate *g_predicate;
static NSURL *g_url;

static NSManagedObjectModel *make_model(void) {
    NSAttributeDescription *n = [[[NSAttributeDescription alloc] init] autorelease];
    [n setName:@"n"];
    [n setAttributeType:200];
    NSAttributeDescription *title = [[[NSAttributeDescription alloc] init] autorelease];
    [title setName:@"title"];
    [title setAttributeType:700];
    NSEntityDescription *e = [[[NSEntityDescription alloc] init] autorelease];
    [e setName:@"Row"];
    [e setProperties:@[ n, title ]];
    NSManagedObjectModel *m = [[NSManagedObjectModel alloc] init];
    [m setEntities:@[ e ]];
    return m;
}

static NSManagedObjectContext *open_context(void) {
    NSPersistentStoreCoordinator *psc = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:g_model] autorelease];
    [psc addPersistentStoreWithType:NSSQLiteStoreType configuration:nil URL:g_url options:nil error:NULL];
    NSManagedObjectContext *c = [[NSManagedObjectContext alloc] init];
    [c setPersistentStoreCoordinator:psc];
    return c;
}

/* Saves n objects into a fresh store file and keeps a context over it. */
unsigned setup(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    g_model = make_model();
    NSString *path = [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:@"bench.sqlite"];
    [[NSFileManager defaultManager] removeItemAtPath:path error:NULL];
    g_url = [[NSURL fileURLWithPath:path] retain];
    g_context = open_context();
    for (unsigned i = 0; i < n; i++) {
        NSManagedObject *o = [NSEntityDescription insertNewObjectForEntityForName:@"Row" inManagedObjectContext:g_context];
        [o setValue:[NSNumber numberWithUnsignedInt:i] forKey:@"n"];
        [o setValue:@"row" forKey:@"title"];
    }
    [g_context save:NULL];
    g_all = [[g_context executeFetchRequest:[NSFetchRequest fetchRequestWithEntityName:@"Row"] error:NULL] retain];
    g_predicate = [[NSPredicate predicateWithFormat:@"n < %u", n / 2] retain];
    [pool drain];
    return g_sink = (unsigned)[g_all count];
}

unsigned bench_fetch(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSFetchRequest *r = [NSFetchRequest fetchRequestWithEntityName:@"Row"];
    [r setPredicate:g_predicate];
    unsigned got = (unsigned)[[g_context executeFetchRequest:r error:NULL] count];
    [pool drain];
    return g_sink = got;
}

unsigned bench_filter(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    unsigned got = (unsigned)[[g_all filteredArrayUsingPredicate:g_predicate] count];
    [pool drain];
    return g_sink = got;
}

unsigned bench_load(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSManagedObjectContext *c = open_context();
    unsigned got = (unsigned)[c countForFetchRequest:[NSFetchRequest fetchRequestWithEntityName:@"Row"] error:NULL];
    [c release];
    [pool drain];
    return g_sink = got;
}

unsigned bench_plist(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSData *d = [NSData dataWithContentsOfFile:[g_url path]];
    id root = [NSPropertyListSerialization propertyListWithData:d options:0 format:NULL error:NULL];
    unsigned got = (unsigned)[[root objectForKey:@"Row"] count];
    [pool drain];
    return g_sink = got;
}

/* Inserts n objects into a context over an empty in-memory store and sets one attribute on each. */
unsigned bench_set(unsigned n) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSPersistentStoreCoordinator *psc = [[[NSPersistentStoreCoordinator alloc] initWithManagedObjectModel:g_model] autorelease];
    [psc addPersistentStoreWithType:NSInMemoryStoreType configuration:nil URL:nil options:nil error:NULL];
    NSManagedObjectContext *c = [[NSManagedObjectContext alloc] init];
    [c setPersistentStoreCoordinator:psc];
    NSMutableArray *objects = [NSMutableArray arrayWithCapacity:n];
    for (unsigned i = 0; i < n; i++)
        [objects addObject:[NSEntityDescription insertNewObjectForEntityForName:@"Row" inManagedObjectContext:c]];
    NSNumber *v = [NSNumber numberWithInt:1];
    for (NSManagedObject *o in objects) [o setValue:v forKey:@"n"];
    [c release];
    [pool drain];
    return g_sink = n;
}
int main(void) { return 0; }
