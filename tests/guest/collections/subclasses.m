/* Subclasses that keep their own members and answer the primitive methods, as the platform
   documents for subclassing its collections and strings: everything that reads their contents
   (writing, archiving, JSON, property lists, joining, copying, comparing, describing) reads them
   through those methods. */
#import <Foundation/Foundation.h>
#include <stdio.h>

@interface OwnArray : NSMutableArray {
    NSMutableArray *backing;
}
@end
@implementation OwnArray
- (id)init {
    if ((self = [super init])) backing = [[NSMutableArray alloc] init];
    return self;
}
- (void)dealloc {
    [backing release];
    [super dealloc];
}
- (NSUInteger)count { return [backing count]; }
- (id)objectAtIndex:(NSUInteger)i { return [backing objectAtIndex:i]; }
- (void)insertObject:(id)o atIndex:(NSUInteger)i { [backing insertObject:o atIndex:i]; }
- (void)removeObjectAtIndex:(NSUInteger)i { [backing removeObjectAtIndex:i]; }
- (void)addObject:(id)o { [backing addObject:o]; }
- (void)removeLastObject { [backing removeLastObject]; }
- (void)replaceObjectAtIndex:(NSUInteger)i withObject:(id)o { [backing replaceObjectAtIndex:i withObject:o]; }
@end

@interface OwnDictionary : NSDictionary {
    NSDictionary *backing;
}
- (id)initWithBacking:(NSDictionary *)d;
@end
@implementation OwnDictionary
- (id)initWithBacking:(NSDictionary *)d {
    if ((self = [super init])) backing = [d copy];
    return self;
}
- (void)dealloc {
    [backing release];
    [super dealloc];
}
- (NSUInteger)count { return [backing count]; }
- (id)objectForKey:(id)k { return [backing objectForKey:k]; }
- (NSEnumerator *)keyEnumerator { return [[[backing allKeys] sortedArrayUsingSelector:@selector(compare:)] objectEnumerator]; }
@end

@interface OwnSet : NSSet {
    NSSet *backing;
}
- (id)initWithBacking:(NSSet *)s;
@end
@implementation OwnSet
- (id)initWithBacking:(NSSet *)s {
    if ((self = [super init])) backing = [s copy];
    return self;
}
- (void)dealloc {
    [backing release];
    [super dealloc];
}
- (NSUInteger)count { return [backing count]; }
- (id)member:(id)o { return [backing member:o]; }
- (NSEnumerator *)objectEnumerator { return [[[backing allObjects] sortedArrayUsingSelector:@selector(compare:)] objectEnumerator]; }
@end

@interface OwnString : NSString {
    unichar units[16];
    NSUInteger n;
}
- (id)initWithUnits:(const unichar *)u count:(NSUInteger)count;
@end
@implementation OwnString
- (id)initWithUnits:(const unichar *)u count:(NSUInteger)count {
    if ((self = [super init])) {
        n = count < 16 ? count : 16;
        for (NSUInteger i = 0; i < n; i++) units[i] = u[i];
    }
    return self;
}
- (NSUInteger)length { return n; }
- (unichar)characterAtIndex:(NSUInteger)i { return units[i]; }
@end

static NSString *path(NSString *name) { return [NSTemporaryDirectory() stringByAppendingPathComponent:name]; }

static const char *text(id o) {
    NSString *d = [o description];
    return [[[d componentsSeparatedByString:@"\n"] componentsJoinedByString:@""] UTF8String];
}

static int archived_whole(id o, id plain) {
    return [[NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:o]] isEqual:plain];
}

static int plist_whole(id o, id plain) {
    NSData *d = [NSPropertyListSerialization dataWithPropertyList:o format:NSPropertyListBinaryFormat_v1_0
                                                          options:0 error:NULL];
    return [[NSPropertyListSerialization propertyListWithData:d options:0 format:NULL error:NULL] isEqual:plain];
}

static const char *json(id o) {
    NSData *d = [NSJSONSerialization dataWithJSONObject:o options:0 error:NULL];
    return d ? [[[[NSString alloc] initWithData:d encoding:NSUTF8StringEncoding] autorelease] UTF8String] : "nil";
}

