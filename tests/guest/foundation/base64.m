/* NSData's base64 methods: the encode table with line options, the decode table with and without
   skipping, the data variants, and the receiver released when decoding fails. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>
#include "cases.h"

static NSData *of(const char *s) { return [NSData dataWithBytes:s length:strlen(s)]; }

static void show(const char *name, NSString *s) {
    printf("%s:", name);
    for (const char *p = [s UTF8String]; *p; p++) {
        if (*p == '\r') printf("<CR>");
        else if (*p == '\n') printf("<LF>");
        else putchar(*p);
    }
    printf(" (%d)\n", (int)[s length]);
}

static void decode(const char *name, const char *text, NSUInteger options) {
    NSData *d = [[[NSData alloc] initWithBase64EncodedString:[NSString stringWithUTF8String:text]
                                                     options:options] autorelease];
    if (!d) {
        printf("%s: nil\n", name);
        return;
    }
    printf("%s: %d bytes '%.*s'\n", name, (int)[d length], (int)[d length], (const char *)[d bytes]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    show("abc", [of("abc") base64EncodedStringWithOptions:0]);
    show("ab", [of("ab") base64EncodedStringWithOptions:0]);
    show("a", [of("a") base64Encoding]);
    show("empty", [[NSData data] base64EncodedStringWithOptions:0]);
    char buf[61];
    memset(buf, 'x', 60);
    buf[60] = 0;
    NSData *b48 = [NSData dataWithBytes:buf length:48], *b49 = [NSData dataWithBytes:buf length:49];
    NSData *b60 = [NSData dataWithBytes:buf length:60];
    show("48 opt 1", [b48 base64EncodedStringWithOptions:1]);
    show("49 opt 1", [b49 base64EncodedStringWithOptions:1]);
    show("49 opt 3", [b49 base64EncodedStringWithOptions:3]);
    show("60 opt 2|16", [b60 base64EncodedStringWithOptions:2 | 16]);
    show("49 opt 1|32", [b49 base64EncodedStringWithOptions:1 | 32]);
    show("49 opt 1|16|32", [b49 base64EncodedStringWithOptions:1 | 16 | 32]);
    show("49 opt 16|32", [b49 base64EncodedStringWithOptions:16 | 32]);
    NSMutableData *m = [NSMutableData dataWithData:of("abc")];
    NSData *encoded = [m base64EncodedDataWithOptions:0];
    printf("data variant: %s %.*s\n", cls(encoded), (int)[encoded length], (const char *)[encoded bytes]);

    decode("YQ", "YQ", 0);
    decode("YQ==", "YQ==", 0);
    decode("YQ== LF", "YQ==\n", 0);
    decode("YQ== LF skip", "YQ==\n", 1);
    decode("YQ==YQ==", "YQ==YQ==", 0);
    decode("Y===", "Y===", 0);
    decode("====", "====", 0);
    decode("=", "=", 0);
    decode("YR==", "YR==", 0);
    decode("empty", "", 0);
    decode("skipped only", " \t", 1);
    NSData *old = [[[NSData alloc] initWithBase64Encoding:@"YWJj\r\n"] autorelease];
    printf("initWithBase64Encoding: %.*s\n", (int)[old length], (const char *)[old bytes]);
    NSData *fromData = [[[NSData alloc] initWithBase64EncodedData:of("YWI=") options:0] autorelease];
    printf("initWithBase64EncodedData: %.*s\n", (int)[fromData length], (const char *)[fromData bytes]);
    NSData *fromNil = [[[NSData alloc] initWithBase64EncodedString:nil options:0] autorelease];
    printf("nil string: %d bytes\n", (int)[fromNil length]);
    NSMutableData *mutableDecoded = [[[NSMutableData alloc] initWithBase64EncodedString:@"YWJj" options:0] autorelease];
    printf("mutable receiver: %s %d\n", cls(mutableDecoded), (int)[mutableDecoded length]);

    NSData *receiver = [NSData alloc];
    [receiver retain];
    id failed = [receiver initWithBase64EncodedString:@"YQ" options:0];
    printf("failed decode: %p, receiver retain count %d\n", failed, (int)[receiver retainCount]);
    [receiver release];
    [pool drain];
    return 0;
}
