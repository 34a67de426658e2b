/* An uncaught exception with the runtime's own handler set: it takes the place of Foundation's,
   so only it runs before the termination text. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static void ns_handler(NSException *e) { printf("Foundation's handler ran\n"); }

static void objc_handler(id e) {
    printf("runtime handler saw %s\n", [[e name] UTF8String]);
    fflush(stdout);
}

int main(void) {
    NSSetUncaughtExceptionHandler(&ns_handler);
    printf("first answer %d\n", objc_setUncaughtExceptionHandler(objc_handler) == NULL);
    printf("second answer %d\n", objc_setUncaughtExceptionHandler(objc_handler) == objc_handler);
    @throw [NSException exceptionWithName:@"Runtime" reason:@"not caught" userInfo:nil];
}
