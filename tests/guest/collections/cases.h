/* What the collection guest programs share: class names, the exception a block raises and
   objects that report their release, each printed as one case line. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static inline const char *cls(id obj) { return class_getName(object_getClass(obj)); }
static inline const char *text(id obj) { return [[obj description] UTF8String]; }

static inline void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

/* An object that prints its tag when freed. */
@interface Noisy : NSObject {
    int tag;
}
+ (id)noisy:(int)tag;
@end
@implementation Noisy
+ (id)noisy:(int)t {
    Noisy *n = [[self alloc] init];
    n->tag = t;
    return n;
}
- (void)dealloc {
    printf("  freed %d\n", tag);
    [super dealloc];
}
- (NSString *)description {
    return [NSString stringWithFormat:@"noisy%d", tag];
}
@end

/* A path in the app's Documents folder. */
static inline NSString *documents(const char *name) {
    return [NSString stringWithFormat:@"%s/Documents/%s", getenv("HOME"), name];
}
