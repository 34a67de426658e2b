/* The Objective-C runtime from the app's side: classes, categories, +load and +initialize,
   message dispatch, forwarding, reference counts, autorelease pools and dealloc chains. One line
   (or a few) per case. */
#include <stdio.h>
#include <string.h>
#import <objc/message.h>
#import <objc/runtime.h>
#import "dispatch.h"

char load_log[256];
static char init_log[256];

void log_word(char *log, const char *word) {
    if (log[0]) strcat(log, " ");
    strcat(log, word);
}

/* ---- classes, instance variables, super sends ---- */

@interface Base : NSObject <Named> {
    int a_;
}
- (id)initWithA:(int)a;
- (int)a;
- (int)total;
- (const char *)who;
- (const char *)overridden;
@end

@implementation Base
- (id)initWithA:(int)a { if ((self = [super init])) a_ = a; return self; }
- (int)a { return a_; }
- (int)total { return a_; }
- (const char *)who { return "Base"; }
- (const char *)label { return "base label"; }
- (const char *)overridden { return "original"; }
@end

@interface Derived : Base {
    int b_;
}
- (id)initWithA:(int)a b:(int)b;
@end

@implementation Derived
- (id)initWithA:(int)a b:(int)b { if ((self = [super initWithA:a])) b_ = b; return self; }
- (int)total { return [super total] * 100 + b_; }
- (const char *)who { return "Derived"; }
@end

@interface Base (Extra)
- (const char *)extra;
@end
// The category replaces a method of its class on purpose.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wobjc-protocol-method-implementation"
@implementation Base (Extra)
- (const char *)extra { return "extra from a category"; }
- (const char *)overridden { return "replaced by a category"; }
@end
#pragma clang diagnostic pop

@interface NSObject (VhMagic)
- (int)vhMagic;
@end
@implementation NSObject (VhMagic)
- (int)vhMagic { return 42; }
@end

typedef struct { int x, y, w, h; } Box;

@interface Shapes : NSObject
- (Box)boxWith:(int)base;
- (long long)wide;
@end
@implementation Shapes
- (Box)boxWith:(int)base { Box b = {base, base + 1, base + 2, base + 3}; return b; }
- (long long)wide { return 0x123456789LL; }
@end

/* ---- +load ---- */

@interface LoadA : NSObject @end
@implementation LoadA
+ (void)load { log_word(load_log, "A"); }
@end
@interface LoadB : NSObject @end
@implementation LoadB
+ (void)load { log_word(load_log, "B"); }
@end
@interface LoadSuper : NSObject @end
@interface LoadSub : LoadSuper @end
@implementation LoadSub
+ (void)load { log_word(load_log, "Sub"); }
@end
@implementation LoadSuper
+ (void)load { log_word(load_log, "Super"); }
@end
@implementation LoadSub (Cat)
+ (void)load { log_word(load_log, "SubCat"); }
@end

/* ---- +initialize ---- */

@interface InitBase : NSObject
+ (int)ping;
@end
@implementation InitBase
+ (void)initialize { log_word(init_log, self == [InitBase class] ? "Base" : "Base-for-subclass"); }
+ (int)ping { return 1; }
@end
@interface InitSub : InitBase @end
@implementation InitSub
+ (void)initialize { log_word(init_log, "Sub"); }
@end
@interface InitPlain : InitBase @end
@implementation InitPlain
@end
@interface InitArgs : NSObject
+ (int)sumA:(int)a b:(int)b c:(int)c;
@end
@implementation InitArgs
+ (void)initialize { log_word(init_log, "Args"); }
+ (int)sumA:(int)a b:(int)b c:(int)c { return a * 100 + b * 10 + c; }
@end

/* ---- forwarding ---- */

@interface Target : NSObject
- (id)targetOnly;
@end
@implementation Target
- (id)targetOnly { return self; }
@end

@interface Forwarder : NSObject {
@public
    Target *target_;
}
@end
@implementation Forwarder
- (id)forwardingTargetForSelector:(SEL)sel {
    return sel == @selector(targetOnly) ? target_ : nil;
}
@end

/* ---- reference counts ---- */

@interface Tracked : NSObject {
    int tag_;
}
- (id)initWithTag:(int)tag;
@end
@implementation Tracked
- (id)initWithTag:(int)tag { if ((self = [super init])) tag_ = tag; return self; }
- (void)dealloc { printf("  dealloc %d\n", tag_); [super dealloc]; }
@end

@interface Chain : Tracked @end
@implementation Chain
- (void)dealloc { printf("  Chain dealloc\n"); [super dealloc]; }
@end

/* No -dealloc of its own: NSObject's frees it. */
@interface Bare : NSObject @end
@implementation Bare @end

id objc_storeWeak(id *location, id obj);
id objc_loadWeak(id *location);

static void yesno(const char *what, int v) { printf("%s: %s\n", what, v ? "YES" : "NO"); }

