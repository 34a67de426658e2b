/* Loops the URL-loading benchmarks time from the host; each runs n rounds. */
#import <Foundation/Foundation.h>
#import <Foundation/NSURLLoading.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSURL *g_cookie_url;
static NSURLCache *g_cache;
static NSURLRequest *g_extra;
static NSCachedURLResponse *g_cached;
volatile unsigned g_sink;

/* Stores n cookies c0 ... for the domain .example.invalid and the path /p. */
unsigned setup_cookies(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    g_cookie_url = [[NSURL alloc] initWithString:@"http://www.example.invalid/p/x"];
    NSHTTPCookieStorage *s = [NSHTTPCookieStorage sharedHTTPCookieStorage];
    for (unsigned i = 0; i < n; i++) {
        NSDictionary *p = [NSDictionary dictionaryWithObjectsAndKeys:[NSString stringWithFormat:@"c%u", i],
                                                                     NSHTTPCookieName, @"v", NSHTTPCookieValue,
                                                                     @".example.invalid", NSHTTPCookieDomain, @"/p",
                                                                     NSHTTPCookiePath, nil];
        [s setCookie:[NSHTTPCookie cookieWithProperties:p]];
    }
    unsigned count = (unsigned)[[s cookies] count];
    objc_autoreleasePoolPop(pool);
    return count;
}

unsigned bench_cookies(unsigned n) {
    NSHTTPCookieStorage *s = [NSHTTPCookieStorage sharedHTTPCookieStorage];
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        g_sink += (unsigned)[[s cookiesForURL:g_cookie_url] count];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink;
}

/* A new cache holding n - 1 responses, so that the next store is its nth. */
unsigned fill_cache(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    [g_cache release];
    g_cache = [[NSURLCache alloc] initWithMemoryCapacity:0xFFFFFFFFu diskCapacity:0 diskPath:nil];
    if (!g_cached) {
        NSURLResponse *r = [[[NSURLResponse alloc] initWithURL:nil MIMEType:nil expectedContentLength:10
                                              textEncodingName:nil] autorelease];
        g_cached = [[NSCachedURLResponse alloc] initWithResponse:r data:[NSMutableData dataWithLength:10]];
        g_extra = [[NSURLRequest alloc] initWithURL:[NSURL URLWithString:@"http://bench.invalid/extra"]];
    }
    for (unsigned i = 0; i + 1 < n; i++) {
        NSURL *u = [NSURL URLWithString:[NSString stringWithFormat:@"http://bench.invalid/k%u", i]];
        [g_cache storeCachedResponse:g_cached forRequest:[NSURLRequest requestWithURL:u]];
    }
    objc_autoreleasePoolPop(pool);
    return (unsigned)[g_cache currentMemoryUsage];
}

/* Stores the nth response and takes it out again, n rounds. */
unsigned bench_store(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        [g_cache storeCachedResponse:g_cached forRequest:g_extra];
        [g_cache removeCachedResponseForRequest:g_extra];
        objc_autoreleasePoolPop(pool);
    }
    return (unsigned)[g_cache currentMemoryUsage];
}

int main(void) { return 0; }
