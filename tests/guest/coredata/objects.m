/* Managed objects: accessors added at run time, change flags, primitive values, description. */
#import "cases.h"
#import <objc/runtime.h>

@interface Item : NSManagedObject
@property (nonatomic, retain) NSString *title;
@property (nonatomic, retain) NSNumber *count;
@end
@implementation Item
@dynamic title, count;
@end

@interface Own : NSManagedObject
@property (nonatomic, retain) NSString *title;
@end
@implementation Own
@dynamic title;
- (NSString *)title {
    return @"own getter";
}
@end

@interface Caps : NSManagedObject
@end
@implementation Caps
@end

static void masked_description(const char *name, id obj) {
    const char *d = [[obj description] UTF8String];
    const char *at = strstr(d, " entity ");
    printf("%s: %.17s0xADDR%s (address matches %d)\n", name, d,
           at ? at : "", [[obj description] hasPrefix:[NSString stringWithFormat:@"<NSManagedObject %p", obj]]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSEntityDescription *item = entity_named(@"Item", @"Item", @[ attribute(@"title", 700), attribute(@"count", 200) ]);
    NSEntityDescription *own = entity_named(@"Own", @"Own", @[ attribute(@"title", 700) ]);
    NSEntityDescription *plain = entity_named(@"Plain", nil, @[ attribute(@"colour", 700) ]);
    NSEntityDescription *other = entity_named(@"Other", nil, @[ attribute(@"size", 200) ]);
    NSEntityDescription *caps = entity_named(@"Caps", @"Caps", @[ attribute(@"Title", 700) ]);
    NSEntityDescription *unnamed = entity_named(nil, nil, nil);
    NSEntityDescription *lost = entity_named(@"Lost", @"NoSuchClass", @[ attribute(@"title", 700) ]);
    NSManagedObjectModel *model = model_of(@[ item, own, plain, other, caps, unnamed, lost ]);
    NSManagedObjectContext *c = context_for(model, NSInMemoryStoreType, nil);

    printf("before insertion Item responds to setTitle: %d\n", (int)[Item instancesRespondToSelector:@selector(setTitle:)]);
    Item *a = [NSEntityDescription insertNewObjectForEntityForName:@"Item" inManagedObjectContext:c];
    [a setTitle:@"first"];
    [a setCount:@3];
    printf("dynamic accessors: %s %s, valueForKey %s, class %s\n", [[a title] UTF8String], text([a count]),
           text([a valueForKey:@"title"]), cls(a));
    printf("new object: inserted %d updated %d changes %d context %d entity %d\n", (int)[a isInserted],
           (int)[a isUpdated], (int)[a hasChanges], [a managedObjectContext] == c, [a entity] == item);

    Item *b = [NSEntityDescription insertNewObjectForEntityForName:@"Item" inManagedObjectContext:c];
    [c save:NULL];
    printf("after save: inserted %d updated %d changes %d\n", (int)[a isInserted], (int)[a isUpdated],
           (int)[a hasChanges]);
    [a setTitle:@"second"];
    printf("store object changed once: updated %d\n", (int)[a isUpdated]);
    [a setValue:@"third" forKey:@"title"];
    printf("changed twice: updated %d title %s\n", (int)[a isUpdated], [[a title] UTF8String]);
    [b setPrimitiveValue:@"quiet" forKey:@"title"];
    printf("primitive change: updated %d title %s\n", (int)[b isUpdated], [[b title] UTF8String]);
    [c save:NULL];

    Own *o = [NSEntityDescription insertNewObjectForEntityForName:@"Own" inManagedObjectContext:c];
    [o setTitle:@"stored"];
    printf("own getter kept: %s, stored %s\n", [[o title] UTF8String], text([o valueForKey:@"title"]));

    NSManagedObject *p = [NSEntityDescription insertNewObjectForEntityForName:@"Plain" inManagedObjectContext:c];
    NSManagedObject *q = [NSEntityDescription insertNewObjectForEntityForName:@"Other" inManagedObjectContext:c];
    [p performSelector:@selector(setColour:) withObject:@"red"];
    printf("accessors on NSManagedObject: %s, class %s\n", text([p performSelector:@selector(colour)]), cls(p));
    printf("other entity reads through them: %s\n", [q performSelector:@selector(colour)] ? "value" : "nil");
    [q performSelector:@selector(setColour:) withObject:@"blue"];
    printf("other entity writes a key that is no attribute: %s\n", text([q primitiveValueForKey:@"colour"]));

    [q setPrimitiveValue:@"x" forKey:@"extra"];
    printf("primitive key that is no attribute: %s\n", text([q primitiveValueForKey:@"extra"]));
    masked_reason_of("valueForKey: of that key", ^{ [q valueForKey:@"extra"]; });
    printf("missing primitive: %s\n", [q primitiveValueForKey:@"nothing"] ? "value" : "nil");

    Caps *k = [NSEntityDescription insertNewObjectForEntityForName:@"Caps" inManagedObjectContext:c];
    [k performSelector:@selector(setTitle:) withObject:@"capital"];
    printf("capitalised attribute round trip: %s\n", text([k performSelector:@selector(Title)]));

    masked_description("description", a);
    NSManagedObject *n = [[[NSManagedObject alloc] initWithEntity:unnamed insertIntoManagedObjectContext:nil] autorelease];
    masked_description("description without a name", n);
    reason_of("nil entity", ^{ [[[NSManagedObject alloc] initWithEntity:nil insertIntoManagedObjectContext:c] release]; });
    NSManagedObject *bare = [[[NSManagedObject alloc] init] autorelease];
    printf("without state: entity %s inserted %d primitive %s\n", [bare entity] ? "set" : "nil", (int)[bare isInserted],
           [bare primitiveValueForKey:@"title"] ? "value" : "nil");
    /* an entity whose class is missing makes NSManagedObjects, with one warning for the entity */
    NSManagedObject *l1 = [NSEntityDescription insertNewObjectForEntityForName:@"Lost" inManagedObjectContext:c];
    NSManagedObject *l2 = [NSEntityDescription insertNewObjectForEntityForName:@"Lost" inManagedObjectContext:c];
    [l1 setValue:@"kept" forKey:@"title"];
    printf("missing class: objects of class %s and %s, title %s, entity %s\n", class_getName([l1 class]),
           class_getName([l2 class]), text([l1 valueForKey:@"title"]), [[[l2 entity] name] UTF8String]);
    [pool release];
    return 0;
}
