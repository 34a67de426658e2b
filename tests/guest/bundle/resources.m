/* Bundles and their resources: the lookup order through the localization folders, folders and
   types as resources, sub-bundles, and localized strings from strings tables of every form. */
#import <Foundation/Foundation.h>
#import <Foundation/NSKeyValue.h>
#include <stdio.h>

static NSString *root;

/* A path below the app folder as "<app>/..."; nil as "nil". */
static const char *rel(NSString *path) {
    if (!path) return "nil";
    if ([path hasPrefix:root]) return [[@"<app>" stringByAppendingString:[path substringFromIndex:[root length]]] UTF8String];
    return [path UTF8String];
}
static const char *str(NSString *s) { return s ? [s UTF8String] : "nil"; }

static void find(const char *label, NSString *name, NSString *type, NSString *dir) {
    printf("%s: %s\n", label, rel([[NSBundle mainBundle] pathForResource:name ofType:type inDirectory:dir]));
}
static void text(const char *label, NSString *key, NSString *value, NSString *table) {
    NSString *s = [[NSBundle mainBundle] localizedStringForKey:key value:value table:table];
    printf("%s: %s\n", label, s ? [[NSString stringWithFormat:@"[%@]", s] UTF8String] : "nil");
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSBundle *main = [NSBundle mainBundle];
    root = [main bundlePath];

    find("root before en.lproj", @"root", @"txt", nil);
    find("en before English", @"both", @"txt", nil);
    find("English", @"english", @"txt", nil);
    find("development region fr before Base", @"fr", @"txt", nil);
    find("Base", @"base", @"txt", nil);
    find("de never searched", @"de", @"txt", nil);
    find("type png", @"pic", @"png", nil);
    find("type .png", @"pic", @".png", nil);
    find("extension in the name", @"pic.png", nil, nil);
    find("name with a folder", @"Folder/inner", @"txt", nil);
    find("in a subdirectory", @"inner", @"txt", @"Folder");
    find("a folder", @"Folder", nil, nil);
    find("nil name", nil, nil, nil);
    find("nil name in a folder", nil, nil, @"Folder");
    find("nil name in a missing folder", nil, nil, @"Nope");
    find("parent folder", @"..", nil, nil);
    find("absolute name", @"/etc/passwd", nil, nil);
    printf("URL: %s\n", rel([[main URLForResource:@"pic" withExtension:@"png"] path]));
    for (NSString *p in [main pathsForResourcesOfType:@"plist" inDirectory:@"Folder"]) printf("plist: %s\n", rel(p));
    printf("all in Folder: %u\n", (unsigned)[[main pathsForResourcesOfType:nil inDirectory:@"Folder"] count]);
    printf("localizations: %s\n", [[[main localizations] componentsJoinedByString:@","] UTF8String]);
    printf("preferred: %s\n", [[[main preferredLocalizations] componentsJoinedByString:@","] UTF8String]);

    printf("mainBundle twice: %d\n", [NSBundle mainBundle] == main);
    printf("bundleWithPath: of the app: %d\n", [NSBundle bundleWithPath:root] == main);
    printf("with a trailing /: %d\n", [NSBundle bundleWithPath:[root stringByAppendingString:@"/"]] == main);
    printf("with a . segment: %d\n", [NSBundle bundleWithPath:[root stringByAppendingString:@"/./"]] == main);
    printf("bundlePath: %s, bundleURL ends with /: %d\n", rel([main bundlePath]),
           [[[main bundleURL] absoluteString] hasSuffix:@"/"]);
    printf("main identifier: %s\n", str([main bundleIdentifier]));
    printf("main executable: %s\n", rel([main executablePath]));

    NSString *subPath = [root stringByAppendingPathComponent:@"Sub.bundle"];
    NSBundle *sub = [NSBundle bundleWithPath:subPath];
    printf("sub twice: %d, not main: %d\n", [NSBundle bundleWithPath:subPath] == sub, sub != main);
    printf("sub identifier: %s, extra: %s\n", str([sub bundleIdentifier]), str([sub objectForInfoDictionaryKey:@"Extra"]));
    printf("sub executable (missing): %s, loaded: %d\n", rel([sub executablePath]), [sub isLoaded]);
    printf("sub resource: %s\n", rel([sub pathForResource:@"sub" ofType:@"txt"]));
    printf("sub info twice: %d\n", [sub infoDictionary] == [sub infoDictionary]);
    NSBundle *bare = [NSBundle bundleWithPath:[root stringByAppendingPathComponent:@"Bare.bundle"]];
    printf("bare identifier: %s, info count: %u, load: %d, loaded: %d\n", str([bare bundleIdentifier]),
           (unsigned)[[bare infoDictionary] count], [bare load], [bare isLoaded]);
    printf("bare preferred: %s\n", [[[bare preferredLocalizations] componentsJoinedByString:@","] UTF8String]);
    printf("file as a bundle: %s\n", [NSBundle bundleWithPath:[root stringByAppendingPathComponent:@"root.txt"]] ? "object" : "nil");
    printf("missing folder as a bundle: %s\n", [NSBundle bundleWithPath:@"/var/nothing"] ? "object" : "nil");

    text("UTF-16 LE", @"Hello", nil, nil);
    text("UTF-16 BE", @"Hello", nil, @"Big");
    text("UTF-8 with a mark", @"Hello", nil, @"Marked");
    text("binary plist", @"Hello", nil, @"Binary");
    text("binary plist, number value", @"Number", @"fallback", @"Binary");
    text("XML plist", @"Hello", nil, @"Xml");
    text("quoted pair without ;", @"Hello", nil, @"Grammar");
    text("key alone", @"Cancel", nil, @"Grammar");
    text("unquoted", @"KEY_1", nil, @"Grammar");
    text("empty value", @"a", nil, @"Grammar");
    text("second pair without ;", @"c", nil, @"Grammar");
    text("stored twice", @"dup", nil, @"Grammar");
    text("slashes", @"x//y", nil, @"Grammar");
    text("escape after comments", @"e", nil, @"Grammar");
    text("surrogate pair escape", @"pair", nil, @"Grammar");
    text("lone surrogate escape", @"lone", nil, @"Grammar");
    text("other escapes", @"esc", nil, @"Grammar");
    text("single quotes", @"a", nil, @"Single");
    text("missing key, value", @"Nope", @"Value", nil);
    text("missing key, empty value", @"Nope", @"", nil);
    text("missing key, nil value", @"Nope", nil, nil);
    text("nil key and value", nil, nil, nil);
    text("present empty", @"Empty", @"Value", nil);
    text("missing table", @"Hello", nil, @"NoSuchTable");
    text("NSLocalizedString", NSLocalizedString(@"Hello", @"greeting"), nil, @"NoSuchTable");
    [pool release];
    return 0;
}
