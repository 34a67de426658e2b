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
    return 0;
}
