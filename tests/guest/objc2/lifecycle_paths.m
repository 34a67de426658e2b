/* The object life cycle on every road a send of alloc, init, retain, release, autorelease and
   dealloc takes: NSObject's own methods (sent again and again, so every cache holds them), and
   overrides of them in the class, in a superclass, in a category, added or swapped in at run time
   after the inherited method was sent. Each case prints the overrides' calls and the objects
   freed, in order. Autorelease pools: nested, on a secondary thread, objects autoreleased by the
   app and by host code interleaved, and more objects in one pool than a page holds. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAttributedString.h>
#include <objc/message.h>
#include <objc/runtime.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

static char trail[512];
static void note(const char *s) {
    if (strlen(trail) + strlen(s) + 2 < sizeof trail) {
        if (trail[0]) strcat(trail, " ");
        strcat(trail, s);
    }
}
static void report(const char *name) {
    printf("%s: %s\n", name, trail[0] ? trail : "-");
    trail[0] = 0;
}

static unsigned freed, disorder;
static int next_tag, last_freed;

/* Counts its frees and names them in the trail; every other life-cycle method is NSObject's. */
@interface Plain : NSObject {
@public
    int tag;
}
@end
@implementation Plain
- (void)dealloc {
    char s[16];
    snprintf(s, sizeof s, "free%d", tag);
    note(s);
    freed++;
    if (tag <= last_freed) disorder++;
    last_freed = tag;
    [super dealloc];
}
@end

static Plain *make(void) {
    Plain *p = [[Plain alloc] init];
    p->tag = ++next_tag;
    return p;
}

@interface Overrides : Plain
@end
@implementation Overrides
+ (id)allocWithZone:(NSZone *)zone {
    note("allocWithZone");
    return [super allocWithZone:zone];
}
- (id)init {
    note("init");
    return [super init];
}
- (id)retain {
    note("retain");
    return [super retain];
}
- (oneway void)release {
    note("release");
    [super release];
}
- (id)autorelease {
    note("autorelease");
    return [super autorelease];
}
@end

/* Inherits the overrides. */
@interface Inherits : Overrides
@end
@implementation Inherits
@end

@interface Categorised : Plain
@end
@implementation Categorised
@end
@interface Plain (Counting)
@end
@implementation Plain (Counting)
+ (id)alloc {
    if (self == [Categorised class]) note("category alloc");
    return [super alloc];
}
@end
@interface Categorised (Counting)
@end
@implementation Categorised (Counting)
- (id)autorelease {
    note("category autorelease");
    return [super autorelease];
}
@end

/* The usual round: alloc, init, retain, release, autorelease, and the pool's release. */
static void round_of(Class cls) {
    @autoreleasepool {
        Plain *p = [[cls alloc] init];
        p->tag = ++next_tag;
        [p retain];
        [p release];
        [p autorelease];
    }
}

static void overrides(void) {
    next_tag = 0;
    for (int i = 0; i < 3; i++) round_of([Plain class]);
    report("NSObject's own");
    round_of([Overrides class]);
    report("in the class");
    round_of([Inherits class]);
    report("in a superclass");
    round_of([Categorised class]);
    report("in categories");
}

static id counted_autorelease(id self, SEL _cmd) {
    note("added autorelease");
    return self;  /* not in a pool: the caller releases */
}
static void counted_release(id self, SEL _cmd) {
    note("added release");
    struct objc_super up = {self, [Plain class]};
    ((void (*)(struct objc_super *, SEL))objc_msgSendSuper)(&up, _cmd);
}
static id counted_init(id self, SEL _cmd) {
    note("added init");
    struct objc_super up = {self, [Plain class]};
    return ((id (*)(struct objc_super *, SEL))objc_msgSendSuper)(&up, _cmd);
}
static id counted_alloc(id self, SEL _cmd) {
    note("added alloc");
    return class_createInstance(self, 0);
}

@interface Later : Plain
@end
@implementation Later
@end

