/* Loops the regex benchmarks time from the host. The text is made by the same generator as the
   host driver's copy, so both sides search the same units. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAttributedString.h>
#import <Foundation/NSRegularExpression.h>
#include <stdlib.h>

volatile unsigned g_sink;
static NSString *g_text;
static NSRegularExpression *g_re;
static NSMutableAttributedString *g_styled;
static NSAttributedString *g_one;

enum { kTextBytes = 1 << 20, kAppends = 200 };

/* Words of lower-case letters and digits separated by spaces, from a fixed linear congruence. */
static void make_text(char *out, unsigned n) {
    unsigned x = 12345;
    for (unsigned i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        unsigned r = (x >> 16) % 40;
        out[i] = r < 6 ? ' ' : r < 32 ? (char)('a' + r - 6) : (char)('0' + r - 32);
    }
}

unsigned bench_setup(void) {
    char *bytes = malloc(kTextBytes);
    make_text(bytes, kTextBytes);
    g_text = [[NSString alloc] initWithBytes:bytes length:kTextBytes encoding:NSUTF8StringEncoding];
    free(bytes);
    g_re = [[NSRegularExpression alloc] initWithPattern:@"\\b[a-f]\\w*[0-9]\\b" options:0 error:NULL];
    g_one = [[NSAttributedString alloc] initWithString:@"x"];
    return g_sink = (unsigned)[g_text length];
}

unsigned bench_search(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    unsigned n = (unsigned)[g_re numberOfMatchesInString:g_text options:0 range:NSMakeRange(0, [g_text length])];
    [pool drain];
    return g_sink = n;
}

static void reset_styled(unsigned units) {
    [g_styled release];
    NSMutableString *s = [NSMutableString string];
    for (unsigned i = 0; i < units; i++) [s appendString:@"a"];
    g_styled = [[NSMutableAttributedString alloc] initWithString:s];
}
unsigned bench_reset_100(void) { reset_styled(100); return 0; }
unsigned bench_reset_10k(void) { reset_styled(10000); return 0; }

unsigned bench_append(void) {
    for (int i = 0; i < kAppends; i++) [g_styled appendAttributedString:g_one];
    return g_sink = (unsigned)[g_styled length];
}
int main(void) { return 0; }