int main(void) {
    printf("load: %s\n", load_log);

    Derived *d = [[Derived alloc] initWithA:3 b:4];
    printf("ivars: a=%d total=%d who=%s\n", [d a], [d total], [d who]);
    printf("category on app class: %s / %s\n", [d extra], [d overridden]);
    printf("category on NSObject: instance %d, class %d\n", [d vhMagic], [Derived vhMagic]);
    printf("protocol: %s, same object from two files: %s\n", [d label],
           @protocol(Named) == other_file_named_protocol() ? "YES" : "NO");
    yesno("respondsToSelector: extra", [d respondsToSelector:@selector(extra)]);
    yesno("respondsToSelector: targetOnly", [d respondsToSelector:@selector(targetOnly)]);
    yesno("isKindOfClass: Base", [d isKindOfClass:[Base class]]);
    yesno("isKindOfClass: Shapes", [d isKindOfClass:[Shapes class]]);
    yesno("isMemberOfClass: Base", [d isMemberOfClass:[Base class]]);
    printf("superclass chain: %s\n", [Derived superclass] == [Base class] && [Base superclass] == [NSObject class] &&
                                         [NSObject superclass] == nil ? "Derived Base NSObject" : "wrong");
    printf("performSelector: %s\n", (const char *)[d performSelector:@selector(who)]);

    Shapes *s = [Shapes new];
    Box b = [s boxWith:10];
    printf("struct return: %d %d %d %d\n", b.x, b.y, b.w, b.h);
    printf("64-bit return: %llx\n", [s wide]);

    id none = nil;
    printf("nil: %d %lld %p\n", [none a], [(Shapes *)none wide], [none who]);

    [InitSub ping];
    [InitSub ping];
    [InitPlain ping];
    printf("initialize: %s\n", init_log);
    printf("initialize keeps arguments: %d (%s)\n", [InitArgs sumA:1 b:2 c:3], init_log);

    Forwarder *f = [Forwarder new];
    f->target_ = [Target new];
    yesno("forwardingTargetForSelector: ran the target's method", [(id)f targetOnly] == f->target_);

    Tracked *t = [[Tracked alloc] initWithTag:1];
    printf("retainCount: %u", (unsigned)[t retainCount]);
    [t retain];
    printf(" %u", (unsigned)[t retainCount]);
    [t release];
    printf(" %u\n", (unsigned)[t retainCount]);
    printf("class retainCount: %x\n", (unsigned)[Tracked retainCount]);
    printf("release to zero:\n");
    [t release];

    printf("nested pools:\n");
    NSAutoreleasePool *outer = [[NSAutoreleasePool alloc] init];
    [[[Tracked alloc] initWithTag:10] autorelease];
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    Tracked *twice = [[Tracked alloc] initWithTag:20];
    [[twice retain] autorelease];
    [twice autorelease];
    [[[Tracked alloc] initWithTag:30] autorelease];
    printf(" drain inner\n");
    [inner drain];
    printf(" drain outer\n");
    [outer drain];

    printf("outer drain pops the inner pool too:\n");
    outer = [[NSAutoreleasePool alloc] init];
    [[[Tracked alloc] initWithTag:40] autorelease];
    inner = [[NSAutoreleasePool alloc] init];
    [[[Tracked alloc] initWithTag:50] autorelease];
    [outer drain];

    printf("@autoreleasepool:\n");
    @autoreleasepool {
        [[[Tracked alloc] initWithTag:60] autorelease];
        @autoreleasepool {
            [[[Tracked alloc] initWithTag:70] autorelease];
        }
        printf(" inner block ended\n");
    }

    printf("objects without a dealloc of their own:\n");
    Bare *same = [Bare alloc];
    int inits_answer_self = 1;
    for (int i = 0; i < 3; i++) inits_answer_self &= [same init] == same;
    yesno(" -init answers the receiver every time", inits_answer_self);
    id weak = nil;
    @autoreleasepool {
        [[[Tracked alloc] initWithTag:90] autorelease];
        Bare *watched = [[[Bare alloc] init] autorelease];
        objc_storeWeak(&weak, watched);
        [[watched retain] autorelease];
        [[[Tracked alloc] initWithTag:91] autorelease];
        /* Held only by its owner's association: released as the owner is freed. */
        Bare *owner = [[[Bare alloc] init] autorelease];
        Tracked *held = [[Tracked alloc] initWithTag:92];
        objc_setAssociatedObject(owner, &weak, held, OBJC_ASSOCIATION_RETAIN);
        [held release];
        [[[Tracked alloc] initWithTag:93] autorelease];
        [same retain];
        [same autorelease];
        printf(" drain\n");
    }
    yesno(" a weak reference to a drained object is nil", objc_loadWeak(&weak) == nil);
    printf(" kept by its own reference, retainCount %u\n", (unsigned)[same retainCount]);
    [same release];

    printf("dealloc chain:\n");
    [[[Chain alloc] initWithTag:80] release];
    run_cxx_cases();
    return 0;
}
