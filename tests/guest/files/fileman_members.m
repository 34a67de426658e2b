/* NSFileManager's delegate questions, hard links, comparisons, replacements, the older forms and
   the answers of a phone without iCloud: one line per case. The program clears what an earlier
   run left in Documents/u first. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h> /* NSURL */
#include <stdio.h>
#include <string.h>

static NSFileManager *fm;
static NSString *base;

static NSString *P(NSString *rel) { return [base stringByAppendingPathComponent:rel]; }
static NSURL *U(NSString *rel) { return [NSURL fileURLWithPath:P(rel)]; }
static NSData *D(const char *s) { return [NSData dataWithBytes:s length:strlen(s)]; }
static void put(NSString *rel, const char *s) { [fm createFileAtPath:P(rel) contents:D(s) attributes:nil]; }
static void mkdir_p(NSString *rel) {
    [fm createDirectoryAtPath:P(rel) withIntermediateDirectories:YES attributes:nil error:NULL];
}

static const char *err(NSError *e) {
    if (!e) return "no error";
    return [[NSString stringWithFormat:@"%@ %d", [e domain], (int)[e code]] UTF8String];
}

static const char *text(NSString *rel) {
    static char texts[4][64];
    static int turn;
    char *out = texts[turn++ % 4];
    NSData *d = [fm contentsAtPath:P(rel)];
    if (!d) return "nil";
    size_t n = [d length] < sizeof texts[0] - 1 ? [d length] : sizeof texts[0] - 1;
    memcpy(out, [d bytes], n);
    out[n] = 0;
    return out;
}

/* Answers NO to the questions about items named "keep", YES to going on after a copy failed
   onto "taken", and prints every question it hears. */
