/* The host name follows the device the app was built for. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("hostName %s\n", [[[NSProcessInfo processInfo] hostName] UTF8String]);
    [pool drain];
    return 0;
}
