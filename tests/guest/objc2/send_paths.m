/* Message sends on every path a send can take: nil receivers, methods replaced or added at run
   time after the first send, ARM methods sent from Thumb code, a host method that raises, sends
   on a secondary thread racing a method change, and super sends. */
#import <Foundation/Foundation.h>
#include <objc/message.h>
#include <objc/runtime.h>
#include <pthread.h>
#include <stdio.h>

@interface Base : NSObject
- (int)value;
- (int)inherited;
- (long long)wide;
- (double)real;
@end
@implementation Base
- (int)value { return 1; }
- (int)inherited { return 10; }
- (long long)wide { return 0x123456789LL; }
- (double)real { return 2.5; }
@end

@interface Derived : Base
- (int)thumbValue;
@end
@implementation Derived
- (int)thumbValue { return 5; }
- (int)value { return [super value] + 100; }
@end

static int two(id self, SEL _cmd) { return 2; }
static int three(id self, SEL _cmd) { return 3; }
static int derived_inherited(id self, SEL _cmd) { return 20; }

/* ARM code called from the Thumb code of the program; it sends back to a Thumb method. */
__attribute__((target("arm"))) static int arm_value(id self, SEL _cmd) {
    return 40 + [self thumbValue];
}

static void nil_sends(void) {
    id nothing = nil;
    long long w = [nothing wide];
    double d = [nothing real];
    int v = [nothing value];
    printf("nil: int %d, long long %lld, double %.1f\n", v, w, d);
    /* The selector arrives in r1: a nil send must clear it for a 64-bit result. */
    long long raw = ((long long (*)(id, SEL))objc_msgSend)(nil, @selector(wide));
    printf("nil through objc_msgSend: %lld\n", raw);
}

static void replaced_methods(void) {
    Base *b = [[Base alloc] init];
    Derived *d = [[Derived alloc] init];
    printf("first sends: %d %d %d\n", [b value], [d value], [d inherited]);
    Method m = class_getInstanceMethod([Base class], @selector(value));
    IMP old = method_setImplementation(m, (IMP)two);
    printf("after method_setImplementation: %d %d\n", [b value], [d value]);
    class_replaceMethod([Base class], @selector(value), (IMP)three, "i@:");
    printf("after class_replaceMethod: %d %d\n", [b value], [d value]);
    method_setImplementation(m, old);
    printf("restored: %d %d\n", [b value], [d value]);
    /* An override added to the subclass after the inherited method was sent to it. */
    class_addMethod([Derived class], @selector(inherited), (IMP)derived_inherited, "i@:");
    printf("after class_addMethod: %d %d\n", [b inherited], [d inherited]);
    Method v = class_getInstanceMethod([Base class], @selector(value));
    Method i = class_getInstanceMethod([Base class], @selector(inherited));
    method_exchangeImplementations(v, i);
    printf("after method_exchangeImplementations: %d %d\n", [b value], [b inherited]);
    method_exchangeImplementations(v, i);
    [b release];
    [d release];
}

static void arm_method(void) {
    Derived *d = [[Derived alloc] init];
    class_addMethod([Derived class], @selector(armValue), (IMP)arm_value, "i@:");
    int r = ((int (*)(id, SEL))objc_msgSend)(d, @selector(armValue));
    printf("thumb to arm and back: %d\n", r);
    [d release];
}

static void host_raise(void) {
    NSObject *o = [[NSObject alloc] init];
    for (int i = 0; i < 2; i++) {
        @try {
            [o doesNotRecognizeSelector:@selector(zap)];
            printf("not reached\n");
        } @catch (NSException *e) {
            printf("caught %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
        }
    }
    [o release];
}

static Base *shared;
static volatile int done, thread_sends, bad_results, last_result;

static void *sender(void *arg) {
    (void)arg;
    while (!done) {
        int r = [shared value];
        if (r != 1 && r != 2) bad_results++;
        thread_sends++;
    }
    last_result = [shared value];
    return 0;
}

static void racing_thread(void) {
    shared = [[Base alloc] init];
    Method m = class_getInstanceMethod([Base class], @selector(value));
    IMP one = method_getImplementation(m);
    pthread_t t;
    pthread_create(&t, 0, sender, 0);
    int main_bad = 0, flips = 0;
    while (thread_sends < 3000 && flips < 2000000) {
        method_setImplementation(m, flips & 1 ? one : (IMP)two);
        int r = [shared value];
        if (r != (flips & 1 ? 1 : 2)) main_bad++;
        flips++;
    }
    method_setImplementation(m, (IMP)two);
    done = 1;
    pthread_join(t, 0);
    method_setImplementation(m, one);
    printf("race: thread ran meanwhile %d, main wrong %d, thread wrong %d, thread saw the last change: %d\n",
           thread_sends >= 3000, main_bad, bad_results, last_result == 2);
    [shared release];
}

int main(void) {
    nil_sends();
    replaced_methods();
    arm_method();
    host_raise();
    racing_thread();
    return 0;
}
