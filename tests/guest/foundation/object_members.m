/* The rest of the documented members of NSObject, NSURL, NSUserDefaults and the small value and
   thread classes, each case with its documented answer. */
#import "cases.h"
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

@interface Account : NSObject {
@public
    NSString *name;
}
@end
@implementation Account
- (BOOL)validateName:(id *)value error:(NSError **)error {
    return [*value length] > 0;
}
+ (NSSet *)keyPathsForValuesAffectingTitle {
    return [NSSet setWithObject:@"name"];
}
@end
@interface Coded : NSObject <NSCoding>
@end
@implementation Coded
- (void)encodeWithCoder:(NSCoder *)c {
    [c encodeInt:7 forKey:@"seven"];
}
- (id)initWithCoder:(NSCoder *)c {
    self = [super init];
    printf("  %s decoded, seven %d\n", class_getName([self class]), [c decodeIntForKey:@"seven"]);
    return self;
}
@end
@interface Decoded : Coded
@end
@implementation Decoded
@end
/* Hides "secret", drops "drop" and tells what it hears. */
@interface ArchiveWatcher : NSObject <NSKeyedArchiverDelegate>
@end
@implementation ArchiveWatcher
- (id)archiver:(NSKeyedArchiver *)a willEncodeObject:(id)o {
    if ([o isKindOfClass:[NSString class]] && [o isEqualToString:@"secret"]) return @"hidden";
    if ([o isKindOfClass:[NSString class]] && [o isEqualToString:@"drop"]) return nil;
    return o;
}
- (void)archiver:(NSKeyedArchiver *)a didEncodeObject:(id)o {
    if ([o isKindOfClass:[NSString class]]) printf("  encoded %s\n", [o UTF8String]);
}
- (void)archiver:(NSKeyedArchiver *)a willReplaceObject:(id)o withObject:(id)n {
    printf("  replacing %s with %s\n", [[o description] UTF8String], n ? [[n description] UTF8String] : "nil");
}
- (void)archiverWillFinish:(NSKeyedArchiver *)a {
    printf("  will finish\n");
}
- (void)archiverDidFinish:(NSKeyedArchiver *)a {
    printf("  did finish\n");
}
@end
/* Forwards its unknown messages to NSObject's own answers: none handled, so each raises. */
@interface Passer : NSObject
@end
@implementation Passer
- (id)forwardingTargetForSelector:(SEL)sel {
    return [super forwardingTargetForSelector:sel];
}
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel {
    return [NSMethodSignature signatureWithObjCTypes:"v@:"];
}
- (void)forwardInvocation:(NSInvocation *)inv {
    printf("  Passer forwardInvocation: %s, to super\n", sel_getName([inv selector]));
    [super forwardInvocation:inv];
}
@end
@interface Holder : NSObject {
@public
    Account *account;
}
@end
@implementation Holder
@end

