/* Arguments the constructors refuse: each raises, naming the method, where a quiet nil or a nil
   element would hide the fault from the app. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include "cases.h"

int main(void) {
    @autoreleasepool {
        reason_of("arrayWithObject: nil", ^{ [NSArray arrayWithObject:nil]; });
        reason_of("dictionaryWithObject: nil forKey:", ^{ [NSDictionary dictionaryWithObject:nil forKey:@"k"]; });
        reason_of("dictionaryWithObject:forKey: nil", ^{ [NSDictionary dictionaryWithObject:@"v" forKey:nil]; });
        reason_of("stringWithUTF8String: NULL", ^{ [NSString stringWithUTF8String:NULL]; });
        printf("stringWithUTF8String: invalid: %s\n", [NSString stringWithUTF8String:"\xC3("] ? "string" : "nil");
        reason_of("fileURLWithPath: nil", ^{ [NSURL fileURLWithPath:nil]; });
        reason_of("initFileURLWithPath: nil", ^{ [[NSURL alloc] initFileURLWithPath:nil]; });
        NSMutableData *d = [NSMutableData dataWithBytes:"abc" length:3];
        reason_of("replaceBytesInRange: {4, 1} of 3 bytes", ^{ [d replaceBytesInRange:NSMakeRange(4, 1) withBytes:"x"]; });
        [d replaceBytesInRange:NSMakeRange(2, 2) withBytes:"yz"];
        printf("replaceBytesInRange: {2, 2} of 3 bytes: %.*s\n", (int)[d length], (const char *)[d bytes]);
        reason_of("fresh NSMutableData replaceBytesInRange: {1, 0}", ^{
            [[[NSMutableData alloc] init] replaceBytesInRange:NSMakeRange(1, 0) withBytes:"x"];
        });
    }
    return 0;
}
