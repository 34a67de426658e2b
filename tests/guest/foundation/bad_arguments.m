/* Bad arguments that Foundation answers or refuses with an exception: a null selector, a NULL C
   string, and a proxy standing in for a string. The program ends with status 7 of its own, so a
   host crash (a signal) or a stopped emulation shows as a different end. */
#import "cases.h"
#import "relay.h"
#include <objc/runtime.h>

int main(void) {
    @autoreleasepool {
        NSObject *o = [[NSObject alloc] init];
        SEL none = (SEL)0;
        printf("respondsToSelector: NULL %d\n", [o respondsToSelector:none]);
        printf("methodSignatureForSelector: NULL nil %d\n", [o methodSignatureForSelector:none] == nil);
        printf("+methodSignatureForSelector: NULL nil %d\n", [NSObject methodSignatureForSelector:none] == nil);
        printf("+instanceMethodSignatureForSelector: NULL nil %d\n",
               [NSObject instanceMethodSignatureForSelector:none] == nil);
        printf("+instancesRespondToSelector: NULL %d\n", [NSObject instancesRespondToSelector:none]);
        printf("class_respondsToSelector NULL %d, methodForSelector: NULL %d\n",
               class_respondsToSelector([NSObject class], none), [o methodForSelector:none] == NULL);

        reason_of("stringWithCString:NULL encoding:", ^{
            [NSString stringWithCString:NULL encoding:NSUTF8StringEncoding];
        });
        reason_of("initWithCString:NULL encoding:", ^{
            [[NSString alloc] initWithCString:NULL encoding:NSASCIIStringEncoding];
        });

        id proxy = [[Relay alloc] initWithTarget:@"stand"];
        printf("proxy length %u\n", (unsigned)[proxy length]);
        printf("isEqualToString: proxy %d, other %d\n", [@"stand" isEqualToString:proxy],
               [@"stood" isEqualToString:proxy]);
        printf("stringByAppendingString: proxy %s\n", [[@"under" stringByAppendingString:proxy] UTF8String]);
        printf("hasPrefix: proxy %d, rangeOfString: proxy %u\n", [@"standard" hasPrefix:proxy],
               (unsigned)[@"outstanding" rangeOfString:proxy].location);
        NSMutableString *m = [NSMutableString stringWithString:@"<"];
        [m appendString:proxy];
        printf("appendString: proxy %s\n", [m UTF8String]);
        id empty = [[Relay alloc] initWithTarget:@""];
        printf("stringByAppendingString: empty proxy %s\n", [[@"same" stringByAppendingString:empty] UTF8String]);
        [o release];
    }
    return 7;
}
