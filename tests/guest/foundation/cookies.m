/* Cookies from Set-Cookie headers and from properties, the cookie storage (replacement, the
   accept policy, matching URLs) and the Cookie request header. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>
#include "cases.h"

static NSURL *url(NSString *s) { return [NSURL URLWithString:s]; }

static void show(NSHTTPCookie *c) {
    printf("  %s=%s domain %s path %s", [[c name] UTF8String], [[c value] UTF8String], [[c domain] UTF8String],
           [[c path] UTF8String]);
    if ([c expiresDate]) printf(" expires %s", [[[c expiresDate] description] UTF8String]);
    else printf(" session");
    if ([c isSecure]) printf(" secure");
    if ([c isHTTPOnly]) printf(" httponly");
    if ([c comment]) printf(" comment %s", [[c comment] UTF8String]);
    if ([c version]) printf(" version %u", (unsigned)[c version]);
    printf("\n");
}
static void parse(const char *label, NSString *field, NSString *from) {
    NSArray *cookies = [NSHTTPCookie cookiesWithResponseHeaderFields:[NSDictionary dictionaryWithObject:field
                                                                                                 forKey:@"set-COOKIE"]
                                                              forURL:url(from)];
    printf("%s: %u\n", label, (unsigned)[cookies count]);
    for (NSHTTPCookie *c in cookies) show(c);
}
static NSHTTPCookie *cookie(NSString *name, NSString *value, NSString *domain, NSString *path, id expires) {
    NSMutableDictionary *p = [NSMutableDictionary dictionary];
    [p setObject:name forKey:NSHTTPCookieName];
    [p setObject:value forKey:NSHTTPCookieValue];
    [p setObject:domain forKey:NSHTTPCookieDomain];
    [p setObject:path forKey:NSHTTPCookiePath];
    if (expires) [p setObject:expires forKey:NSHTTPCookieExpires];
    return [NSHTTPCookie cookieWithProperties:p];
}
static void stored(const char *label, NSArray *cookies) {
    printf("%s:", label);
    for (NSHTTPCookie *c in cookies) printf(" %s=%s@%s", [[c name] UTF8String], [[c value] UTF8String], [[c domain] UTF8String]);
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        /* Set-Cookie texts. */
        parse("two cookies", @"a=1, b=2", @"http://w.n/x/y");
        parse("expires with a comma", @"a=1; expires=Wed, 09 Jun 2021 10:18:14 GMT, b=2", @"http://w.n/");
        parse("expires with dashes", @"a=1; expires=Wed, 09-Jun-2021 10:18:14 GMT", @"http://w.n/");
        parse("two-digit year", @"a=1; expires=Wednesday, 09-Jun-21 10:18:14 GMT", @"http://w.n/");
        parse("no zone", @"a=1; expires=Wed Jun  9 10:18:14 2021", @"http://w.n/");
        parse("date that does not parse", @"a=1; expires=someday", @"http://w.n/");
        parse("no equals", @"noequals; path=/", @"http://w.n/");
        parse("empty name", @"=v", @"http://w.n/");
        parse("value with equals", @" k = a=b ; Path", @"http://w.n/p/q");
        parse("max-age then past expires", @"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", @"http://w.n/");
        parse("expires then bad max-age", @"a=1; Expires=Wed, 09 Jun 2021 10:18:14 GMT; Max-Age=junk", @"http://w.n/");
        parse("domain n from w.n", @"a=1; Domain=n", @"http://w.n/x/y");
        parse("domain n from m", @"a=1; Domain=n", @"http://m/x/y");
        parse("domain n from xn", @"a=1; Domain=.n", @"http://xn/");
        parse("domain n from n", @"a=1; Domain=.N", @"http://n/");
        parse("attributes", @"a=1; secure; HttpOnly; Comment=hi; Version=+2; path=/p; discard", @"http://w.n/");
        NSArray *parsed = [NSHTTPCookie cookiesWithResponseHeaderFields:
                                            [NSDictionary dictionaryWithObject:@"s=1; Secure; HttpOnly; Comment=c"
                                                                        forKey:@"Set-Cookie"]
                                                                 forURL:url(@"http://w.n/a/b")];
        NSDictionary *props = [[parsed objectAtIndex:0] properties];
        printf("parsed properties: %u keys, Secure %s (the constant's text %d), HttpOnly %s, Name key is the constant %d\n",
               (unsigned)[props count], [[props objectForKey:@"Secure"] UTF8String],
               [[props objectForKey:NSHTTPCookieSecure] isEqualToString:@"TRUE"],
               [props objectForKey:@"HttpOnly"] ? "set" : "none",
               [[props allKeys] indexOfObjectIdenticalTo:NSHTTPCookieName] != NSNotFound);
        printf("other headers ignored: %u\n",
               (unsigned)[[NSHTTPCookie cookiesWithResponseHeaderFields:[NSDictionary dictionaryWithObject:@"a=1"
                                                                                                    forKey:@"Cookie"]
                                                                 forURL:url(@"http://w.n/")] count]);

        /* Properties. */
        NSDictionary *p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue,
                                                                     @"/", NSHTTPCookiePath, nil];
        printf("no domain, no origin: %s\n", [NSHTTPCookie cookieWithProperties:p] ? "cookie" : "nil");
        p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue, @"d",
                                                       NSHTTPCookieDomain, @"TRUE", NSHTTPCookieDiscard,
                                                       [NSNumber numberWithInt:60], NSHTTPCookieMaximumAge, nil];
        NSHTTPCookie *discard = [NSHTTPCookie cookieWithProperties:p];
        printf("discard with max-age: session %d path %s\n", [discard isSessionOnly], [[discard path] UTF8String]);
        p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue, @"d",
                                                       NSHTTPCookieDomain, [NSDate dateWithTimeIntervalSince1970:0],
                                                       NSHTTPCookieExpires, @" 60 ", NSHTTPCookieMaximumAge, nil];
        NSTimeInterval left = [[[NSHTTPCookie cookieWithProperties:p] expiresDate] timeIntervalSinceNow];
        printf("max-age over expires: expires in 50 to 60 seconds %d\n", left > 50 && left <= 60);
        p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue, @"d",
                                                       NSHTTPCookieDomain, [NSDate dateWithTimeIntervalSince1970:0],
                                                       NSHTTPCookieExpires, @"soon", NSHTTPCookieMaximumAge, nil];
        printf("unreadable max-age: expires %s\n",
               [[[[NSHTTPCookie cookieWithProperties:p] expiresDate] description] UTF8String]);
        p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue,
                                                       @"http://H.example/x", NSHTTPCookieOriginURL, nil];
        NSHTTPCookie *origin = [NSHTTPCookie cookieWithProperties:p];
        printf("origin URL string: domain %s path %s properties %u\n", [[origin domain] UTF8String],
               [[origin path] UTF8String], (unsigned)[[origin properties] count]);
        NSString *secures[] = {@"FALSE", @"", @"0", @"yes", @"TRUE"};
        for (int i = 0; i < 5; i++) {
            p = [NSDictionary dictionaryWithObjectsAndKeys:@"n", NSHTTPCookieName, @"v", NSHTTPCookieValue, @"d",
                                                           NSHTTPCookieDomain, secures[i], NSHTTPCookieSecure, nil];
            printf("Secure '%s': %d\n", [secures[i] UTF8String], [[NSHTTPCookie cookieWithProperties:p] isSecure]);
        }
        p = [NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithInt:5], NSHTTPCookieName,
                                                       [NSNumber numberWithDouble:1.5], NSHTTPCookieValue, @"d",
                                                       NSHTTPCookieDomain, @"-1", NSHTTPCookieVersion,
                                                       @"Wed, 09 Jun 2021 10:18:14 GMT", NSHTTPCookieExpires, @"x",
                                                       @"HttpOnly", nil];
        NSHTTPCookie *numbers = [[NSHTTPCookie alloc] initWithProperties:p];
        show(numbers);
        [numbers release];
        printf("init without a name: %s\n",
               [[NSHTTPCookie alloc] initWithProperties:[NSDictionary dictionary]] ? "cookie" : "nil");

        /* The storage. */
        NSHTTPCookieStorage *s = [NSHTTPCookieStorage sharedHTTPCookieStorage];
        printf("shared: same %d policy %u\n", s == [NSHTTPCookieStorage sharedHTTPCookieStorage],
               (unsigned)[s cookieAcceptPolicy]);
        NSDate *past = [NSDate dateWithTimeIntervalSinceNow:-10];
        [s setCookie:cookie(@"a", @"1", @"w.n", @"/", nil)];
        [s setCookie:cookie(@"a", @"2", @"W.N", @"/", nil)];
        stored("same name, domain in other case", [s cookies]);
        [s setCookie:cookie(@"a", @"3", @"w.n", @"/", past)];
        stored("expired namesake", [s cookies]);
        [s setCookieAcceptPolicy:1];
        [s setCookie:cookie(@"b", @"1", @"w.n", @"/", nil)];
        stored("policy 1", [s cookies]);
        [s setCookieAcceptPolicy:2];
        [s setCookie:cookie(@"b", @"1", @"w.n", @"/", nil)];
        stored("policy 2", [s cookies]);
        [s setCookieAcceptPolicy:0];
        [s deleteCookie:cookie(@"b", @"1", @"w.n", @"/", nil)];
        stored("delete an unstored cookie", [s cookies]);
        [s deleteCookie:[[s cookies] objectAtIndex:0]];
        stored("delete a stored cookie", [s cookies]);

        NSArray *many = [NSArray arrayWithObjects:cookie(@"p", @"1", @"h", @"/a", nil), cookie(@"d", @"1", @".n", @"/", nil),
                                                  nil];
        [s setCookies:many forURL:nil mainDocumentURL:nil];
        NSMutableDictionary *sp = [NSMutableDictionary dictionaryWithDictionary:[cookie(@"s", @"1", @"h", @"/", nil) properties]];
        [sp setObject:@"TRUE" forKey:NSHTTPCookieSecure];
        [s setCookie:[NSHTTPCookie cookieWithProperties:sp]];
        NSString *urls[] = {@"http://h/ab", @"http://h/b", @"HTTPS://h/a", @"hTTpS://H/", @"http://x.n/", @"http://xn/"};
        for (int i = 0; i < 6; i++) stored([urls[i] UTF8String], [s cookiesForURL:url(urls[i])]);

        NSDictionary *header = [NSHTTPCookie requestHeaderFieldsWithCookies:
                                                 [NSArray arrayWithObjects:cookie(@"a", @"1", @"h", @"/", nil),
                                                                           cookie(@"b", @"2", @"h", @"/", nil), nil]];
        printf("request header: %u key %s value %s\n", (unsigned)[header count], [[[header allKeys] lastObject] UTF8String],
               [[header objectForKey:@"Cookie"] UTF8String]);
        printf("request header of none: %u\n", (unsigned)[[NSHTTPCookie requestHeaderFieldsWithCookies:[NSArray array]] count]);
        NSHTTPCookie *empty = [[NSHTTPCookie alloc] init];
        printf("no state: name '%s' session %d properties %s\n", [[empty name] UTF8String], [empty isSessionOnly],
               [empty properties] ? "set" : "nil");
        NSHTTPCookie *ported = [NSHTTPCookie cookieWithProperties:[NSDictionary dictionaryWithObjectsAndKeys:
            @"p", NSHTTPCookieName, @"v", NSHTTPCookieValue, @"example.com", NSHTTPCookieDomain,
            @"80, 8080,x,70000", NSHTTPCookiePort, @"http://example.com/why", NSHTTPCookieCommentURL, nil]];
        NSArray *ports = [ported portList];
        printf("portList %u: %d %d; commentURL %s; without them %s %s\n", (unsigned)[ports count],
               [[ports objectAtIndex:0] intValue], [[ports objectAtIndex:1] intValue],
               [[[ported commentURL] absoluteString] UTF8String], [empty portList] ? "list" : "nil",
               [empty commentURL] ? "url" : "nil");
        [empty release];
    }
    return 0;
}
