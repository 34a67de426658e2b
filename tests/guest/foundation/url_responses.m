/* Responses the app makes (fields, lengths, file names, status texts), setAllHTTPHeaderFields:,
   and the in-memory URL cache (defaults, keys, policies, eviction, the shared cache). */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>
#include <stdio.h>
#include "cases.h"

static const char *text(NSString *s) { return s ? [[NSString stringWithFormat:@"'%@'", s] UTF8String] : "nil"; }
static NSURL *url(NSString *s) { return [NSURL URLWithString:s]; }
static NSURLRequest *request(NSString *s) { return [NSURLRequest requestWithURL:url(s)]; }

/* Data of the app's own class: its length can change after it is cached. */
@interface Sized : NSData {
  @public
    unsigned n;
}
@end
@implementation Sized
- (NSUInteger)length { return n; }
@end

static NSData *bytes(unsigned n) { return [NSMutableData dataWithLength:n]; }
static NSCachedURLResponse *cached(unsigned n, NSURLCacheStoragePolicy policy) {
    NSURLResponse *r = [[[NSURLResponse alloc] initWithURL:url(@"http://c/") MIMEType:nil expectedContentLength:n
                                          textEncodingName:nil] autorelease];
    return [[[NSCachedURLResponse alloc] initWithResponse:r data:bytes(n) userInfo:nil storagePolicy:policy] autorelease];
}
static void usage(const char *label, NSURLCache *c) {
    printf("%s: memory %u disk %u\n", label, (unsigned)[c currentMemoryUsage], (unsigned)[c currentDiskUsage]);
}

