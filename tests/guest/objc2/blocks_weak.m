/* Blocks copied and disposed with their captures, zeroing weak references and associated
   objects with their policies, all under manual reference counting. */
#import <Foundation/Foundation.h>
#include <Block.h>
#include <stdio.h>

id objc_initWeak(id *location, id obj);
id objc_storeWeak(id *location, id obj);
id objc_loadWeak(id *location);
id objc_loadWeakRetained(id *location);
void objc_copyWeak(id *to, id *from);
void objc_moveWeak(id *to, id *from);
void objc_destroyWeak(id *location);

static id *g_watch;  /* a weak slot that Probe's dealloc reports on */

@interface Probe : NSObject {
@public
    const char *name;
}
+ (Probe *)named:(const char *)n;
@end

@implementation Probe
+ (Probe *)named:(const char *)n {
    Probe *p = [[Probe alloc] init];
    p->name = n;
    return p;
}
- (id)retain {
    printf("retain %s\n", name);
    return [super retain];
}
- (oneway void)release {
    printf("release %s\n", name);
    [super release];
}
- (id)copyWithZone:(NSZone *)zone {
    printf("copy %s\n", name);
    return [self retain];
}
- (void)dealloc {
    if (g_watch)
        printf("dealloc %s (watched slot %s)\n", name, *g_watch ? "still set" : "zeroed");
    else
        printf("dealloc %s\n", name);
    [super dealloc];
}
@end

static void blocks(void) {
    int k = 7;
    int (^global)(int) = ^(int x) { return x + 1; };
    void *g1 = Block_copy(global), *g2 = Block_copy(global);
    printf("global block copies same: %d, count %x\n", g1 == (void *)global && g2 == g1,
           (unsigned)[(id)global retainCount]);

    int (^stack)(int) = ^(int x) { return x * k; };
    printf("stack block count %x\n", (unsigned)[(id)stack retainCount]);
    int (^heap)(int) = Block_copy(stack);
    printf("heap copy differs: %d, class %s, count %u, calls %d\n", (void *)heap != (void *)stack,
           object_getClassName((id)heap), (unsigned)[(id)heap retainCount], heap(6));
    int (^again)(int) = Block_copy(heap);
    printf("copy of heap block same: %d, count %u\n", again == heap, (unsigned)[(id)heap retainCount]);
    Block_release(again);
    printf("after one release count %u, calls %d\n", (unsigned)[(id)heap retainCount], heap(2));
    Block_release(heap);
    id retained = [(id)stack retain];
    printf("retain of stack block gives heap copy: %d\n", retained != (id)stack);
    [retained release];
    printf("copy of nil: %p\n", Block_copy(NULL));
    Block_release(NULL);

    Probe *p = [Probe named:"captured"];
    void (^uses)(void) = ^{ printf("block sees %s\n", p->name); };
    printf("-- copy capturing block\n");
    void (^kept)(void) = Block_copy(uses);
    kept();
    printf("-- release capturing block\n");
    Block_release(kept);
    [p release];
}

static void byref(void) {
    __block int counter = 0;
    void (^inc)(void) = ^{ counter++; };
    void (^add)(void) = ^{ counter += 10; };
    void (^a)(void) = Block_copy(inc);
    void (^b)(void) = Block_copy(add);
    a();
    b();
    counter += 100;
    a();
    printf("shared __block variable: %d\n", counter);
    Block_release(a);
    printf("after first dispose: ");
    b();
    printf("%d\n", counter);
    Block_release(b);

    __block Probe *held = [Probe named:"byref"];
    void (^h)(void) = ^{ printf("byref holds %s\n", held->name); };
    void (^hc)(void) = Block_copy(h);
    hc();
    Block_release(hc);
    [held release];
}

