/* NSURL's path and component methods, and the file-URL forms of NSFileManager, NSData and
   NSDictionary in the sandbox: copies, moves, listings, enumerations, attributes and the errors.
   The program clears what an earlier run left in Documents/u first. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <stdio.h>

static NSFileManager *fm;
static NSString *base;

static NSURL *U(NSString *rel) { return [NSURL fileURLWithPath:[base stringByAppendingPathComponent:rel]]; }
static const char *err(NSError *e) {
    if (!e) return "no error";
    return [[NSString stringWithFormat:@"%@ %d \"%@\"", [e domain], (int)[e code], [e localizedDescription]] UTF8String];
}
static const char *s(id o) { return o ? [[o description] UTF8String] : "nil"; }
/* The URL's path below the test folder, with "/" marking a directory URL. */
static const char *rel(NSURL *u) {
    NSString *t = [u absoluteString];
    NSString *b = [[NSURL fileURLWithPath:base] absoluteString];
    if ([t hasPrefix:b]) return [[t substringFromIndex:[b length]] UTF8String];
    return [t UTF8String];
}
static const char *rels(NSArray *urls) {
    NSMutableArray *out = [NSMutableArray array];
    for (NSURL *u in urls) [out addObject:[NSString stringWithUTF8String:rel(u)]];
    return [[out componentsJoinedByString:@","] UTF8String];
}
static void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

static NSURL *plain_dir(void) { return [NSURL URLWithString:@"http://h/a"]; }

static void url_pieces(void) {
    NSURL *c = [NSURL fileURLWithPathComponents:[NSArray arrayWithObjects:@"/", @"tmp", @"a.txt", nil]];
    printf("components: %s file %d\n", [[c path] UTF8String], [c isFileURL]);
    NSURL *h = [NSURL URLWithString:@"http://h/a/b?x=1"];
    printf("http deleting: %s\n", s([[h URLByDeletingLastPathComponent] absoluteString]));
    printf("http standardizing: %s\n", s([[h URLByStandardizingPath] absoluteString]));
    NSURL *f = [NSURL fileURLWithPath:@"/a/./b/../c/"];
    NSURL *fs = [f URLByStandardizingPath];
    printf("file standardizing: %s file %d\n", s([fs absoluteString]), [fs isFileURL]);
    printf("file deleting: %s\n", s([[f URLByDeletingLastPathComponent] absoluteString]));
    printf("dots alone: %s\n", s([[[NSURL URLWithString:@"http://h/.."] URLByStandardizingPath] absoluteString]));
    printf("append dir: %s\n", s([[plain_dir() URLByAppendingPathComponent:@"c" isDirectory:YES] absoluteString]));
    printf("append dir to a dir: %s\n", s([[plain_dir() URLByAppendingPathComponent:@"c/" isDirectory:YES] absoluteString]));
    printf("append file: %s\n", s([[[NSURL URLWithString:@"http://h/a"] URLByAppendingPathComponent:@"c" isDirectory:NO] absoluteString]));
    NSURL *a = [NSURL URLWithString:@"http://u:p%40w@h:8080/p;type=a?q=1"];
    printf("user %s password %s port %s parameters %s\n", s([a user]), s([a password]), s([a port]), s([a parameterString]));
    NSURL *plain = [NSURL URLWithString:@"http://h/p"];
    printf("plain: user %s password %s port %s parameters %s\n", s([plain user]), s([plain password]), s([plain port]),
           s([plain parameterString]));
    NSURL *bracketed = [NSURL URLWithString:@"http://[::1]/"], *bracketed_port = [NSURL URLWithString:@"http://[::1]:81/"];
    printf("bracketed: %s %s\n", s([bracketed port]), s([bracketed_port port]));
    printf("specifiers: %s | %s\n", s([plain resourceSpecifier]), s([[NSURL URLWithString:@"mailto:someone"] resourceSpecifier]));
    NSError *e = nil;
    printf("reachable bundle: %d\n", [[[NSBundle mainBundle] bundleURL] checkResourceIsReachableAndReturnError:&e]);
    printf("reachable missing: %d %s\n", [U(@"missing") checkResourceIsReachableAndReturnError:&e], err(e));
}