static const char *u(id s) { return s ? [[s description] UTF8String] : "nil"; }
static NSPredicate *predicate_of(NSString *format, ...) {
    va_list args;
    va_start(args, format);
    NSPredicate *p = [NSPredicate predicateWithFormat:format arguments:args];
    va_end(args);
    return p;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* NSObject */
    printf("version %ld, after setVersion: 3 %ld, NSObject's own %ld\n", (long)[Account version],
           ([Account setVersion:3], (long)[Account version]), (long)[NSObject version]);
    Account *a = [[[Account alloc] init] autorelease];
    printf("classForCoder %s, replacementObjectForCoder: self %d, resolveInstanceMethod: %d\n",
           class_getName([a classForCoder]), [a replacementObjectForCoder:nil] == a,
           [Account resolveInstanceMethod:@selector(missing)]);
    id empty = @"", full = @"ann";
    printf("validateValue:forKey: \"\" %d, ann %d, no validator %d\n", [a validateValue:&empty forKey:@"name" error:NULL],
           [a validateValue:&full forKey:@"name" error:NULL], [a validateValue:&full forKey:@"other" error:NULL]);
    Holder *h = [[[Holder alloc] init] autorelease];
    h->account = a;
    [h setValue:a forKey:@"account"];
    printf("validateValue:forKeyPath: account.name \"\" %d\n", [h validateValue:&empty forKeyPath:@"account.name" error:NULL]);
    printf("keyPathsForValuesAffectingValueForKey: title %s, other %u\n",
           u([[Account keyPathsForValuesAffectingValueForKey:@"title"] anyObject]),
           (unsigned)[[Account keyPathsForValuesAffectingValueForKey:@"other"] count]);
    int cookie = 0;
    [a setObservationInfo:&cookie];
    printf("observationInfo kept %d, other object's %p\n", [a observationInfo] == &cookie, [h observationInfo]);
    reason_of("unhandled observeValueForKeyPath:", ^{ [a observeValueForKeyPath:@"x" ofObject:nil change:nil context:NULL]; });

    /* NSURL */
    NSURL *web = [NSURL URLWithString:@"http://example.com/a/b/pic.png?x=1"];
    NSURL *file = [NSURL fileURLWithPath:@"/tmp/a/../b/notes.txt"];
    printf("pathComponents %s, pathExtension %s\n", u([[web pathComponents] componentsJoinedByString:@"|"]),
           u([web pathExtension]));
    printf("URLByDeletingPathExtension %s, appending jpg %s\n", u([web URLByDeletingPathExtension]),
           u([[web URLByDeletingPathExtension] URLByAppendingPathExtension:@"jpg"]));
    printf("standardizedURL %s, filePathURL %s, of http %s, isFileReferenceURL %d\n", u([file standardizedURL]),
           u([file filePathURL]), u([web filePathURL]), [file isFileReferenceURL]);
    NSURL *base = [NSURL URLWithString:@"http://example.com/dir/page.html"];
    printf("initWithString:relativeToURL: %s\n", u([[[NSURL alloc] initWithString:@"../up.html" relativeToURL:base] autorelease]));
    NSString *docs = [[NSString stringWithUTF8String:getenv("HOME")] stringByAppendingPathComponent:@"Documents"];
    NSURL *folder = [NSURL fileURLWithPath:docs];
    NSDictionary *rv = [folder resourceValuesForKeys:[NSArray arrayWithObjects:@"NSURLIsDirectoryKey", @"NSURLNameKey", nil]
                                               error:NULL];
    printf("resourceValuesForKeys: directory %d, name %s\n", [[rv objectForKey:@"NSURLIsDirectoryKey"] boolValue],
           u([rv objectForKey:@"NSURLNameKey"]));
    NSError *rv_error = nil;
    printf("of a missing file: %s, code %d\n",
           [[NSURL fileURLWithPath:[docs stringByAppendingPathComponent:@"none"]] resourceValuesForKeys:
               [NSArray arrayWithObject:@"NSURLNameKey"] error:&rv_error] ? "values" : "nil", (int)[rv_error code]);
    printf("setResourceValues: %d\n", [folder setResourceValues:[NSDictionary dictionaryWithObject:[NSNumber numberWithBool:YES]
                                                                                    forKey:@"NSURLIsExcludedFromBackupKey"]
                                                             error:NULL]);
    NSURL *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:web]];
    printf("archived and back: equal %d\n", [back isEqual:web]);
    /* bookmarks and file reference URLs: a file named by its path */
    NSString *marked = [docs stringByAppendingPathComponent:@"marked.txt"];
    [@"x" writeToFile:marked atomically:NO encoding:NSUTF8StringEncoding error:NULL];
    NSURL *markedURL = [NSURL fileURLWithPath:marked];
    printf("fileReferenceURL names the file %d, of a missing file %s, of http %s\n",
           [[[markedURL fileReferenceURL] path] isEqualToString:marked],
           u([[NSURL fileURLWithPath:[docs stringByAppendingPathComponent:@"none"]] fileReferenceURL]), u([web fileReferenceURL]));
    NSError *bm_error = nil;
    NSData *bookmark = [markedURL bookmarkDataWithOptions:0 includingResourceValuesForKeys:[NSArray arrayWithObject:@"NSURLNameKey"]
                                            relativeToURL:nil error:&bm_error];
    BOOL stale = YES;
    NSURL *resolved = [NSURL URLByResolvingBookmarkData:bookmark options:0 relativeToURL:nil bookmarkDataIsStale:&stale error:NULL];
    printf("bookmark made %d, resolves to the file %d, stale %d, name kept %s\n", bookmark != nil,
           [[resolved path] isEqualToString:marked], stale,
           u([[NSURL resourceValuesForKeys:[NSArray arrayWithObject:@"NSURLNameKey"] fromBookmarkData:bookmark] objectForKey:@"NSURLNameKey"]));
    NSURL *bmFile = [NSURL fileURLWithPath:[docs stringByAppendingPathComponent:@"marked.bookmark"]];
    printf("written to a file %d, read back equal %d\n", [NSURL writeBookmarkData:bookmark toURL:bmFile options:0 error:NULL],
           [[NSURL bookmarkDataWithContentsOfURL:bmFile error:NULL] isEqual:bookmark]);
    [[NSFileManager defaultManager] removeItemAtPath:marked error:NULL];
    bm_error = nil;
    NSURL *gone = [[NSURL alloc] initByResolvingBookmarkData:bookmark options:0 relativeToURL:nil bookmarkDataIsStale:NULL error:&bm_error];
    printf("after the file is removed: %s, code %d\n", u(gone), (int)[bm_error code]);
    bm_error = nil;
    printf("bookmark of a missing file %s (code %d), of http %s, garbage resolves %s\n",
           [markedURL bookmarkDataWithOptions:0 includingResourceValuesForKeys:nil relativeToURL:nil error:&bm_error] ? "data" : "nil",
           (int)[bm_error code], [web bookmarkDataWithOptions:0 includingResourceValuesForKeys:nil relativeToURL:nil error:NULL] ? "data" : "nil",
           u([NSURL URLByResolvingBookmarkData:[@"junk" dataUsingEncoding:NSUTF8StringEncoding] options:0 relativeToURL:nil
                            bookmarkDataIsStale:NULL error:NULL]));

    /* NSUserDefaults */
    NSUserDefaults *d = [NSUserDefaults standardUserDefaults];
    [d setObject:[NSArray arrayWithObjects:@"a", @"b", nil] forKey:@"strings"];
    [d setObject:[NSArray arrayWithObjects:@"a", [NSNumber numberWithInt:1], nil] forKey:@"mixed"];
    printf("stringArrayForKey: strings %u, mixed %s\n", (unsigned)[[d stringArrayForKey:@"strings"] count],
           u([d stringArrayForKey:@"mixed"]));
    NSString *home = [NSString stringWithUTF8String:getenv("HOME")];
    [d setURL:[NSURL fileURLWithPath:[home stringByAppendingPathComponent:@"Documents/x.txt"]] forKey:@"file"];
    [d setURL:web forKey:@"web"];
    printf("setURL: file stored as %s; URLForKey: file is home's %d, web %s\n", u([d objectForKey:@"file"]),
           [[[d URLForKey:@"file"] path] isEqualToString:[home stringByAppendingPathComponent:@"Documents/x.txt"]],
           u([d URLForKey:@"web"]));
    [d setObject:@"/var/tmp/y" forKey:@"path"];
    printf("URLForKey: of a path string %s\n", u([d URLForKey:@"path"]));
    [d setPersistentDomain:[NSDictionary dictionaryWithObject:@"suite value" forKey:@"suiteKey"] forName:@"com.example.suite"];
    printf("before addSuiteNamed: %s", u([d objectForKey:@"suiteKey"]));
    [d addSuiteNamed:@"com.example.suite"];
    printf(", after %s", u([d objectForKey:@"suiteKey"]));
    [d removeSuiteNamed:@"com.example.suite"];
    printf(", after removeSuiteNamed: %s\n", u([d objectForKey:@"suiteKey"]));
    printf("persistentDomainForName: %s; names hold it %d\n",
           u([[d persistentDomainForName:@"com.example.suite"] objectForKey:@"suiteKey"]),
           [[d persistentDomainNames] containsObject:@"com.example.suite"]);
    [d removePersistentDomainForName:@"com.example.suite"];
    printf("after removePersistentDomainForName: %u entries\n",
           (unsigned)[[d persistentDomainForName:@"com.example.suite"] count]);
    [d registerDefaults:[NSDictionary dictionaryWithObject:@"registered" forKey:@"reg"]];
    printf("volatileDomainNames %s; registration holds reg %s\n", u([[d volatileDomainNames] componentsJoinedByString:@","]),
           u([[d volatileDomainForName:@"NSRegistrationDomain"] objectForKey:@"reg"]));
    [d setVolatileDomain:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] forName:@"Mine"];
    printf("setVolatileDomain: %s", u([[d volatileDomainForName:@"Mine"] objectForKey:@"k"]));
    [d removeVolatileDomainForName:@"Mine"];
    printf(", removed %u\n", (unsigned)[[d volatileDomainForName:@"Mine"] count]);
    printf("objectIsForcedForKey: %d; initWithUser: mobile %s, root %s\n", [d objectIsForcedForKey:@"reg"],
           [[[NSUserDefaults alloc] initWithUser:@"mobile"] autorelease] ? "an object" : "nil",
           [[[NSUserDefaults alloc] initWithUser:@"root"] autorelease] ? "an object" : "nil");
    [NSUserDefaults resetStandardUserDefaults];
    printf("after resetStandardUserDefaults: strings %u\n", (unsigned)[[d stringArrayForKey:@"strings"] count]);

    /* sort descriptors with a comparator, scanners, values, numbers, threads and operations */
    NSSortDescriptor *by_length = [NSSortDescriptor sortDescriptorWithKey:nil ascending:NO
                                                               comparator:^NSComparisonResult(id x, id y) {
                                                                   return [x length] < [y length] ? -1 : [x length] > [y length];
                                                               }];
    NSArray *words = [NSArray arrayWithObjects:@"bb", @"a", @"cccc", @"ddd", nil];
    printf("comparator descriptor, descending: %s; reversed: %s; comparator kept %d\n",
           u([[words sortedArrayUsingDescriptors:[NSArray arrayWithObject:by_length]] componentsJoinedByString:@" "]),
           u([[words sortedArrayUsingDescriptors:[NSArray arrayWithObject:[by_length reversedSortDescriptor]]]
               componentsJoinedByString:@" "]),
           [by_length comparator] != nil);
    NSScanner *s = [NSScanner scannerWithString:@"12 34"];
    int first = 0, second = 0;
    [s scanInt:&first];
    [s setLocale:[NSLocale currentLocale]];
    NSScanner *copy = [[s copy] autorelease];
    [copy scanInt:&second];
    printf("scanner copy continues at %u: %d after %d; original still at %u; locale kept %d\n", 2u, second, first,
           (unsigned)[s scanLocation], [copy locale] == [s locale]);
    NSRange r = NSMakeRange(3, 4);
    NSValue *v = [[[NSValue alloc] initWithBytes:&r objCType:@encode(NSRange)] autorelease];
    printf("initWithBytes:objCType: %s, isEqualToValue: %d\n", u(NSStringFromRange([v rangeValue])),
           [v isEqualToValue:[NSValue valueWithRange:r]]);
    printf("initWithChar: %d, UnsignedChar: %u, Short: %d, UnsignedShort: %u, UnsignedLong: %lu\n",
           [[[[NSNumber alloc] initWithChar:-5] autorelease] intValue],
           [[[[NSNumber alloc] initWithUnsignedChar:250] autorelease] unsignedIntValue],
           [[[[NSNumber alloc] initWithShort:-300] autorelease] intValue],
           [[[[NSNumber alloc] initWithUnsignedShort:65000] autorelease] unsignedIntValue],
           (unsigned long)[[[[NSNumber alloc] initWithUnsignedLong:4000000000u] autorelease] unsignedIntValue]);
    NSThread *t = [[[NSThread alloc] init] autorelease];
    unsigned before = (unsigned)[t stackSize];
    [t setStackSize:1000];
    unsigned odd = (unsigned)[t stackSize];
    [t setStackSize:65536];
    printf("stackSize %u, after 1000 %u, after 65536 %u; +threadPriority %.1f\n", before, odd, (unsigned)[t stackSize],
           [NSThread threadPriority]);
    NSArray *addresses = [NSThread callStackReturnAddresses], *symbols = [NSThread callStackSymbols];
    printf("call stack: %s addresses, innermost frame in main %d\n", [addresses count] > 0 ? "some" : "no",
           [[symbols objectAtIndex:0] rangeOfString:@" main + "].location != NSNotFound);
    NSOperation *op = [[[NSOperation alloc] init] autorelease];
    printf("operation threadPriority %.1f", [op threadPriority]);
    [op setThreadPriority:0.25];
    printf(", set %.2f\n", [op threadPriority]);

    NSMutableData *archive = [NSMutableData data];
    NSKeyedArchiver *ar = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:archive] autorelease];
    [ar setClassName:@"Renamed" forClass:[Coded class]];
    printf("archiver classNameForClass: %s, shared before %s\n", u([ar classNameForClass:[Coded class]]),
           u([NSKeyedArchiver classNameForClass:[Coded class]]));
    [ar encodeObject:[[[Coded alloc] init] autorelease] forKey:@"root"];
    [ar finishEncoding];
    NSKeyedUnarchiver *un = [[[NSKeyedUnarchiver alloc] initForReadingWithData:archive] autorelease];
    [un setClass:[Decoded class] forClassName:@"Renamed"];
    printf("unarchiver classForClassName: %s\n", class_getName([un classForClassName:@"Renamed"]));
    id decoded = [un decodeObjectForKey:@"root"];
    printf("a Coded archived as Renamed decodes as %s\n", class_getName([decoded class]));
    [NSKeyedUnarchiver setClass:[Coded class] forClassName:@"Renamed"];
    NSKeyedUnarchiver *shared = [[[NSKeyedUnarchiver alloc] initForReadingWithData:archive] autorelease];
    printf("with the shared map: %s\n", class_getName([[shared decodeObjectForKey:@"root"] class]));
    [NSKeyedArchiver setClassName:@"Shared" forClass:[Coded class]];
    printf("shared classNameForClass: %s\n", u([NSKeyedArchiver classNameForClass:[Coded class]]));
    NSBundle *mb = [NSBundle mainBundle];
    printf("bundle: resourceURL is resourcePath %d, executableURL %d, frameworks %s, plug-ins %s\n",
           [[[mb resourceURL] path] isEqualToString:[mb resourcePath]], [[[mb executableURL] path] isEqualToString:[mb executablePath]],
           u([[mb privateFrameworksPath] lastPathComponent]), u([[mb builtInPlugInsURL] lastPathComponent]));
    printf("Info.plist by URL %s, in French %s, by the class method %s, through the bundle URL %s; plists %u\n",
           u([[mb URLForResource:@"Info" withExtension:@"plist" subdirectory:nil] lastPathComponent]),
           u([[mb pathForResource:@"Info" ofType:@"plist" inDirectory:nil forLocalization:@"fr"] lastPathComponent]),
           u([[NSBundle pathForResource:@"Info" ofType:@"plist" inDirectory:[mb bundlePath]] lastPathComponent]),
           u([[NSBundle URLForResource:@"Info" withExtension:@"plist" subdirectory:nil inBundleWithURL:[mb bundleURL]]
               lastPathComponent]),
           (unsigned)[[mb URLsForResourcesWithExtension:@"plist" subdirectory:nil] count]);
    printf("classNamed: %s and %s, architectures %s, preflight %d, unload %d\n", class_getName([mb classNamed:@"Account"]),
           [mb classNamed:@"NoSuchClass"] ? "a class" : "nil", u([[mb executableArchitectures] componentsJoinedByString:@","]),
           [mb preflightAndReturnError:NULL], [mb unload]);
    NSCalendar *cal = [NSCalendar currentCalendar];
    printf("calendar %s, first weekday %u, minimum days %u, locale %s, time zone %s\n", u([cal calendarIdentifier]),
           (unsigned)[cal firstWeekday], (unsigned)[cal minimumDaysInFirstWeek], u([[cal locale] localeIdentifier]),
           u([[cal timeZone] name]));
    NSPredicate *p = predicate_of(@"length > %d AND SELF BEGINSWITH %@", 2, @"a");
    printf("predicateWithFormat:arguments: %s: abc %d, ab %d, bcd %d\n", u([p predicateFormat]), [p evaluateWithObject:@"abc"],
           [p evaluateWithObject:@"ab"], [p evaluateWithObject:@"bcd"]);
    char *bytes = malloc(4);
    memcpy(bytes, "caf\x8e", 4);
    NSString *old = [[[NSString alloc] initWithCStringNoCopy:bytes length:4 freeWhenDone:YES] autorelease];
    printf("initWithCStringNoCopy: Mac OS Roman: %s, length %u\n", u(old), (unsigned)[old length]);

    NSMutableData *written = [NSMutableData data];
    NSKeyedArchiver *archiver = [[[NSKeyedArchiver alloc] initForWritingWithMutableData:written] autorelease];
    ArchiveWatcher *watcher = [[[ArchiveWatcher alloc] init] autorelease];
    printf("archiver delegate before %s\n", [archiver delegate] ? "set" : "nil");
    [archiver setDelegate:watcher];
    NSString *secret = @"secret";
    [archiver encodeObject:[NSArray arrayWithObjects:@"open", secret, nil] forKey:@"list"];
    [archiver encodeObject:secret forKey:@"again"];
    [archiver encodeObject:@"drop" forKey:@"dropped"];
    [archiver finishEncoding];
    NSKeyedUnarchiver *reader = [[[NSKeyedUnarchiver alloc] initForReadingWithData:written] autorelease];
    printf("archiver delegate is the watcher %d; read back: list %s, again %s, dropped %s\n", [archiver delegate] == watcher,
           u([[reader decodeObjectForKey:@"list"] componentsJoinedByString:@","]), u([reader decodeObjectForKey:@"again"]),
           u([reader decodeObjectForKey:@"dropped"]));

    NSMutableIndexSet *runs = [NSMutableIndexSet indexSetWithIndexesInRange:NSMakeRange(2, 3)];
    [runs addIndex:200];
    [runs addIndexesInRange:NSMakeRange(100000, 5)];
    NSArray *index_sets = [NSArray arrayWithObjects:[NSIndexSet indexSet], [NSIndexSet indexSetWithIndexesInRange:NSMakeRange(7, 4)],
                                                    runs, nil];
    NSArray *index_back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:index_sets]];
    for (NSUInteger i = 0; i < [index_sets count]; i++)
        printf("index set %u keyed round trip: equal %d, count %u, class %s\n", (unsigned)i,
               [[index_back objectAtIndex:i] isEqualToIndexSet:[index_sets objectAtIndex:i]],
               (unsigned)[[index_back objectAtIndex:i] count], class_getName([[index_back objectAtIndex:i] class]));
    NSPredicate *archived = [NSPredicate predicateWithFormat:@"name BEGINSWITH[c] %@ AND age > 3", @"jo"];
    NSPredicate *unarchived =
        [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:archived]];
    printf("predicate keyed round trip: %s\n", u([unarchived predicateFormat]));
    NSPredicate *blocky = [NSPredicate predicateWithBlock:^BOOL(id o, NSDictionary *b) { return YES; }];
    reason_of("archiving a block predicate", ^{ [NSKeyedArchiver archivedDataWithRootObject:blocky]; });

    NSObject *plain = [[[NSObject alloc] init] autorelease];
    printf("NSObject forwardingTargetForSelector: %s, responds to forwardInvocation: %d\n",
           u([plain forwardingTargetForSelector:@selector(count)]), [plain respondsToSelector:@selector(forwardInvocation:)]);
    NSInvocation *inv = [NSInvocation invocationWithMethodSignature:[NSMethodSignature signatureWithObjCTypes:"v@:"]];
    [inv setSelector:@selector(count)];
    struct { const char *name; void (^send)(void); } unknown[] = {
        {"NSObject forwardInvocation:", ^{ [plain forwardInvocation:inv]; }},
        {"an unknown message to NSObject", ^{ [(id)plain count]; }},
        {"an unknown message passed to super", ^{ [(id)[[[Passer alloc] init] autorelease] count]; }},
    };
    for (unsigned i = 0; i < sizeof unknown / sizeof *unknown; i++) {
        @try {
            unknown[i].send();
            printf("%s: no exception\n", unknown[i].name);
        } @catch (NSException *e) {
            printf("%s: %s: %s\n", unknown[i].name, [[e name] UTF8String],
                   [[[[e reason] componentsSeparatedByString:@" to instance"] objectAtIndex:0] UTF8String]);
        }
    }

    [pool release];
    return 0;
}
