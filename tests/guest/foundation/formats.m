/* NSString formats with %@ and the numeric values read from strings. One line per case. */
#import <Foundation/Foundation.h>
#include <stdarg.h>
#include <stdio.h>

#include "cases.h"

#pragma clang diagnostic ignored "-Wformat" /* %@ with a precision, which the engine applies as for %s */


static NSString *format_list(NSString *format, ...) {
    va_list ap;
    va_start(ap, format);
    NSString *s = [[[NSString alloc] initWithFormat:format arguments:ap] autorelease];
    va_end(ap);
    return s;
}

static NSString *str(const char *s) { return [NSString stringWithUTF8String:s]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];

    static const char *ints[] = {" \t-42abc", "+", "3000000000", "-3000000000", "99999999999999999999",
                                 "\xE3\x80\x80" "7", "\xC2\xA0+12", "--5", "", "0x1A"};
    for (unsigned i = 0; i < sizeof ints / sizeof *ints; i++)
        printf("intValue [%s]: %d\n", ints[i], [str(ints[i]) intValue]);
    static const char *longs[] = {"9223372036854775807", "9223372036854775808", "-9223372036854775808",
                                  "-9223372036854775809"};
    for (unsigned i = 0; i < sizeof longs / sizeof *longs; i++)
        printf("longLongValue [%s]: %lld\n", longs[i], [str(longs[i]) longLongValue]);
    static const char *bools[] = {"  +-0007", "0", "yes", "no", "-t", "Y", "000", "0x"};
    for (unsigned i = 0; i < sizeof bools / sizeof *bools; i++)
        printf("boolValue [%s]: %d\n", bools[i], [str(bools[i]) boolValue]);
    static const char *doubles[] = {"0x1p3", "\xE3\x80\x80" "7", "  1.5e3x", "-inf", "abc", "\v3"};
    for (unsigned i = 0; i < sizeof doubles / sizeof *doubles; i++)
        printf("doubleValue [%s]: %g\n", doubles[i], [str(doubles[i]) doubleValue]);
    printf("floatValue [0.1] is the float nearest 0.1: %d\n", [@"0.1" floatValue] == 0.1f);

    printf("%s\n", [[NSString stringWithFormat:@"%@ is %d", @"the word", 5] UTF8String]);
    printf("%s\n", [[NSString stringWithFormat:@"%@ is %d", nil, 5] UTF8String]);
    printf("%s\n", [[NSString stringWithFormat:@"[%8@|%-6.2@] %@ %lld %s", @"right", @"left", [NSNumber numberWithDouble:2.5],
                     -3LL, "c"] UTF8String]);
    printf("+stringWithFormat: to NSMutableString: %s\n", cls([NSMutableString stringWithFormat:@"%d", 1]));
    printf("initWithFormat:arguments: %s\n", [format_list(@"%d-%d", 7, 9) UTF8String]);
    printf("initWithFormat: %s\n", [[[[NSString alloc] initWithFormat:@"<%x>", 255] autorelease] UTF8String]);
    NSString *appended = [@"head " stringByAppendingFormat:@"%@ %u", @"tail", 3u];
    printf("stringByAppendingFormat: %s, %s\n", [appended UTF8String], cls(appended));
    printf("nil format: length %u\n", (unsigned)[[NSString stringWithFormat:nil] length]);
    printf("non-ASCII: length %u\n", (unsigned)[[NSString stringWithFormat:@"%@\u00E9", @"\U0001F600"] length]);

    [pool drain];
    return 0;
}
