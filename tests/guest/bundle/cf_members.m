/* CFBundle's functions and NSBundle's later members in an app that carries localization folders,
   strings tables and two sub-bundles: bundles by URL, localizations and preferences, localized
   strings and the local info dictionary, resources by localization and by folder URL, the side
   folders, the executable's answers (loaded, loadable, architectures, names in its code) and the
   package info. One line per case. */
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <stdio.h>

@interface Probe : NSObject
@end
@implementation Probe
@end

static NSString *root;

/* A path below the app folder as "<app>/..."; nil as "nil". */
static const char *rel(NSString *path) {
    if (!path) return "nil";
    if ([path hasPrefix:root]) return [[@"<app>" stringByAppendingString:[path substringFromIndex:[root length]]] UTF8String];
    return [path UTF8String];
}
static const char *url(CFURLRef u) { return u ? rel([(NSURL *)u path]) : "nil"; }
static const char *str(CFStringRef s) { return s ? [(NSString *)s UTF8String] : "nil"; }
static const char *yn(int b) { return b ? "YES" : "NO"; }
static const char *joined(CFArrayRef a) {
    return a ? [[(NSArray *)a componentsJoinedByString:@","] UTF8String] : "nil";
}
static const char *last_components(CFArrayRef a) {
    if (!a) return "nil";
    NSMutableArray *names = [NSMutableArray array];
    for (id o in (NSArray *)a)
        [names addObject:[o isKindOfClass:[NSURL class]] ? [[o path] lastPathComponent] : [[o bundlePath] lastPathComponent]];
    return [[names componentsJoinedByString:@","] UTF8String];
}
static void four(const char *label, UInt32 v) {
    printf("%s: %c%c%c%c\n", label, (char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v);
}
static CFURLRef folder(NSString *name) {
    return (CFURLRef)[NSURL fileURLWithPath:[root stringByAppendingPathComponent:name] isDirectory:YES];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    CFBundleRef main = CFBundleGetMainBundle();
    root = [(NSBundle *)main bundlePath];
    CFURLRef subURL = folder(@"Sub.bundle");

    printf("type id of a bundle: %s\n", yn(CFGetTypeID(main) == CFBundleGetTypeID()));
    CFBundleRef byURL = CFBundleCreate(NULL, folder(@""));
    CFBundleRef sub = CFBundleCreate(NULL, subURL);
    printf("create: the app folder is the main bundle %s, a sub-bundle twice the same %s, a missing folder %s\n",
           yn(byURL == main), yn(sub == CFBundleCreate(NULL, subURL)),
           yn(CFBundleCreate(NULL, folder(@"Nope.bundle")) == NULL));
    printf("development region: %s, of a bundle without one: %s\n", str(CFBundleGetDevelopmentRegion(main)),
           str(CFBundleGetDevelopmentRegion(sub)));
    printf("localizations: %s\n", joined(CFBundleCopyBundleLocalizations(main)));
    printf("localizations for the sub-bundle's URL: %u\n", (unsigned)CFArrayGetCount(CFBundleCopyLocalizationsForURL(subURL)));

    NSArray *have = [NSArray arrayWithObjects:@"de", @"fr", @"en", nil];
    printf("preferred of de,fr,en: %s\n", joined(CFBundleCopyPreferredLocalizationsFromArray((CFArrayRef)have)));
    printf("for preferences fr-CA,de: %s\n",
           joined(CFBundleCopyLocalizationsForPreferences((CFArrayRef)have, (CFArrayRef)[NSArray arrayWithObjects:@"fr-CA", @"de", nil])));
    printf("for preferences de_AT: %s\n",
           joined(CFBundleCopyLocalizationsForPreferences((CFArrayRef)have, (CFArrayRef)[NSArray arrayWithObject:@"de_AT"])));
    printf("for preferences ja (none matches): %s\n",
           joined(CFBundleCopyLocalizationsForPreferences((CFArrayRef)have, (CFArrayRef)[NSArray arrayWithObject:@"ja"])));
    printf("for NULL preferences: %s\n", joined(CFBundleCopyLocalizationsForPreferences((CFArrayRef)have, NULL)));
    printf("NSBundle for preferences English: %s\n",
           [[[NSBundle preferredLocalizationsFromArray:[NSArray arrayWithObjects:@"fr", @"en", nil]
                                        forPreferences:[NSArray arrayWithObject:@"English"]] componentsJoinedByString:@","] UTF8String]);

    printf("localized string: %s\n", str(CFBundleCopyLocalizedString(main, CFSTR("Hello"), NULL, NULL)));
    printf("localized string from a table: %s\n", str(CFBundleCopyLocalizedString(main, CFSTR("Hello"), NULL, CFSTR("Big"))));
    printf("missing key with a value: %s\n", str(CFBundleCopyLocalizedString(main, CFSTR("Nope"), CFSTR("dflt"), NULL)));
    printf("missing key, NULL value: %s\n", str(CFBundleCopyLocalizedString(main, CFSTR("Nope"), NULL, NULL)));
    printf("NULL key and value: [%s]\n", str(CFBundleCopyLocalizedString(main, NULL, NULL, NULL)));
    printf("CFCopyLocalizedString: %s\n", str(CFCopyLocalizedString(CFSTR("Hello"), "greeting")));
    CFDictionaryRef local = CFBundleGetLocalInfoDictionary(main);
    printf("local info dictionary: %s\n", local ? str(CFDictionaryGetValue(local, CFSTR("CFBundleDisplayName"))) : "NULL");
    printf("local info dictionary of a bundle without one: %s\n", yn(CFBundleGetLocalInfoDictionary(sub) == NULL));
    CFDictionaryRef subInfo = CFBundleCopyInfoDictionaryInDirectory(subURL);
    printf("info in a directory: %s\n", subInfo ? str(CFDictionaryGetValue(subInfo, kCFBundleIdentifierKey)) : "NULL");
    printf("info for a folder without one: %s, for a file: %s\n",
           yn(CFBundleCopyInfoDictionaryForURL(folder(@"Bare.bundle")) == NULL),
           yn(CFBundleCopyInfoDictionaryForURL((CFURLRef)[NSURL fileURLWithPath:[root stringByAppendingPathComponent:@"root.txt"]]) == NULL));
    printf("keys: %s %s %s %s\n", str(kCFBundleDevelopmentRegionKey), str(kCFBundleExecutableKey),
           str(kCFBundleInfoDictionaryVersionKey), str(kCFBundleLocalizationsKey));
    printf("main executable by key: %s\n", str(CFBundleGetValueForInfoDictionaryKey(main, kCFBundleExecutableKey)));

    printf("resource for English: %s\n", url(CFBundleCopyResourceURLForLocalization(main, CFSTR("both"), CFSTR("txt"), NULL, CFSTR("English"))));
    printf("resource for de: %s\n", url(CFBundleCopyResourceURLForLocalization(main, CFSTR("de"), CFSTR("txt"), NULL, CFSTR("de"))));
    printf("resource for de, shared file: %s\n", url(CFBundleCopyResourceURLForLocalization(main, CFSTR("root"), CFSTR("txt"), NULL, CFSTR("de"))));
    printf("resource in a directory URL: %s\n", url(CFBundleCopyResourceURLInDirectory(subURL, CFSTR("sub"), CFSTR("txt"), NULL)));
    printf("resource in a missing directory: %s\n", url(CFBundleCopyResourceURLInDirectory(folder(@"Nope"), CFSTR("sub"), CFSTR("txt"), NULL)));
    printf("plists in Folder: %s\n", last_components(CFBundleCopyResourceURLsOfType(main, CFSTR("plist"), CFSTR("Folder"))));
    printf("txt for fr: %s\n", last_components(CFBundleCopyResourceURLsOfTypeForLocalization(main, CFSTR("txt"), NULL, CFSTR("fr"))));
    printf("txt in the sub-bundle's URL: %s\n", last_components(CFBundleCopyResourceURLsOfTypeInDirectory(subURL, CFSTR("txt"), NULL)));
    printf("none of a type: %u\n", (unsigned)CFArrayGetCount(CFBundleCopyResourceURLsOfType(main, CFSTR("wav"), NULL)));

    printf("auxiliary executable: %s, missing: %s\n", url(CFBundleCopyAuxiliaryExecutableURL(main, CFSTR("root.txt"))),
           url(CFBundleCopyAuxiliaryExecutableURL(main, CFSTR("helper"))));
    printf("NSBundle auxiliary: %s\n", rel([(NSBundle *)main pathForAuxiliaryExecutable:@"root.txt"]));
    printf("folders: %s %s %s %s\n", url(CFBundleCopyBuiltInPlugInsURL(main)), url(CFBundleCopyPrivateFrameworksURL(main)),
           url(CFBundleCopySharedFrameworksURL(main)), url(CFBundleCopySharedSupportURL(main)));
    printf("support files: %s\n", url(CFBundleCopySupportFilesDirectoryURL(main)));

    CFArrayRef arch = CFBundleCopyExecutableArchitectures(main);
    printf("architectures: %d, ARM %s\n", (int)CFArrayGetCount(arch),
           yn([[(NSArray *)arch objectAtIndex:0] intValue] == kCFBundleExecutableArchitectureARM));
    printf("architectures of a bundle without its executable: %s, for the app's URL: %d\n",
           yn(CFBundleCopyExecutableArchitectures(sub) == NULL),
           (int)CFArrayGetCount(CFBundleCopyExecutableArchitecturesForURL(folder(@""))));
    printf("loaded: main %s, sub %s\n", yn(CFBundleIsExecutableLoaded(main)), yn(CFBundleIsExecutableLoaded(sub)));
    CFErrorRef error = NULL;
    printf("preflight: main %s, sub %s", yn(CFBundlePreflightExecutable(main, &error)), yn(CFBundlePreflightExecutable(sub, &error)));
    printf(" (error %ld)\n", error ? (long)CFErrorGetCode(error) : -1L);
    printf("load: main %s, main with error %s, sub %s, sub loaded after %s\n", yn(CFBundleLoadExecutable(main)),
           yn(CFBundleLoadExecutableAndReturnError(main, NULL)), yn(CFBundleLoadExecutable(sub)),
           yn(CFBundleIsExecutableLoaded(sub)));
    CFBundleUnloadExecutable(main);
    printf("main loaded after unload: %s\n", yn(CFBundleIsExecutableLoaded(main)));
    printf("function by name: %s, data by name: %s\n", yn(CFBundleGetFunctionPointerForName(main, CFSTR("main")) == NULL),
           yn(CFBundleGetDataPointerForName(main, CFSTR("root")) == NULL));
    void *table[3] = {(void *)1, (void *)1, (void *)1};
    CFBundleGetFunctionPointersForNames(main, (CFArrayRef)[NSArray arrayWithObjects:@"main", @"printf", nil], table);
    printf("functions by names: %s %s, past the end untouched %s\n", yn(table[0] == NULL), yn(table[1] == NULL),
           yn(table[2] == (void *)1));

    UInt32 type = 0, creator = 0;
    CFBundleGetPackageInfo(main, &type, &creator);
    four("main package type", type);
    four("main creator", creator);
    printf("package info in the sub-bundle: %s", yn(CFBundleGetPackageInfoInDirectory(subURL, &type, &creator)));
    four(", type", type);

    CFArrayRef all = CFBundleGetAllBundles();
    printf("all bundles: main first %s, holds the sub-bundle %s\n", yn(CFArrayGetValueAtIndex(all, 0) == main),
           yn([(NSArray *)all containsObject:(id)sub]));
    printf("bundles in the app folder: %s\n", last_components(CFBundleCreateBundlesFromDirectory(NULL, folder(@""), CFSTR("bundle"))));
    printf("lproj bundles: %u\n", (unsigned)CFArrayGetCount(CFBundleCreateBundlesFromDirectory(NULL, folder(@""), CFSTR("lproj"))));

    NSArray *allBundles = [NSBundle allBundles];
    printf("NSBundle allBundles: main first %s, no framework %s\n", yn([allBundles objectAtIndex:0] == (id)main),
           yn([[allBundles valueForKey:@"bundlePath"] indexOfObjectPassingTest:^BOOL(id p, NSUInteger i, BOOL *stop) {
                 return [p hasSuffix:@".framework"];
             }] == NSNotFound));
    printf("principal class: %s, of the sub-bundle: %s\n", [NSStringFromClass([(NSBundle *)main principalClass]) UTF8String],
           [(NSBundle *)sub principalClass] ? "a class" : "nil");
    [pool release];
    return 0;
}
