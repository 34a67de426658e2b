/* What the Foundation guest programs share: the class name of an object and the exception a
   block raises, printed as one case line. */
#import <Foundation/Foundation.h>
#include <stdio.h>

static inline const char *cls(id obj) { return class_getName(object_getClass(obj)); }

static inline void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}
