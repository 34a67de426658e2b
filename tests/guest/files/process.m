/* NSProcessInfo's fixed answers and its unique strings. The program makes no file handle or
   port first, so the unique strings take the counter values 1 and 2. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static NSString *group(NSString *s, NSUInteger at, NSUInteger len) { return [s substringWithRange:NSMakeRange(at, len)]; }

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSProcessInfo *info = [NSProcessInfo processInfo];
    [info release];
    [info release];
    printf("shared: same %d, after releases %d\n", info == [NSProcessInfo processInfo],
           [NSProcessInfo processInfo] == info);
    printf("processIdentifier %d\n", [info processIdentifier]);
    printf("processName %s\n", [[info processName] UTF8String]);
    [info setProcessName:@"Renamed"];
    printf("processName after set %s\n", [[info processName] UTF8String]);
    printf("physicalMemory %llu\n", [info physicalMemory]);
    NSTimeInterval up = [info systemUptime];
    printf("systemUptime above 3600 %d, below 3660 %d\n", up > 3600.0, up < 3660.0);

    NSString *a = [info globallyUniqueString];
    NSString *b = [info globallyUniqueString];
    printf("unique lengths %u %u, differ %d\n", (unsigned)[a length], (unsigned)[b length], ![a isEqualToString:b]);
    printf("unique a: counter %s, mix %s, tail marker %s\n", [group(a, 19, 4) UTF8String], [group(a, 24, 12) UTF8String],
           [group(a, 36, 6) UTF8String]);
    printf("unique b: counter %s, mix %s, tail marker %s\n", [group(b, 19, 4) UTF8String], [group(b, 24, 12) UTF8String],
           [group(b, 36, 6) UTF8String]);
    NSString *dashes = [[a componentsSeparatedByString:@"-"] componentsJoinedByString:@","];
    NSArray *parts = [dashes componentsSeparatedByString:@","];
    printf("unique groups %u, sizes", (unsigned)[parts count]);
    for (NSString *p in parts) printf(" %u", (unsigned)[p length]);
    printf(", upper hex %d\n", [[a uppercaseString] isEqualToString:a]);
    [pool drain];
    return 0;
}
