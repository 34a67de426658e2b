/* NSJSONSerialization: reading with its error texts, values and options, writing compact and
   pretty text, the write errors, isValidJSONObject: and reading from a stream. */
#import <Foundation/Foundation.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "cases.h"

static NSData *bytes(const char *text, size_t n) { return [NSData dataWithBytes:text length:n]; }

static NSString *written(id obj, NSUInteger options) {
    NSData *d = [NSJSONSerialization dataWithJSONObject:obj options:options error:NULL];
    return [[[NSString alloc] initWithData:d encoding:NSUTF8StringEncoding] autorelease];
}

/* One read: the top object written back compactly (or its class), or the error's description. */
static void read_case(const char *name, NSData *data, NSUInteger options) {
    NSError *error = nil;
    id obj = [NSJSONSerialization JSONObjectWithData:data options:options error:&error];
    if (!obj) {
        printf("%s: error %s %d: %s\n", name, [[error domain] UTF8String], (int)[error code],
               [[error localizedDescription] UTF8String]);
    } else if ([obj isKindOfClass:[NSArray class]] || [obj isKindOfClass:[NSDictionary class]]) {
        printf("%s: %s %s\n", name, cls(obj), [written(obj, 0) UTF8String]);
    } else {
        printf("%s: %s %s %s\n", name, cls(obj), [[obj description] UTF8String],
               [obj isKindOfClass:[NSNumber class]] ? [obj objCType] : "");
    }
}
#define READ(name, literal, options) read_case(name, bytes(literal, sizeof(literal) - 1), options)

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    READ("five", "5\n", 0);
    READ("five fragment", "5\n", 4);
    READ("empty", "", 0);
    READ("spaces", "   ", 0);
    READ("trailing comma", "[1,]", 0);
    READ("missing comma", "[1 2]", 0);
    READ("unclosed", "[1", 0);
    READ("no colon", "{\"a\" 1}", 0);
    READ("object trailing comma", "{\"a\":1,}", 0);
    READ("garbage", "[1] x", 0);
    char deep[1100];
    memset(deep, '[', 513);
    memset(deep + 513, ']', 513);
    printf("513 deep: %s\n", [NSJSONSerialization JSONObjectWithData:bytes(deep, 1026) options:0 error:NULL] ? "read" : "nil");
    memset(deep, '[', 514);
    memset(deep + 514, ']', 514);
    read_case("514 deep", bytes(deep, 1028), 0);
    READ("surrogate pair", "[\"\\ud83d\\ude00\"]", 0);
    NSArray *emoji = [NSJSONSerialization JSONObjectWithData:bytes("[\"\\ud83d\\ude00\"]", 16) options:0 error:NULL];
    printf("surrogate pair bytes: %d\n", (int)strlen([[emoji objectAtIndex:0] UTF8String]));
    READ("lone high surrogate", "[\"\\ud83d\"]", 0);
    READ("bad low surrogate", "[\"\\ud83d\\u0041\"]", 0);
    READ("max int", "9223372036854775807", 4);
    READ("past max int", "9223372036854775808", 4);
    READ("minus zero", "-0", 4);
    READ("exponent", "1E2", 4);
    READ("leading zero", "01", 4);
    READ("minus alone", "-", 4);
    READ("bom", "\xEF\xBB\xBF[1]", 0);
    read_case("utf16le", bytes("[\0001\000]\000", 6), 0);
    read_case("utf16le bom", bytes("\xFF\xFE[\0001\000]\000", 8), 0);
    read_case("utf16 odd", bytes("[\0001\000]", 5), 0);
    READ("duplicate key", "{\"a\":1,\"a\":2}", 0);
    READ("string fragment", "\"x\"", 4);
    READ("null fragment", "null", 4);

    id mutable = [NSJSONSerialization JSONObjectWithData:bytes("{\"k\":[\"s\"]}", 11) options:1 error:NULL];
    id inner = [mutable objectForKey:@"k"];
    printf("option 1: %d %d %d\n", [mutable isKindOfClass:[NSMutableDictionary class]],
           [inner isKindOfClass:[NSMutableArray class]], [[inner objectAtIndex:0] isKindOfClass:[NSMutableString class]]);
    id leaves = [NSJSONSerialization JSONObjectWithData:bytes("{\"k\":\"v\"}", 9) options:2 error:NULL];
    NSString *key = [[leaves allKeys] objectAtIndex:0];
    printf("option 2: %d key %d %d\n", [leaves isKindOfClass:[NSMutableDictionary class]],
           [key isKindOfClass:[NSMutableString class]], [[leaves objectForKey:@"k"] isKindOfClass:[NSMutableString class]]);
    reason_of("nil data", ^{ [NSJSONSerialization JSONObjectWithData:nil options:0 error:NULL]; });
    NSError *untouched = (NSError *)@"kept";
    [NSJSONSerialization JSONObjectWithData:bytes("[]", 2) options:0 error:&untouched];
    printf("error untouched on success: %s\n", [(NSString *)untouched UTF8String]);

    /* writing */
    printf("slash: %s\n", [written([NSArray arrayWithObject:@"a/b"], 0) UTF8String]);
    printf("float 0.1: %s\n", [written([NSArray arrayWithObject:[NSNumber numberWithFloat:0.1f]], 0) UTF8String]);
    NSArray *nums = [NSArray arrayWithObjects:[NSNumber numberWithDouble:1e20], [NSNumber numberWithDouble:3.0],
                                              [NSNumber numberWithDouble:-0.0], [NSNumber numberWithDouble:2.5e-8],
                                              [NSNumber numberWithDouble:1e-20], [NSNumber numberWithBool:YES],
                                              [NSNumber numberWithLongLong:-5], [NSNull null], nil];
    printf("numbers: %s\n", [written(nums, 0) UTF8String]);
    printf("control: %s\n", [written([NSArray arrayWithObject:@"\x1f\t\"\\"], 0) UTF8String]);
    NSDictionary *pretty = [NSDictionary dictionaryWithObject:[NSArray arrayWithObjects:[NSNumber numberWithInt:1],
                                                                  [NSNumber numberWithInt:2], nil]
                                                       forKey:@"k"];
    printf("pretty:\n%s|\n", [written(pretty, 1) UTF8String]);
    printf("pretty empty: %s %s\n", [written([NSArray array], 1) UTF8String], [written([NSDictionary dictionary], 1) UTF8String]);
    NSData *out = [NSJSONSerialization dataWithJSONObject:[NSArray array] options:0 error:NULL];
    printf("data class: %s\n", cls(out));
    reason_of("nil top", ^{ [NSJSONSerialization dataWithJSONObject:nil options:0 error:NULL]; });
    reason_of("string top", ^{ [NSJSONSerialization dataWithJSONObject:@"s" options:0 error:NULL]; });
    reason_of("nan", ^{ written([NSArray arrayWithObject:[NSNumber numberWithDouble:NAN]], 0); });
    reason_of("minus inf", ^{ written([NSArray arrayWithObject:[NSNumber numberWithDouble:-INFINITY]], 0); });
    reason_of("number key", ^{
        written([NSDictionary dictionaryWithObject:@"v" forKey:[NSNumber numberWithInt:1]], 0);
    });
    reason_of("date value", ^{ written([NSArray arrayWithObject:[NSDate date]], 0); });
    /* nesting far past the reader's 513 levels is written whole: the writer has no limit of its own */
    id nested = [NSArray array];
    for (int i = 0; i < 1000; i++) nested = [NSArray arrayWithObject:nested];
    NSString *deep_text = written(nested, 0);
    printf("deep 1001: %lu characters, ends %s\n", (unsigned long)[deep_text length],
           [[deep_text substringFromIndex:[deep_text length] - 3] UTF8String]);
    printf("valid: string %d nil %d nan %d empty dict %d deep %d\n", [NSJSONSerialization isValidJSONObject:@"s"],
           [NSJSONSerialization isValidJSONObject:nil],
           [NSJSONSerialization isValidJSONObject:[NSArray arrayWithObject:[NSNumber numberWithDouble:NAN]]],
           [NSJSONSerialization isValidJSONObject:[NSDictionary dictionary]],
           [NSJSONSerialization isValidJSONObject:nested]);

    /* a stream of more than one read buffer */
    NSMutableString *big = [NSMutableString stringWithString:@"["];
    for (int i = 0; i < 2000; i++) [big appendFormat:@"%s%d", i ? "," : "", i];
    [big appendString:@"]"];
    NSInputStream *stream = [NSInputStream inputStreamWithData:[big dataUsingEncoding:NSUTF8StringEncoding]];
    [stream open];
    NSArray *streamed = [NSJSONSerialization JSONObjectWithStream:stream options:0 error:NULL];
    [stream close];
    printf("stream: %d elements, last %d\n", (int)[streamed count], [[streamed lastObject] intValue]);
    NSError *serr = nil;
    id none = [NSJSONSerialization JSONObjectWithStream:nil options:0 error:&serr];
    printf("nil stream: %p %s\n", none, [[serr localizedDescription] UTF8String]);
    [pool drain];
    return 0;
}
