/* Method signatures by their type rules, invocations sent by the guest calling convention, and
   forwarding through a proxy. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

typedef struct { float x, y, w, h; } Rect4;
typedef struct { int a, b, c; } Triple;
typedef union { char c; short s; } CharOrShort;
typedef union { int i; double d; } IntOrDouble;
typedef struct { float m[16]; } Matrix;

@interface Target : NSObject
@end
@implementation Target
- (void)take:(char)c int:(int)i { printf("  v@:ci got %d %d\n", c, i); }
- (double)half:(double)x { return x / 2; }
- (void)scale:(double)d rect:(Rect4)r { printf("  v@:d{} got %g %g %g %g %g\n", d, r.x, r.y, r.w, r.h); }
- (Triple)triple:(int)x { Triple t = {x, x + 1, x + 2}; return t; }
- (CharOrShort)either { CharOrShort u; u.s = 300; return u; }
- (IntOrDouble)wide { IntOrDouble u; u.d = 2.5; return u; }
- (id)echo:(id)o { return o; }
- (int)six:(int)a :(int)b :(int)c :(int)d :(int)e :(int)f { return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f; }
- (Triple)sixTriple:(int)a :(int)b :(int)c :(int)d :(int)e :(int)f { Triple t = {a + b, c + d, e + f}; return t; }
- (float)trace:(Matrix)m then:(int)k { return m.m[0] + m.m[5] + m.m[10] + m.m[15] + k; }
@end

@interface Proxy : NSObject {
@public
    id target;
    int depth;
}
@end
@implementation Proxy
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel {
    if (sel == @selector(unknownThing)) return nil;
    return [Target instanceMethodSignatureForSelector:sel];
}
- (void)forwardInvocation:(NSInvocation *)inv { [inv invokeWithTarget:target]; }
@end

@interface Proxy (Forwarded)
- (double)half:(double)x;
- (Triple)triple:(int)x;
- (id)echo:(id)o;
- (int)six:(int)a :(int)b :(int)c :(int)d :(int)e :(int)f;
- (Triple)sixTriple:(int)a :(int)b :(int)c :(int)d :(int)e :(int)f;
- (float)trace:(Matrix)m then:(int)k;
- (void)unknownThing;
@end

static void describe(const char *types) {
    NSMethodSignature *s = [NSMethodSignature signatureWithObjCTypes:types];
    printf("%-40s args %u ret %u frame %u oneway %d rettype %s", types, (unsigned)[s numberOfArguments],
           (unsigned)[s methodReturnLength], (unsigned)[s frameLength], [s isOneway], [s methodReturnType]);
    if ([s numberOfArguments] > 2) printf(" arg2 %s", [s getArgumentTypeAtIndex:2]);
    printf("\n");
}

static NSInvocation *make(id target, SEL sel) {
    NSInvocation *inv = [NSInvocation invocationWithMethodSignature:[target methodSignatureForSelector:sel]];
    [inv setTarget:target];
    [inv setSelector:sel];
    return inv;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    const char *table[] = {"", "v12@0:4@8", "d@:d", "c@:", "Vv@:", "rVv@:", "@\"NSString\"@:", "v@:[4i]b3",
                           "{x=cd}@:", "(u=cd)@:", "{?}@:", "v@:r", "{m=[16f]}@:", "{CGRect={CGPoint=ff}{CGSize=ff}}16@0:4",
                           "@\"unclosed", "{open", "v@:^", "{a=}@:"};
    for (unsigned i = 0; i < sizeof table / sizeof *table; i++) describe(table[i]);

    NSMethodSignature *a = [NSMethodSignature signatureWithObjCTypes:"v8@0:4"];
    NSMethodSignature *b = [NSMethodSignature signatureWithObjCTypes:"v@:"];
    printf("equal without offsets %d, to nil %d, to a string %d\n", [a isEqual:b], [a isEqual:nil], [a isEqual:@"v@:"]);
    @try {
        [a getArgumentTypeAtIndex:2];
    } @catch (NSException *e) {
        printf("index past the end: %s\n", [[e reason] UTF8String]);
    }
    NSMethodSignature *host = [NSObject instanceMethodSignatureForSelector:@selector(performSelector:withObject:)];
    printf("host method: args %u ret %u, unimplemented nil %d\n", (unsigned)[host numberOfArguments],
           (unsigned)[host methodReturnLength], [NSObject instanceMethodSignatureForSelector:@selector(nothing)] == nil);

    Target *t = [Target new];
    NSInvocation *inv = make(t, @selector(take:int:));
    char c = -1;
    int i = 7;
    [inv setArgument:&c atIndex:2];
    [inv setArgument:&i atIndex:3];
    [inv invoke];

    inv = make(t, @selector(half:));
    double d = 9, out = 0;
    [inv setArgument:&d atIndex:2];
    [inv invoke];
    [inv getReturnValue:&out];
    printf("d@:d returns %g\n", out);

    inv = make(t, @selector(scale:rect:));
    Rect4 r = {1, 2, 3, 4};
    [inv setArgument:&d atIndex:2];
    [inv setArgument:&r atIndex:3];
    [inv invoke];

    inv = make(t, @selector(triple:));
    Triple tr = {0, 0, 0};
    [inv setArgument:&i atIndex:2];
    [inv invoke];
    [inv getReturnValue:&tr];
    printf("structure return %d %d %d\n", tr.a, tr.b, tr.c);

    inv = make(t, @selector(either));
    CharOrShort u;
    memset(&u, 0, sizeof u);
    [inv invoke];
    [inv getReturnValue:&u];
    printf("union return %d of %u bytes\n", u.s, (unsigned)[[inv methodSignature] methodReturnLength]);

    /* A union wider than four bytes comes back through the hidden result pointer, like a
       structure, and the target is left as it was. */
    inv = make(t, @selector(wide));
    IntOrDouble w;
    memset(&w, 0, sizeof w);
    [inv invoke];
    [inv getReturnValue:&w];
    printf("wide union return %.1f of %u bytes, target %s\n", w.d,
           (unsigned)[[inv methodSignature] methodReturnLength], [t class] == [Target class] ? "intact" : "changed");

    inv = make(t, @selector(trace:then:));
    Matrix m;
    memset(&m, 0, sizeof m);
    m.m[0] = 1, m.m[5] = 2, m.m[10] = 3, m.m[15] = 4;
    int k = 100;
    float f = 0;
    [inv setArgument:&m atIndex:2];
    [inv setArgument:&k atIndex:3];
    [inv invoke];
    [inv getReturnValue:&f];
    printf("array member: frame %u, result %g\n",
           (unsigned)(strlen([[inv methodSignature] getArgumentTypeAtIndex:2]) ? [[inv methodSignature] frameLength] : 0), f);

    inv = make(t, @selector(half:));
    out = 5;
    [inv setTarget:nil];
    [inv setReturnValue:&out];
    [inv invoke];
    [inv getReturnValue:&out];
    printf("nil target zeroes the result %g\n", out);

    NSObject *arg = [NSObject new];
    inv = make(t, @selector(echo:));
    [inv setArgument:&arg atIndex:2];
    [inv retainArguments];
    [inv retainArguments];
    [inv setArgument:&arg atIndex:2];
    printf("retained %d, argument count %u, target count %u\n", [inv argumentsRetained], (unsigned)[arg retainCount],
           (unsigned)[t retainCount]);
    @try {
        [inv getArgument:&arg atIndex:-1];
    } @catch (NSException *e) {
        printf("index -1: %s\n", [[e name] UTF8String]);
    }
    @try {
        [inv setArgument:&arg atIndex:3];
    } @catch (NSException *e) {
        printf("index past the end: %s\n", [[e reason] UTF8String]);
    }
    @try {
        [NSInvocation invocationWithMethodSignature:nil];
    } @catch (NSException *e) {
        printf("nil signature: %s\n", [[e reason] UTF8String]);
    }
    [pool drain];
    pool = [[NSAutoreleasePool alloc] init];
    printf("after the pool: argument count %u, target count %u\n", (unsigned)[arg retainCount], (unsigned)[t retainCount]);

    Proxy *p = [Proxy new];
    p->target = t;
    Proxy *outer = [Proxy new];
    outer->target = p;
    NSString *s = @"hello";
    printf("forwarded: id %d, double %g\n", [p echo:s] == s, [p half:3]);
    tr = [p triple:4];
    printf("forwarded structure %d %d %d\n", tr.a, tr.b, tr.c);
    printf("six words %d\n", [p six:1 :2 :3 :4 :5 :6]);
    tr = [p sixTriple:1 :2 :3 :4 :5 :6];
    printf("six words with a structure result %d %d %d\n", tr.a, tr.b, tr.c);
    printf("array member forwarded %g\n", [p trace:m then:1]);
    printf("nested forward %g\n", [outer half:10]);
    @try {
        [p unknownThing];
    } @catch (NSException *e) {
        char want[128];
        snprintf(want, sizeof want, "-[Proxy unknownThing]: unrecognized selector sent to instance %p", (void *)p);
        printf("nil signature from the proxy: %s\n", strcmp([[e reason] UTF8String], want) == 0 ? "exact" : [[e reason] UTF8String]);
    }
    [pool drain];
    return 0;
}
