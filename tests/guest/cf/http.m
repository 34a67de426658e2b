/* CFNetwork offline: HTTP request messages (header rules, serialised bytes), authentication
   from challenges with Basic credentials, and HTTP read streams that fail on open and report
   it once on the next run-loop pass. One line per case. */
#import <Foundation/Foundation.h>
#include <CFNetwork/CFNetwork.h>
#include "cf_cases.h"

@interface NSInputStream (Probe)
- (BOOL)hasBytesAvailable;
- (id)propertyForKey:(NSString *)key;
@end

/* The serialised message with CR shown as \r and LF as \n. */
static const char *wire(CFHTTPMessageRef m) {
    static char out[2048];
    CFDataRef d = CFHTTPMessageCopySerializedMessage(m);
    const UInt8 *b = CFDataGetBytePtr(d);
    size_t at = 0;
    for (CFIndex i = 0; i < CFDataGetLength(d) && at + 3 < sizeof out; i++) {
        if (b[i] == '\r') out[at++] = '\\', out[at++] = 'r';
        else if (b[i] == '\n') out[at++] = '\\', out[at++] = 'n';
        else out[at++] = (char)b[i];
    }
    out[at] = 0;
    CFRelease(d);
    return out;
}

static CFHTTPMessageRef request(const char *url) {
    CFURLRef u = url ? CFURLCreateWithString(NULL, CFStringCreateWithCString(NULL, url, kCFStringEncodingUTF8), NULL) : NULL;
    CFHTTPMessageRef m = CFHTTPMessageCreateRequest(NULL, CFSTR("GET"), u, kCFHTTPVersion1_1);
    if (u) CFRelease(u);
    return m;
}

static void messages(void) {
    CFHTTPMessageRef m = request(NULL);
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("Accept"), CFSTR("a"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("X-A"), CFSTR("1"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("X-B"), CFSTR("2"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("accept"), CFSTR("b"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("x-a"), CFSTR("3"));
    printf("replace keeps order, no URL: %s\n", wire(m));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("X-B"), NULL);
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("Absent"), NULL);
    printf("NULL value removes: %s\n", wire(m));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("Content-Type"), CFSTR("text/plain"));
    CFStringRef v = CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("CONTENT-TYPE"));
    printf("lookup ignores case: %s, absent %s\n", TEXT(v), TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("Nope"))));
    CFRelease(m);

    const char *urls[] = {"http://h.example", "http://h.example/p", "http://h.example:8080/a/b?x=1&y"};
    for (int i = 0; i < 3; i++) {
        m = request(urls[i]);
        printf("target of %s: %s\n", urls[i], wire(m));
        CFRelease(m);
    }
    m = request("http://h.example/");
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("X-First"), CFSTR("1"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("HOST"), CFSTR("mine"));
    printf("app's host field: %s\n", wire(m));
    CFRelease(m);

    CFURLRef u = CFURLCreateWithString(NULL, CFSTR("http://H:8080/a?x=1"), NULL);
    m = CFHTTPMessageCreateRequest(NULL, CFSTR("POST"), u, kCFHTTPVersion1_0);
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("Content-Type"), CFSTR("text/plain"));
    NSData *first = [[NSData alloc] initWithBytes:"zz" length:2];
    NSData *body = [[NSData alloc] initWithBytes:"abc" length:3];
    CFHTTPMessageSetBody(m, (CFDataRef)first);
    CFHTTPMessageSetBody(m, (CFDataRef)body);
    printf("body replaced: old retain count %u, new %u\n", (unsigned)[first retainCount], (unsigned)[body retainCount]);
    printf("with body: %s\n", wire(m));
    CFURLRef back = CFHTTPMessageCopyRequestURL(m);
    printf("method %s, version %s, same URL %d\n", TEXT(CFHTTPMessageCopyRequestMethod(m)),
           TEXT(CFHTTPMessageCopyVersion(m)), back == u);
    CFRelease(back);
    unsigned url_before = (unsigned)[(id)u retainCount];
    CFRelease(m);
    printf("release frees: URL retain count %u -> %u, body %u\n", url_before, (unsigned)[(id)u retainCount],
           (unsigned)[body retainCount]);

    m = CFHTTPMessageCreateRequest(NULL, CFSTR("PUT"), NULL, NULL);
    CFDictionaryRef all = CFHTTPMessageCopyAllHeaderFields(m);
    printf("NULL version: %s, code %d, complete %d, no fields %s count %d\n",
           TEXT(CFHTTPMessageCopyResponseStatusLine(m)), (int)CFHTTPMessageGetResponseStatusCode(m),
           CFHTTPMessageIsHeaderComplete(m), all ? "dict" : "NULL", (int)CFDictionaryGetCount(all));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("K"), CFSTR("V"));
    all = CFHTTPMessageCopyAllHeaderFields(m);
    printf("all fields: K=%s\n", TEXT(CFDictionaryGetValue(all, CFSTR("K"))));
    printf("bare: %s\n", wire(m));
}

