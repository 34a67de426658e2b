/* Contexts: inserting, deleting, saving with the did-save notification, fetching, blocks by
   concurrency type, and the entity lookups through a context. */
#import "cases.h"
#include <dispatch/dispatch.h>
#include <unistd.h>

@interface Tracked : NSManagedObject
@property (nonatomic, retain) NSString *name;
@property (nonatomic, retain) NSNumber *rank;
@end
@implementation Tracked
@dynamic name, rank;
- (void)dealloc {
    printf("  freed %s\n", [[self primitiveValueForKey:@"name"] UTF8String]);
    [super dealloc];
}
@end

@interface Watcher : NSObject
@end
@implementation Watcher
- (void)saved:(NSNotification *)n {
    NSDictionary *info = [n userInfo];
    printf("  did save: inserted %s updated %s deleted %s\n", joined([[info objectForKey:NSInsertedObjectsKey] allObjects], @"name"),
           joined([[info objectForKey:NSUpdatedObjectsKey] allObjects], @"name"),
           joined([[info objectForKey:NSDeletedObjectsKey] allObjects], @"name"));
}
@end

static NSEntityDescription *thing;

static Tracked *make(NSManagedObjectContext *c, NSString *name, int rank) {
    Tracked *t = [NSEntityDescription insertNewObjectForEntityForName:@"Thing" inManagedObjectContext:c];
    [t setName:name];
    [t setRank:[NSNumber numberWithInt:rank]];
    return t;
}

static const char *fetched(NSManagedObjectContext *c, unsigned offset, unsigned limit) {
    NSFetchRequest *r = [NSFetchRequest fetchRequestWithEntityName:@"Thing"];
    [r setFetchOffset:offset];
    [r setFetchLimit:limit];
    NSArray *got = [c executeFetchRequest:r error:NULL];
    return [[NSString stringWithFormat:@"%s (count %u)", joined(got, @"name"),
                                       (unsigned)[c countForFetchRequest:r error:NULL]] UTF8String];
}

