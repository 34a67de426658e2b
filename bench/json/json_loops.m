/* Loops the json benchmarks time from the host. The document is made the same way as the host
   driver makes its copy, so both sides read the same bytes. */
#import <Foundation/Foundation.h>
#include <stdlib.h>
#include <string.h>

volatile unsigned g_sink;
static NSData *g_doc;
static id g_tree;
static NSData *g_blob;
static char *g_copy;
static NSData *g_text;

enum { kEntries = 20000, kBlob = 1 << 20 };

unsigned bench_setup(void) {
    NSMutableString *s = [[NSMutableString alloc] initWithString:@"["];
    for (int i = 0; i < kEntries; i++) {
        [s appendFormat:@"%s{\"id\":%d,\"name\":\"item %d\",\"v\":%d.5,\"t\":true}", i ? "," : "", i, i, i];
    }
    [s appendString:@"]"];
    g_doc = [[s dataUsingEncoding:NSUTF8StringEncoding] retain];
    [s release];
    g_tree = [[NSJSONSerialization JSONObjectWithData:g_doc options:0 error:NULL] retain];
    char *bytes = malloc(kBlob);
    for (int i = 0; i < kBlob; i++) bytes[i] = (char)(i * 7);
    g_blob = [[NSData alloc] initWithBytes:bytes length:kBlob];
    free(bytes);
    g_copy = malloc(kBlob);
    g_text = [[g_blob base64EncodedDataWithOptions:0] retain];
    return g_sink = (unsigned)[g_doc length];
}

unsigned bench_read(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    unsigned n = (unsigned)[[NSJSONSerialization JSONObjectWithData:g_doc options:0 error:NULL] count];
    [pool drain];
    return g_sink = n;
}

unsigned bench_write(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    unsigned n = (unsigned)[[NSJSONSerialization dataWithJSONObject:g_tree options:0 error:NULL] length];
    [pool drain];
    return g_sink = n;
}

unsigned bench_base64_encode(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    unsigned n = (unsigned)[[g_blob base64EncodedStringWithOptions:0] length];
    [pool drain];
    return g_sink = n;
}

unsigned bench_base64_decode(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSData *back = [[NSData alloc] initWithBase64EncodedData:g_text options:0];
    unsigned n = (unsigned)[back length];
    [back release];
    [pool drain];
    return g_sink = n;
}

unsigned bench_memcpy(void) {
    memcpy(g_copy, [g_blob bytes], kBlob);
    return g_sink = (unsigned)g_copy[kBlob - 1];
}

int main(void) { return 0; }