static CFHTTPMessageRef response(const char *name1, const char *value1, const char *name2, const char *value2) {
    CFHTTPMessageRef r = request(NULL);
    if (name1) CFHTTPMessageSetHeaderFieldValue(r, CFStringCreateWithCString(NULL, name1, kCFStringEncodingUTF8),
                                                CFStringCreateWithCString(NULL, value1, kCFStringEncodingUTF8));
    if (name2) CFHTTPMessageSetHeaderFieldValue(r, CFStringCreateWithCString(NULL, name2, kCFStringEncodingUTF8),
                                                CFStringCreateWithCString(NULL, value2, kCFStringEncodingUTF8));
    return r;
}

/* Appends the text to the message; the answer of CFHTTPMessageAppendBytes. */
static int append(CFHTTPMessageRef m, const char *text) {
    return CFHTTPMessageAppendBytes(m, (const UInt8 *)text, (CFIndex)strlen(text));
}

static const char *body_text(CFHTTPMessageRef m) {
    static char out[256];
    CFDataRef d = CFHTTPMessageCopyBody(m);
    if (!d) return "NULL";
    snprintf(out, sizeof out, "%.*s", (int)CFDataGetLength(d), (const char *)CFDataGetBytePtr(d));
    CFRelease(d);
    return out;
}