/* Overrides added after NSObject's methods were sent to the class's objects many times. */
static void added_later(void) {
    next_tag = 100;
    for (int i = 0; i < 3; i++) round_of([Later class]);
    report("before class_addMethod");
    Class meta = object_getClass([Later class]);
    class_addMethod(meta, @selector(alloc), (IMP)counted_alloc, "@@:");
    class_addMethod([Later class], @selector(init), (IMP)counted_init, "@@:");
    class_addMethod([Later class], @selector(release), (IMP)counted_release, "v@:");
    Later *l = [[Later alloc] init];
    l->tag = ++next_tag;
    [l retain];
    [l release];
    [l release];
    report("after class_addMethod");
    class_addMethod([Later class], @selector(autorelease), (IMP)counted_autorelease, "@@:");
    @autoreleasepool {
        l = [[Later alloc] init];
        l->tag = ++next_tag;
        [l autorelease];
        [l release];
    }
    report("autorelease added");
}

@interface NSObject (Swizzled)
- (id)swizzled_autorelease;
- (id)swizzled_retain;
@end
@implementation NSObject (Swizzled)
- (id)swizzled_autorelease {
    if ([self isKindOfClass:[Plain class]]) note("swizzled autorelease");
    return [self swizzled_autorelease];
}
- (id)swizzled_retain {
    if ([self isKindOfClass:[Plain class]]) note("swizzled retain");
    return [self swizzled_retain];
}
@end

static id replaced_autorelease(id self, SEL _cmd) {
    note("replaced autorelease");
    return self;
}

/* NSObject's own methods exchanged and replaced, and put back, with objects sent them before. */
static void swizzled(void) {
    next_tag = 200;
    for (int i = 0; i < 3; i++) round_of([Plain class]);
    report("before swizzling");
    Method a = class_getInstanceMethod([NSObject class], @selector(autorelease));
    Method sa = class_getInstanceMethod([NSObject class], @selector(swizzled_autorelease));
    Method r = class_getInstanceMethod([NSObject class], @selector(retain));
    Method sr = class_getInstanceMethod([NSObject class], @selector(swizzled_retain));
    method_exchangeImplementations(a, sa);
    method_exchangeImplementations(r, sr);
    round_of([Plain class]);
    report("exchanged");
    method_exchangeImplementations(a, sa);
    method_exchangeImplementations(r, sr);
    round_of([Plain class]);
    report("exchanged back");
    IMP old = method_setImplementation(a, (IMP)replaced_autorelease);
    Plain *p = make();
    @autoreleasepool {
        [p autorelease];
    }
    report("method_setImplementation");
    method_setImplementation(a, old);
    @autoreleasepool {
        [p autorelease];
    }
    report("put back");
}

static void pools(void) {
    next_tag = 300;
    @autoreleasepool {
        [make() autorelease];
        @autoreleasepool {
            [make() autorelease];
            [make() autorelease];
        }
        report("inner pool");
        [make() autorelease];
    }
    report("outer pool");
    /* Host code's autoreleases between the app's keep their order. */
    @autoreleasepool {
        Plain *a = make(), *b = make(), *c = make(), *d = make(), *e = make();
        [a autorelease];
        [NSAutoreleasePool addObject:b];
        [c autorelease];
        [NSArray arrayWithObject:d];  /* the array holds the last reference */
        [d release];
        [e autorelease];
    }
    report("app and host");
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    [make() autorelease];
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    [make() autorelease];
    [pool drain];  /* the inner pool's level too */
    report("pool objects");
    (void)inner;
    /* More than one page of entries in one pool, freed in order. */
    unsigned before = freed;
    disorder = 0;
    @autoreleasepool {
        for (int i = 0; i < 2500; i++) [make() autorelease];
    }
    trail[0] = 0;
    printf("2500 in one pool: %u freed, %u out of order\n", freed - before, disorder);
}

/* Counts with retainCount through the rounds: an autoreleased object keeps its count until the
   pool pops, an object autoreleased twice is released twice. */
static void counts(void) {
    Plain *p = make();
    @autoreleasepool {
        [[p retain] autorelease];
        [[p retain] autorelease];
        printf("count while in the pool twice: %u\n", (unsigned)[p retainCount]);
    }
    printf("count after the pool: %u\n", (unsigned)[p retainCount]);
    [p release];
    report("released");
}

/* Before any pool: autorelease answers the object and registers it nowhere. */
static void no_pool(void) {
    Plain *p = make();
    for (int i = 0; i < 3; i++) [p autorelease];
    printf("no pool: self %d, count %u\n", [p autorelease] == p, (unsigned)[p retainCount]);
    [p release];
    report("no pool");
}

static id counted_retain(id self, SEL _cmd) {
    note("added retain");
    struct objc_super up = {self, [Plain class]};
    return ((id (*)(struct objc_super *, SEL))objc_msgSendSuper)(&up, _cmd);
}