static void file_forms(void) {
    NSError *e = nil;
    [fm removeItemAtURL:[NSURL fileURLWithPath:base] error:NULL];
    printf("mkdir: %d\n", [fm createDirectoryAtURL:U(@"d/e") withIntermediateDirectories:YES attributes:nil error:&e]);
    NSData *bytes = [NSData dataWithBytes:"abc" length:3];
    printf("write: %d %d\n", [bytes writeToURL:U(@"a.txt") atomically:YES], [bytes writeToURL:U(@"d/.hidden") options:0 error:&e]);
    [bytes writeToURL:U(@"d/e/f.txt") atomically:NO];
    printf("copy: %d\n", [fm copyItemAtURL:U(@"a.txt") toURL:U(@"d/b.txt") error:&e]);
    printf("copy onto existing: %d %s\n", [fm copyItemAtURL:U(@"a.txt") toURL:U(@"d/b.txt") error:&e], err(e));
    printf("move: %d\n", [fm moveItemAtURL:U(@"d/b.txt") toURL:U(@"d/c.txt") error:&e]);
    printf("contents: %s\n", rels([fm contentsOfDirectoryAtURL:U(@"d") includingPropertiesForKeys:nil options:0 error:&e]));
    printf("contents hiding: %s\n", rels([fm contentsOfDirectoryAtURL:U(@"d") includingPropertiesForKeys:nil options:4 error:&e]));
    e = nil;
    printf("contents missing: %s %s\n", s([fm contentsOfDirectoryAtURL:U(@"none") includingPropertiesForKeys:nil options:0 error:&e]), err(e));
    printf("enumerator: %s\n", rels([[fm enumeratorAtURL:U(@"d") includingPropertiesForKeys:nil options:0 errorHandler:nil] allObjects]));
    printf("enumerator 1: %s\n", rels([[fm enumeratorAtURL:U(@"d") includingPropertiesForKeys:nil options:1 errorHandler:nil] allObjects]));
    printf("enumerator 4: %s\n", rels([[fm enumeratorAtURL:U(@"d") includingPropertiesForKeys:nil options:4 errorHandler:nil] allObjects]));
    printf("enumerator missing: %u\n", (unsigned)[[[fm enumeratorAtURL:U(@"none") includingPropertiesForKeys:nil options:0 errorHandler:nil] allObjects] count]);
    printf("remove: %d, then %d\n", [fm removeItemAtURL:U(@"d/c.txt") error:&e], [fm fileExistsAtPath:[U(@"d/c.txt") path]]);

    NSDate *when = [NSDate dateWithTimeIntervalSince1970:1000000000.5];
    NSDictionary *attrs = [NSDictionary dictionaryWithObjectsAndKeys:when, NSFileModificationDate, @"x", @"NSFileProtectionKey", nil];
    printf("set date: %d\n", [fm setAttributes:attrs ofItemAtPath:[U(@"a.txt") path] error:&e]);
    NSDate *back = [[fm attributesOfItemAtPath:[U(@"a.txt") path] error:&e] objectForKey:NSFileModificationDate];
    printf("date read back: %.1f, contents kept: %u\n", [back timeIntervalSince1970],
           (unsigned)[[NSData dataWithContentsOfURL:U(@"a.txt")] length]);
    e = nil;
    printf("set on missing: %d %s\n", [fm setAttributes:attrs ofItemAtPath:[U(@"none") path] error:&e], err(e));
    e = nil;
    NSString *bundled = [[NSBundle mainBundle] executablePath];
    printf("set on bundle file: %d %s\n", [fm setAttributes:attrs ofItemAtPath:bundled error:&e], err(e));

    e = nil;
    printf("data: %u\n", (unsigned)[[NSData dataWithContentsOfURL:U(@"a.txt") options:0 error:&e] length]);
    printf("data missing: %s %s\n", s([NSData dataWithContentsOfURL:U(@"none") options:0 error:&e]), err(e));
    e = nil;
    printf("data http: %s %s\n", s([NSData dataWithContentsOfURL:[NSURL URLWithString:@"http://h/"] options:0 error:&e]), err(e));
    e = nil;
    printf("data nil: %s %s\n", s([NSData dataWithContentsOfURL:nil options:0 error:&e]), err(e));
    e = nil;
    printf("init options: %s %s\n", s([[NSData alloc] initWithContentsOfFile:[U(@"none") path] options:0 error:&e]), err(e));
    [[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] writeToFile:[U(@"p.plist") path] atomically:YES];
    printf("dictionary: %s, missing %s, http %s\n", s([[NSDictionary dictionaryWithContentsOfURL:U(@"p.plist")] objectForKey:@"k"]),
           s([NSDictionary dictionaryWithContentsOfURL:U(@"none")]),
           s([NSDictionary dictionaryWithContentsOfURL:[NSURL URLWithString:@"http://h/p.plist"]]));
    NSArray *docs = [fm URLsForDirectory:NSDocumentDirectory inDomains:NSUserDomainMask];
    printf("URLsForDirectory: %u %d, bad domain %u\n", (unsigned)[docs count],
           [[[docs lastObject] absoluteString] hasSuffix:@"/Documents/"],
           (unsigned)[[fm URLsForDirectory:NSDocumentDirectory inDomains:0] count]);
    printf("representation: %s, string: %s\n", [fm fileSystemRepresentationWithPath:@"/a b"],
           [[fm stringWithFileSystemRepresentation:"ab\xff" length:3] UTF8String]);
    printf("ubiquity: %s %s\n", s([fm URLForUbiquityContainerIdentifier:nil]), s([fm ubiquityIdentityToken]));
    reason_of("copy nil", ^{ [fm copyItemAtURL:nil toURL:U(@"x") error:NULL]; });
    reason_of("remove nil", ^{ [fm removeItemAtURL:nil error:NULL]; });
    reason_of("write nil", ^{ [bytes writeToURL:nil atomically:NO]; });
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    fm = [NSFileManager defaultManager];
    base = [NSHomeDirectory() stringByAppendingPathComponent:@"Documents/u"];
    url_pieces();
    file_forms();
    [pool release];
    return 0;
}
