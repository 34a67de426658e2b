/* Loops the string benchmarks time from the host. The texts are made once by the make_ functions
   (from C buffers, so making them costs no string copying per piece) and kept in globals. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

volatile unsigned g_sink;
static NSString *g_text;
static NSString *g_numbers;
static char *g_numbers_c;

/* 64 bytes, repeated to fill the text; the driver builds the same text on the host. */
static const char kChunk[] = "The Quick Brown Fox Jumps Over The Lazy Dog 0123456789 ABCDEFGHI";

/* `chunks` copies of the chunk followed by "needle". */
unsigned bench_make_text(unsigned chunks) {
    size_t n = (size_t)chunks * 64;
    char *buf = malloc(n + 7);
    for (size_t i = 0; i < n; i += 64) memcpy(buf + i, kChunk, 64);
    memcpy(buf + n, "needle", 7);
    g_text = [[NSString alloc] initWithUTF8String:buf];
    free(buf);
    return (unsigned)[g_text length];
}

unsigned bench_range(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += (unsigned)[g_text rangeOfString:@"needle"].location;
    return g_sink = sum;
}

unsigned bench_lower(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        sum += (unsigned)[[g_text lowercaseString] length];
        [pool drain];
    }
    return g_sink = sum;
}

/* `count` numbers of up to six digits, separated by spaces for the scanner and by NULs for
   strtol, so that each strtol call reads one number's C string. */
unsigned bench_make_numbers(unsigned count) {
    g_numbers_c = malloc((size_t)count * 8 + 1);
    char *p = g_numbers_c;
    for (unsigned i = 0; i < count; i++) p += sprintf(p, "%u ", (i * 7919u) % 1000000u);
    g_numbers = [[NSString alloc] initWithUTF8String:g_numbers_c];
    for (char *q = g_numbers_c; q < p; q++)
        if (*q == ' ') *q = 0;
    return count;
}

unsigned bench_scan_int(unsigned n) {
    NSScanner *s = [[NSScanner alloc] initWithString:g_numbers];
    unsigned sum = 0;
    int v;
    for (unsigned i = 0; i < n && [s scanInt:&v]; i++) sum += (unsigned)v;
    [s release];
    return g_sink = sum;
}

unsigned bench_strtol(unsigned n) {
    const char *p = g_numbers_c;
    char *end;
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++, p = end + 1) sum += (unsigned)strtol(p, &end, 10);
    return g_sink = sum;
}

int main(void) { return 0; }