/* Host code's retain and release (a collection holding the object) of a class whose objects it
   held before: it keeps calling overrides added later, and those of a class the object is moved
   to. */
static void hold(id o) {
    NSMutableArray *a = [[NSMutableArray alloc] init];
    [a addObject:o];
    [a release];
}

@interface HostHeld : Plain
@end
@implementation HostHeld
@end

static void host_side(void) {
    next_tag = 400;
    HostHeld *h = [[HostHeld alloc] init];
    h->tag = ++next_tag;
    Plain *p = make();
    for (int i = 0; i < 3; i++) {
        hold(h);
        hold(p);
    }
    report("host before changes");
    class_addMethod([HostHeld class], @selector(retain), (IMP)counted_retain, "@@:");
    class_addMethod([HostHeld class], @selector(release), (IMP)counted_release, "v@:");
    hold(h);
    report("host after class_addMethod");
    object_setClass(p, [Overrides class]);
    hold(p);
    report("host after object_setClass");
    object_setClass(p, [Plain class]);
    hold(p);
    report("host after moving back");
    [h release];
    [p release];
    report("host released");
}

/* A styled text holds its attribute dictionary once per unit: the counts move by the units
   added and removed, the last release frees the dictionary and its value, and an override on
   the dictionary's class sees one send per unit. */
static IMP dict_retain_imp, dict_release_imp;
static unsigned dict_retains, dict_releases;
static id dict_retain(id self, SEL _cmd) {
    dict_retains++;
    return ((id (*)(id, SEL))dict_retain_imp)(self, _cmd);
}
static void dict_release(id self, SEL _cmd) {
    dict_releases++;
    ((void (*)(id, SEL))dict_release_imp)(self, _cmd);
}

static void styled_text(void) {
    @autoreleasepool {
        next_tag = 500;
        Plain *v = make();
        NSMutableAttributedString *s =
            [[NSMutableAttributedString alloc] initWithString:@"abcd" attributes:[NSDictionary dictionaryWithObject:v forKey:@"k"]];
        [v release];
        NSDictionary *d = [s attributesAtIndex:0 effectiveRange:NULL];
        unsigned before = (unsigned)[d retainCount];
        [s appendAttributedString:s];
        unsigned doubled = (unsigned)[d retainCount];
        [s deleteCharactersInRange:NSMakeRange(0, 6)];
        printf("styled text counts: +%u, then %u\n", doubled - before, (unsigned)[d retainCount]);
        Class c = object_getClass(d);
        dict_retain_imp = class_getMethodImplementation(c, @selector(retain));
        dict_release_imp = class_getMethodImplementation(c, @selector(release));
        class_replaceMethod(c, @selector(retain), (IMP)dict_retain, "@@:");
        class_replaceMethod(c, @selector(release), (IMP)dict_release, "v@:");
        dict_retains = dict_releases = 0;
        [s appendAttributedString:s];
        printf("styled text overridden: %u retains, %u releases\n", dict_retains, dict_releases);
        class_replaceMethod(c, @selector(retain), dict_retain_imp, "@@:");
        class_replaceMethod(c, @selector(release), dict_release_imp, "v@:");
        [s release];
    }
    report("styled text released");
}

static int thread_mismatches;
static unsigned thread_frees;

@interface Owned : NSObject {
@public
    pthread_t owner;
}
@end
@implementation Owned
- (void)dealloc {
    if (!pthread_equal(owner, pthread_self())) thread_mismatches++;
    thread_frees++;
    [super dealloc];
}
@end

static void autorelease_many(void) {
    for (int round = 0; round < 10; round++) {
        @autoreleasepool {
            for (int i = 0; i < 1500; i++) {
                Owned *o = [[Owned alloc] init];
                o->owner = pthread_self();
                [o autorelease];
            }
        }
    }
}

static void *thread_body(void *arg) {
    (void)arg;
    autorelease_many();
    return 0;
}

/* Two threads autorelease at once: each object is freed by its own thread's pool. */
static void threads(void) {
    pthread_t t;
    pthread_create(&t, 0, thread_body, 0);
    autorelease_many();
    pthread_join(t, 0);
    printf("threads: %u freed, %d by another thread's pool\n", thread_frees, thread_mismatches);
}

int main(void) {
    no_pool();
    overrides();
    added_later();
    swizzled();
    pools();
    counts();
    host_side();
    styled_text();
    threads();
    return 0;
}
