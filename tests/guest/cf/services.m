/* CF preferences, errors, UUIDs, URLs and bundles, CFHost, the proxies and the CATransform3D
   helpers from guest code. One line per case. */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include "cf_cases.h"

static void show_matrix(const char *label, CATransform3D m) {
    printf("%s: %.3f %.3f %.3f %.3f | %.3f %.3f %.3f %.3f | %.3f %.3f %.3f %.3f | %.3f %.3f %.3f %.3f\n", label,
           m.m11, m.m12, m.m13, m.m14, m.m21, m.m22, m.m23, m.m24, m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43,
           m.m44);
}

static void resolve(const char *name) {
    CFHostRef h = CFHostCreateWithName(NULL, (CFStringRef)[NSString stringWithUTF8String:name]);
    CFStreamError e = {0, 0};
    Boolean ok = CFHostStartInfoResolution(h, kCFHostAddresses, &e);
    Boolean resolved = 9;
    CFArrayRef a = CFHostGetAddressing(h, &resolved);
    if (ok) {
        NSData *d = [(NSArray *)a objectAtIndex:0];
        const unsigned char *b = [d bytes];
        printf("host %s: resolved %d, %u bytes, len %u family %u, address %u.%u.%u.%u\n", name, resolved,
               (unsigned)[d length], b[0], b[1], b[4], b[5], b[6], b[7]);
    } else {
        printf("host %s: fails, error {%ld, %d}, resolved %d, addresses %p\n", name, (long)e.domain, (int)e.error,
               resolved, a);
    }
    CFRelease(h);
}

static void unescape(const char *text, CFStringRef leave) {
    CFStringRef s = CFURLCreateStringByReplacingPercentEscapes(NULL, (CFStringRef)[NSString stringWithUTF8String:text],
                                                               leave);
    printf("unescape %s: %s\n", text, s ? [(NSString *)s UTF8String] : "NULL");
    if (s) CFRelease(s);
}

