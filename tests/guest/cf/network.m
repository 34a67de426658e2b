/* CFNetwork offline beyond HTTP: hosts resolved for names and reachability, with a client on a
   later run-loop pass; net services that cannot register or resolve, browsers that find nothing,
   the TXT record helpers; socket and FTP streams that fail on open; proxy auto-configuration
   that answers no proxy; FTP listing lines read into entries. One line per case. */
#import <Foundation/Foundation.h>
#include <CFNetwork/CFNetwork.h>
#include "cf_cases.h"

static int g_calls;

/* Turns of the main run loop until a callback came (or a bounded number of turns). */
static void run_until_called(int before) {
    for (int i = 0; i < 20 && g_calls == before; i++) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
}

static void host_client(CFHostRef h, CFHostInfoType type, const CFStreamError *e, void *info) {
    (void)h;
    g_calls++;
    printf("  host callback: type %d, error {%ld, %d}, info %s\n", (int)type, (long)e->domain, (int)e->error,
           (const char *)info);
}

static void hosts(void) {
    const char *names[] = {"localhost", "10.0.0.7", "www.example.com"};
    for (int i = 0; i < 3; i++) {
        CFHostRef h = CFHostCreateWithName(NULL, (CFStringRef)[NSString stringWithUTF8String:names[i]]);
        CFStreamError e = {0, 0};
        Boolean resolved = 9;
        Boolean ok = CFHostStartInfoResolution(h, kCFHostNames, &e);
        CFArrayRef n = CFHostGetNames(h, &resolved);
        printf("names of %s: %d, resolved %d, %s, error {%ld, %d}\n", names[i], ok, resolved,
               n ? TEXT(CFArrayGetValueAtIndex(n, 0)) : "none", (long)e.domain, (int)e.error);
        ok = CFHostStartInfoResolution(h, kCFHostReachability, &e);
        CFDataRef r = CFHostGetReachability(h, &resolved);
        printf("reachability of %s: %d, resolved %d, flags %s\n", names[i], ok, resolved,
               r ? HEX(CFDataGetBytePtr(r), CFDataGetLength(r)) : "none");
        CFRelease(h);
    }

    const UInt8 loop[16] = {16, 2, 0, 80, 127, 0, 0, 1};
    const UInt8 other[16] = {16, 2, 0, 80, 192, 168, 1, 9};
    const UInt8 *addresses[] = {loop, other};
    for (int i = 0; i < 2; i++) {
        CFDataRef d = CFDataCreate(NULL, addresses[i], 16);
        CFHostRef h = CFHostCreateWithAddress(NULL, d);
        Boolean resolved = 9;
        CFArrayRef a = CFHostGetAddressing(h, &resolved);
        CFStreamError e = {0, 0};
        Boolean ok = CFHostStartInfoResolution(h, kCFHostNames, &e);
        CFArrayRef n = CFHostGetNames(h, NULL);
        printf("host from %u.%u.%u.%u: addresses resolved %d, %ld, equal %d; names %d %s {%ld, %d}\n", addresses[i][4],
               addresses[i][5], addresses[i][6], addresses[i][7], resolved, (long)(a ? CFArrayGetCount(a) : -1),
               a && CFEqual(CFArrayGetValueAtIndex(a, 0), d), ok, n ? TEXT(CFArrayGetValueAtIndex(n, 0)) : "none",
               (long)e.domain, (int)e.error);
        CFHostRef copy = CFHostCreateCopy(NULL, h);
        printf("  copy: type %d, addresses shared %d, names %s\n", CFGetTypeID(copy) == CFHostGetTypeID(),
               CFHostGetAddressing(copy, NULL) == a, CFHostGetNames(copy, NULL) ? "resolved" : "none");
        CFRelease(copy);
        CFRelease(h);
        CFRelease(d);
    }

    /* with a client: true at once, the outcome on a later pass of a scheduled host */
    const char *clients[] = {"127.0.0.1", "nowhere.example"};
    for (int i = 0; i < 2; i++) {
        CFHostRef h = CFHostCreateWithName(NULL, (CFStringRef)[NSString stringWithUTF8String:clients[i]]);
        CFHostClientContext ctx = {0, (void *)clients[i], NULL, NULL, NULL};
        CFHostSetClient(h, host_client, &ctx);
        CFHostScheduleWithRunLoop(h, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
        int before = g_calls;
        CFStreamError e = {0, 0};
        Boolean ok = CFHostStartInfoResolution(h, kCFHostAddresses, &e);
        printf("client resolution of %s: %d, error written {%ld, %d}, called in the call %d\n", clients[i], ok,
               (long)e.domain, (int)e.error, g_calls != before);
        run_until_called(before);
        CFRelease(h);
    }
    CFHostRef h = CFHostCreateWithName(NULL, CFSTR("localhost"));
    CFHostClientContext ctx = {0, "cancelled", NULL, NULL, NULL};
    CFHostSetClient(h, host_client, &ctx);
    CFHostScheduleWithRunLoop(h, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    int before = g_calls;
    CFHostStartInfoResolution(h, kCFHostAddresses, NULL);
    CFHostCancelInfoResolution(h, kCFHostAddresses);
    CFHostStartInfoResolution(h, kCFHostNames, NULL);
    run_until_called(before);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    printf("cancelled then names: %d callback\n", g_calls - before);
    CFRelease(h);
}

static void service_client(CFNetServiceRef s, CFStreamError *e, void *info) {
    (void)s;
    g_calls++;
    printf("  service callback: error {%ld, %d}, info %s\n", (long)e->domain, (int)e->error, (const char *)info);
}
static void browser_client(CFNetServiceBrowserRef b, CFOptionFlags f, CFTypeRef x, CFStreamError *e, void *info) {
    (void)b, (void)f, (void)x, (void)e, (void)info;
    printf("  browser callback\n");
}

static const void *retain_note(const void *info) {
    printf("  retain %s\n", (const char *)info);
    return info;
}
static void release_note(const void *info) { printf("  release %s\n", (const char *)info); }

static void services(void) {
    NSMutableString *name = [NSMutableString stringWithString:@"Printer"];
    CFNetServiceRef s = CFNetServiceCreate(NULL, CFSTR("local."), CFSTR("_ipp._tcp"), (CFStringRef)name, 631);
    [name appendString:@" 2"];
    printf("service: %s %s %s port %d, type id %d, addressing %p, target %p, TXT %p\n",
           TEXT(CFNetServiceGetDomain(s)), TEXT(CFNetServiceGetType(s)), TEXT(CFNetServiceGetName(s)),
           (int)CFNetServiceGetPortNumber(s), CFGetTypeID(s) == CFNetServiceGetTypeID(), CFNetServiceGetAddressing(s),
           CFNetServiceGetTargetHost(s), CFNetServiceGetTXTData(s));
    CFStreamError e = {0, 0};
    printf("register without client: %d {%ld, %d}\n", CFNetServiceRegisterWithOptions(s, 0, &e), (long)e.domain,
           (int)e.error);
    printf("resolve without client: %d {%ld, %d}\n", CFNetServiceResolveWithTimeout(s, 5.0, &e), (long)e.domain,
           (int)e.error);
    CFNetServiceClientContext ctx = {0, "svc", retain_note, release_note, NULL};
    CFNetServiceSetClient(s, service_client, &ctx);
    CFNetServiceScheduleWithRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
    int before = g_calls;
    e.domain = 0, e.error = 0;
    printf("register with client: %d, error written %d, called in the call %d\n",
           CFNetServiceRegisterWithOptions(s, 0, &e), e.domain != 0, g_calls != before);
    run_until_called(before);
    before = g_calls;
    printf("resolve with client: %d\n", CFNetServiceResolveWithTimeout(s, 1.0, NULL));
    run_until_called(before);
    before = g_calls;
    CFNetServiceResolveWithTimeout(s, 1.0, NULL);
    CFNetServiceCancel(s);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    printf("cancelled resolve: %d callback\n", g_calls - before);

    CFNetServiceRef c = CFNetServiceCreateCopy(NULL, s);
    printf("copy: name %s, port %d\n", TEXT(CFNetServiceGetName(c)), (int)CFNetServiceGetPortNumber(c));
    CFRelease(c);
    printf("release service:\n");
    CFRelease(s);

    NSDictionary *txt_in = @{@"txtvers" : @"1", @"pdl" : [NSData dataWithBytes:"a=b" length:3]};
    CFDataRef txt = CFNetServiceCreateTXTDataWithDictionary(NULL, (CFDictionaryRef)txt_in);
    CFDictionaryRef back = CFNetServiceCreateDictionaryWithTXTData(NULL, txt);
    NSData *pdl = [(NSDictionary *)back objectForKey:@"pdl"];
    NSData *vers = [(NSDictionary *)back objectForKey:@"txtvers"];
    printf("TXT round trip: %ld bytes, %lu keys, pdl %.*s, txtvers %.*s\n", (long)CFDataGetLength(txt),
           (unsigned long)CFDictionaryGetCount(back), (int)[pdl length], (const char *)[pdl bytes], (int)[vers length],
           (const char *)[vers bytes]);
    CFRelease(back);
    s = CFNetServiceCreate(NULL, CFSTR("local."), CFSTR("_x._tcp"), CFSTR("x"), 1);
    printf("set TXT: %d, kept %d\n", CFNetServiceSetTXTData(s, txt), CFEqual(CFNetServiceGetTXTData(s), txt));
    CFRelease(s);
    CFRelease(txt);
    const UInt8 records[][8] = {{3, 'a', '=', '1', 1, 'b', 0, 0}, {5, 'a', '=', '1'}, {2, 'a', '=', 1, 'a', 0, 0, 0}};
    const CFIndex lengths[] = {6, 4, 5};
    for (int i = 0; i < 3; i++) {
        CFDataRef d = CFDataCreate(NULL, records[i], lengths[i]);
        CFDictionaryRef dict = CFNetServiceCreateDictionaryWithTXTData(NULL, d);
        printf("TXT record %d: ", i);
        if (!dict) printf("NULL\n");
        else {
            NSData *va = [(NSDictionary *)dict objectForKey:@"a"];
            printf("%lu keys, a %ld bytes, b %s\n", (unsigned long)CFDictionaryGetCount(dict), (long)[va length],
                   [(NSDictionary *)dict objectForKey:@"b"] ? "present" : "absent");
            CFRelease(dict);
        }
        CFRelease(d);
    }
    NSDictionary *bad[] = {@{@"a=b" : @"1"}, @{@"n" : @3}, @{@"" : @"1"}};
    for (int i = 0; i < 3; i++)
        printf("TXT of bad dictionary %d: %s\n", i,
               CFNetServiceCreateTXTDataWithDictionary(NULL, (CFDictionaryRef)bad[i]) ? "made" : "NULL");

    CFNetServiceBrowserRef b = CFNetServiceBrowserCreate(NULL, browser_client, &ctx);
    CFNetServiceBrowserScheduleWithRunLoop(b, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    printf("browser type id %d\n", CFGetTypeID(b) == CFNetServiceBrowserGetTypeID());
    e.domain = 0, e.error = 0;
    Boolean first = CFNetServiceBrowserSearchForServices(b, CFSTR("local."), CFSTR("_ipp._tcp"), &e);
    Boolean second = CFNetServiceBrowserSearchForDomains(b, 0, &e);
    printf("search: %d, second while searching %d {%ld, %d}\n", first, second, (long)e.domain, (int)e.error);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    CFNetServiceBrowserStopSearch(b, NULL);
    printf("after stop: %d\n", CFNetServiceBrowserSearchForDomains(b, 1, NULL));
    printf("invalidate and release browser:\n");
    CFNetServiceBrowserInvalidate(b);
    CFRelease(b);

    s = CFNetServiceCreate(NULL, CFSTR("local."), CFSTR("_x._tcp"), CFSTR("x"), 1);
    CFNetServiceMonitorRef mon = CFNetServiceMonitorCreate(NULL, s, NULL, NULL);
    CFRelease(s);
    CFNetServiceMonitorScheduleWithRunLoop(mon, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    e.domain = 0, e.error = 0;
    first = CFNetServiceMonitorStart(mon, kCFNetServiceMonitorTXT, NULL);
    second = CFNetServiceMonitorStart(mon, kCFNetServiceMonitorTXT, &e);
    CFNetServiceMonitorStop(mon, NULL);
    printf("monitor: type id %d, start %d, again %d {%ld, %d}, after stop %d\n",
           CFGetTypeID(mon) == CFNetServiceMonitorGetTypeID(), first, second, (long)e.domain, (int)e.error,
           CFNetServiceMonitorStart(mon, kCFNetServiceMonitorTXT, NULL));
    CFNetServiceMonitorInvalidate(mon);
    CFRelease(mon);
}

static void streams(void) {
    CFHostRef h = CFHostCreateWithName(NULL, CFSTR("localhost"));
    CFNetServiceRef s = CFNetServiceCreate(NULL, CFSTR("local."), CFSTR("_x._tcp"), CFSTR("x"), 1);
    CFReadStreamRef r = NULL;
    CFWriteStreamRef w = NULL;
    CFStreamCreatePairWithSocketToCFHost(NULL, h, 80, &r, &w);
    printf("pair to host: open %d status %ld, error {%ld, %d}; write end open %d\n", CFReadStreamOpen(r),
           (long)CFReadStreamGetStatus(r), (long)CFReadStreamGetError(r).domain, (int)CFReadStreamGetError(r).error,
           CFWriteStreamOpen(w));
    CFRelease(r);
    CFRelease(w);
    CFStreamCreatePairWithSocketToNetService(NULL, s, &r, NULL);
    printf("pair to service: open %d status %ld\n", CFReadStreamOpen(r), (long)CFReadStreamGetStatus(r));
    CFRelease(r);
    CFURLRef u = CFURLCreateWithString(NULL, CFSTR("ftp://ftp.example/f.txt"), NULL);
    r = CFReadStreamCreateWithFTPURL(NULL, u);
    w = CFWriteStreamCreateWithFTPURL(NULL, u);
    printf("FTP streams: read open %d status %ld, write open %d status %ld; without URL %p\n", CFReadStreamOpen(r),
           (long)CFReadStreamGetStatus(r), CFWriteStreamOpen(w), (long)CFWriteStreamGetStatus(w),
           CFReadStreamCreateWithFTPURL(NULL, NULL));
    CFRelease(r);
    CFRelease(w);
    CFRelease(u);
    CFRelease(s);
    CFRelease(h);
    CFStreamError socks = {kCFStreamErrorDomainSOCKS, (2 << 16) | 91};
    printf("SOCKS error: subdomain %d, error %d\n", (int)CFSocketStreamSOCKSGetErrorSubdomain(&socks),
           (int)CFSocketStreamSOCKSGetError(&socks));
}

static void pac_result(void *client, CFArrayRef proxies, CFErrorRef error) {
    g_calls++;
    CFDictionaryRef p = CFArrayGetValueAtIndex(proxies, 0);
    printf("  proxy result for %s: %ld proxies, type %s, error %p\n", (const char *)client,
           (long)CFArrayGetCount(proxies), TEXT(CFDictionaryGetValue(p, kCFProxyTypeKey)), error);
}

static void proxies(void) {
    CFURLRef target = CFURLCreateWithString(NULL, CFSTR("http://h.example/"), NULL);
    CFStreamClientContext ctx = {0, "script", NULL, NULL, NULL};
    CFRunLoopSourceRef src = CFNetworkExecuteProxyAutoConfigurationScript(
        CFSTR("function FindProxyForURL(u, h) { return \"PROXY p:1\"; }"), target, pac_result, &ctx);
    int before = g_calls;
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    printf("script before its source is added: %d calls\n", g_calls - before);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), src, kCFRunLoopDefaultMode);
    run_until_called(before);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0);
    printf("script: %d call\n", g_calls - before);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), src, kCFRunLoopDefaultMode);
    CFRelease(src);
    ctx.info = "file";
    src = CFNetworkExecuteProxyAutoConfigurationURL(target, target, pac_result, &ctx);
    before = g_calls;
    CFRunLoopAddSource(CFRunLoopGetCurrent(), src, kCFRunLoopDefaultMode);
    run_until_called(before);
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), src, kCFRunLoopDefaultMode);
    CFRelease(src);
    CFRelease(target);
}

