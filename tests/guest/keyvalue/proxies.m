/* The mutable collection proxies of key-value coding: each of the documented roads (indexed or
   set accessors, the setter, the instance variable, none), the key-path forms, the observers'
   notices and the dependent keys of setKeys:triggerChangeNotificationsForDependentKey:. One line
   per case; the accessors print what they are sent. */
#import "cases.h"
#import <Foundation/NSAdditions.h>

static const char *joined(id collection) {
    NSArray *a = [collection isKindOfClass:[NSArray class]] ? collection
                 : [collection isKindOfClass:[NSOrderedSet class]] ? [collection array]
                 : [[collection allObjects] sortedArrayUsingSelector:@selector(compare:)];
    return [[a componentsJoinedByString:@""] UTF8String];
}

/* Indexed accessors over an array of its own. */
@interface Shelf : NSObject {
    NSMutableArray *books;
}
@end
@implementation Shelf
- (id)init {
    if ((self = [super init])) books = [[NSMutableArray alloc] initWithObjects:@"a", @"b", @"c", nil];
    return self;
}
- (void)dealloc {
    [books release];
    [super dealloc];
}
- (NSUInteger)countOfBooks { return [books count]; }
- (id)objectInBooksAtIndex:(NSUInteger)i { return [books objectAtIndex:i]; }
- (void)insertObject:(id)o inBooksAtIndex:(NSUInteger)i {
    printf("  insert %s at %u\n", [o UTF8String], (unsigned)i);
    [books insertObject:o atIndex:i];
}
- (void)removeObjectFromBooksAtIndex:(NSUInteger)i {
    printf("  remove at %u\n", (unsigned)i);
    [books removeObjectAtIndex:i];
}
- (void)replaceObjectInBooksAtIndex:(NSUInteger)i withObject:(id)o {
    printf("  replace at %u with %s\n", (unsigned)i, [o UTF8String]);
    [books replaceObjectAtIndex:i withObject:o];
}
- (NSArray *)books { return books; }
@end

/* Only a setter (and its getter): the proxy hands over a new collection each time. */
@interface Bag : NSObject {
    NSArray *items;
    NSSet *tags;
    NSOrderedSet *queue;
}
@end
@implementation Bag
- (NSArray *)items { return items; }
- (void)setItems:(NSArray *)a {
    printf("  setItems: %s\n", joined(a));
    [items release];
    items = [a copy];
}
- (NSSet *)tags { return tags; }
- (void)setTags:(NSSet *)s {
    printf("  setTags: %s\n", joined(s));
    [tags release];
    tags = [s copy];
}
- (NSOrderedSet *)queue { return queue; }
- (void)setQueue:(NSOrderedSet *)q {
    printf("  setQueue: %s\n", joined(q));
    [queue release];
    queue = [q copy];
}
- (void)dealloc {
    [items release];
    [tags release];
    [queue release];
    [super dealloc];
}
@end

/* Nothing but instance variables. */
@interface Box : NSObject {
@public
    NSMutableArray *things;
    NSMutableSet *_marks;
}
@end
@implementation Box
@end

/* Set accessors. */
@interface Club : NSObject {
    NSMutableSet *members;
}
@end
@implementation Club
- (id)init {
    if ((self = [super init])) members = [[NSMutableSet alloc] initWithObjects:@"x", nil];
    return self;
}
- (void)dealloc {
    [members release];
    [super dealloc];
}
- (NSSet *)members { return members; }
- (void)addMembersObject:(id)o {
    printf("  addMembersObject: %s\n", [o UTF8String]);
    [members addObject:o];
}
- (void)removeMembersObject:(id)o {
    printf("  removeMembersObject: %s\n", [o UTF8String]);
    [members removeObject:o];
}
@end

@interface Holder : NSObject {
@public
    Shelf *shelf;
}
@end
@implementation Holder
@end

/* Dependent keys registered the old way: fullName follows first and last. */
@interface Person : NSObject {
    NSString *first;
}
@end
@implementation Person
+ (void)initialize {
    if (self == [Person class])
        [self setKeys:[NSArray arrayWithObjects:@"first", @"last", nil] triggerChangeNotificationsForDependentKey:@"fullName"];
}
- (NSString *)first { return first; }
- (void)setFirst:(NSString *)f {
    [first release];
    first = [f copy];
}
- (NSString *)fullName { return first; }
- (void)dealloc {
    [first release];
    [super dealloc];
}
@end

