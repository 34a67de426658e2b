/* An exception that no handler catches: the app's uncaught-exception handler runs, then the
   emulation ends with the termination text. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static void handler(NSException *e) {
    printf("handler saw %s\n", [[e name] UTF8String]);
    fflush(stdout);
}

int main(void) {
    NSSetUncaughtExceptionHandler(&handler);
    @try {
        printf("inner try\n");
    } @finally {
        printf("finally\n");
    }
    @throw [NSException exceptionWithName:@"MyName" reason:@"my reason" userInfo:nil];
}
