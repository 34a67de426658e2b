/* Streams opened on URLs, and JSON and property lists written to and read from streams: the
   counts written, the errors of full and unopened streams, and which forms hold which lists. */
#import <Foundation/Foundation.h>
#import <Foundation/NSJSONSerialization.h>
#include <stdio.h>
#include <string.h>

static NSString *doc(NSString *name) {
    return [[NSHomeDirectory() stringByAppendingPathComponent:@"Documents"] stringByAppendingPathComponent:name];
}

static void put(NSOutputStream *s, const char *text) {
    [s open];
    [s write:(const uint8_t *)text maxLength:strlen(text)];
    [s close];
}

static NSString *memory_text(NSOutputStream *s) {
    NSData *d = [s propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
    return [[[NSString alloc] initWithData:d encoding:NSUTF8StringEncoding] autorelease];
}

static void error_line(const char *name, NSInteger n, NSError *e) {
    printf("%s: %d, %s %d\n", name, (int)n, e ? [[e domain] UTF8String] : "no error", (int)[e code]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    /* Output streams on URLs. */
    NSURL *url = [NSURL fileURLWithPath:doc(@"url.txt")];
    put([NSOutputStream outputStreamWithURL:url append:NO], "one");
    put([[[NSOutputStream alloc] initWithURL:url append:YES] autorelease], "+two");
    printf("appended through URLs: [%s]\n", [[NSString stringWithContentsOfFile:doc(@"url.txt")
                                                                       encoding:NSUTF8StringEncoding
                                                                          error:NULL] UTF8String]);
    put([NSOutputStream outputStreamWithURL:url append:NO], "three");
    printf("replaced: [%s]\n", [[NSString stringWithContentsOfURL:url encoding:NSUTF8StringEncoding error:NULL] UTF8String]);
    NSURL *web = [NSURL URLWithString:@"http://example.com/x"];
    printf("non-file URL: %s, %s, nil URL: %s\n", [NSOutputStream outputStreamWithURL:web append:NO] ? "stream" : "nil",
           [[NSOutputStream alloc] initWithURL:web append:NO] ? "stream" : "nil",
           [NSOutputStream outputStreamWithURL:nil append:NO] ? "stream" : "nil");

    /* JSON to streams. */
    NSDictionary *obj = [NSDictionary dictionaryWithObject:[NSArray arrayWithObjects:@1, @"x", nil] forKey:@"k"];
    NSOutputStream *mem = [NSOutputStream outputStreamToMemory];
    [mem open];
    NSError *e = nil;
    NSInteger n = [NSJSONSerialization writeJSONObject:obj toStream:mem options:0 error:&e];
    printf("JSON to memory: %d [%s]\n", (int)n, [memory_text(mem) UTF8String]);
    n = [NSJSONSerialization writeJSONObject:obj toStream:mem options:NSJSONWritingPrettyPrinted error:&e];
    printf("pretty after it: %d, %u bytes in all\n", (int)n, (unsigned)[[mem propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"] length]);
    uint8_t small[4];
    NSOutputStream *full = [NSOutputStream outputStreamToBuffer:small capacity:sizeof small];
    [full open];
    e = nil;
    error_line("JSON to a 4-byte buffer", [NSJSONSerialization writeJSONObject:obj toStream:full options:0 error:&e], e);
    printf("  the buffer holds [%.4s]\n", (const char *)small);
    e = nil;
    error_line("JSON to an unopened stream",
               [NSJSONSerialization writeJSONObject:obj toStream:[NSOutputStream outputStreamToMemory] options:0 error:&e], e);
    @try {
        [NSJSONSerialization writeJSONObject:@"top" toStream:mem options:0 error:NULL];
    } @catch (NSException *x) {
        printf("JSON string at the top: %s\n", [[x name] UTF8String]);
    }
    NSData *json_bytes = [mem propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
    NSInputStream *in = [NSInputStream inputStreamWithData:[json_bytes subdataWithRange:NSMakeRange(0, 13)]];
    [in open];
    printf("read back: %s\n", [[[NSJSONSerialization JSONObjectWithStream:in options:0 error:NULL] description] isEqual:[obj description]] ? "equal" : "differs");

    /* Property lists to and from streams. */
    NSDictionary *plist = [NSDictionary dictionaryWithObjectsAndKeys:@"v", @"s", @2, @"n", [NSDate dateWithTimeIntervalSinceReferenceDate:0], @"d", nil];
    const struct { const char *name; NSPropertyListFormat format; } forms[] = {
        {"XML", NSPropertyListXMLFormat_v1_0}, {"binary", NSPropertyListBinaryFormat_v1_0},
        {"old text (written as XML)", NSPropertyListOpenStepFormat}, {"format 7", 7},
    };
    for (size_t i = 0; i < sizeof forms / sizeof forms[0]; i++) {
        NSOutputStream *out = [NSOutputStream outputStreamToMemory];
        [out open];
        e = nil;
        n = [NSPropertyListSerialization writePropertyList:plist toStream:out format:forms[i].format options:0 error:&e];
        NSData *bytes = [out propertyForKey:@"NSStreamDataWrittenToMemoryStreamKey"];
        printf("%s: wrote %d of %u", forms[i].name, (int)n, (unsigned)[bytes length]);
        if (e) printf(", %s %d: %s", [[e domain] UTF8String], (int)[e code], [[e localizedDescription] UTF8String]);
        if (n) {
            NSInputStream *back = [NSInputStream inputStreamWithData:bytes];
            [back open];
            NSPropertyListFormat format = 0;
            id read = [NSPropertyListSerialization propertyListWithStream:back options:0 format:&format error:NULL];
            printf(", read back %s in format %u", [read isEqual:plist] ? "equal" : "different", (unsigned)format);
        }
        printf("\n");
    }
    NSInputStream *junk = [NSInputStream inputStreamWithData:[@"<plist" dataUsingEncoding:NSUTF8StringEncoding]];
    [junk open];
    e = nil;
    printf("unreadable stream: %s, error %d\n",
           [NSPropertyListSerialization propertyListWithStream:junk options:0 format:NULL error:&e] ? "object" : "nil", (int)[e code]);
    NSOutputStream *tiny = [NSOutputStream outputStreamToBuffer:small capacity:sizeof small];
    [tiny open];
    e = nil;
    error_line("plist to a 4-byte buffer",
               [NSPropertyListSerialization writePropertyList:plist toStream:tiny format:NSPropertyListXMLFormat_v1_0 options:0 error:&e], e);
    e = nil;
    error_line("unwritable plist to a stream",
               [NSPropertyListSerialization writePropertyList:[NSArray arrayWithObject:[NSNull null]] toStream:mem
                                                      format:NSPropertyListXMLFormat_v1_0 options:0 error:&e], e);

    /* Which forms hold which lists. */
    const struct { const char *name; id list; } lists[] = {
        {"strings and data", [NSArray arrayWithObjects:@"a", [NSData data], [NSDictionary dictionaryWithObject:@"b" forKey:@"c"], nil]},
        {"a number inside", [NSArray arrayWithObjects:@"a", [NSArray arrayWithObject:@1], nil]},
        {"a date", [NSDate date]},
        {"a null", [NSNull null]},
        {"a number key", [NSDictionary dictionaryWithObject:@"v" forKey:@1]},
    };
    for (size_t i = 0; i < sizeof lists / sizeof lists[0]; i++) {
        printf("%s:", lists[i].name);
        for (size_t f = 0; f < sizeof forms / sizeof forms[0]; f++)
            printf(" %s %s", forms[f].name, [NSPropertyListSerialization propertyList:lists[i].list isValidForFormat:forms[f].format] ? "yes" : "no");
        printf("\n");
    }

    [pool drain];
    return 0;
}