static void responses(void) {
    CFHTTPMessageRef m = CFHTTPMessageCreateResponse(NULL, 200, CFSTR("OK"), kCFHTTPVersion1_1);
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("Content-Length"), CFSTR("2"));
    CFHTTPMessageSetBody(m, (CFDataRef)[NSData dataWithBytes:"hi" length:2]);
    printf("made response: request %d, status %ld, line %s, method %s\n", CFHTTPMessageIsRequest(m),
           (long)CFHTTPMessageGetResponseStatusCode(m), TEXT(CFHTTPMessageCopyResponseStatusLine(m)),
           TEXT(CFHTTPMessageCopyRequestMethod(m)));
    printf("made response bytes: %s\n", wire(m));
    CFRelease(m);
    m = CFHTTPMessageCreateResponse(NULL, 204, NULL, kCFHTTPVersion1_0);
    printf("no description: %s, body %s\n", TEXT(CFHTTPMessageCopyResponseStatusLine(m)), body_text(m));
    CFRelease(m);

    m = CFHTTPMessageCreateEmpty(NULL, 0);
    printf("empty: complete %d, line %s, bytes %s\n", CFHTTPMessageIsHeaderComplete(m),
           TEXT(CFHTTPMessageCopyResponseStatusLine(m)), CFHTTPMessageCopySerializedMessage(m) ? "some" : "NULL");
    int a = append(m, "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nX-A: 1\r\n");
    printf("head in part: %d, complete %d\n", a, CFHTTPMessageIsHeaderComplete(m));
    a = append(m, "x-a: 2\r\n  folded\r\n\r\nbody");
    printf("head done: %d, complete %d, status %ld, line %s, X-A %s, body %s\n", a, CFHTTPMessageIsHeaderComplete(m),
           (long)CFHTTPMessageGetResponseStatusCode(m), TEXT(CFHTTPMessageCopyResponseStatusLine(m)),
           TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("x-a"))), body_text(m));
    a = append(m, "more");
    printf("later bytes join the body: %d, %s; fields %lu\n", a, body_text(m),
           (unsigned long)CFDictionaryGetCount(CFHTTPMessageCopyAllHeaderFields(m)));
    printf("read response bytes: %s\n", wire(m));
    printf("negative count: %d\n", CFHTTPMessageAppendBytes(m, (const UInt8 *)"x", -1));
    CFRelease(m);

    static const char *heads[] = {
        "\r\nHTTP/1.0 301\n\n",         "HTTP/1.1 200 OK\r\nA:b\r\nA:  c \r\n\r\n", "HTTP/1.1 20 OK\r\n\r\n",
        "FTP/1.0 200 OK\r\n\r\n",        "HTTP/1.1 200OK\r\n\r\n",                "HTTP/1.1 200 OK\r\nNoColon\r\n\r\n",
        "HTTP/1.1 200 OK\r\n folded\r\n\r\n", "HTTP/1.1 200 OK\r\nBad Name: v\r\n\r\n",
    };
    for (size_t i = 0; i < sizeof heads / sizeof heads[0]; i++) {
        m = CFHTTPMessageCreateEmpty(NULL, 0);
        a = append(m, heads[i]);
        printf("head %zu: %d", i, a);
        if (a) printf(", status %ld, line %s, A %s", (long)CFHTTPMessageGetResponseStatusCode(m),
                      TEXT(CFHTTPMessageCopyResponseStatusLine(m)), TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("A"))));
        else printf(", then %d", append(m, "\r\n\r\n"));
        printf("\n");
        CFRelease(m);
    }

    /* a head that never ends stops at its bound; one below it waits */
    size_t big = (1u << 20) + 1;
    char *filler = malloc(big);
    memset(filler, 'a', big);
    m = CFHTTPMessageCreateEmpty(NULL, 0);
    a = CFHTTPMessageAppendBytes(m, (const UInt8 *)filler, (CFIndex)(big - 2));
    printf("head below its bound: %d, complete %d", a, CFHTTPMessageIsHeaderComplete(m));
    printf(", past it: %d\n", CFHTTPMessageAppendBytes(m, (const UInt8 *)filler, 2));
    CFRelease(m);
    free(filler);

    m = CFHTTPMessageCreateEmpty(NULL, 1);
    const char *post = "POST /up?x=1 HTTP/1.1\r\nHost: h.example:81\r\nContent-Length: 3\r\n\r\nabc";
    a = append(m, post);
    CFURLRef u = CFHTTPMessageCopyRequestURL(m);
    printf("read request: %d, request %d, method %s, URL %s, body %s\n", a, CFHTTPMessageIsRequest(m),
           TEXT(CFHTTPMessageCopyRequestMethod(m)), TEXT(u ? CFURLGetString(u) : NULL), body_text(m));
    printf("read request bytes: %s\n", wire(m));
    CFHTTPMessageRef copy = CFHTTPMessageCreateCopy(NULL, m);
    CFHTTPMessageSetHeaderFieldValue(copy, CFSTR("Host"), CFSTR("other"));
    CFURLRef cu = CFHTTPMessageCopyRequestURL(copy);
    printf("copy: same URL %d, copy's host %s, original's %s, body %s\n", cu == u,
           TEXT(CFHTTPMessageCopyHeaderFieldValue(copy, CFSTR("Host"))),
           TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("Host"))), body_text(copy));
    CFRelease(cu);
    CFRelease(u);
    CFRelease(copy);
    CFRelease(m);
    m = CFHTTPMessageCreateEmpty(NULL, 1);
    printf("request line of two parts: %d\n", append(m, "GET /\r\n\r\n"));
    CFRelease(m);
    m = CFHTTPMessageCreateEmpty(NULL, 1);
    a = append(m, "GET http://abs.example/p HTTP/1.0\n\n");
    u = CFHTTPMessageCopyRequestURL(m);
    printf("absolute target: %d, URL %s\n", a, TEXT(u ? CFURLGetString(u) : NULL));
    if (u) CFRelease(u);
    CFRelease(m);

    m = request(NULL);
    printf("no body: %s; type ids: message %d, differs from authentication %d\n", body_text(m),
           CFGetTypeID(m) == CFHTTPMessageGetTypeID(), CFHTTPMessageGetTypeID() != CFHTTPAuthenticationGetTypeID());
    CFRelease(m);
}

