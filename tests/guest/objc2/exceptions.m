/* @try/@catch/@finally with throws from guest code and from host functions, across host code
   that called back into the guest, with rethrows and cleanups on the way. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

void objc_enumerationMutation(id obj);

@interface MyError : NSException
@end
@implementation MyError
@end
@interface SubError : MyError
@end
@implementation SubError
@end

/* Declared, never implemented: a super send of it fails in NSObject, the class searched. */
@interface NSObject (Ghost)
- (void)ghost;
+ (void)ghostClassMethod;
@end
@interface Haunted : NSObject
- (void)callSuperGhost;
@end
@implementation Haunted
- (void)callSuperGhost {
    [super ghost];
}
@end

@interface Thrower : NSObject
- (id)throwFromGuest;
- (id)callBack;
- (id)catchInside;
@end

static NSException *make(NSString *name) {
    return [NSException exceptionWithName:name reason:@"because" userInfo:nil];
}

static int g_cleanups;

@implementation Thrower
- (id)throwFromGuest {
    @throw make(@"FromCallback");
}
- (id)catchInside {
    /* thrown and caught within guest code that host code called */
    @try {
        @throw make(@"Inner");
    } @catch (NSException *e) {
        printf("caught %s inside the callback\n", [[e name] UTF8String]);
    }
    return self;
}
- (id)callBack {
    /* host code (performSelector:) calls a guest method that throws */
    id r = [self performSelector:@selector(throwFromGuest)];
    printf("host call returned: must not happen\n");
    return r;
}
@end

static void same_function(void) {
    @try {
        @throw make(@"Local");
    } @catch (NSException *e) {
        printf("caught %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

static void by_class(void) {
    @try {
        @throw [SubError exceptionWithName:@"Sub" reason:@"r" userInfo:nil];
    } @catch (MyError *e) {
        printf("MyError clause caught %s (%s)\n", [[e name] UTF8String], object_getClassName(e));
    }
    @try {
        @try {
            @throw make(@"Plain");
        } @catch (MyError *e) {
            printf("wrong clause\n");
        }
    } @catch (NSException *e) {
        printf("plain NSException skipped MyError, caught by NSException: %s\n", [[e name] UTF8String]);
    }
    @try {
        @throw [[[NSObject alloc] init] autorelease];
    } @catch (NSException *e) {
        printf("wrong clause\n");
    } @catch (id anything) {
        printf("@catch (id) caught an %s\n", object_getClassName(anything));
    }
}

static void thrower_with_finally(int depth) {
    @try {
        if (depth == 0) @throw make(@"Deep");
        thrower_with_finally(depth - 1);
    } @finally {
        g_cleanups++;
        printf("finally at depth %d\n", depth);
    }
}

static void finally_chain(void) {
    @try {
        thrower_with_finally(2);
    } @catch (NSException *e) {
        printf("caught %s after %d cleanups\n", [[e name] UTF8String], g_cleanups);
    }
    @try {
        printf("try without throw\n");
    } @finally {
        printf("finally without throw\n");
    }
}

static void from_host(void) {
    NSObject *o = [[NSObject alloc] init];
    @try {
        [o performSelector:@selector(noSuchMethod:) withObject:nil];
    } @catch (NSException *e) {
        char want[128];
        snprintf(want, sizeof want, "-[NSObject noSuchMethod:]: unrecognized selector sent to instance %p", o);
        printf("%s, reason as expected: %d\n", [[e name] UTF8String], strcmp([[e reason] UTF8String], want) == 0);
    }
    @try {
        [o doesNotRecognizeSelector:@selector(other)];
    } @catch (NSException *e) {
        printf("doesNotRecognizeSelector: %s\n", [[e name] UTF8String]);
    }
    Haunted *h = [[Haunted alloc] init];
    char want[3][128];
    snprintf(want[0], sizeof want[0], "+[NSObject ghostClassMethod]: unrecognized selector sent to class %p",
             [NSObject class]);
    snprintf(want[1], sizeof want[1], "-[NSObject ghost]: unrecognized selector sent to instance %p", h);
    snprintf(want[2], sizeof want[2], "Collection <%p> was mutated while being enumerated.", o);
    for (int i = 0; i < 3; i++) {
        @try {
            if (i == 0) [NSObject ghostClassMethod];
            if (i == 1) [h callSuperGhost];
            if (i == 2) objc_enumerationMutation(o);
        } @catch (NSException *e) {
            int same = strcmp([[e reason] UTF8String], want[i]) == 0;
            printf("%s, reason as expected: %d\n", [[e name] UTF8String], same);
            if (!same) printf("  got %s\n", [[e reason] UTF8String]);
        }
    }
    [h release];
    [o release];
}

static void across_host(void) {
    Thrower *t = [[Thrower alloc] init];
    printf("callback returned through the host: %d\n", [t performSelector:@selector(catchInside)] == t);
    for (int i = 0; i < 3; i++) {
        @try {
            [t callBack];
        } @catch (NSException *e) {
            printf("round %d: caught %s thrown below a host frame\n", i, [[e name] UTF8String]);
        }
    }
    [t release];
}

static void rethrow(void) {
    @try {
        @try {
            @throw make(@"Again");
        } @catch (NSException *e) {
            printf("inner caught %s, rethrowing\n", [[e name] UTF8String]);
            @throw;
        }
    } @catch (NSException *e) {
        printf("outer caught %s\n", [[e name] UTF8String]);
    }
    @try {
        @try {
            [make(@"Raised") raise];
        } @catch (NSException *e) {
            @throw e;
        }
    } @catch (NSException *e) {
        printf("-raise then @throw e: %s\n", [[e name] UTF8String]);
    }
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    same_function();
    by_class();
    finally_chain();
    from_host();
    across_host();
    rethrow();
    printf("done\n");
    [pool drain];
    return 0;
}
