/* The later Foundation conveniences: strings from file URLs and the offline answer for every
   other URL, the encoding guesses, locale-free descriptions, URLs from their parts, the sends that
   drop an argument, subscripts, set additions, the undefined-key reasons and small constructors. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAdditions.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "cases.h"

static NSString *write_file(NSString *name, const char *bytes, unsigned length) {
    NSString *path = [NSTemporaryDirectory() stringByAppendingPathComponent:name];
    [[NSData dataWithBytes:bytes length:length] writeToFile:path atomically:NO];
    return path;
}

static void error_line(const char *name, id result, NSError *error) {
    printf("%s: %s, error %s %d '%s'\n", name, result ? "object" : "nil", error ? [[error domain] UTF8String] : "none",
           (int)[error code], error ? [[error localizedDescription] UTF8String] : "");
}

@interface Watcher : NSObject {
@public
    int changes;
}
@end
@implementation Watcher
- (void)observeValueForKeyPath:(NSString *)path ofObject:(id)object change:(NSDictionary *)change context:(void *)ctx {
    changes++;
}
@end

@interface Box : NSObject {
    NSString *_title;
}
@property (nonatomic, copy) NSString *title;
@end
@implementation Box
@synthesize title = _title;
@end

@interface Foo : NSObject
- (void)ping:(NSString *)text;
@end
@implementation Foo
- (void)ping:(NSString *)text { printf("ping %s on the main thread %d\n", [text UTF8String], [NSThread isMainThread]); }
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    NSError *error = nil;
    NSURL *web = [NSURL URLWithString:@"http://example.com/a.txt"];
    error_line("web URL", [NSString stringWithContentsOfURL:web encoding:NSUTF8StringEncoding error:&error], error);
    printf("web URL, NULL error: %s\n",
           [NSString stringWithContentsOfURL:web encoding:NSUTF8StringEncoding error:NULL] ? "object" : "nil");
    error = nil;
    NSString *plain = write_file(@"plain.txt", "plain text", 10);
    NSURL *upper = [NSURL URLWithString:[@"FILE://" stringByAppendingString:plain]];
    error_line("FILE: URL", [NSString stringWithContentsOfURL:upper encoding:NSUTF8StringEncoding error:&error], error);
    error = nil;
    error_line("init with a web URL",
               [[NSString alloc] initWithContentsOfURL:web encoding:NSUTF8StringEncoding error:&error], error);
    NSURL *file = [NSURL fileURLWithPath:plain];
    printf("file URL: %s; init: %s\n",
           [[NSString stringWithContentsOfURL:file encoding:NSUTF8StringEncoding error:NULL] UTF8String],
           [[[[NSString alloc] initWithContentsOfURL:file encoding:NSUTF8StringEncoding error:NULL] autorelease]
               UTF8String]);

    struct { const char *name; const char *bytes; unsigned length; } guesses[] = {
        {"utf16.txt", "\xFF\xFE\x41\x00", 4}, {"latin.txt", "\xE9", 1}, {"ascii.txt", "abc", 3},
        {"empty.txt", "", 0}, {"bom-be.txt", "\xFE\xFF\x00\x42", 4},
    };
    for (unsigned i = 0; i < sizeof guesses / sizeof guesses[0]; i++) {
        NSString *path = write_file([NSString stringWithUTF8String:guesses[i].name], guesses[i].bytes,
                                    guesses[i].length);
        NSStringEncoding used = 99;
        NSString *s = [[[NSString alloc] initWithContentsOfFile:path usedEncoding:&used error:NULL] autorelease];
        printf("guess %s: %d, length %d\n", guesses[i].name, (int)used, (int)[s length]);
    }
    NSStringEncoding used = 99;
    error = nil;
    NSString *missing = [[NSString alloc] initWithContentsOfFile:@"/nowhere/x.txt" usedEncoding:&used error:&error];
    printf("guess missing: %s, encoding word %d, error %s\n", missing ? "object" : "nil", (int)used,
           error ? "set" : "none");
    used = 99;
    NSString *by_url = [NSString stringWithContentsOfURL:[NSURL fileURLWithPath:write_file(@"l.txt", "\xE9", 1)]
                                            usedEncoding:&used error:NULL];
    printf("guess through a URL: %d, length %d, class %s\n", (int)used, (int)[by_url length], cls(by_url));
    used = 99;
    error = nil;
    error_line("usedEncoding with a web URL", [NSString stringWithContentsOfURL:web usedEncoding:&used error:&error],
               error);

    printf("cString: %s\n", [@"abc" cString]);
    printf("descriptions: %s | %s | %s\n", [[[NSNumber numberWithInt:7] descriptionWithLocale:nil] UTF8String],
           [[[NSArray arrayWithObject:@"x"] descriptionWithLocale:nil] UTF8String],
           [[[NSSet setWithObject:@"y"] descriptionWithLocale:nil] UTF8String]);
    printf("decimal with locale: %s\n", [[[NSDecimalNumber decimalNumberWithString:@"2.5" locale:nil] stringValue] UTF8String]);
    NSTimeZone *gmt1 = [[[NSTimeZone alloc] initWithName:@"GMT"] autorelease];
    NSTimeZone *gmt2 = [[[NSTimeZone alloc] initWithName:@"GMT"] autorelease];
    printf("time zones: distinct %d, equal %d, with nil %d, with Tokyo %d\n", gmt1 != gmt2, [gmt1 isEqualToTimeZone:gmt2],
           [gmt1 isEqualToTimeZone:nil], [gmt1 isEqualToTimeZone:[NSTimeZone timeZoneWithName:@"Asia/Tokyo"]]);

    NSURL *made = [[[NSURL alloc] initWithScheme:@"s" host:@"h" path:@"/a"] autorelease];
    NSURL *no_host = [[[NSURL alloc] initWithScheme:@"s" host:nil path:@"/a"] autorelease];
    printf("scheme, host, path: %s, without host %s\n", [[made absoluteString] UTF8String],
           [[no_host absoluteString] UTF8String]);
    reason_of("relative path", ^{ [[NSURL alloc] initWithScheme:@"s" host:@"h" path:@"a"]; });
    reason_of("empty path", ^{ [[NSURL alloc] initWithScheme:@"s" host:@"h" path:@""]; });

    Foo *foo = [[[Foo alloc] init] autorelease];
    [foo performSelector:@selector(ping:) onThread:[NSThread mainThread] withObject:@"with modes" waitUntilDone:YES
                   modes:[NSArray arrayWithObject:@"kCFRunLoopDefaultMode"]];
    Box *box = [[[Box alloc] init] autorelease];
    Watcher *watcher = [[[Watcher alloc] init] autorelease];
    [box addObserver:watcher forKeyPath:@"title" options:0 context:(void *)42];
    [box setTitle:@"one"];
    [box removeObserver:watcher forKeyPath:@"title" context:(void *)42];
    [box setTitle:@"two"];
    printf("observer removed with a context: %d change\n", watcher->changes);

    NSArray *abc = [NSArray arrayWithObjects:@"a", @"b", @"c", nil];
    NSMutableArray *m = [NSMutableArray arrayWithObjects:@"x", nil];
    m[1] = @"appended";
    m[0] = @"replaced";
    printf("array subscripts: %s %s | %s\n", [abc[1] UTF8String], [abc[2] UTF8String],
           [[m componentsJoinedByString:@","] UTF8String]);
    reason_of("array subscript 9 of 2", ^{ m[9] = @"far"; });
    reason_of("array subscript read 5 of 3", ^{ (void)abc[5]; });
    NSMutableDictionary *d = [NSMutableDictionary dictionary];
    d[@"k"] = @"v";
    printf("dictionary subscripts: %s, missing %s\n", [d[@"k"] UTF8String], d[@"nope"] ? "object" : "nil");
    NSOrderedSet *ordered = [NSOrderedSet orderedSetWithObjects:@"p", @"q", nil];
    printf("ordered-set subscript: %s\n", [ordered[1] UTF8String]);
    NSArray *looked = [d objectsForKeys:[NSArray arrayWithObjects:@"k", @"gone", nil] notFoundMarker:@"-"];
    printf("objects for keys: %s; empty keys %d\n", [[looked componentsJoinedByString:@" "] UTF8String],
           (int)[[d objectsForKeys:[NSArray array] notFoundMarker:@"-"] count]);

    NSSet *ab = [NSSet setWithObjects:@"a", @"b", nil];
    NSSet *same = [ab setByAddingObject:nil];
    NSSet *more = [ab setByAddingObject:@"c"];
    printf("set by adding: nil %d members equal %d mutable %d; c %d; from set %d; from array %d\n", (int)[same count],
           [same isEqualToSet:ab], [same isKindOfClass:[NSMutableSet class]], (int)[more count],
           (int)[[ab setByAddingObjectsFromSet:[NSSet setWithObjects:@"b", @"z", nil]] count],
           (int)[[ab setByAddingObjectsFromArray:[NSArray arrayWithObjects:@"q", @"a", nil]] count]);
    NSMutableSet *ms = [NSMutableSet setWithObjects:@"1", @"2", @"3", nil];
    [ms setSet:ms];
    printf("setSet: itself %d members", (int)[ms count]);
    [ms setSet:ab];
    printf(", another %d (a %d)", (int)[ms count], [ms containsObject:@"a"]);
    [ms setSet:nil];
    printf(", nil %d\n", (int)[ms count]);
    printf("intersects: empty %d, nil %d, overlapping %d, apart %d\n", [ab intersectsSet:[NSSet set]],
           [ab intersectsSet:nil], [ab intersectsSet:[NSSet setWithObjects:@"z", @"b", nil]],
           [ab intersectsSet:[NSSet setWithObject:@"z"]]);
    NSMutableString *word = [NSMutableString stringWithString:@"w"];
    NSSet *copied = [[[NSSet alloc] initWithSet:[NSSet setWithObject:word] copyItems:YES] autorelease];
    NSSet *shared = [[[NSSet alloc] initWithSet:[NSSet setWithObject:word] copyItems:NO] autorelease];
    printf("copy items: copied member distinct %d equal %d; shared member same %d\n", [copied anyObject] != word,
           [[copied anyObject] isEqual:word], [shared anyObject] == word);

    Foo *plain_object = [[[Foo alloc] init] autorelease];
    NSString *prefix = [NSString stringWithFormat:@"[<Foo %p> ", plain_object];
    NSString *reasons[3] = {nil, nil, nil};
    @try { [plain_object valueForUndefinedKey:@"size"]; } @catch (NSException *e) { reasons[0] = [e reason]; }
    @try { [plain_object setValue:@"x" forUndefinedKey:@"size"]; } @catch (NSException *e) { reasons[1] = [e reason]; }
    @try { [plain_object valueForUndefinedKey:nil]; } @catch (NSException *e) { reasons[2] = [e reason]; }
    for (int i = 0; i < 3; i++)
        printf("undefined key %d: prefix %d, rest %s\n", i, [reasons[i] hasPrefix:prefix],
               [[reasons[i] substringFromIndex:[prefix length]] UTF8String]);

    NSDictionary *info = [NSDictionary dictionaryWithObject:@"the disk is full" forKey:@"NSLocalizedFailureReason"];
    printf("failure reason: %s, without userInfo %s\n",
           [[[NSError errorWithDomain:@"d" code:1 userInfo:info] localizedFailureReason] UTF8String],
           [[NSError errorWithDomain:@"d" code:1 userInfo:nil] localizedFailureReason] ? "object" : "nil");
    NSDecimalNumber *nan1 = [NSDecimalNumber notANumber], *nan2 = [NSDecimalNumber notANumber];
    printf("notANumber: nan %d, new each time %d, class %s\n", isnan([nan1 doubleValue]), nan1 != nan2, cls(nan1));
    NSCharacterSet *controls = [NSCharacterSet controlCharacterSet];
    printf("control characters: tab %d, U+200E %d, U+00AD %d, space %d, A %d, U+FEFF %d\n",
           [controls characterIsMember:9], [controls characterIsMember:0x200E], [controls characterIsMember:0xAD],
           [controls characterIsMember:' '], [controls characterIsMember:'A'], [controls characterIsMember:0xFEFF]);
    printf("initWithLong: %d\n", [[[[NSNumber alloc] initWithLong:-5] autorelease] intValue]);
    NSData *archive = [NSKeyedArchiver archivedDataWithRootObject:@"archived"];
    NSKeyedUnarchiver *coder = [[[NSKeyedUnarchiver alloc] initForReadingWithData:archive] autorelease];
    printf("decode of class: %s\n", [[coder decodeObjectOfClass:[NSNumber class] forKey:@"root"] UTF8String]);
    printf("bundle for class is the main bundle: %d\n", [NSBundle bundleForClass:[Foo class]] == [NSBundle mainBundle]);

    [pool drain];
    return 0;
}