/* A response read from bytes. */
static CFHTTPMessageRef read_response(const char *text) {
    CFHTTPMessageRef m = CFHTTPMessageCreateEmpty(NULL, 0);
    append(m, text);
    return m;
}

static void credentials(void) {
    const char *heads[] = {
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"s\"\r\n\r\n",
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n",
    };
    for (int i = 0; i < 2; i++) {
        CFHTTPMessageRef r = read_response(heads[i]);
        CFHTTPAuthenticationRef auth = CFHTTPAuthenticationCreateFromResponse(NULL, r);
        CFHTTPMessageRef q = request("http://h.example/");
        Boolean ok = CFHTTPMessageApplyCredentials(q, auth, CFSTR("u"), CFSTR("p"), NULL);
        printf("apply credentials for %ld: %d, type id %d, applies %d: %s\n", (long)CFHTTPMessageGetResponseStatusCode(r),
               ok, CFGetTypeID(auth) == CFHTTPAuthenticationGetTypeID(), CFHTTPAuthenticationAppliesToRequest(auth, q),
               wire(q));
        CFRelease(q);
        CFRelease(auth);
        CFRelease(r);
    }
    const char *schemes[] = {"Basic realm=x", "Digest realm=\"r\", domain=\"/a http://h.example/b\", nonce=\"n\"",
                             "NTLM", "Negotiate", NULL};
    for (int i = 0; i < 5; i++) {
        CFHTTPMessageRef r = response(schemes[i] ? "WWW-Authenticate" : NULL, schemes[i], NULL, NULL);
        CFHTTPAuthenticationRef auth = CFHTTPAuthenticationCreateFromResponse(NULL, r);
        CFHTTPMessageRef q = request("http://h.example/");
        CFArrayRef domains = CFHTTPAuthenticationCopyDomains(auth);
        printf("%s: ordered %d, applies %d, domains %ld", schemes[i] ? schemes[i] : "no challenge",
               CFHTTPAuthenticationRequiresOrderedRequests(auth), CFHTTPAuthenticationAppliesToRequest(auth, q),
               (long)CFArrayGetCount(domains));
        for (CFIndex k = 0; k < CFArrayGetCount(domains); k++)
            printf(" %s", TEXT(CFURLGetString(CFArrayGetValueAtIndex(domains, k))));
        printf("\n");
        CFRelease(domains);
        CFRelease(q);
        CFRelease(auth);
        CFRelease(r);
    }
}

