/* One programming error per build (-DFATAL_<name>): each stops the emulation after "before". */
#import "cases.h"

@interface Item : NSManagedObject
@property (nonatomic, retain) NSString *title;
@end
@implementation Item
@dynamic title;
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSEntityDescription *item = entity_named(@"Item", @"Item", @[ attribute(@"title", 700) ]);
    NSManagedObjectContext *c = context_for(model_of(@[ item ]), NSInMemoryStoreType, nil);
    [NSEntityDescription insertNewObjectForEntityForName:@"Item" inManagedObjectContext:c];
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_setter_without_entity)
    Item *bare = [[Item alloc] init];
    [bare setTitle:@"x"];
#elif defined(FATAL_concurrency_type)
    [[NSManagedObjectContext alloc] initWithConcurrencyType:3];
#elif defined(FATAL_save_without_coordinator)
    NSManagedObjectContext *lone = [[NSManagedObjectContext alloc] init];
    [lone insertObject:(NSManagedObject *)[[[NSObject alloc] init] autorelease]];
    [lone save:NULL];
#elif defined(FATAL_store_type)
    [[c persistentStoreCoordinator] addPersistentStoreWithType:@"XML" configuration:nil URL:nil options:nil error:NULL];
#endif
    printf("not reached\n");
    [pool release];
    return 0;
}
