/* NSFileManager over the guest file system: the virtual folders, the sandbox and the bundle,
   links of the link table, walks and the errors of every failing call. The program clears what
   an earlier run left in Documents/t first. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h> /* NSURL */
#include <stdio.h>
#include <string.h>

static NSFileManager *fm;
static NSString *base;

static NSString *P(NSString *rel) { return [base stringByAppendingPathComponent:rel]; }

static const char *err(NSError *e) {
    if (!e) return "no error";
    return [[NSString stringWithFormat:@"%@ %d \"%@\"", [e domain], (int)[e code], [e localizedDescription]] UTF8String];
}

static const char *list(NSArray *a) { return a ? [[a componentsJoinedByString:@","] UTF8String] : "nil"; }

static const char *kind(NSString *path) {
    unsigned char flag = 7;  /* a byte the call must leave alone when nothing is there */
    if (![fm fileExistsAtPath:path isDirectory:(BOOL *)&flag]) return flag == 7 ? "absent" : "absent, flag written";
    return flag == 1 ? "dir" : flag == 0 ? "file" : "bad flag";
}

static const char *contents(NSString *path) {
    static char texts[4][64];
    static int turn;
    char *text = texts[turn++ % 4];  /* several calls may feed one printf */
    NSData *d = [fm contentsAtPath:path];
    if (!d) return "nil";
    size_t n = [d length] < sizeof texts[0] - 1 ? [d length] : sizeof texts[0] - 1;
    memcpy(text, [d bytes], n);
    text[n] = 0;
    return text;
}

static NSData *D(const char *s) { return [NSData dataWithBytes:s length:strlen(s)]; }