static void authentication(void) {
    const char *challenges[] = {
        "Basic realm=\"Secure Area\"", "Digest realm=\"r@h\", nonce=\"n\"", "Basic realm=zone, charset=latin",
        "Basic realm=", "basic realm=x", "Negotiate", "NTLM", "Basic", "  \t"};
    for (int i = 0; i < 9; i++) {
        CFHTTPAuthenticationRef a = CFHTTPAuthenticationCreateFromResponse(NULL, response("WWW-Authenticate", challenges[i], NULL, NULL));
        printf("challenge '%s': method '%s' realm %s valid %d user+password %d domain %d\n", challenges[i],
               TEXT(CFHTTPAuthenticationCopyMethod(a)), TEXT(CFHTTPAuthenticationCopyRealm(a)),
               CFHTTPAuthenticationIsValid(a, NULL), CFHTTPAuthenticationRequiresUserNameAndPassword(a),
               CFHTTPAuthenticationRequiresAccountDomain(a));
        CFRelease(a);
    }
    CFHTTPAuthenticationRef a = CFHTTPAuthenticationCreateFromResponse(
        NULL, response("Proxy-Authenticate", "Basic realm=proxy", "www-authenticate", "Digest realm=www"));
    printf("proxy challenge first: %s %s\n", TEXT(CFHTTPAuthenticationCopyMethod(a)), TEXT(CFHTTPAuthenticationCopyRealm(a)));
    a = CFHTTPAuthenticationCreateFromResponse(NULL, response("X", "y", NULL, NULL));
    CFStreamError e = {0, 0};
    Boolean valid = CFHTTPAuthenticationIsValid(a, &e);
    printf("no challenge: valid %d error %d/%d, method '%s', realm %s\n", valid, (int)e.domain, (int)e.error,
           TEXT(CFHTTPAuthenticationCopyMethod(a)), TEXT(CFHTTPAuthenticationCopyRealm(a)));
    e.domain = 0;
    valid = CFHTTPAuthenticationIsValid((CFHTTPAuthenticationRef)CFSTR("x"), &e);
    printf("other object: valid %d error %d/%d, method '%s'\n", valid, (int)e.domain, (int)e.error,
           TEXT(CFHTTPAuthenticationCopyMethod((CFHTTPAuthenticationRef)CFSTR("x"))));

    CFHTTPMessageRef m = request("http://h/");
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("authorization"), CFSTR("old"));
    CFHTTPMessageSetHeaderFieldValue(m, CFSTR("X"), CFSTR("1"));
    printf("add with constant: %d\n", CFHTTPMessageAddAuthentication(m, NULL, CFSTR("user"), CFSTR("pass"),
                                                                      kCFHTTPAuthenticationSchemeBasic, 0));
    printf("  %s\n", wire(m));
    CFHTTPMessageAddAuthentication(m, NULL, CFSTR("a:b"), CFSTR("c"), CFSTR("kCFHTTPAuthenticationSchemeBasic"), 1);
    printf("proxy, scheme as constant's name: %s\n", wire(m));
    CFHTTPMessageAddAuthentication(m, response("WWW-Authenticate", "BASIC realm=x", NULL, NULL), NULL, NULL, NULL, 0);
    printf("scheme from failure, empty credentials: %s\n", TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("Authorization"))));
    a = CFHTTPAuthenticationCreateFromResponse(NULL, response("WWW-Authenticate", "Basic realm=x", NULL, NULL));
    const void *keys[] = {kCFHTTPAuthenticationUsername, kCFHTTPAuthenticationPassword};
    const void *values[] = {CFSTR("Aladdin"), CFSTR("open sesame")};
    CFDictionaryRef creds = CFDictionaryCreate(NULL, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks);
    printf("credential dictionary: %d %s\n", CFHTTPMessageApplyCredentialDictionary(m, a, creds, NULL),
           TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("Authorization"))));
    CFHTTPMessageApplyCredentialDictionary(m, a, NULL, NULL);
    printf("NULL dictionary: %s\n", TEXT(CFHTTPMessageCopyHeaderFieldValue(m, CFSTR("Authorization"))));
}

static int g_events;
static void client(CFReadStreamRef s, CFStreamEventType type, void *info) {
    g_events++;
    printf("  event %d with %s, status %d\n", (int)type, (const char *)info, (int)CFReadStreamGetStatus(s));
}
static void *retain_info(void *info) {
    printf("  client retain %s\n", (const char *)info);
    return info;
}
static void release_info(void *info) { printf("  client release %s\n", (const char *)info); }
static void pass(void) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, 0); }