static int g_cf_notes;
static void on_cf_note(CFNotificationCenterRef center, void *observer, CFStringRef name, const void *object,
                       CFDictionaryRef info) {
    (void)center, (void)object, (void)info;
    g_cf_notes++;
    printf("  note %s to %p\n", [(NSString *)name UTF8String], observer);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* preferences share the user defaults' domain */
    [[NSUserDefaults standardUserDefaults] setObject:@"from defaults" forKey:@"shared"];
    CFPropertyListRef v = CFPreferencesCopyAppValue(CFSTR("shared"), kCFPreferencesCurrentApplication);
    printf("CopyAppValue sees NSUserDefaults: %s\n", v ? [(NSString *)v UTF8String] : "NULL");
    if (v) CFRelease(v);
    CFPreferencesSetValue(CFSTR("cf"), CFSTR("set by CF"), kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                          kCFPreferencesAnyHost);
    printf("NSUserDefaults sees CF's value: %s\n",
           [[[NSUserDefaults standardUserDefaults] objectForKey:@"cf"] UTF8String]);
    CFPreferencesSetValue(CFSTR("cf"), NULL, kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                          kCFPreferencesCurrentHost);
    printf("a NULL value removes: %d\n", [[NSUserDefaults standardUserDefaults] objectForKey:@"cf"] == nil);
    printf("Synchronize: %d\n", CFPreferencesSynchronize(kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                                                         kCFPreferencesAnyHost));
    CFArrayRef keys = CFPreferencesCopyKeyList(CFSTR("com.example.empty"), kCFPreferencesCurrentUser,
                                               kCFPreferencesAnyHost);
    printf("key list of an empty domain: %s\n", keys ? "an array" : "NULL");
    CFPreferencesSetValue(CFSTR("k"), CFSTR("v"), CFSTR("com.example.other"), kCFPreferencesCurrentUser,
                          kCFPreferencesAnyHost);
    keys = CFPreferencesCopyKeyList(CFSTR("com.example.other"), kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    printf("key list of a named domain: %ld keys\n", keys ? (long)CFArrayGetCount(keys) : -1L);
    if (keys) CFRelease(keys);

    /* errors */
    const void *ek[] = {kCFErrorDescriptionKey};
    const void *ev[] = {CFSTR("it broke")};
    CFErrorRef err = CFErrorCreateWithUserInfoKeysAndValues(NULL, CFSTR("MyDomain"), 7, ek, ev, 1);
    CFStringRef desc = CFErrorCopyDescription(err);
    printf("error: domain %s, code %ld, description %s\n", TEXT(CFErrorGetDomain(err)), (long)CFErrorGetCode(err),
           TEXT(desc));
    CFRelease(desc);
    CFErrorRef bare = CFErrorCreateWithUserInfoKeysAndValues(NULL, CFSTR("D"), 1, NULL, NULL, -3);
    CFDictionaryRef info = CFErrorCopyUserInfo(bare);
    printf("user info of an error without entries: %ld entries\n", (long)CFDictionaryGetCount(info));
    CFRelease(info);
    CFRelease(bare);
    CFRelease(err);

    /* UUIDs */
    CFUUIDRef u1 = CFUUIDCreate(NULL), u2 = CFUUIDCreate(NULL);
    CFStringRef s1 = CFUUIDCreateString(NULL, u1), s2 = CFUUIDCreateString(NULL, u2);
    NSString *t1 = (NSString *)s1;
    printf("new UUID: length %u, 15th %c, 20th in 89AB %d, back to back differ %d\n", (unsigned)[t1 length],
           [t1 characterAtIndex:14], strchr("89AB", [t1 characterAtIndex:19]) != NULL, ![t1 isEqual:(NSString *)s2]);
    CFUUIDRef parsed = CFUUIDCreateFromString(NULL, CFSTR("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
    CFUUIDBytes b = CFUUIDGetUUIDBytes(parsed);
    printf("from braces: %02X %02X %02X %02X ... %02X %02X\n", b.byte0, b.byte1, b.byte2, b.byte3, b.byte14, b.byte15);
    CFUUIDRef abc = CFUUIDCreateFromString(NULL, CFSTR("abc"));
    CFStringRef abc_text = CFUUIDCreateString(NULL, abc);
    printf("from abc: %s\n", TEXT(abc_text));
    printf("from NULL: %p\n", CFUUIDCreateFromString(NULL, NULL));

    /* URLs */
    CFURLRef url = CFURLCreateWithString(NULL, CFSTR("http://example.com/a/archive.tar.gz"), NULL);
    CFStringRef ext = CFURLCopyPathExtension(url), scheme = CFURLCopyScheme(url);
    printf("url %s: scheme %s, extension %s, file path %s\n", TEXT(CFURLGetString(url)), TEXT(scheme), TEXT(ext),
           TEXT(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)));
    CFURLRef file = CFURLCreateWithFileSystemPath(NULL, CFSTR("/tmp/with space/name"), kCFURLPOSIXPathStyle, 0);
    CFStringRef path = CFURLCopyFileSystemPath(file, kCFURLPOSIXPathStyle);
    CFStringRef last = CFURLCopyLastPathComponent(file);
    printf("file url: path %s, last component %s, extension %s\n", TEXT(path), TEXT(last),
           TEXT(CFURLCopyPathExtension(file)));
    UInt8 buf[64];
    memset(buf, 'x', sizeof buf);
    CFIndex n = (CFIndex)strlen("/tmp/with space/name");
    printf("GetFileSystemRepresentation with exactly the length: %d, untouched %d; one more: %d (%s)\n",
           CFURLGetFileSystemRepresentation(file, true, buf, n), buf[0] == 'x',
           CFURLGetFileSystemRepresentation(file, true, buf, n + 1), buf);
    CFURLRef up = CFURLCreateCopyDeletingLastPathComponent(NULL, file);
    CFURLRef down = CFURLCreateCopyAppendingPathComponent(NULL, up, CFSTR("other.txt"), 0);
    printf("deleting and appending: %s\n", TEXT(CFURLCopyFileSystemPath(down, kCFURLPOSIXPathStyle)));
    CFURLRef rep = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8 *)"/tmp/r\xff", 7, 0);
    printf("from a representation with a bad byte: %s\n", TEXT(CFURLCopyFileSystemPath(rep, kCFURLPOSIXPathStyle)));
    unescape("a%20b", CFSTR(""));
    unescape("a%20b", CFSTR(" "));
    unescape("a%20b", NULL);
    unescape("100%", NULL);
    unescape("%zz", NULL);
    unescape("%C3%A9", NULL);
    unescape("%FF", NULL);

    /* bundles */
    CFBundleRef main_bundle = CFBundleGetMainBundle();
    CFURLRef b1 = CFBundleCopyBundleURL(main_bundle), b2 = CFBundleCopyResourcesDirectoryURL(main_bundle);
    NSString *bs = [(NSURL *)b1 absoluteString];
    printf("bundle URL ends with /: %d, equals the resources URL %d\n", [bs hasSuffix:@"/"],
           [(NSURL *)b1 isEqual:(NSURL *)b2]);
    printf("identifier %s, info dictionary %d, version %08x\n", TEXT(CFBundleGetIdentifier(main_bundle)),
           CFBundleGetInfoDictionary(main_bundle) != NULL, (unsigned)CFBundleGetVersionNumber(main_bundle));
    printf("bundle by the app's identifier is the main bundle %d, another identifier NULL %d, NULL %d\n",
           CFBundleGetBundleWithIdentifier(CFBundleGetIdentifier(main_bundle)) == main_bundle,
           CFBundleGetBundleWithIdentifier(CFSTR("com.example.none")) == NULL,
           CFBundleGetBundleWithIdentifier(NULL) == NULL);
    printf("missing resource: %p, NULL name: %p\n",
           CFBundleCopyResourceURL(main_bundle, CFSTR("nothing"), CFSTR("here"), NULL),
           CFBundleCopyResourceURL(main_bundle, NULL, CFSTR("plist"), NULL));

    /* proxies */
    CFDictionaryRef settings = CFNetworkCopySystemProxySettings();
    printf("HTTPEnable %d\n", [[(NSDictionary *)settings objectForKey:@"HTTPEnable"] intValue]);
    CFArrayRef proxies = CFNetworkCopyProxiesForURL(url, settings);
    NSDictionary *first = [(NSArray *)proxies objectAtIndex:0];
    printf("proxies: %ld, type is none %d\n", (long)CFArrayGetCount(proxies),
           [[first objectForKey:(NSString *)kCFProxyTypeKey] isEqual:(NSString *)kCFProxyTypeNone]);

    /* hosts */
    resolve("192.168.0.1");
    resolve("+1.02.003.4");
    resolve("localhost");
    const char *bad[] = {"256.1.1.1", "1.2.3", "1..2.3", "-1.2.3.4", "www", "LOCALHOST"};
    for (int i = 0; i < 6; i++) resolve(bad[i]);

    /* transforms */
    show_matrix("rotate pi/2 about z", CATransform3DRotate(CATransform3DIdentity, (CGFloat)1.5707963267948966, 0, 0, 1));
    show_matrix("rotate about 0,0,0", CATransform3DRotate(CATransform3DIdentity, 1, 0, 0, 0));
    CATransform3D a = CATransform3DRotate(CATransform3DIdentity, 0.5f, 0, 0, 2);
    CATransform3D c = CATransform3DRotate(CATransform3DIdentity, 0.5f, 0, 0, 1);
    printf("about (0,0,2) equals about (0,0,1): %d\n", memcmp(&a, &c, sizeof a) == 0);
    CATransform3D twice = CATransform3DScale(CATransform3DIdentity, 2, 2, 1);
    show_matrix("scale 2 then translate 1,0,0", CATransform3DTranslate(twice, 1, 0, 0));
    CATransform3D same = CATransform3DScale(twice, 1, 1, 1);
    printf("scaling by 1 keeps the input: %d\n", memcmp(&same, &twice, sizeof same) == 0);

    [pool release];

    /* a URL's components as CF gives them */
    CFURLRef full = CFURLCreateWithString(NULL, CFSTR("http://user:pw@example.com:8080/a%20b/c.txt;p=1?q=%41#frag%20x"), NULL);
    CFURLRef mail = CFURLCreateWithString(NULL, CFSTR("mailto:x@y"), NULL);
    Boolean absolute = 0;
    printf("URL type id %d, decomposable: http %d, mailto %d\n", CFGetTypeID(full) == CFURLGetTypeID(),
           CFURLCanBeDecomposed(full), CFURLCanBeDecomposed(mail));
    printf("path %s, strict path %s", TEXT(CFURLCopyPath(full)), TEXT(CFURLCopyStrictPath(full, &absolute)));
    printf(" (absolute %d), of mailto %s\n", absolute, TEXT(CFURLCopyPath(mail)));
    printf("host %s, net location %s, port %d, user %s, password %s\n", TEXT(CFURLCopyHostName(full)),
           TEXT(CFURLCopyNetLocation(full)), (int)CFURLGetPortNumber(full), TEXT(CFURLCopyUserName(full)),
           TEXT(CFURLCopyPassword(full)));
    printf("parameters %s, query %s, unescaped %s, fragment %s, unescaped %s\n", TEXT(CFURLCopyParameterString(full, NULL)),
           TEXT(CFURLCopyQueryString(full, NULL)), TEXT(CFURLCopyQueryString(full, CFSTR(""))),
           TEXT(CFURLCopyFragment(full, NULL)), TEXT(CFURLCopyFragment(full, CFSTR(""))));
    printf("resource specifier %s, of mailto %s\n", TEXT(CFURLCopyResourceSpecifier(full)), TEXT(CFURLCopyResourceSpecifier(mail)));
    CFURLRef folder_url = CFURLCreateWithString(NULL, CFSTR("http://h/d/"), NULL);
    printf("directory path: %d %d; port of none %d, query of none %s, host of mailto %s\n", CFURLHasDirectoryPath(folder_url),
           CFURLHasDirectoryPath(full), (int)CFURLGetPortNumber(folder_url), TEXT(CFURLCopyQueryString(folder_url, NULL)),
           TEXT(CFURLCopyHostName(mail)));
    CFURLRef gz = CFURLCreateWithString(NULL, CFSTR("http://example.com/a/archive.tar.gz"), NULL);
    printf("deleting the extension %s, appending zip %s\n", TEXT(CFURLGetString(CFURLCreateCopyDeletingPathExtension(NULL, gz))),
           TEXT(CFURLGetString(CFURLCreateCopyAppendingPathExtension(NULL, folder_url, CFSTR("zip")))));
    CFURLRef page = CFURLCreateWithBytes(NULL, (const UInt8 *)"page.html", 9, kCFStringEncodingUTF8, folder_url);
    CFURLRef whole = CFURLCreateAbsoluteURLWithBytes(NULL, (const UInt8 *)"../up.html", 10, kCFStringEncodingUTF8, folder_url, 0);
    printf("with bytes against a base: %s, absolute %s\n", TEXT(CFURLGetString(CFURLCopyAbsoluteURL(page))),
           TEXT(CFURLGetString(whole)));
    UInt8 bytes[64];
    CFIndex need = CFURLGetBytes(gz, NULL, 0);
    CFDataRef data = CFURLCreateData(NULL, gz, kCFStringEncodingUTF8, 1);
    printf("bytes: needed %ld, into 5 %ld, into 64 %ld [%.*s], data length %ld\n", (long)need, (long)CFURLGetBytes(gz, bytes, 5),
           (long)CFURLGetBytes(gz, bytes, sizeof bytes), (int)need, (const char *)bytes, (long)CFDataGetLength(data));
    CFURLRef dir = CFURLCreateWithFileSystemPath(NULL, CFSTR("/tmp/dir"), kCFURLPOSIXPathStyle, 1);
    CFURLRef rel = CFURLCreateWithFileSystemPathRelativeToBase(NULL, CFSTR("sub/f.txt"), kCFURLPOSIXPathStyle, 0, dir);
    CFURLRef abs_rep = CFURLCreateFromFileSystemRepresentationRelativeToBase(NULL, (const UInt8 *)"/abs/x", 6, 0, dir);
    printf("relative to a folder: %s; an absolute representation %s\n", TEXT(CFURLCopyFileSystemPath(rel, kCFURLPOSIXPathStyle)),
           TEXT(CFURLCopyFileSystemPath(abs_rep, kCFURLPOSIXPathStyle)));

    /* the app forms of preferences */
    CFPreferencesSetAppValue(CFSTR("flag"), kCFBooleanTrue, kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("word"), CFSTR("YES"), kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("count"), CFSTR("-42"), kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(CFSTR("junk"), CFSTR("4x"), kCFPreferencesCurrentApplication);
    Boolean valid = 7;
    Boolean flag = CFPreferencesGetAppBooleanValue(CFSTR("flag"), kCFPreferencesCurrentApplication, &valid);
    printf("boolean of true %d (valid %d)", flag, valid);
    flag = CFPreferencesGetAppBooleanValue(CFSTR("word"), kCFPreferencesCurrentApplication, &valid);
    printf(", of \"YES\" %d (valid %d)", flag, valid);
    flag = CFPreferencesGetAppBooleanValue(CFSTR("missing"), kCFPreferencesCurrentApplication, &valid);
    printf(", missing %d (valid %d)\n", flag, valid);
    CFIndex count = CFPreferencesGetAppIntegerValue(CFSTR("count"), kCFPreferencesCurrentApplication, &valid);
    printf("integer of \"-42\" %ld (valid %d)", (long)count, valid);
    count = CFPreferencesGetAppIntegerValue(CFSTR("junk"), kCFPreferencesCurrentApplication, &valid);
    printf(", of \"4x\" %ld (valid %d); forced %d; synchronize %d\n", (long)count, valid,
           CFPreferencesAppValueIsForced(CFSTR("flag"), kCFPreferencesCurrentApplication),
           CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    CFStringRef fetch[2] = {CFSTR("count"), CFSTR("nope")};
    CFArrayRef fetch_keys = CFArrayCreate(NULL, (const void **)fetch, 2, &kCFTypeArrayCallBacks);
    CFDictionaryRef multiple = CFPreferencesCopyMultiple(fetch_keys, kCFPreferencesCurrentApplication,
                                                         kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    printf("CopyMultiple: %ld entries, count %s\n", (long)CFDictionaryGetCount(multiple),
           [(NSString *)CFDictionaryGetValue(multiple, CFSTR("count")) UTF8String]);
    CFStringRef gone[1] = {CFSTR("junk")};
    CFArrayRef remove_keys = CFArrayCreate(NULL, (const void **)gone, 1, &kCFTypeArrayCallBacks);
    const void *set_keys[1] = {CFSTR("added")}, *set_values[1] = {CFSTR("by SetMultiple")};
    CFDictionaryRef to_set = CFDictionaryCreate(NULL, set_keys, set_values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                &kCFTypeDictionaryValueCallBacks);
    CFPreferencesSetMultiple(to_set, remove_keys, kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                             kCFPreferencesAnyHost);
    CFPropertyListRef added = CFPreferencesCopyValue(CFSTR("added"), kCFPreferencesCurrentApplication,
                                                     kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    printf("SetMultiple: added %s, removed %d; NSUserDefaults sees it %d\n", [(NSString *)added UTF8String],
           CFPreferencesCopyAppValue(CFSTR("junk"), kCFPreferencesCurrentApplication) == NULL,
           [[[NSUserDefaults standardUserDefaults] objectForKey:@"added"] isEqual:@"by SetMultiple"]);
    CFArrayRef apps = CFPreferencesCopyApplicationList(kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    printf("application list: %ld, the app's own %d\n", (long)CFArrayGetCount(apps),
           [(NSString *)CFArrayGetValueAtIndex(apps, 0) isEqual:[[NSBundle mainBundle] bundleIdentifier]]);
    CFPreferencesSetValue(CFSTR("suite key"), CFSTR("from the suite"), CFSTR("com.example.suite"), kCFPreferencesCurrentUser,
                          kCFPreferencesAnyHost);
    CFPreferencesAddSuitePreferencesToApp(kCFPreferencesCurrentApplication, CFSTR("com.example.suite"));
    printf("suite added: %s", [[[NSUserDefaults standardUserDefaults] objectForKey:@"suite key"] UTF8String]);
    CFPreferencesRemoveSuitePreferencesFromApp(kCFPreferencesCurrentApplication, CFSTR("com.example.suite"));
    printf(", removed: %s\n", [[NSUserDefaults standardUserDefaults] objectForKey:@"suite key"] ? "still seen" : "gone");

    /* UUIDs from bytes */
    CFUUIDRef ub1 = CFUUIDCreateWithBytes(NULL, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67, 0x89,
                                         0xAB, 0xCD, 0xEF);
    CFUUIDBytes raw = CFUUIDGetUUIDBytes(ub1);
    CFUUIDRef ub2 = CFUUIDCreateFromUUIDBytes(NULL, raw);
    CFUUIDRef c1 = CFUUIDGetConstantUUIDWithBytes(NULL, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    CFUUIDRef c2 = CFUUIDGetConstantUUIDWithBytes(NULL, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    printf("UUID with bytes %s, from its bytes %s, constant %s, the same object twice %d\n",
           TEXT(CFUUIDCreateString(NULL, ub1)), TEXT(CFUUIDCreateString(NULL, ub2)), TEXT(CFUUIDCreateString(NULL, c1)), c1 == c2);

    /* posting and removing CF observers */
    CFNotificationCenterRef local = CFNotificationCenterGetLocalCenter();
    CFNotificationCenterAddObserver(local, (void *)0x31, on_cf_note, CFSTR("A"), NULL, CFNotificationSuspensionBehaviorDeliverImmediately);
    CFNotificationCenterAddObserver(local, (void *)0x31, on_cf_note, CFSTR("B"), NULL, CFNotificationSuspensionBehaviorDeliverImmediately);
    CFNotificationCenterAddObserver(local, (void *)0x32, on_cf_note, CFSTR("A"), NULL, CFNotificationSuspensionBehaviorDeliverImmediately);
    printf("posting A and B:\n");
    CFNotificationCenterPostNotification(local, CFSTR("A"), NULL, NULL, 1);
    CFNotificationCenterPostNotificationWithOptions(local, CFSTR("B"), NULL, NULL, 0);
    CFNotificationCenterRemoveObserver(local, (void *)0x31, CFSTR("A"), NULL);
    printf("after removing 0x31 from A, posting A and B:\n");
    CFNotificationCenterPostNotification(local, CFSTR("A"), NULL, NULL, 1);
    CFNotificationCenterPostNotification(local, CFSTR("B"), NULL, NULL, 1);
    CFNotificationCenterRemoveObserver(local, (void *)0x31, NULL, NULL);
    CFNotificationCenterRemoveObserver(local, (void *)0x32, NULL, NULL);
    CFNotificationCenterPostNotification(local, CFSTR("A"), NULL, NULL, 1);
    printf("after removing both from every name: %d calls in all\n", g_cf_notes);
    printf("center type id %d, %s; reference date since 1970 %.0f, since 1904 %.0f\n",
           CFGetTypeID(local) == CFNotificationCenterGetTypeID(), TEXT(CFCopyTypeIDDescription(CFNotificationCenterGetTypeID())),
           kCFAbsoluteTimeIntervalSince1970, kCFAbsoluteTimeIntervalSince1904);
    return 0;
}
