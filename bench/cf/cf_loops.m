/* Loops the CoreFoundation benchmarks time from the host. Setup functions build their objects
   once (outside the timing); bench functions run n operations. */
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CFNetwork/CFNetwork.h>
#include <stdlib.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

static NSString **g_keys;
static unsigned g_key_count;
static NSDictionary *g_dict;
static CFStringRef g_kib;
static CFMutableArrayRef g_numbers;
static unsigned g_sort_count;

unsigned setup_dict(unsigned n) {
    g_keys = malloc(n * sizeof *g_keys);
    g_key_count = n;
    NSMutableDictionary *d = [[NSMutableDictionary alloc] init];
    void *pool = objc_autoreleasePoolPush();
    for (unsigned i = 0; i < n; i++) {
        g_keys[i] = [[NSString stringWithFormat:@"key%u", i] retain];
        [d setObject:g_keys[i] forKey:g_keys[i]];
    }
    objc_autoreleasePoolPop(pool);
    g_dict = d;
    return (unsigned)[d count];
}

unsigned bench_cf_dict_get(unsigned n) {
    unsigned found = 0;
    for (unsigned i = 0; i < n; i++)
        if (CFDictionaryGetValue((CFDictionaryRef)g_dict, g_keys[i % g_key_count])) found++;
    return found;
}

unsigned bench_objc_dict_get(unsigned n) {
    unsigned found = 0;
    for (unsigned i = 0; i < n; i++)
        if ([g_dict objectForKey:g_keys[i % g_key_count]]) found++;
    return found;
}

unsigned setup_kib_string(unsigned n) {
    UniChar *units = malloc(n * sizeof *units);
    for (unsigned i = 0; i < n; i++) units[i] = (UniChar)('a' + i % 26);
    g_kib = CFStringCreateWithCharacters(NULL, units, (CFIndex)n);
    free(units);
    return (unsigned)CFStringGetLength(g_kib);
}

unsigned bench_string_length(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) total += (unsigned)CFStringGetLength(g_kib);
    return total;
}

static CFComparisonResult compare_numbers(const void *a, const void *b, void *context) {
    (void)context;
    int x, y;
    CFNumberGetValue((CFNumberRef)a, kCFNumberIntType, &x);
    CFNumberGetValue((CFNumberRef)b, kCFNumberIntType, &y);
    return x < y ? -1 : x > y;
}

/* The same comparator body for qsort: the elements are number references. */
static int compare_for_qsort(const void *a, const void *b) {
    return (int)compare_numbers(*(const void *const *)a, *(const void *const *)b, NULL);
}

unsigned setup_sort(unsigned n) {
    g_sort_count = n;
    if (!g_numbers) g_numbers = CFArrayCreateMutable(NULL, 0, &kCFTypeArrayCallBacks);
    return n;
}

/* Fills the array with n numbers in a scrambled order; not timed apart from the sort, so the
   host subtracts bench_fill's own time. */
unsigned bench_fill(unsigned n) {
    (void)n;
    CFArrayRemoveAllValues(g_numbers);
    unsigned x = 12345;
    for (unsigned i = 0; i < g_sort_count; i++) {
        x = x * 1103515245u + 12345u;
        int v = (int)(x >> 8);
        CFNumberRef num = CFNumberCreate(NULL, kCFNumberIntType, &v);
        CFArrayAppendValue(g_numbers, num);
        CFRelease(num);
    }
    return g_sort_count;
}

unsigned bench_cf_sort(unsigned n) {
    bench_fill(n);
    CFArraySortValues(g_numbers, CFRangeMake(0, (CFIndex)g_sort_count), compare_numbers, NULL);
    return 1;
}

unsigned bench_qsort(unsigned n) {
    bench_fill(n);
    const void **items = malloc(g_sort_count * sizeof *items);
    for (unsigned i = 0; i < g_sort_count; i++) items[i] = CFArrayGetValueAtIndex(g_numbers, (CFIndex)i);
    qsort(items, g_sort_count, sizeof *items, compare_for_qsort);
    free(items);
    return 1;
}

/* 100 listed sources that are never signalled: the run loop's CF step walks them each pass. */
static void no_perform(void *info) { (void)info; }
unsigned setup_idle_sources(unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        CFRunLoopSourceContext c = {0};
        c.perform = no_perform;
        CFRunLoopSourceRef s = CFRunLoopSourceCreate(NULL, 0, &c);
        CFRunLoopAddSource(CFRunLoopGetMain(), s, kCFRunLoopDefaultMode);
        CFRelease(s);
    }
    return n;
}

/* n firings of a repeating timer that is due at every pass, through CF and through NSTimer. */
static unsigned g_fires, g_wanted;
static void cf_fired(CFRunLoopTimerRef timer, void *info) {
    (void)info;
    if (++g_fires == g_wanted) {
        CFRunLoopTimerInvalidate(timer);
        CFRunLoopStop(CFRunLoopGetMain());
    }
}
unsigned bench_cf_timer_fires(unsigned n) {
    g_fires = 0;
    g_wanted = n;
    CFRunLoopTimerRef t = CFRunLoopTimerCreate(NULL, CFAbsoluteTimeGetCurrent(), 1e-6, 0, 0, cf_fired, NULL);
    CFRunLoopAddTimer(CFRunLoopGetMain(), t, kCFRunLoopDefaultMode);
    CFRunLoopRun();
    CFRelease(t);
    return g_fires;
}
@interface Fired : NSObject
@end
@implementation Fired
- (void)fired:(NSTimer *)timer {
    if (++g_fires == g_wanted) {
        [timer invalidate];
        CFRunLoopStop(CFRunLoopGetMain());
    }
}
@end
unsigned bench_ns_timer_fires(unsigned n) {
    g_fires = 0;
    g_wanted = n;
    Fired *f = [[Fired alloc] init];
    [NSTimer scheduledTimerWithTimeInterval:1e-6 target:f selector:@selector(fired:) userInfo:nil repeats:YES];
    CFRunLoopRun();
    [f release];
    return g_fires;
}

int main(void) { return 0; }

static CFHTTPMessageRef g_message;

unsigned setup_http_message(unsigned headers) {
    CFURLRef url = CFURLCreateWithString(NULL, CFSTR("http://example.com:8080/path/to/item?q=1"), NULL);
    g_message = CFHTTPMessageCreateRequest(NULL, CFSTR("GET"), url, kCFHTTPVersion1_1);
    CFRelease(url);
    for (unsigned i = 0; i < headers; i++) {
        CFStringRef name = CFStringCreateWithFormat(NULL, NULL, CFSTR("X-Header-%u"), i);
        CFHTTPMessageSetHeaderFieldValue(g_message, name, CFSTR("a typical header value"));
        CFRelease(name);
    }
    CFDictionaryRef all = CFHTTPMessageCopyAllHeaderFields(g_message);
    unsigned count = (unsigned)CFDictionaryGetCount(all);
    CFRelease(all);
    return count;
}

unsigned bench_http_serialize(unsigned n) {
    unsigned total = 0;
    for (unsigned i = 0; i < n; i++) {
        CFDataRef d = CFHTTPMessageCopySerializedMessage(g_message);
        total += (unsigned)CFDataGetLength(d);
        CFRelease(d);
    }
    return total;
}
