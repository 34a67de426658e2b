/* The URL loading records archived and read back, copied, and made the way a server's answer would
   be: requests, responses, cached responses, credentials, protection spaces and challenges, and a
   connection's requests. */
#import "cases.h"
#import <Foundation/NSURLLoading.h>

static id round_trip(id obj) {
    return [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:obj]];
}
static const char *text(id s) { return s ? [[s description] UTF8String] : "nil"; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSURL *url = [NSURL URLWithString:@"http://example.com/a/page.html"];

    NSMutableURLRequest *req = [NSMutableURLRequest requestWithURL:url];
    [req setHTTPMethod:@"POST"];
    [req setValue:@"text/plain" forHTTPHeaderField:@"Content-Type"];
    [req setValue:@"1" forHTTPHeaderField:@"X-One"];
    [req setHTTPBody:[NSData dataWithBytes:"body" length:4]];
    [req setTimeoutInterval:12.5];
    [req setHTTPShouldHandleCookies:NO];
    NSURLRequest *r = round_trip(req);
    printf("request: %s %s %s, headers %u, X-One %s, body %u bytes, timeout %.1f, cookies %d, class %s\n",
           text([r HTTPMethod]), text([[r URL] absoluteString]), text([r valueForHTTPHeaderField:@"content-type"]),
           (unsigned)[[r allHTTPHeaderFields] count], text([r valueForHTTPHeaderField:@"X-One"]),
           (unsigned)[[r HTTPBody] length], [r timeoutInterval], [r HTTPShouldHandleCookies], cls(r));

    NSDictionary *fields = [NSDictionary dictionaryWithObjectsAndKeys:@"text/html; charset=\"ISO-8859-1\"",
                                                                      @"Content-Type", @" 42 ", @"content-length", nil];
    NSHTTPURLResponse *http = [[[NSHTTPURLResponse alloc] initWithURL:url statusCode:404 HTTPVersion:@"HTTP/1.1"
                                                         headerFields:fields] autorelease];
    printf("HTTP response: %d, %s, %s, length %lld, %u fields, file %s\n", (int)[http statusCode], text([http MIMEType]),
           text([http textEncodingName]), [http expectedContentLength], (unsigned)[[http allHeaderFields] count],
           text([http suggestedFilename]));
    NSHTTPURLResponse *bare = [[[NSHTTPURLResponse alloc] initWithURL:url statusCode:200 HTTPVersion:nil
                                                         headerFields:nil] autorelease];
    printf("without fields: %s, %s, length %lld, %u fields\n", text([bare MIMEType]), text([bare textEncodingName]),
           [bare expectedContentLength], (unsigned)[[bare allHeaderFields] count]);
    NSHTTPURLResponse *back = round_trip(http);
    printf("archived: %s %d, %s, %s, length %lld, Content-Type kept %d; copy is itself %d\n", cls(back),
           (int)[back statusCode], text([back MIMEType]), text([back textEncodingName]), [back expectedContentLength],
           [[[back allHeaderFields] objectForKey:@"Content-Type"] isEqual:[fields objectForKey:@"Content-Type"]],
           [[http copy] autorelease] == http);

    NSCachedURLResponse *cached = [[[NSCachedURLResponse alloc]
        initWithResponse:http data:[NSData dataWithBytes:"abc" length:3]
                userInfo:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] storagePolicy:NSURLCacheStorageAllowedInMemoryOnly]
        autorelease];
    NSCachedURLResponse *cback = round_trip(cached);
    printf("cached response archived: status %d, %u bytes, info %s, policy %u; copy is itself %d\n",
           (int)[(NSHTTPURLResponse *)[cback response] statusCode], (unsigned)[[cback data] length],
           text([[cback userInfo] objectForKey:@"k"]), (unsigned)[cback storagePolicy], [[cached copy] autorelease] == cached);

    NSURLCredential *cred = [NSURLCredential credentialWithUser:@"ann" password:@"pw" persistence:NSURLCredentialPersistenceForSession];
    NSURLCredential *nopw = [NSURLCredential credentialWithUser:@"bob" password:nil persistence:NSURLCredentialPersistenceNone];
    NSURLCredential *c1 = round_trip(cred), *c2 = round_trip(nopw);
    printf("credentials archived: %s/%s/%u, %s has password %d; copy is itself %d\n", text([c1 user]), text([c1 password]),
           (unsigned)[c1 persistence], text([c2 user]), [c2 hasPassword], [[cred copy] autorelease] == cred);

    NSURLProtectionSpace *space = [[[NSURLProtectionSpace alloc] initWithHost:@"example.com" port:443 protocol:@"https"
                                                                        realm:@"Members" authenticationMethod:nil] autorelease];
    NSURLProtectionSpace *proxy = [[[NSURLProtectionSpace alloc] initWithProxyHost:@"proxy" port:8080
                                                                              type:NSURLProtectionSpaceHTTPProxy realm:nil
                                                              authenticationMethod:nil] autorelease];
    NSURLProtectionSpace *s1 = round_trip(space), *s2 = round_trip(proxy);
    printf("spaces archived: equal %d %d; %s:%d %s %s; proxy %d %s realm %s; trust %p, names %p\n", [s1 isEqual:space],
           [s2 isEqual:proxy], text([s1 host]), (int)[s1 port], text([s1 protocol]), text([s1 authenticationMethod]),
           [s2 isProxy], text([s2 proxyType]), text([s2 realm]), [space serverTrust], (void *)[space distinguishedNames]);

    NSURLAuthenticationChallenge *ch = [[[NSURLAuthenticationChallenge alloc]
        initWithProtectionSpace:space proposedCredential:cred previousFailureCount:2 failureResponse:http
                          error:[NSError errorWithDomain:@"D" code:7 userInfo:nil] sender:(id)@"sender"] autorelease];
    NSURLAuthenticationChallenge *chb = round_trip(ch);
    printf("challenge archived: space equal %d, user %s, failures %d, response %d, error %d, sender %s\n",
           [[chb protectionSpace] isEqual:space], text([[chb proposedCredential] user]), (int)[chb previousFailureCount],
           (int)[(NSHTTPURLResponse *)[chb failureResponse] statusCode], (int)[[chb error] code], text([chb sender]));

    NSURLConnection *conn = [[[NSURLConnection alloc] initWithRequest:req delegate:nil startImmediately:NO] autorelease];
    printf("connection: originalRequest is the request %d, currentRequest too %d\n", [conn originalRequest] == req,
           [conn currentRequest] == req);
    [pool drain];
    return 0;
}