static void common(const char *name, id o, id plain) {
    id copied = [[o copy] autorelease], mutable = [[o mutableCopy] autorelease];
    printf("%s: count %u, archived %d, property list %d, copy %d, mutableCopy %d, equal %d %d, description %s\n", name,
           (unsigned)[o count], archived_whole(o, plain), plist_whole(o, plain), [copied isEqual:plain],
           [mutable isEqual:plain], [plain isEqual:o], [o isEqual:plain], text(o));
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    OwnArray *array = [[[OwnArray alloc] init] autorelease];
    [array addObject:@"one"];
    [array addObject:[NSNumber numberWithInt:2]];
    [array addObject:@"three"];
    NSArray *plainArray = [NSArray arrayWithObjects:@"one", [NSNumber numberWithInt:2], @"three", nil];
    common("array", array, plainArray);
    int seen = 0;
    for (id o in array) seen += o != nil;
    printf("  written %d, joined %s, JSON %s, for-in %d, containsObject %d, sorted %s\n",
           [array writeToFile:path(@"array.plist") atomically:YES] &&
               [[NSArray arrayWithContentsOfFile:path(@"array.plist")] isEqual:plainArray],
           [[array componentsJoinedByString:@"+"] UTF8String], json(array), seen, [array containsObject:@"three"],
           [[[[NSArray arrayWithObjects:@"b", @"a", nil] arrayByAddingObjectsFromArray:array]
                 componentsJoinedByString:@","] UTF8String]);

    NSDictionary *plainDict = [NSDictionary dictionaryWithObjectsAndKeys:@"1", @"a", @"2", @"b", nil];
    OwnDictionary *dict = [[[OwnDictionary alloc] initWithBacking:plainDict] autorelease];
    common("dictionary", dict, plainDict);
    printf("  written %d, JSON %s, allKeys %s, valueForKey %s\n",
           [dict writeToFile:path(@"dict.plist") atomically:YES] &&
               [[NSDictionary dictionaryWithContentsOfFile:path(@"dict.plist")] isEqual:plainDict],
           json(dict), [[[[dict allKeys] sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@","] UTF8String],
           [[dict valueForKey:@"b"] UTF8String]);

    NSSet *plainSet = [NSSet setWithObjects:@"x", @"y", nil];
    OwnSet *set = [[[OwnSet alloc] initWithBacking:plainSet] autorelease];
    id setCopy = [[set copy] autorelease];
    printf("set: count %u, archived %d, copy %d, equal %d %d, allObjects %s, containsObject %d\n", (unsigned)[set count],
           archived_whole(set, plainSet), [setCopy isEqual:plainSet], [plainSet isEqual:set], [set isEqual:plainSet],
           [[[[set allObjects] sortedArrayUsingSelector:@selector(compare:)] componentsJoinedByString:@","] UTF8String],
           [set containsObject:@"y"]);

    static const unichar units[] = {'s', 'n', 'o', 'w', ' ', 0x2603, ' ', 0xD83D, 0xDE00};
    OwnString *str = [[[OwnString alloc] initWithUnits:units count:9] autorelease];
    NSString *plainStr = [NSString stringWithCharacters:units length:9];
    NSString *written = path(@"string.txt");
    printf("string: length %u, UTF8String %s, equal %d %d, copy %d, archived %d, format [%s], appended %s\n",
           (unsigned)[str length], [str UTF8String], [plainStr isEqualToString:str], [str isEqual:plainStr],
           [[[str copy] autorelease] isEqual:plainStr], archived_whole(str, plainStr),
           [[NSString stringWithFormat:@"%@", str] UTF8String], [[@"> " stringByAppendingString:str] UTF8String]);
    printf("  written %d, in an array %s, JSON %s, as a key %s\n",
           [str writeToFile:written atomically:YES encoding:NSUTF8StringEncoding error:NULL] &&
               [[NSString stringWithContentsOfFile:written encoding:NSUTF8StringEncoding error:NULL] isEqual:plainStr],
           [[[NSArray arrayWithObjects:str, @"!", nil] componentsJoinedByString:@""] UTF8String],
           json([NSArray arrayWithObject:str]),
           [[[NSDictionary dictionaryWithObject:@"v" forKey:str] objectForKey:plainStr] UTF8String]);
    [pool drain];
    return 0;
}
