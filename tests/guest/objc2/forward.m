/* Messages a proxy does not implement reach its forwardInvocation: as NSInvocations built from
   the registers and the stack, and come back with the invocation's return value. */
#import <Foundation/Foundation.h>
#include <stdio.h>
#include <string.h>

typedef struct { int a, b, c; } Triple;

@interface Target : NSObject
- (int)add:(int)a to:(int)b;
- (id)echo:(id)o;
- (double)half:(double)x;
- (long long)wide:(long long)x plus:(int)y;
- (double)scale:(int)a by:(double)d;
- (Triple)triple:(int)x;
@end
@implementation Target
- (int)add:(int)a to:(int)b { return a + b; }
- (id)echo:(id)o { return o; }
- (double)half:(double)x { return x / 2; }
- (long long)wide:(long long)x plus:(int)y { return x + y; }
- (double)scale:(int)a by:(double)d { return a * d; }
- (Triple)triple:(int)x { Triple t = {x, x + 1, x + 2}; return t; }
@end

@interface Proxy : NSObject {
@public
    Target *other;
}
@end
@interface Proxy (Forwarded)
- (int)add:(int)a to:(int)b;
- (id)echo:(id)o;
- (double)half:(double)x;
- (long long)wide:(long long)x plus:(int)y;
- (double)scale:(int)a by:(double)d;
- (Triple)triple:(int)x;
- (int)scaled:(int)x;
- (void)missing;
@end
@implementation Proxy
- (id)init {
    self = [super init];
    other = [Target new];
    return self;
}
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel {
    if (sel == @selector(scaled:)) return [NSMethodSignature signatureWithObjCTypes:"i12@0:4i8"];
    return [Target instanceMethodSignatureForSelector:sel];
}
- (void)forwardInvocation:(NSInvocation *)inv {
    if ([inv selector] == @selector(scaled:)) {
        int x = 0;
        [inv getArgument:&x atIndex:2];
        int r = x * 10;
        [inv setReturnValue:&r];
        return;
    }
    [inv invokeWithTarget:other];
}
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    Proxy *p = [Proxy new];
    NSString *s = @"hello";

    printf("int %d, id same %d, double %g\n", [p add:40 to:2], [p echo:s] == s, [p half:5.0]);
    printf("long long %lld, int then double %g\n", [p wide:0x100000000LL plus:7], [p scale:3 by:1.5]);
    Triple t = [p triple:7];
    printf("struct %d %d %d\n", t.a, t.b, t.c);
    printf("own signature, argument read and return set: %d\n", [p scaled:4]);

    NSMethodSignature *w = [Target instanceMethodSignatureForSelector:@selector(wide:plus:)];
    printf("signature wide:plus: args %u, arg 2 %s, arg 3 %s, returns %s of %u, frame %u\n",
           (unsigned)[w numberOfArguments], [w getArgumentTypeAtIndex:2], [w getArgumentTypeAtIndex:3],
           [w methodReturnType], (unsigned)[w methodReturnLength], (unsigned)[w frameLength]);
    NSMethodSignature *h = [NSObject instanceMethodSignatureForSelector:@selector(isEqual:)];
    NSMethodSignature *c = [Target methodSignatureForSelector:@selector(new)];
    NSMethodSignature *i = [p->other methodSignatureForSelector:@selector(echo:)];
    printf("host method isEqual: args %u returns %s; class method args %u; instance echo: args %u; none %d\n",
           (unsigned)[h numberOfArguments], [h methodReturnType], (unsigned)[c numberOfArguments],
           (unsigned)[i numberOfArguments], [Target instanceMethodSignatureForSelector:@selector(missing)] == nil);

    NSInvocation *inv = [NSInvocation invocationWithMethodSignature:[Target instanceMethodSignatureForSelector:@selector(echo:)]];
    NSObject *arg = [NSObject new];
    [inv setSelector:@selector(echo:)];
    [inv setArgument:&arg atIndex:2];
    [inv retainArguments];
    unsigned retained = (unsigned)[arg retainCount];
    [inv invokeWithTarget:p->other];
    id back = nil;
    [inv getReturnValue:&back];
    printf("built invocation: returns the argument %d, argument count after retainArguments %u\n", back == arg, retained);
    [pool drain];
    printf("after the pool: argument count %u, proxy count %u\n", (unsigned)[arg retainCount], (unsigned)[p retainCount]);

    @try {
        [p missing];
        printf("missing returned\n");
    } @catch (NSException *e) {
        char want[128];
        snprintf(want, sizeof want, "-[Proxy missing]: unrecognized selector sent to instance %p", (void *)p);
        printf("nil signature: %s, reason %s\n", [[e name] UTF8String],
               strcmp([[e reason] UTF8String], want) == 0 ? "exact" : [[e reason] UTF8String]);
    }
    return 0;
}