/* The entry's text under the key, "-" when absent (each call its own buffer of four). */
static const char *entry_text(CFDictionaryRef d, CFStringRef key) {
    static char texts[4][256];
    static int next;
    CFTypeRef v = CFDictionaryGetValue(d, key);
    if (!v) return "-";
    char *out = texts[next++ % 4];
    return text_of((CFStringRef)v, out, sizeof texts[0]);
}
static long entry_number(CFDictionaryRef d, CFStringRef key) {
    long v = -1;
    CFNumberRef n = CFDictionaryGetValue(d, key);
    if (n) CFNumberGetValue(n, kCFNumberLongType, &v);
    return v;
}

static void ftp_listing(void) {
    const char *lines[] = {
        "drwxr-xr-x   2 owner group   4096 Mar  3  2011 docs\r\n",
        "-rw-r--r-- 1 ftp ftp 1234 Jan 15 12:30 read me.txt\n",
        "lrwxrwxrwx 1 root root 7 Feb 29 2012 lib -> usr/lib\n",
        "-rwsr-sr-t 1 a b 0 Dec 31 1999 x\n",
        "-rw-r--r-- 1 owner 99 Jan 1 2000 nogroup\n",
        "total 12\nnext",
        "03-04-11  01:05PM       <DIR>          My Folder\r\n",
        "12-31-99  12:00AM  321 old.txt\n",
        "-rw-r--r-- 1 a b 1 Foo 1 2000 bad month\n",
        "drwxr-xr-x 2 a b 1 Jan 1 2000 partial",
    };
    CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
    for (size_t i = 0; i < sizeof lines / sizeof lines[0]; i++) {
        CFDictionaryRef d = (CFDictionaryRef)1;
        CFIndex used = CFFTPCreateParsedResourceListing(NULL, (const UInt8 *)lines[i], (CFIndex)strlen(lines[i]), &d);
        printf("listing %zu: used %ld", i, (long)used);
        if (!d) {
            printf(", no entry\n");
            continue;
        }
        CFAbsoluteTime t = CFDateGetAbsoluteTime(CFDictionaryGetValue(d, kCFFTPResourceModDate));
        printf(", name '%s' type %ld mode %lo size %ld owner %s group %s link %s, ", entry_text(d, kCFFTPResourceName),
               entry_number(d, kCFFTPResourceType), entry_number(d, kCFFTPResourceMode),
               entry_number(d, kCFFTPResourceSize), entry_text(d, kCFFTPResourceOwner),
               entry_text(d, kCFFTPResourceGroup), entry_text(d, kCFFTPResourceLink));
        if (i == 1) printf("date this year, not ahead of now %d\n", t <= now + 86400 && t > now - 366 * 86400.0);
        else printf("date %.0f\n", t);
        CFRelease(d);
    }
    CFDictionaryRef d = NULL;
    printf("negative length: %ld\n", (long)CFFTPCreateParsedResourceListing(NULL, (const UInt8 *)"x\n", -1, &d));
}

int main(void) {
    @autoreleasepool {
        hosts();
        services();
        streams();
        proxies();
        ftp_listing();
    }
    return 0;
}