static void weak_refs(void) {
    id slot = nil, other = nil;
    Probe *b = [Probe named:"B"], *c = [Probe named:"C"];
    objc_initWeak(&slot, b);
    [b release];
    printf("init then free: %p\n", slot);

    b = [Probe named:"B2"];
    objc_initWeak(&slot, b);
    objc_storeWeak(&slot, c);
    [b release];
    printf("moved to C: still C %d\n", slot == c);
    objc_copyWeak(&other, &slot);
    [c release];
    printf("freed C: slot %p, copy %p\n", slot, other);

    Probe *d = [Probe named:"D"];
    Probe *e = [Probe named:"E"];
    objc_initWeak(&slot, d);
    slot = e; /* a plain store: the runtime does not know */
    [d release];
    printf("plain store survives: %d\n", slot == e);
    objc_destroyWeak(&slot);

    Probe *f = [Probe named:"F"];
    objc_initWeak(&slot, f);
    objc_initWeak(&slot, f);
    objc_destroyWeak(&slot);
    slot = f; /* unregistered now: freeing F leaves it alone */
    [f release];
    printf("destroyed slot untouched: %d\n", slot == f);

    Probe *g = [Probe named:"G"];
    objc_initWeak(&slot, g);
    objc_moveWeak(&other, &slot);
    printf("move: source %p\n", slot);
    slot = g;
    [g release];
    printf("freed G: source kept %d, destination %p\n", slot == g, other);

    slot = nil;
    printf("load of nil slot: %p\n", objc_loadWeak(&slot));
    Probe *h = [Probe named:"H"];
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    objc_initWeak(&slot, h);
    id loaded = objc_loadWeak(&slot);
    printf("loadWeak: same %d, count %u\n", loaded == h, (unsigned)[h retainCount]);
    [pool drain];
    printf("after drain count %u\n", (unsigned)[h retainCount]);
    id strong = objc_loadWeakRetained(&slot);
    printf("loadWeakRetained count %u\n", (unsigned)[strong retainCount]);
    [strong release];
    [e release];
    [h release];
    printf("slot after H freed: %p\n", slot);
}

static char kA, kB, kC;

static void associations(void) {
    Probe *owner = [Probe named:"owner"];
    Probe *v1 = [Probe named:"v1"], *v2 = [Probe named:"v2"], *v3 = [Probe named:"v3"];
    objc_setAssociatedObject(owner, &kA, v1, OBJC_ASSOCIATION_RETAIN);
    objc_setAssociatedObject(owner, &kB, v2, OBJC_ASSOCIATION_COPY);
    objc_setAssociatedObject(owner, &kC, v3, OBJC_ASSOCIATION_ASSIGN);
    printf("get: %d %d %d, none %p\n", objc_getAssociatedObject(owner, &kA) == v1,
           objc_getAssociatedObject(owner, &kB) == v2, objc_getAssociatedObject(owner, &kC) == v3,
           objc_getAssociatedObject(owner, &kA + 100));
    printf("-- same value again\n");
    objc_setAssociatedObject(owner, &kA, v1, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    printf("v1 count %u\n", (unsigned)[v1 retainCount]);
    [v1 release];
    [v2 release];
    printf("-- free owner\n");
    id owner_weak = nil;
    objc_initWeak(&owner_weak, owner);
    g_watch = &owner_weak;
    [owner release];
    g_watch = NULL;
    printf("owner slot after free: %p\n", owner_weak);
    [v3 release];

    Probe *o2 = [Probe named:"o2"], *v4 = [Probe named:"v4"];
    objc_setAssociatedObject(o2, &kA, v4, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    printf("-- set nil\n");
    objc_setAssociatedObject(o2, &kA, nil, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
    printf("after nil: %p\n", objc_getAssociatedObject(o2, &kA));
    [v4 release];
    [o2 release];
}

int main(void) {
    printf("== blocks\n");
    blocks();
    printf("== byref\n");
    byref();
    printf("== weak\n");
    weak_refs();
    printf("== associations\n");
    associations();
    return 0;
}
