/* Credentials, protection spaces (equality, hashes, the method constants by identity), the
   credential storage with its defaults, and authentication challenges. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>
#include "cases.h"

static const char *text(NSString *s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }

static NSURLProtectionSpace *space(NSString *host, NSString *protocol, NSString *realm, NSString *method) {
    return [[[NSURLProtectionSpace alloc] initWithHost:host port:80 protocol:protocol realm:realm
                                  authenticationMethod:method] autorelease];
}
static NSURLCredential *cred(NSString *user, NSString *password, NSURLCredentialPersistence p) {
    return [NSURLCredential credentialWithUser:user password:password persistence:p];
}
static void users(const char *label, NSDictionary *d) {
    printf("%s:", label);
    if (!d) printf(" nil");
    for (NSString *u in d) printf(" %s(%s)", [u UTF8String], [[[d objectForKey:u] password] UTF8String]);
    printf("\n");
}

int main(void) {
    @autoreleasepool {
        NSURLCredential *c = cred(@"u", @"", NSURLCredentialPersistenceForSession);
        printf("credential: user %s password %s has %d persistence %u\n", text([c user]), text([c password]),
               [c hasPassword], (unsigned)[c persistence]);
        NSURLCredential *n = [[[NSURLCredential alloc] initWithUser:nil password:nil persistence:2] autorelease];
        printf("nil user and password: user %s password %s has %d\n", text([n user]), text([n password]), [n hasPassword]);

        NSURLProtectionSpace *a = space(@"Host", @"HTTP", @"R", nil), *b = space(@"host", @"http", @"R", nil);
        printf("case of host and protocol: equal %d hashes equal %d\n", [a isEqual:b], [a hash] == [b hash]);
        printf("realm case: %d one realm: %d nil: %d other object: %d\n", [a isEqual:space(@"host", @"http", @"r", nil)],
               [a isEqual:space(@"host", @"http", nil, nil)], [a isEqual:nil], [a isEqual:@"host"]);
        printf("nil method is the default constant: %d basic kept: %d\n",
               [a authenticationMethod] == NSURLAuthenticationMethodDefault,
               [space(@"h", @"http", nil, @"NSURLAuthenticationMethodHTTPBasic") authenticationMethod] ==
                   NSURLAuthenticationMethodHTTPBasic);
        printf("space: host %s port %d protocol %s realm %s proxy %d type %s secure %d copy same %d\n", text([a host]),
               (int)[a port], text([a protocol]), text([a realm]), [a isProxy], text([a proxyType]),
               [a receivesCredentialSecurely], [[a copy] autorelease] == a);
        NSURLProtectionSpace *p = [[[NSURLProtectionSpace alloc] initWithProxyHost:@"host" port:80 type:nil realm:@"R"
                                                             authenticationMethod:nil] autorelease];
        printf("proxy with nil type: proxy %d type %s protocol %s equal to plain %d\n", [p isProxy], text([p proxyType]),
               text([p protocol]), [p isEqual:space(@"host", @"", @"R", nil)]);
        NSURLProtectionSpace *ps = [[[NSURLProtectionSpace alloc] initWithProxyHost:@"p" port:1
                                                                               type:NSURLProtectionSpaceHTTPSProxy
                                                                              realm:nil authenticationMethod:nil]
            autorelease];
        printf("secure: https %d HTTPS proxy %d http %d\n", [space(@"h", @"HtTpS", nil, nil) receivesCredentialSecurely],
               [ps receivesCredentialSecurely], [space(@"h", @"http", nil, nil) receivesCredentialSecurely]);
        printf("constants: %s %s %s\n", [NSURLProtectionSpaceSOCKSProxy UTF8String],
               [NSURLAuthenticationMethodServerTrust UTF8String], [NSURLCredentialStorageChangedNotification UTF8String]);

        /* The storage. */
        NSURLCredentialStorage *s = [NSURLCredentialStorage sharedCredentialStorage];
        printf("shared same %d; unknown space: %s\n", s == [NSURLCredentialStorage sharedCredentialStorage],
               [s credentialsForProtectionSpace:a] ? "dict" : "nil");
        [s setCredential:cred(@"u", @"one", 1) forProtectionSpace:a];
        [s setCredential:cred(@"v", @"vee", 2) forProtectionSpace:b];
        users("two users, equal spaces", [s credentialsForProtectionSpace:a]);
        [s setCredential:cred(@"u", @"two", 1) forProtectionSpace:a];
        users("same user replaced", [s credentialsForProtectionSpace:b]);
        [s setCredential:cred(@"u", @"none", 0) forProtectionSpace:a];
        users("persistence 0 removes and stores nothing", [s credentialsForProtectionSpace:a]);

        NSURLCredential *d = cred(@"w", @"dflt", 1);
        [s setDefaultCredential:d forProtectionSpace:a];
        printf("default is it: %d\n", [s defaultCredentialForProtectionSpace:b] == d);
        [s setCredential:cred(@"w", @"newer", 1) forProtectionSpace:a];
        printf("same user stored again: default %s\n", [s defaultCredentialForProtectionSpace:a] ? "set" : "nil");
        [s setDefaultCredential:cred(@"x", @"x", 0) forProtectionSpace:a];
        printf("default with persistence 0: %s\n", [s defaultCredentialForProtectionSpace:a] ? "set" : "nil");

        [s removeCredential:cred(@"v", @"other password", 1) forProtectionSpace:a];
        users("removed by user", [s credentialsForProtectionSpace:a]);
        [s removeCredential:cred(@"w", nil, 1) forProtectionSpace:a];
        users("all removed", [s credentialsForProtectionSpace:a]);
        [s setCredential:cred(@"z", @"zed", 1) forProtectionSpace:p];
        NSDictionary *all = [s allCredentials];
        printf("all credentials: %u spaces\n", (unsigned)[all count]);
        users("  empty space", [all objectForKey:a]);
        users("  proxy space", [all objectForKey:p]);
        [s setCredential:[[[NSURLCredential alloc] init] autorelease] forProtectionSpace:p];
        users("credential without state", [s credentialsForProtectionSpace:p]);

        /* Challenges. */
        NSError *e = [NSError errorWithDomain:@"D" code:1 userInfo:nil];
        NSURLAuthenticationChallenge *ch = [[NSURLAuthenticationChallenge alloc] initWithProtectionSpace:a
                                                                                      proposedCredential:c
                                                                                    previousFailureCount:3
                                                                                         failureResponse:nil
                                                                                                   error:e
                                                                                                  sender:s];
        NSURLAuthenticationChallenge *again = [[NSURLAuthenticationChallenge alloc] initWithAuthenticationChallenge:ch
                                                                                                             sender:nil];
        printf("challenge: space %d credential %d count %d response %s error %d sender %d; copy: count %d sender %s\n",
               [ch protectionSpace] == a, [ch proposedCredential] == c, (int)[ch previousFailureCount],
               [ch failureResponse] ? "set" : "nil", [ch error] == e, [ch sender] == s, (int)[again previousFailureCount],
               [again sender] ? "set" : "nil");
        [again release];
        [ch release];
        printf("from nil challenge: %s\n",
               [[NSURLAuthenticationChallenge alloc] initWithAuthenticationChallenge:nil sender:nil] ? "object" : "nil");
        NSURLAuthenticationChallenge *bare = [[NSURLAuthenticationChallenge alloc] init];
        printf("no state: space %s count %d\n", [bare protectionSpace] ? "set" : "nil", (int)[bare previousFailureCount]);
        [bare release];
    }
    return 0;
}
