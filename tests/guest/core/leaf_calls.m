/* Calls of a host function that answers without calling back into the app (objc_retain,
   objc_release), reached on every road an app has to it: through its stub, through a pointer
   taken with &, from dlsym, from a pointer in initialised data, as a tail call, at the
   trampoline's first word, from host code, from ARM and Thumb code, and in loops long enough
   for the CPU's time slices to end inside them while another thread runs. Each road's count of
   answers must equal its count of calls: retain counts show it. */
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>
#include <objc/runtime.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

id objc_retain(id value);
void objc_release(id value);

typedef id (*RetainFn)(id);
typedef void (*ReleaseFn)(id);

static int deallocs;

@interface Counted : NSObject
@end
@implementation Counted
- (void)dealloc {
    deallocs++;
    [super dealloc];
}
@end

@interface Base : NSObject
- (int)value;
@end
@implementation Base
- (int)value { return 1; }
@end
@interface Derived : Base
@end
@implementation Derived
- (int)value { return [super value] + 1; }
@end

static RetainFn bound_in_data = objc_retain;
static ReleaseFn release_in_data = objc_release;

/* The function pointer goes through memory, so every call is an indirect one. */
static RetainFn volatile through;

static void count_road(const char *road, RetainFn f, int calls) {
    Counted *o = [Counted new];
    unsigned before = (unsigned)[o retainCount];
    through = f;
    for (int i = 0; i < calls; i++) through(o);
    printf("%s: %u answers for %d calls\n", road, (unsigned)[o retainCount] - before, calls);
    for (int i = 0; i < calls; i++) [o release];
    [o release];
}

/* A tail call: a branch to the function with the caller's own LR. */
__attribute__((naked, noinline)) static id tail_call(id value, RetainFn f) {
    __asm__ volatile("bx r1");
}

static void count_tail_calls(void) {
    Counted *o = [Counted new];
    for (int i = 0; i < 5; i++) tail_call(o, bound_in_data);
    printf("tail call: %u answers for 5 calls\n", (unsigned)[o retainCount] - 1);
    for (int i = 0; i < 5; i++) [o release];
    [o release];
}

static void count_direct_calls(void) {
    Counted *o = [Counted new];
    for (int i = 0; i < 4; i++) objc_retain(o);
    printf("stub: %u answers for 4 calls\n", (unsigned)[o retainCount] - 1);
    for (int i = 0; i < 4; i++) [o release];
    [o release];
}

/* Host code calls the address back once per member. */
static void count_host_calls(void) {
    Counted *a = [Counted new], *b = [Counted new], *c = [Counted new];
    CFArrayRef array = (CFArrayRef)[[NSArray alloc] initWithObjects:a, b, c, nil];
    unsigned before = (unsigned)([a retainCount] + [b retainCount] + [c retainCount]);
    CFArrayApplyFunction(array, CFRangeMake(0, 3), (CFArrayApplierFunction)bound_in_data, NULL);
    unsigned after = (unsigned)([a retainCount] + [b retainCount] + [c retainCount]);
    printf("host call: %u answers for 3 calls\n", after - before);
    [a release], [b release], [c release];
    CFRelease(array);
    [a release], [b release], [c release];
}

/* The last release runs the app's dealloc: the call leaves the quick path for the ordinary one
   and must still be answered once. */
static void count_releases(void) {
    deallocs = 0;
    Counted *o = [Counted new];
    objc_retain(o);
    objc_retain(o);
    ReleaseFn f = release_in_data;
    for (int i = 0; i < 3; i++) f(o);
    printf("release to dealloc: %d dealloc for 3 releases of 3 references\n", deallocs);
}

static void compare_addresses(void) {
    RetainFn taken = &objc_retain;
    RetainFn looked_up = (RetainFn)dlsym(RTLD_DEFAULT, "objc_retain");
    printf("addresses: & and dlsym %s, & and initialised data %s\n", taken == looked_up ? "agree" : "differ",
           taken == bound_in_data ? "agree" : "differ");
    IMP imp = method_getImplementation(class_getInstanceMethod([NSObject class], @selector(retain)));
    printf("a host method's IMP is its trampoline's first word: %s\n", ((uintptr_t)imp & 7) == 0 ? "yes" : "no");
}

static volatile int helper_done, helper_counted;

static void *helper(void *arg) {
    Counted *o = (Counted *)arg;
    for (int i = 0; i < 100000; i++) bound_in_data(o);
    helper_counted = 1;
    while (!helper_done) usleep(1000);
    return NULL;
}

/* Long loops while a second thread exists: the main thread runs in time slices, and the stops
   that end them land between and inside its calls. */
static void count_sliced_loops(void) {
    Counted *mine = [Counted new], *theirs = [Counted new];
    pthread_t t;
    pthread_create(&t, NULL, helper, theirs);
    RetainFn f = bound_in_data;
    for (int i = 0; i < 200000; i++) f(mine);
    Derived *d = [Derived new];
    int sum = 0;
    for (int i = 0; i < 100000; i++) sum += [d value];
    while (!helper_counted) usleep(1000);
    helper_done = 1;
    pthread_join(t, NULL);
    printf("sliced loop: %u answers for 200000 calls\n", (unsigned)[mine retainCount] - 1);
    printf("other thread's loop: %u answers for 100000 calls\n", (unsigned)[theirs retainCount] - 1);
    printf("sliced super sends: %d for 100000 sends\n", sum);
    [d release];
}

int main(void) {
    RetainFn fn = &objc_retain;
    count_direct_calls();
    count_road("pointer", fn, 3);
    count_road("dlsym", (RetainFn)dlsym(RTLD_DEFAULT, "objc_retain"), 3);
    count_road("initialised data", bound_in_data, 3);
    count_road("first word", (RetainFn)((uintptr_t)fn & ~(uintptr_t)7), 3);
    count_tail_calls();
    count_host_calls();
    count_releases();
    compare_addresses();
    count_sliced_loops();
    return 0;
}