@interface Watcher : NSObject <NSFileManagerDelegate>
@end
@implementation Watcher
static BOOL keep(NSString *path) { return ![[path lastPathComponent] isEqualToString:@"keep"]; }
- (BOOL)fileManager:(NSFileManager *)m shouldRemoveItemAtPath:(NSString *)path {
    printf("  asked: remove %s\n", [[path lastPathComponent] UTF8String]);
    return keep(path);
}
- (BOOL)fileManager:(NSFileManager *)m shouldProceedAfterError:(NSError *)error removingItemAtPath:(NSString *)path {
    printf("  asked: after error %d removing %s\n", (int)[error code], [[path lastPathComponent] UTF8String]);
    return NO;
}
- (BOOL)fileManager:(NSFileManager *)m shouldCopyItemAtPath:(NSString *)src toPath:(NSString *)dst {
    printf("  asked: copy %s to %s\n", [[src lastPathComponent] UTF8String], [[dst lastPathComponent] UTF8String]);
    return keep(src);
}
- (BOOL)fileManager:(NSFileManager *)m shouldProceedAfterError:(NSError *)error copyingItemAtPath:(NSString *)src
             toPath:(NSString *)dst {
    printf("  asked: after error %d copying to %s\n", (int)[error code], [[dst lastPathComponent] UTF8String]);
    return [[dst lastPathComponent] isEqualToString:@"taken"];
}
- (BOOL)fileManager:(NSFileManager *)m shouldMoveItemAtPath:(NSString *)src toPath:(NSString *)dst {
    printf("  asked: move %s\n", [[src lastPathComponent] UTF8String]);
    return keep(src);
}
- (BOOL)fileManager:(NSFileManager *)m shouldLinkItemAtPath:(NSString *)src toPath:(NSString *)dst {
    printf("  asked: link %s\n", [[src lastPathComponent] UTF8String]);
    return keep(src);
}
- (BOOL)fileManager:(NSFileManager *)m shouldRemoveItemAtURL:(NSURL *)url {
    printf("  asked: remove the URL %s\n", [[url lastPathComponent] UTF8String]);
    return YES;
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    fm = [NSFileManager defaultManager];
    NSString *home = NSHomeDirectory();
    NSString *bundle = [home stringByAppendingPathComponent:@"Files_fileman_members.app"];
    base = [home stringByAppendingPathComponent:@"Documents/u"];
    for (NSString *link in [NSArray arrayWithObjects:@"l1", @"l2", @"l3", @"lurl", @"old", nil])
        [fm removeItemAtPath:P(link) error:NULL];
    [fm removeItemAtPath:base error:NULL];
    mkdir_p(@"");
    NSError *e = nil;

    NSFileManager *own = [[[NSFileManager alloc] init] autorelease];
    Watcher *w = [[[Watcher alloc] init] autorelease];
    printf("delegate: new manager %s, shared %s\n", [own delegate] ? "set" : "nil", [fm delegate] ? "set" : "nil");
    [own setDelegate:w];
    printf("delegate after set: %d, shared still %s\n", [own delegate] == w, [fm delegate] ? "set" : "nil");

    put(@"keep", "kept");
    put(@"gone", "x");
    printf("remove keep (delegate says NO): %d, keep \"%s\"\n", [own removeItemAtPath:P(@"keep") error:NULL],
           text(@"keep"));
    printf("remove gone: %d, gone %s\n", [own removeItemAtPath:P(@"gone") error:NULL], text(@"gone"));
    e = nil;
    printf("remove a missing item: %d, %s\n", [own removeItemAtPath:P(@"none") error:&e], err(e));
    put(@"taken", "old");
    put(@"other", "other");
    e = nil;
    printf("copy keep (delegate says NO): %d, k2 %s\n", [own copyItemAtPath:P(@"keep") toPath:P(@"k2") error:NULL],
           text(@"k2"));
    e = nil;
    printf("copy onto taken (go on after the error): %d, %s, taken \"%s\"\n",
           [own copyItemAtPath:P(@"other") toPath:P(@"taken") error:&e], err(e), text(@"taken"));
    e = nil;
    printf("copy onto other (stop after the error): %d, %s\n",
           [own copyItemAtPath:P(@"taken") toPath:P(@"other") error:&e], err(e));
    printf("move keep: %d, keep \"%s\"; link keep: %d, k3 %s\n", [own moveItemAtPath:P(@"keep") toPath:P(@"k3") error:NULL],
           text(@"keep"), [own linkItemAtPath:P(@"keep") toPath:P(@"k3") error:NULL], text(@"k3"));
    put(@"viaurl", "u");
    printf("remove by URL: %d, viaurl %s\n", [own removeItemAtURL:U(@"viaurl") error:NULL], text(@"viaurl"));
    printf("the shared manager asks nobody: remove other %d\n", [fm removeItemAtPath:P(@"other") error:NULL]);

    put(@"f", "hello");
    e = nil;
    printf("hard link f to h: %d, %s, h \"%s\"\n", [fm linkItemAtPath:P(@"f") toPath:P(@"h") error:&e], err(e),
           text(@"h"));
    [@"changed" writeToFile:P(@"f") atomically:NO encoding:NSUTF8StringEncoding error:NULL];
    printf("written through f, read through h: \"%s\"\n", text(@"h"));
    e = nil;
    printf("link onto an existing item: %d, %s\n", [fm linkItemAtPath:P(@"f") toPath:P(@"h") error:&e], err(e));
    e = nil;
    printf("link from the bundle: %d, %s\n",
           [fm linkItemAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"] toPath:P(@"info") error:&e], err(e));
    mkdir_p(@"d/sub");
    put(@"d/a", "A");
    put(@"d/sub/b", "B");
    printf("link a folder: %d, d2/a \"%s\", d2/sub/b \"%s\"\n", [fm linkItemAtURL:U(@"d") toURL:U(@"d2") error:NULL],
           text(@"d2/a"), text(@"d2/sub/b"));

    put(@"same1", "abc");
    put(@"same2", "abc");
    put(@"diff", "abd");
    put(@"longer", "abcd");
    [fm createSymbolicLinkAtPath:P(@"l1") withDestinationPath:@"same1" error:NULL];
    [fm createSymbolicLinkAtPath:P(@"l2") withDestinationPath:@"same1" error:NULL];
    [fm createSymbolicLinkAtPath:P(@"l3") withDestinationPath:@"same2" error:NULL];
    printf("contentsEqual: same bytes %d, one byte differs %d, longer %d, itself %d, missing %d\n",
           [fm contentsEqualAtPath:P(@"same1") andPath:P(@"same2")], [fm contentsEqualAtPath:P(@"same1") andPath:P(@"diff")],
           [fm contentsEqualAtPath:P(@"same1") andPath:P(@"longer")], [fm contentsEqualAtPath:P(@"f") andPath:P(@"f")],
           [fm contentsEqualAtPath:P(@"same1") andPath:P(@"none")]);
    printf("contentsEqual: links to one destination %d, to equal files %d, a link and its file %d\n",
           [fm contentsEqualAtPath:P(@"l1") andPath:P(@"l2")], [fm contentsEqualAtPath:P(@"l1") andPath:P(@"l3")],
           [fm contentsEqualAtPath:P(@"l1") andPath:P(@"same1")]);
    BOOL folders_before = [fm contentsEqualAtPath:P(@"d") andPath:P(@"d2")];
    put(@"d2/sub/c", "C");
    printf("contentsEqual: folders %d, after adding d2/sub/c %d\n", folders_before,
           [fm contentsEqualAtPath:P(@"d") andPath:P(@"d2")]);

    NSArray *parts = [fm componentsToDisplayForPath:P(@"d/a")];
    printf("componentsToDisplay: %u parts, first %s, last %s; missing %s\n", (unsigned)[parts count],
           [[parts objectAtIndex:0] UTF8String], [[[parts subarrayWithRange:NSMakeRange([parts count] - 3, 3)]
                                                     componentsJoinedByString:@","] UTF8String],
           [fm componentsToDisplayForPath:P(@"none")] ? "array" : "nil");
    printf("isExecutable: folder %d, file %d, missing %d\n", [fm isExecutableFileAtPath:P(@"d")],
           [fm isExecutableFileAtPath:P(@"f")], [fm isExecutableFileAtPath:P(@"none")]);

    printf("old link form: %d, content %s, of a file %s\n", [fm createSymbolicLinkAtPath:P(@"old") pathContent:@"f"],
           [[fm pathContentOfSymbolicLinkAtPath:P(@"old")] UTF8String],
           [fm pathContentOfSymbolicLinkAtPath:P(@"f")] ? "string" : "nil");
    NSDate *when = [NSDate dateWithTimeIntervalSinceReferenceDate:300000000];
    NSDictionary *stamp = [NSDictionary dictionaryWithObject:when forKey:NSFileModificationDate];
    printf("changeFileAttributes: %d, date kept %d, missing %d\n", [fm changeFileAttributes:stamp atPath:P(@"f")],
           [[[fm attributesOfItemAtPath:P(@"f") error:NULL] objectForKey:NSFileModificationDate] isEqualToDate:when],
           [fm changeFileAttributes:stamp atPath:P(@"none")]);
    printf("fileSystemAttributes: size %llu, missing %s\n",
           [[[fm fileSystemAttributesAtPath:home] objectForKey:NSFileSystemSize] unsignedLongLongValue],
           [fm fileSystemAttributesAtPath:P(@"none")] ? "dict" : "nil");
    e = nil;
    printf("link by URL: %d, %s, destination is f's path %d\n",
           [fm createSymbolicLinkAtURL:U(@"lurl") withDestinationURL:U(@"f") error:&e], err(e),
           [[fm destinationOfSymbolicLinkAtPath:P(@"lurl") error:NULL] isEqualToString:P(@"f")]);

    put(@"doc", "version 1");
    put(@"new", "version 2");
    NSURL *result = nil;
    e = nil;
    BOOL replaced = [fm replaceItemAtURL:U(@"doc") withItemAtURL:U(@"new") backupItemName:@"doc.bak" options:0
                        resultingItemURL:&result error:&e];
    printf("replace with a backup name: %d, %s, doc \"%s\", new %s, backup %s, result is doc %d\n", replaced, err(e),
           text(@"doc"), text(@"new"), text(@"doc.bak"), [[result path] isEqualToString:P(@"doc")]);
    put(@"new", "version 3");
    replaced = [fm replaceItemAtURL:U(@"doc") withItemAtURL:U(@"new") backupItemName:@"doc.bak" options:2
                   resultingItemURL:NULL error:NULL];
    printf("replace keeping the backup: %d, doc \"%s\", backup \"%s\"\n", replaced, text(@"doc"), text(@"doc.bak"));
    put(@"new", "version 4");
    replaced = [fm replaceItemAtURL:U(@"doc") withItemAtURL:U(@"new") backupItemName:nil options:0
                   resultingItemURL:NULL error:NULL];
    printf("replace without a backup name: %d, doc \"%s\", listing %s\n", replaced, text(@"doc"),
           [[[fm contentsOfDirectoryAtPath:base error:NULL] componentsJoinedByString:@","] UTF8String]);
    e = nil;
    result = nil;
    replaced = [fm replaceItemAtURL:U(@"doc") withItemAtURL:U(@"none") backupItemName:@"doc.bak2" options:0
                   resultingItemURL:&result error:&e];
    printf("replace with a missing item: %d, %s, doc \"%s\", result %s\n", replaced, err(e), text(@"doc"),
           result ? "set" : "nil");

    e = nil;
    printf("iCloud: ubiquitous %d, setUbiquitous %d %s", [fm isUbiquitousItemAtURL:U(@"doc")],
           [fm setUbiquitous:YES itemAtURL:U(@"doc") destinationURL:U(@"cloud") error:&e], err(e));
    e = nil;
    printf(", download %d %s", [fm startDownloadingUbiquitousItemAtURL:U(@"doc") error:&e], err(e));
    e = nil;
    printf(", evict %d %s", [fm evictUbiquitousItemAtURL:U(@"doc") error:&e], err(e));
    e = nil;
    NSDate *expiry = (NSDate *)1;
    printf(", publish %s %s, date %s\n",
           [fm URLForPublishingUbiquitousItemAtURL:U(@"doc") expirationDate:&expiry error:&e] ? "url" : "nil", err(e),
           expiry ? "set" : "nil");

    for (NSString *link in [NSArray arrayWithObjects:@"l1", @"l2", @"l3", @"lurl", @"old", nil])
        [fm removeItemAtPath:P(link) error:NULL];
    printf("remove the test folder: %d\n", [fm removeItemAtPath:base error:NULL]);
    [pool drain];
    return 0;
}