static void streams(void) {
    CFHTTPMessageRef m = request("http://h/");
    CFReadStreamRef s = CFReadStreamCreateForHTTPRequest(NULL, m);
    CFStreamError e = CFReadStreamGetError(s);
    UInt8 buffer[4];
    printf("before open: status %d read %d bytes %d error %d/%d copy %s\n", (int)CFReadStreamGetStatus(s),
           (int)CFReadStreamRead(s, buffer, 4), CFReadStreamHasBytesAvailable(s), (int)e.domain, (int)e.error,
           CFReadStreamCopyError(s) ? "error" : "NULL");
    CFStreamClientContext context = {0, "ctx", retain_info, release_info, NULL};
    printf("set client: %d\n", CFReadStreamSetClient(s, kCFStreamEventErrorOccurred, client, &context));
    CFReadStreamScheduleWithRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    printf("open: %d status %d\n", CFReadStreamOpen(s), (int)CFReadStreamGetStatus(s));
    e = CFReadStreamGetError(s);
    CFErrorRef error = CFReadStreamCopyError(s);
    printf("after open: read %d error %d/%d, %s %d: %s\n", (int)CFReadStreamRead(s, buffer, 4), (int)e.domain,
           (int)e.error, TEXT(CFErrorGetDomain(error)), (int)CFErrorGetCode(error), TEXT(CFErrorCopyDescription(error)));
    pass();
    printf("first pass: %d events\n", g_events);
    pass();
    printf("second pass: %d events\n", g_events);
    CFReadStreamOpen(s);
    CFReadStreamClose(s);
    pass();
    printf("closed before the pass: %d events, status %d, error %s\n", g_events, (int)CFReadStreamGetStatus(s),
           CFReadStreamCopyError(s) ? "kept" : "gone");

    CFReadStreamSetClient(s, kCFStreamEventOpenCompleted | kCFStreamEventHasBytesAvailable, client, &context);
    CFReadStreamOpen(s);
    pass();
    CFReadStreamSetClient(s, kCFStreamEventErrorOccurred, client, &context);
    pass();
    printf("client without event 8: %d events, pending consumed\n", g_events);

    unsigned before = (unsigned)[(id)s retainCount];
    CFReadStreamScheduleWithRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    printf("scheduled twice: retain count +%u\n", (unsigned)[(id)s retainCount] - before);
    CFReadStreamUnscheduleFromRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    CFReadStreamUnscheduleFromRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    printf("unscheduled twice: retain count -%u\n", before - (unsigned)[(id)s retainCount]);
    CFReadStreamOpen(s);
    pass();
    printf("unscheduled: %d events\n", g_events);
    CFReadStreamScheduleWithRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    pass();
    printf("scheduled later: %d events\n", g_events);
    CFReadStreamUnscheduleFromRunLoop(s, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);

    CFReadStreamSetProperty(s, CFSTR("P"), CFSTR("one"));
    CFReadStreamSetProperty(s, CFSTR("P"), CFSTR("two"));
    printf("property set twice: %s, unset %s, response header %s\n",
           TEXT((CFStringRef)CFReadStreamCopyProperty(s, CFSTR("P"))),
           TEXT((CFStringRef)CFReadStreamCopyProperty(s, CFSTR("Q"))),
           TEXT((CFStringRef)CFReadStreamCopyProperty(s, kCFStreamPropertyHTTPResponseHeader)));
    NSInputStream *ns = (NSInputStream *)s;
    printf("as NSInputStream: status %d error %d bytes %d property %s\n", (int)[ns streamStatus],
           (int)[[ns streamError] code], [ns hasBytesAvailable], TEXT((CFStringRef)[ns propertyForKey:@"P"]));
    CFStringRef other = CFSTR("not a stream");
    e = CFReadStreamGetError((CFReadStreamRef)other);
    printf("other object: open %d status %d client %d property %d error %d/%d\n", CFReadStreamOpen((CFReadStreamRef)other),
           (int)CFReadStreamGetStatus((CFReadStreamRef)other),
           CFReadStreamSetClient((CFReadStreamRef)other, 8, client, NULL),
           CFReadStreamSetProperty((CFReadStreamRef)other, CFSTR("P"), CFSTR("v")), (int)e.domain, (int)e.error);
    printf("release stream:\n");
    CFRelease(s);
    CFRelease(m);
}

int main(void) {
    @autoreleasepool {
        messages();
        responses();
        authentication();
        credentials();
        streams();
    }
    return 0;
}