@interface Listener : NSObject
@end
@implementation Listener
- (void)observeValueForKeyPath:(NSString *)path ofObject:(id)o change:(NSDictionary *)change context:(void *)context {
    NSIndexSet *indexes = [change objectForKey:NSKeyValueChangeIndexesKey];
    id came = [change objectForKey:NSKeyValueChangeNewKey];
    printf("  observer heard %s, kind %d", [path UTF8String], [[change objectForKey:NSKeyValueChangeKindKey] intValue]);
    if (indexes) printf(", indexes {%u, %u}", (unsigned)[indexes firstIndex], (unsigned)[indexes count]);
    if ([came isKindOfClass:[NSArray class]] || [came isKindOfClass:[NSSet class]]) printf(", new %s", joined(came));
    printf("\n");
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Listener *listener = [[[Listener alloc] init] autorelease];

    Shelf *shelf = [[[Shelf alloc] init] autorelease];
    [shelf addObserver:listener forKeyPath:@"books" options:NSKeyValueObservingOptionNew context:NULL];
    NSMutableArray *books = [shelf mutableArrayValueForKey:@"books"];
    printf("array proxy: kind of NSMutableArray %d, count %u, object 1 %s, contents %s\n",
           [books isKindOfClass:[NSMutableArray class]], (unsigned)[books count], [[books objectAtIndex:1] UTF8String],
           joined(books));
    struct { const char *name; void (^change)(NSMutableArray *); } changes[] = {
        {"addObject: d", ^(NSMutableArray *a) { [a addObject:@"d"]; }},
        {"insertObject: z atIndex: 0", ^(NSMutableArray *a) { [a insertObject:@"z" atIndex:0]; }},
        {"replaceObjectAtIndex: 1 withObject: q", ^(NSMutableArray *a) { [a replaceObjectAtIndex:1 withObject:@"q"]; }},
        {"removeObjectsInRange: {1, 2}", ^(NSMutableArray *a) { [a removeObjectsInRange:NSMakeRange(1, 2)]; }},
        {"sortUsingSelector: compare:", ^(NSMutableArray *a) { [a sortUsingSelector:@selector(compare:)]; }},
        {"removeAllObjects", ^(NSMutableArray *a) { [a removeAllObjects]; }},
    };
    for (unsigned i = 0; i < sizeof changes / sizeof *changes; i++) {
        printf("%s:\n", changes[i].name);
        changes[i].change(books);
        printf("  now %s, through the proxy %s\n", joined([shelf books]), joined(books));
    }
    [shelf removeObserver:listener forKeyPath:@"books"];
    masked_reason_of("array proxy: removeObjectAtIndex: 5 of an empty key", ^{ [books removeObjectAtIndex:5]; });
    NSMutableString *walked = [NSMutableString string];
    [books addObjectsFromArray:[NSArray arrayWithObjects:@"m", @"n", nil]];
    for (NSString *s in books) [walked appendString:s];
    printf("for-in over the proxy: %s\n", [walked UTF8String]);

    Bag *bag = [[[Bag alloc] init] autorelease];
    [bag addObserver:listener forKeyPath:@"items" options:0 context:NULL];
    printf("setter road, addObject: a then b:\n");
    [[bag mutableArrayValueForKey:@"items"] addObject:@"a"];
    [[bag mutableArrayValueForKey:@"items"] addObject:@"b"];
    printf("  items %s\n", joined([bag items]));
    [bag removeObserver:listener forKeyPath:@"items"];
    printf("setter road for a set, unionSet: t u:\n");
    [[bag mutableSetValueForKey:@"tags"] unionSet:[NSSet setWithObjects:@"t", @"u", nil]];
    printf("setter road for an ordered set, addObject: p, insertObject: o atIndex: 0:\n");
    NSMutableOrderedSet *queue = [bag mutableOrderedSetValueForKey:@"queue"];
    [queue addObject:@"p"];
    [queue insertObject:@"o" atIndex:0];
    printf("  queue %s, index of p %u\n", joined([bag queue]), (unsigned)[queue indexOfObject:@"p"]);

    Box *box = [[[Box alloc] init] autorelease];
    box->things = [[NSMutableArray alloc] initWithObjects:@"k", nil];
    NSMutableArray *kept = box->things;
    [box addObserver:listener forKeyPath:@"things" options:0 context:NULL];
    printf("instance variable road, addObject: l:\n");
    [[box mutableArrayValueForKey:@"things"] addObject:@"l"];
    printf("  things %s, the same array %d\n", joined(box->things), box->things == kept);
    [box removeObserver:listener forKeyPath:@"things"];
    printf("instance variable _marks, addObject: m:\n");
    [[box mutableSetValueForKey:@"marks"] addObject:@"m"];
    printf("  marks %s\n", joined(box->_marks));
    masked_reason_of("no road for the key", ^{ [[box mutableArrayValueForKey:@"nothing"] addObject:@"x"]; });

    Club *club = [[[Club alloc] init] autorelease];
    [club addObserver:listener forKeyPath:@"members" options:NSKeyValueObservingOptionNew context:NULL];
    NSMutableSet *members = [club mutableSetValueForKey:@"members"];
    printf("set accessors, setSet: x y z:\n");
    [members setSet:[NSSet setWithObjects:@"x", @"y", @"z", nil]];
    printf("set accessors, minusSet: x z:\n");
    [members minusSet:[NSSet setWithObjects:@"x", @"z", nil]];
    printf("  members %s, count through the proxy %u, contains y %d\n", joined([club members]), (unsigned)[members count],
           [members containsObject:@"y"]);
    printf("sent by the app (the indexes key is %s): will/didChange: removal valuesAtIndexes: {2, 3}, "
           "will/didChangeValueForKey: withSetMutation: intersect, then union with w:\n",
           [NSKeyValueChangeIndexesKey UTF8String]);
    NSIndexSet *gone = [NSIndexSet indexSetWithIndexesInRange:NSMakeRange(2, 3)];
    [club willChange:NSKeyValueChangeRemoval valuesAtIndexes:gone forKey:@"members"];
    [club didChange:NSKeyValueChangeRemoval valuesAtIndexes:gone forKey:@"members"];
    [club willChangeValueForKey:@"members" withSetMutation:NSKeyValueIntersectSetMutation usingObjects:[NSSet set]];
    [club didChangeValueForKey:@"members" withSetMutation:NSKeyValueIntersectSetMutation usingObjects:[NSSet set]];
    NSSet *w = [NSSet setWithObject:@"w"];
    [club willChangeValueForKey:@"members" withSetMutation:NSKeyValueUnionSetMutation usingObjects:w];
    [club didChangeValueForKey:@"members" withSetMutation:NSKeyValueUnionSetMutation usingObjects:w];
    [club removeObserver:listener forKeyPath:@"members"];

    Holder *holder = [[[Holder alloc] init] autorelease];
    holder->shelf = shelf;
    printf("key path shelf.books, addObject: e:\n");
    [[holder mutableArrayValueForKeyPath:@"shelf.books"] addObject:@"e"];
    printf("  books %s; a key path through nil: %s\n", joined([shelf books]),
           [[[[Holder alloc] init] autorelease] mutableArrayValueForKeyPath:@"shelf.books"] ? "proxy" : "nil");

    Person *person = [[[Person alloc] init] autorelease];
    printf("keyPathsForValuesAffectingValueForKey: fullName: %s\n",
           joined([Person keyPathsForValuesAffectingValueForKey:@"fullName"]));
    [person addObserver:listener forKeyPath:@"fullName" options:0 context:NULL];
    printf("setValue: Ann forKey: first:\n");
    [person setValue:@"Ann" forKey:@"first"];
    printf("didChangeValueForKey: last:\n");
    [person willChangeValueForKey:@"last"];
    [person didChangeValueForKey:@"last"];
    [person removeObserver:listener forKeyPath:@"fullName"];

    [pool release];
    return 0;
}