static volatile int done;

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    thing = entity_named(@"Thing", @"Tracked", @[ attribute(@"name", 700), attribute(@"rank", 200) ]);
    NSEntityDescription *unnamed = entity_named(nil, nil, @[ attribute(@"name", 700) ]);
    NSManagedObjectModel *model = model_of(@[ thing, unnamed ]);
    Watcher *w = [[Watcher alloc] init];
    [[NSNotificationCenter defaultCenter] addObserver:w selector:@selector(saved:)
                                                 name:NSManagedObjectContextDidSaveNotification object:nil];

    NSManagedObjectContext *lone = [[[NSManagedObjectContext alloc] init] autorelease];
    printf("save without changes or coordinator: %d changes %d\n", (int)[lone save:NULL], (int)[lone hasChanges]);

    NSManagedObjectContext *c = context_for(model, NSInMemoryStoreType, nil);
    Tracked *gone = [[Tracked alloc] initWithEntity:thing insertIntoManagedObjectContext:nil];
    [gone setName:@"gone"];
    [c insertObject:gone];
    [gone release];
    printf("insert then delete:\n");
    [c deleteObject:gone];
    printf("  changes %d, save %d\n", (int)[c hasChanges], (int)[c save:NULL]);
    [c insertObject:nil];
    [c deleteObject:nil];
    printf("nil insert and delete: changes %d\n", (int)[c hasChanges]);

    Tracked *twice = [[Tracked alloc] initWithEntity:thing insertIntoManagedObjectContext:nil];
    [twice setName:@"twice"];
    [twice setRank:@9];
    [c insertObject:twice];
    [c insertObject:twice];
    printf("inserted twice: retain count %u\n", (unsigned)[twice retainCount]);
    [twice release];
    make(c, @"b", 2);
    make(c, @"c", 4);
    printf("saving three:\n");
    NSAutoreleasePool *first = [[NSAutoreleasePool alloc] init];
    printf("  save %d, changes %d, flags %d%d%d\n", (int)[c save:NULL], (int)[c hasChanges], (int)[twice isInserted],
           (int)[twice isUpdated], (int)[twice isDeleted]);
    [first release];

    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    make(c, @"d", 1);
    make(c, @"e", 3);
    printf("fetch order (store, then inserted): %s\n", fetched(c, 0, 0));
    printf("offset 1 limit 2: %s\n", fetched(c, 1, 2));
    printf("offset 5: %s\n", fetched(c, 5, 0));
    printf("offset 4 limit 4294967295: %s\n", fetched(c, 4, 4294967295u));
    NSSortDescriptor *byRank = [NSSortDescriptor sortDescriptorWithKey:@"rank" ascending:YES];
    printf("predicate and sort: %s\n",
           joined(fetch(c, @"Thing", [NSPredicate predicateWithFormat:@"rank > 1"], @[ byRank ]), @"name"));
    NSManagedObject *anon = [NSEntityDescription insertNewObjectForEntityForName:@"" inManagedObjectContext:c];
    [anon setValue:@"anon" forKey:@"name"];
    NSFetchRequest *noName = [[[NSFetchRequest alloc] init] autorelease];
    printf("request without entity name: %s\n", joined([c executeFetchRequest:noName error:NULL], @"name"));

    [twice setName:@"twice2"];
    [c deleteObject:twice];
    printf("deleted saved object: fetched %s, deleted flag %d\n", fetched(c, 0, 0), (int)[twice isDeleted]);
    Tracked *b = [fetch(c, @"Thing", [NSPredicate predicateWithFormat:@"name == 'b'"], nil) lastObject];
    [b setRank:@7];
    printf("saving:\n");
    [c save:NULL];
    printf("  draining\n");
    [inner release];

    NSManagedObjectContext *again = [[[NSManagedObjectContext alloc] init] autorelease];
    [again setPersistentStoreCoordinator:[c persistentStoreCoordinator]];
    printf("in-memory store seen by another context: %s\n", fetched(again, 0, 0));

    reason_of("performBlock: on a confinement context", ^{ [c performBlock:^{ printf("ran\n"); }]; });
    [c performBlockAndWait:^{ printf("performBlockAndWait: on a confinement context runs now\n"); }];
    NSManagedObjectContext *priv = [[NSManagedObjectContext alloc] initWithConcurrencyType:NSPrivateQueueConcurrencyType];
    NSManagedObjectContext *main = [[NSManagedObjectContext alloc] initWithConcurrencyType:NSMainQueueConcurrencyType];
    // The private queue's blocks run on another thread: the first waits until the main thread has
    // said performBlock: returned, so the two lines come in one order whatever thread runs first.
    dispatch_semaphore_t returned = dispatch_semaphore_create(0);
    [priv performBlock:^{
      dispatch_semaphore_wait(returned, DISPATCH_TIME_FOREVER);
      printf("private queue block: main thread %d\n", (int)[NSThread isMainThread]);
      done++;
    }];
    [priv performBlock:^{ printf("second private block after the first\n"); done++; }];
    printf("performBlock: returned\n");
    fflush(stdout);
    dispatch_semaphore_signal(returned);
    for (int i = 0; i < 3000 && done < 2; i++) usleep(10000);
    dispatch_release(returned);
    [main performBlock:^{ printf("main queue block: main thread %d\n", (int)[NSThread isMainThread]); done++; }];
    printf("main queue performBlock: returned\n");
    for (int i = 0; i < 3000 && done < 3; i++) [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]];
    [priv performBlockAndWait:^{ printf("performBlockAndWait: on a private context: main thread %d\n", (int)[NSThread isMainThread]); }];
    [priv release];
    [main release];

    reason_of("entityForName: without coordinator", ^{ [NSEntityDescription entityForName:@"Thing" inManagedObjectContext:lone]; });
    printf("entityForName: unknown name: %s\n", [NSEntityDescription entityForName:@"None" inManagedObjectContext:c] ? "entity" : "nil");
    reason_of("insertNew: unknown name", ^{ [NSEntityDescription insertNewObjectForEntityForName:@"None" inManagedObjectContext:c]; });
    reason_of("insertNew: without coordinator", ^{ [NSEntityDescription insertNewObjectForEntityForName:@"Thing" inManagedObjectContext:lone]; });
    [[NSNotificationCenter defaultCenter] removeObserver:w];
    [pool release];
    return 0;
}
