/* NSCache: eviction order under a count limit, the delegate's notices, and delegates that change
   or release the cache while it evicts. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static NSMutableString *journal;

@interface Recorder : NSObject
@end
@implementation Recorder
- (void)cache:(NSCache *)cache willEvictObject:(id)obj {
    [journal appendFormat:@" %@", obj];
}
@end

/* Checks that the object is still in the cache while the delegate hears of it. */
@interface StillThere : NSObject {
@public
    id key;
}
@end
@implementation StillThere
- (void)cache:(NSCache *)cache willEvictObject:(id)obj {
    [journal appendFormat:@" %@(cached %d)", obj, [cache objectForKey:key] == obj];
}
@end

@interface Remover : NSObject
@end
@implementation Remover
- (void)cache:(NSCache *)cache willEvictObject:(id)obj {
    [journal appendFormat:@" %@", obj];
    if ([obj isEqual:@"A"]) [cache removeObjectForKey:@"b"];
}
@end

@interface Releaser : NSObject
@end
@implementation Releaser
- (void)cache:(NSCache *)cache willEvictObject:(id)obj {
    [journal appendFormat:@" %@ releasing", obj];
    [cache release];
}
@end

@interface LoudCache : NSCache
@end
@implementation LoudCache
- (void)dealloc {
    [journal appendString:@" dealloc"];
    [super dealloc];
}
@end

static void line(const char *name) {
    printf("%s:%s\n", name, [journal UTF8String]);
    [journal setString:@""];
}

static const char *has(NSCache *c, NSString *k) { return [c objectForKey:k] ? [[c objectForKey:k] UTF8String] : "-"; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    journal = [[NSMutableString alloc] init];
    Recorder *rec = [[Recorder alloc] init];

    NSCache *c = [[NSCache alloc] init];
    [c setDelegate:rec];
    [c setCountLimit:2];
    [c setObject:@"A" forKey:@"a"];
    [c setObject:@"B" forKey:@"b"];
    [c objectForKey:@"a"];
    [c setObject:@"C" forKey:@"c"];
    line("limit 2, a b c, a read before c: evicted");
    printf("after: a %s b %s c %s\n", has(c, @"a"), has(c, @"b"), has(c, @"c"));
    [c setObject:@"B2" forKey:@"b"];
    [c setObject:@"D" forKey:@"d"];
    line("replacing b keeps its place: evicted");
    [c release];

    c = [[NSCache alloc] init];
    [c setDelegate:rec];
    [c setObject:@"X" forKey:@"x"];
    [c setObject:@"Y" forKey:@"y"];
    [c setObject:@"Z" forKey:@"z"];
    line("no limit, three keys: evicted");
    [c setCountLimit:1];
    line("limit lowered 0 to 1: evicted");
    printf("after: x %s y %s z %s, countLimit %u\n", has(c, @"x"), has(c, @"y"), has(c, @"z"), (unsigned)[c countLimit]);
    [c removeObjectForKey:@"nothing"];
    line("remove absent key: notices");
    [c release];

    StillThere *still = [[StillThere alloc] init];
    still->key = @"k";
    c = [[NSCache alloc] init];
    [c setDelegate:still];
    [c setObject:@"K" forKey:@"k"];
    [c removeObjectForKey:@"k"];
    line("remove present key: notice");
    printf("after: k %s\n", has(c, @"k"));
    [c release];

    c = [[NSCache alloc] init];
    [c setDelegate:rec];
    [c setTotalCostLimit:1];
    [c setObject:@"P" forKey:@"p" cost:100];
    [c setObject:@"Q" forKey:@"q" cost:100];
    line("total cost limit 1, costs 100: evicted");
    printf("after: p %s q %s, totalCostLimit %u\n", has(c, @"p"), has(c, @"q"), (unsigned)[c totalCostLimit]);
    [c removeAllObjects];
    line("removeAllObjects: notices");
    printf("after: p %s q %s\n", has(c, @"p"), has(c, @"q"));
    [c release];

    c = [[NSCache alloc] init];
    [c setDelegate:[[[NSObject alloc] init] autorelease]];
    [c setCountLimit:1];
    [c setObject:@"1" forKey:@"one"];
    [c setObject:@"2" forKey:@"two"];
    printf("delegate without the method: one %s two %s\n", has(c, @"one"), has(c, @"two"));
    NSMutableString *name = [NSMutableString stringWithString:@"first"];
    [c setName:name];
    [name appendString:@"-changed"];
    printf("name is a copy: %s\n", [[c name] UTF8String]);
    [c release];

    c = [NSCache alloc];
    printf("without init: countLimit %u name %s\n", (unsigned)[c countLimit], [c name] ? "set" : "nil");
    [c setObject:@"V" forKey:@"v"];
    printf("without init: v %s\n", has(c, @"v"));
    [c release];

    Remover *remover = [[Remover alloc] init];
    c = [[NSCache alloc] init];
    [c setDelegate:remover];
    [c setCountLimit:2];
    [c setObject:@"A" forKey:@"a"];
    [c setObject:@"B" forKey:@"b"];
    [c setObject:@"C" forKey:@"c"];
    line("delegate removes b while a is evicted: notices");
    [c setObject:@"D" forKey:@"d"];
    line("then d: evicted");
    printf("after: a %s b %s c %s d %s\n", has(c, @"a"), has(c, @"b"), has(c, @"c"), has(c, @"d"));
    [c release];

    Releaser *releaser = [[Releaser alloc] init];
    c = [[LoudCache alloc] init];
    [c setDelegate:releaser];
    [c setCountLimit:1];
    [c setObject:@"A" forKey:@"a"];
    [c setObject:@"B" forKey:@"b"];
    line("delegate releases the cache during eviction");

    NSCache *plain = [[[NSCache alloc] init] autorelease];
    BOOL evicts = [plain evictsObjectsWithDiscardedContent];
    [plain setEvictsObjectsWithDiscardedContent:NO];
    printf("evictsObjectsWithDiscardedContent: default %d, after NO %d\n", evicts, [plain evictsObjectsWithDiscardedContent]);

    [pool drain];
    return 0;
}
