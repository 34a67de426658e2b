/* A NULL selector. Sent to an ordinary object (after sends that fill the send cache) and as a
   super send above class 0, it is an unrecognized selector the app catches; sent to an object
   whose isa word is 1 it stops the emulation with a report that names the object. None of them
   runs an empty slot of the send cache, also under --trace. */
#import <Foundation/Foundation.h>
#include <objc/message.h>
#include <stdio.h>
#include <string.h>

id objc_msgSendSuper2(struct objc_super *, SEL, ...);

/* The reason with the receiver's address cut off its end (checked against the receiver). */
static void report(NSException *e, id receiver) {
    const char *reason = [[e reason] UTF8String];
    char tail[32];
    snprintf(tail, sizeof tail, " %p", (void *)receiver);
    size_t n = strlen(reason), t = strlen(tail);
    int ends = n >= t && strcmp(reason + n - t, tail) == 0;
    printf("%s: %.*s%s\n", [[e name] UTF8String], (int)(ends ? n - t : n), reason, ends ? " <receiver>" : "");
}

static uintptr_t bogus[2] = {1, 0};

int main(void) {
    NSAutoreleasePool *pool = [NSAutoreleasePool new];
    id o = [NSObject new];
    for (int i = 0; i < 3; i++) [o hash];
    @try {
        ((id (*)(id, SEL))objc_msgSend)(o, (SEL)0);
        printf("plain send returned\n");
    } @catch (NSException *e) {
        report(e, o);
    }
    struct objc_super above_nothing = {o, Nil};
    @try {
        ((id (*)(struct objc_super *, SEL))objc_msgSendSuper2)(&above_nothing, (SEL)0);
        printf("super send returned\n");
    } @catch (NSException *e) {
        report(e, o);
    }
    printf("before\n");
    fflush(stdout);
    ((id (*)(id, SEL))objc_msgSend)((id)bogus, (SEL)0);
    printf("after\n");
    [pool drain];
    return 0;
}
