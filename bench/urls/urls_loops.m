/* Loops the URL and user-defaults benchmarks time from the host; each runs n rounds. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSURL *g_url;
static NSUserDefaults *g_defaults;
volatile unsigned g_sink;

unsigned setup(unsigned n) {
    (void)n;
    g_url = [[NSURL alloc] initWithString:@"http://user@www.example.invalid:8080/some/longer/path/to/a/resource"
                                           @"/file.html?q=1#frag"];
    g_defaults = [NSUserDefaults standardUserDefaults];
    return (unsigned)[[g_url absoluteString] length];
}

/* Fills the app domain up to n keys "k0" ... */
unsigned fill_defaults(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    for (unsigned i = 0; i < n; i++) [g_defaults setInteger:(NSInteger)i forKey:[NSString stringWithFormat:@"k%u", i]];
    objc_autoreleasePoolPop(pool);
    return n;
}

unsigned bench_host(unsigned n) {
    for (unsigned i = 0; i < n; i += 100) {
        void *pool = objc_autoreleasePoolPush();
        for (unsigned j = 0; j < 100; j++) g_sink += (unsigned)(uintptr_t)[g_url host];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink;
}

unsigned bench_empty(unsigned n) {
    for (unsigned i = 0; i < n; i += 100) {
        void *pool = objc_autoreleasePoolPush();
        for (unsigned j = 0; j < 100; j++) g_sink += (unsigned)(uintptr_t)[g_url baseURL];
        objc_autoreleasePoolPop(pool);
    }
    return g_sink;
}

unsigned bench_integer(unsigned n) {
    for (unsigned i = 0; i < n; i++) g_sink += (unsigned)[g_defaults integerForKey:@"k5"];
    return g_sink;
}

unsigned bench_synchronize(unsigned n) {
    for (unsigned i = 0; i < n; i++) g_sink += [g_defaults synchronize];
    return g_sink;
}
int main(void) { return 0; }