int main(void) {
    @autoreleasepool {
        /* Responses. */
        NSURL *u = url(@"http://h/dir/data.bin?q=1");
        NSMutableString *mime = [NSMutableString stringWithString:@"text/plain"];
        NSURLResponse *r = [[NSURLResponse alloc] initWithURL:u MIMEType:mime expectedContentLength:12
                                             textEncodingName:@"utf-8"];
        [mime appendString:@"!"];
        printf("response: URL same %d MIME %s length %lld encoding %s file %s\n", [r URL] == u, text([r MIMEType]),
               [r expectedContentLength], text([r textEncodingName]), text([r suggestedFilename]));
        [r release];
        r = [[NSURLResponse alloc] initWithURL:nil MIMEType:nil expectedContentLength:-1 textEncodingName:nil];
        long long length = [r expectedContentLength];
        printf("no URL: length %lld high word %08x low word %08x file %s MIME %s\n", length,
               (unsigned)((unsigned long long)length >> 32), (unsigned)length, text([r suggestedFilename]),
               text([r MIMEType]));
        [r release];
        NSURLResponse *bare = [[NSURLResponse alloc] init];
        printf("no state: URL %s length %lld file %s\n", [bare URL] ? "set" : "nil", [bare expectedContentLength],
               text([bare suggestedFilename]));
        [bare release];
        NSHTTPURLResponse *h = [[NSHTTPURLResponse alloc] initWithURL:u MIMEType:nil expectedContentLength:0
                                                     textEncodingName:nil];
        printf("http: class %s status %d headers %u\n", cls(h), (int)[h statusCode], (unsigned)[[h allHeaderFields] count]);
        [h release];
        NSHTTPURLResponse *hb = [NSHTTPURLResponse alloc];
        printf("http without state: status %d headers %u\n", (int)[hb statusCode], (unsigned)[[hb allHeaderFields] count]);
        [hb release];
        int codes[] = {100, 200, 206, 302, 305, 307, 404, 417, 500, 505, 418, 306, 102, 0, -200, 600};
        for (unsigned i = 0; i < sizeof codes / sizeof codes[0]; i++)
            printf("status %d: %s\n", codes[i], [[NSHTTPURLResponse localizedStringForStatusCode:codes[i]] UTF8String]);

        /* setAllHTTPHeaderFields: replaces by name without regard to ASCII case and appends. */
        NSMutableURLRequest *m = [NSMutableURLRequest requestWithURL:u];
        [m setValue:@"x" forHTTPHeaderField:@"Accept"];
        [m setValue:@"h" forHTTPHeaderField:@"Host"];
        [m setAllHTTPHeaderFields:[NSDictionary dictionaryWithObject:@"a" forKey:@"accept"]];
        NSDictionary *all = [m allHTTPHeaderFields];
        printf("merged:");
        for (NSString *k in all) printf(" %s=%s", [k UTF8String], [[all objectForKey:k] UTF8String]);
        printf("\n");
        [m setAllHTTPHeaderFields:nil];
        printf("nil dictionary: %u fields\n", (unsigned)[[m allHTTPHeaderFields] count]);

        /* The cache's defaults. */
        NSURLCache *c = [[NSURLCache alloc] init];
        printf("default cache: memory %u disk %u\n", (unsigned)[c memoryCapacity], (unsigned)[c diskCapacity]);
        NSURLCache *shared = [NSURLCache sharedURLCache];
        printf("shared cache: memory %u disk %u same %d\n", (unsigned)[shared memoryCapacity],
               (unsigned)[shared diskCapacity], shared == [NSURLCache sharedURLCache]);

        /* Replacement under one key, exact keys, policies. */
        NSCachedURLResponse *one = cached(10, 0), *two = cached(20, 1);
        [c storeCachedResponse:one forRequest:request(@"http://k/a")];
        [c storeCachedResponse:two forRequest:request(@"http://k/a")];
        printf("same key twice: second %d usage %u\n", [c cachedResponseForRequest:request(@"http://k/a")] == two,
               (unsigned)[c currentMemoryUsage]);
        NSString *others[] = {@"http://k/a/", @"http://K/a", @"http://k/a?x", @"http://k/A"};
        for (int i = 0; i < 4; i++)
            printf("key %s: %s\n", [others[i] UTF8String], [c cachedResponseForRequest:request(others[i])] ? "found" : "none");
        [c storeCachedResponse:cached(5, 2) forRequest:request(@"http://k/a")];
        printf("policy 2: kept second %d\n", [c cachedResponseForRequest:request(@"http://k/a")] == two);
        [c storeCachedResponse:nil forRequest:request(@"http://k/a")];
        printf("nil response: found %s usage %u\n", [c cachedResponseForRequest:request(@"http://k/a")] ? "set" : "nil",
               (unsigned)[c currentMemoryUsage]);
        NSMutableURLRequest *no_url = [NSMutableURLRequest requestWithURL:url(@"http://k/b")];
        [no_url setURL:nil];
        [c storeCachedResponse:one forRequest:no_url];
        [c removeCachedResponseForRequest:no_url];
        printf("no URL: found %s usage %u\n", [c cachedResponseForRequest:no_url] ? "set" : "nil",
               (unsigned)[c currentMemoryUsage]);
        [c release];

        /* Eviction: capacities 100 and 0, 60 bytes each. */
        c = [[NSURLCache alloc] initWithMemoryCapacity:100 diskCapacity:0 diskPath:@"/ignored"];
        NSCachedURLResponse *first = cached(60, 0), *second = cached(60, 0);
        [c storeCachedResponse:first forRequest:request(@"http://e/1")];
        usage("one of 60", c);
        [c storeCachedResponse:second forRequest:request(@"http://e/2")];
        printf("two of 60: first %s second %s\n", [c cachedResponseForRequest:request(@"http://e/1")] ? "kept" : "evicted",
               [c cachedResponseForRequest:request(@"http://e/2")] == second ? "kept" : "evicted");
        [c removeAllCachedResponses];
        [c storeCachedResponse:cached(1000, 0) forRequest:request(@"http://e/big")];
        printf("one of 1000: %s\n", [c cachedResponseForRequest:request(@"http://e/big")] ? "kept" : "evicted");
        [c removeAllCachedResponses];
        [c setMemoryCapacity:1000];
        [c storeCachedResponse:cached(60, 0) forRequest:request(@"http://e/1")];
        [c storeCachedResponse:cached(60, 0) forRequest:request(@"http://e/2")];
        [c setMemoryCapacity:10];
        usage("capacity lowered", c);
        [c storeCachedResponse:cached(60, 0) forRequest:request(@"http://e/3")];
        usage("after the next store", c);
        [c release];

        /* Usage follows data whose length can change, and a stored response initialised again. */
        c = [[NSURLCache alloc] initWithMemoryCapacity:1000 diskCapacity:0 diskPath:nil];
        Sized *sized = [[Sized alloc] init];
        sized->n = 5;
        NSCachedURLResponse *own = [[NSCachedURLResponse alloc] initWithResponse:nil data:sized];
        [c storeCachedResponse:own forRequest:request(@"http://s/1")];
        [c storeCachedResponse:cached(60, 0) forRequest:request(@"http://s/2")];
        sized->n = 40;
        usage("own data grown to 40", c);
        [own initWithResponse:nil data:bytes(7)];
        usage("stored response given 7 bytes", c);
        [own release];
        [sized release];
        [c release];

        /* initWithResponse:data: keeps a copy of the data. */
        NSMutableData *d = [NSMutableData dataWithLength:3];
        NSCachedURLResponse *kept = [[NSCachedURLResponse alloc] initWithResponse:nil data:d];
        [d setLength:9];
        printf("data copy: length %u policy %u userInfo %s\n", (unsigned)[[kept data] length],
               (unsigned)[kept storagePolicy], [kept userInfo] ? "set" : "nil");
        [kept release];

        /* The shared cache replaced, and set to itself. */
        NSURLCache *mine = [[NSURLCache alloc] initWithMemoryCapacity:7 diskCapacity:8 diskPath:nil];
        [NSURLCache setSharedURLCache:mine];
        [mine release];
        [NSURLCache setSharedURLCache:[NSURLCache sharedURLCache]];
        printf("shared replaced: memory %u disk %u\n", (unsigned)[[NSURLCache sharedURLCache] memoryCapacity],
               (unsigned)[[NSURLCache sharedURLCache] diskCapacity]);
        [NSURLCache setSharedURLCache:nil];
        printf("shared emptied: new memory %u\n", (unsigned)[[NSURLCache sharedURLCache] memoryCapacity]);
    }
    return 0;
}