static void attrs(const char *name, NSDictionary *a) {
    if (!a) {
        printf("%s: nil\n", name);
        return;
    }
    printf("%s: %u entries, size %llu, type %s, date %s\n", name, (unsigned)[a count],
           [[a objectForKey:NSFileSize] unsignedLongLongValue], [[a objectForKey:NSFileType] UTF8String],
           [a objectForKey:NSFileModificationDate] ? "yes" : "no");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    fm = [NSFileManager defaultManager];
    NSString *home = NSHomeDirectory();
    NSString *bundle = [home stringByAppendingPathComponent:@"Files_fileman.app"];
    base = [home stringByAppendingPathComponent:@"Documents/t"];
    for (NSString *link in [NSArray arrayWithObjects:@"l", @"dangling", @"e/a/up", @"e/a/self", @"e/loop", nil])
        [fm removeItemAtPath:P(link) error:NULL];
    [fm removeItemAtPath:base error:NULL];
    NSError *e = nil;

    printf("defaultManager shared %d\n", fm == [NSFileManager defaultManager]);
    printf("virtual: / %s, above the home %s, /var/mobile %s, /etc %s\n", kind(@"/"),
           kind([home stringByDeletingLastPathComponent]), kind(@"/var/mobile"), kind(@"/etc"));
    NSArray *root = [fm contentsOfDirectoryAtPath:@"/" error:&e];
    printf("contents of /: %s, %s\n", list(root), err(e));
    printf("subpaths of /: count %d\n", (int)[[fm subpathsAtPath:@"/"] count]);
    e = nil;
    printf("empty path: exists %d, nil exists %d, attributes %s, %s\n", [fm fileExistsAtPath:@""],
           [fm fileExistsAtPath:nil], [fm attributesOfItemAtPath:@"" error:&e] ? "dict" : "nil", err(e));
    printf("writable: missing sandbox path %d, bundle %d, missing bundle path %d, /tmp %d, deletable bundle %d\n",
           [fm isWritableFileAtPath:[home stringByAppendingPathComponent:@"Documents/none/deeper"]],
           [fm isWritableFileAtPath:bundle], [fm isWritableFileAtPath:[bundle stringByAppendingPathComponent:@"x"]],
           [fm isWritableFileAtPath:@"/tmp"], [fm isDeletableFileAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"]]);
    printf("bundle: readable Info.plist %d, kind %s\n",
           [fm isReadableFileAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"]], kind(bundle));

    e = nil;
    printf("mkdir a/b without intermediates: %d, %s\n",
           [fm createDirectoryAtPath:P(@"a/b") withIntermediateDirectories:NO attributes:nil error:&e], err(e));
    e = nil;
    printf("mkdir a/b with intermediates: %d, %s, kind %s\n",
           [fm createDirectoryAtPath:P(@"a/b") withIntermediateDirectories:YES attributes:nil error:&e], err(e),
           kind(P(@"a/b")));
    e = nil;
    printf("mkdir existing without intermediates: %d, %s\n",
           [fm createDirectoryAtPath:P(@"a/b") withIntermediateDirectories:NO attributes:nil error:&e], err(e));
    printf("mkdir existing with intermediates: %d; old form new %d, again %d; in the bundle %d\n",
           [fm createDirectoryAtPath:P(@"a/b") withIntermediateDirectories:YES attributes:nil error:NULL],
           [fm createDirectoryAtPath:P(@"c") attributes:nil], [fm createDirectoryAtPath:P(@"c") attributes:nil],
           [fm createDirectoryAtPath:[bundle stringByAppendingPathComponent:@"d"] attributes:nil]);

    printf("createFile: %d, nil contents %d, in the bundle %d; contents \"%s\" \"%s\"\n",
           [fm createFileAtPath:P(@"f") contents:D("hello") attributes:nil],
           [fm createFileAtPath:P(@"empty") contents:nil attributes:nil],
           [fm createFileAtPath:[bundle stringByAppendingPathComponent:@"f"] contents:D("x") attributes:nil],
           contents(P(@"f")), contents(P(@"empty")));
    printf("contentsAtPath: missing %s, folder %s, bundle Info.plist starts \"%.5s\"\n", contents(P(@"none")),
           contents(base), contents([bundle stringByAppendingPathComponent:@"Info.plist"]));
    attrs("attributes of f", [fm attributesOfItemAtPath:P(@"f") error:NULL]);
    NSDictionary *dir_attrs = [fm attributesOfItemAtPath:P(@"a") error:NULL];
    printf("attributes of a: type %s, date %s\n", [[dir_attrs objectForKey:NSFileType] UTF8String],
           [dir_attrs objectForKey:NSFileModificationDate] ? "yes" : "no");
    e = nil;
    attrs("attributes of a missing file", [fm attributesOfItemAtPath:P(@"none") error:&e]);
    printf("  %s\n", err(e));

    e = nil;
    printf("link l -> f: %d, %s\n", [fm createSymbolicLinkAtPath:P(@"l") withDestinationPath:@"f" error:&e], err(e));
    e = nil;
    printf("link l again: %d, %s\n", [fm createSymbolicLinkAtPath:P(@"l") withDestinationPath:@"f" error:&e], err(e));
    e = nil;
    printf("link over the file f: %d, %s\n", [fm createSymbolicLinkAtPath:P(@"f") withDestinationPath:@"x" error:&e],
           err(e));
    e = nil;
    printf("link in the bundle: %d, %s\n",
           [fm createSymbolicLinkAtPath:[bundle stringByAppendingPathComponent:@"l"] withDestinationPath:@"f" error:&e],
           err(e));
    [fm createSymbolicLinkAtPath:P(@"dangling") withDestinationPath:@"nothing/here" error:NULL];
    printf("listing: %s\n", list([fm contentsOfDirectoryAtPath:base error:NULL]));
    attrs("attributes of l", [fm attributesOfItemAtPath:P(@"l") error:NULL]);
    attrs("attributes of l, traversed", [fm fileAttributesAtPath:P(@"l") traverseLink:YES]);
    attrs("attributes of l, not traversed", [fm fileAttributesAtPath:P(@"l") traverseLink:NO]);
    printf("l: kind %s, contents \"%s\"; dangling: kind %s\n", kind(P(@"l")), contents(P(@"l")), kind(P(@"dangling")));
    e = nil;
    printf("destination of l: %s; of f: %s, %s\n",
           [[fm destinationOfSymbolicLinkAtPath:P(@"l") error:NULL] UTF8String],
           [fm destinationOfSymbolicLinkAtPath:P(@"f") error:&e] ? "string" : "nil", err(e));

    e = nil;
    printf("copy f to g: %d, %s\n", [fm copyItemAtPath:P(@"f") toPath:P(@"g") error:&e], err(e));
    [fm createFileAtPath:P(@"g") contents:D("other") attributes:nil];
    e = nil;
    printf("copy f onto existing g: %d, %s; f \"%s\" g \"%s\"\n", [fm copyItemAtPath:P(@"f") toPath:P(@"g") error:&e],
           err(e), contents(P(@"f")), contents(P(@"g")));
    printf("copy a folder: %d; copy from the bundle: %d; copy into the bundle: %d\n",
           [fm copyItemAtPath:P(@"a") toPath:P(@"a2") error:NULL],
           [fm copyItemAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"] toPath:P(@"info") error:NULL],
           [fm copyItemAtPath:P(@"f") toPath:[bundle stringByAppendingPathComponent:@"f"] error:NULL]);
    e = nil;
    printf("move g to h: %d, %s; g %s, h \"%s\"\n", [fm moveItemAtPath:P(@"g") toPath:P(@"h") error:&e], err(e),
           kind(P(@"g")), contents(P(@"h")));
    e = nil;
    printf("move out of the bundle: %d, %s\n",
           [fm moveItemAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"] toPath:P(@"i") error:&e], err(e));
    printf("move folder c to a/c: %d, kind %s\n", [fm moveItemAtPath:P(@"c") toPath:P(@"a/c") error:NULL],
           kind(P(@"a/c")));

    [fm createDirectoryAtPath:P(@"m") withIntermediateDirectories:YES attributes:nil error:NULL];
    [fm createSymbolicLinkAtPath:P(@"m/ln") withDestinationPath:@"../f" error:NULL];
    BOOL moved = [fm moveItemAtPath:P(@"m") toPath:P(@"m2") error:NULL];
    printf("move folder m with a link to m2: %d, m2 lists \"%s\", m2/ln \"%s\", m %s\n", moved,
           list([fm contentsOfDirectoryAtPath:P(@"m2") error:NULL]), contents(P(@"m2/ln")), kind(P(@"m")));
    [fm createDirectoryAtPath:P(@"m") withIntermediateDirectories:YES attributes:nil error:NULL];
    printf("a new m lists \"%s\"\n", list([fm contentsOfDirectoryAtPath:P(@"m") error:NULL]));
    BOOL removed = [fm removeItemAtPath:P(@"m2") error:NULL];
    [fm createDirectoryAtPath:P(@"m2") withIntermediateDirectories:YES attributes:nil error:NULL];
    printf("remove m2: %d, a new m2 lists \"%s\", m2/ln %s\n", removed,
           list([fm contentsOfDirectoryAtPath:P(@"m2") error:NULL]), kind(P(@"m2/ln")));
    [fm createFileAtPath:P(@"m2/ln") contents:D("new") attributes:nil];
    printf("a file made there stays there: m2/ln \"%s\", f \"%s\"\n", contents(P(@"m2/ln")), contents(P(@"f")));

    printf("displayName: %s %s %s %s\n", [[fm displayNameAtPath:@"a/b.txt/"] UTF8String],
           [[fm displayNameAtPath:@""] UTF8String], [[fm displayNameAtPath:@"///"] UTF8String],
           [[fm displayNameAtPath:@"x.tar.gz"] UTF8String]);

    NSString *walk = P(@"e");
    [fm createDirectoryAtPath:[walk stringByAppendingPathComponent:@"a"] withIntermediateDirectories:YES attributes:nil
                        error:NULL];
    [fm createFileAtPath:[walk stringByAppendingPathComponent:@"b"] contents:nil attributes:nil];
    [fm createFileAtPath:[walk stringByAppendingPathComponent:@"a/x"] contents:nil attributes:nil];
    [fm createFileAtPath:[walk stringByAppendingPathComponent:@"a/y"] contents:nil attributes:nil];
    printf("subpaths: %s\n", list([fm subpathsOfDirectoryAtPath:walk error:NULL]));
    NSDirectoryEnumerator *en = [fm enumeratorAtPath:walk];
    printf("enumerator level before %u, attributes before %s, of the root: %s\n", (unsigned)[en level],
           [en fileAttributes] ? "dict" : "nil", [[[en directoryAttributes] objectForKey:NSFileType] UTF8String]);
    NSString *item;
    printf("enumerator:");
    while ((item = [en nextObject])) printf(" %s(level %u, %s)", [item UTF8String], (unsigned)[en level],
                                           [[[en fileAttributes] objectForKey:NSFileType] UTF8String]);
    printf(", then %s\n", [en nextObject] ? "more" : "nil");
    en = [fm enumeratorAtPath:walk];
    printf("skipDescendants on %s:", [[en nextObject] UTF8String]);
    [en skipDescendants];
    printf(" next %s\n", [[en nextObject] UTF8String]);
    en = [fm enumeratorAtPath:walk];
    [en nextObject];
    [en skipDescendents];
    printf("allObjects after skip: %s, then %s\n", list([en allObjects]), [en nextObject] ? "more" : "nil");
    printf("for-in, skipping below a:");
    en = [fm enumeratorAtPath:walk];
    for (NSString *name in en) {
        printf(" %s", [name UTF8String]);
        if ([name isEqualToString:@"a"]) [en skipDescendants];
    }
    printf("\n");
    printf("enumerator of a file %s, of a missing folder %s\n", [fm enumeratorAtPath:P(@"f")] ? "made" : "nil",
           [fm enumeratorAtPath:P(@"none")] ? "made" : "nil");
    NSDirectoryEnumerator *bare = [[[NSDirectoryEnumerator alloc] init] autorelease];
    printf("enumerator without a walk: next %s, level %u, all %u\n", [bare nextObject] ? "obj" : "nil",
           (unsigned)[bare level], (unsigned)[[bare allObjects] count]);
    e = nil;
    printf("subpaths of a file: %s, %s\n", list([fm subpathsOfDirectoryAtPath:P(@"f") error:&e]), err(e));

    [fm createSymbolicLinkAtPath:[walk stringByAppendingPathComponent:@"a/up"] withDestinationPath:@".." error:NULL];
    [fm createSymbolicLinkAtPath:[walk stringByAppendingPathComponent:@"a/self"] withDestinationPath:@"." error:NULL];
    [fm createSymbolicLinkAtPath:[walk stringByAppendingPathComponent:@"loop"] withDestinationPath:@"loop" error:NULL];
    printf("links back to ancestors: %s\n", list([fm subpathsAtPath:walk]));
    printf("through the link: %s\n", list([fm contentsOfDirectoryAtPath:[walk stringByAppendingPathComponent:@"a/up"]
                                                                   error:NULL]));

    NSDictionary *sys = [fm attributesOfFileSystemForPath:home error:NULL];
    printf("file system: %llu %llu %llu %llu %llu\n", [[sys objectForKey:NSFileSystemSize] unsignedLongLongValue],
           [[sys objectForKey:NSFileSystemFreeSize] unsignedLongLongValue],
           [[sys objectForKey:NSFileSystemNodes] unsignedLongLongValue],
           [[sys objectForKey:NSFileSystemFreeNodes] unsignedLongLongValue],
           [[sys objectForKey:NSFileSystemNumber] unsignedLongLongValue]);
    e = nil;
    printf("file system of a missing path: %s, %s\n", [fm attributesOfFileSystemForPath:P(@"none") error:&e] ? "dict" : "nil",
           err(e));
    e = nil;
    printf("URLForDirectory 9 in domain 8: %s, %s\n",
           [fm URLForDirectory:9 inDomain:8 appropriateForURL:nil create:NO error:&e] ? "url" : "nil", err(e));
    e = nil;
    printf("URLForDirectory 1 in domain 1: %s, %s\n",
           [fm URLForDirectory:1 inDomain:1 appropriateForURL:nil create:NO error:&e] ? "url" : "nil", err(e));

    NSURL *docs_url = [fm URLForDirectory:9 inDomain:1 appropriateForURL:nil create:NO error:NULL];
    NSString *docs_text = [docs_url absoluteString];
    NSString *home_docs = [home stringByAppendingString:@"/Documents/"];
    printf("URLForDirectory 9 in domain 1: file URL %d, ends in the home's Documents/ %d\n",
           [docs_text hasPrefix:@"file://"], [docs_text hasSuffix:home_docs]);
    NSString *support = [home stringByAppendingPathComponent:@"Library/Application Support"];
    [fm removeItemAtPath:support error:NULL];
    NSURL *support_url = [fm URLForDirectory:14 inDomain:3 appropriateForURL:nil create:YES error:NULL];
    printf("URLForDirectory 14 in domains 3 with create: URL %d, folder %s\n", support_url != nil, kind(support));

    printf("current directory %s\n", [[fm currentDirectoryPath] UTF8String]);
    printf("cd base %d, now %s, relative f %s\n", [fm changeCurrentDirectoryPath:[base stringByAppendingString:@"/a/.."]],
           [[fm currentDirectoryPath] UTF8String] + [home length], kind(@"f"));
    printf("cd missing %d, cd /var %d, now %s\n", [fm changeCurrentDirectoryPath:@"none"],
           [fm changeCurrentDirectoryPath:@"/var"], [[fm currentDirectoryPath] UTF8String]);
    [fm changeCurrentDirectoryPath:@"/"];

    e = nil;
    printf("remove the home: %d, %s; move the home: %d; home %s, Documents %s\n", [fm removeItemAtPath:home error:&e],
           err(e), [fm moveItemAtPath:home toPath:P(@"home") error:NULL], kind(home),
           kind([home stringByAppendingPathComponent:@"Documents"]));
    e = nil;
    printf("remove the link l: %d, f still %s; remove a missing item: %d, %s\n", [fm removeItemAtPath:P(@"l") error:NULL],
           kind(P(@"f")), [fm removeItemAtPath:P(@"none") error:&e], err(e));
    printf("remove in the bundle %d, remove / %d\n",
           [fm removeItemAtPath:[bundle stringByAppendingPathComponent:@"Info.plist"] error:NULL],
           [fm removeItemAtPath:@"/" error:NULL]);
    for (NSString *link in [NSArray arrayWithObjects:@"dangling", @"e/a/up", @"e/a/self", @"e/loop", nil])
        [fm removeItemAtPath:P(link) error:NULL];
    printf("remove the test folder: %d, now %s\n", [fm removeItemAtPath:base error:NULL], kind(base));
    [pool drain];
    return 0;
}
