/* NSProxy as the root of a forwarding stand-in: the introspection questions go to the represented
   object through forwardInvocation:, the performSelector family sends to the proxy itself, a
   proxy class answers for its own class methods, and a proxy that forwards nothing raises. */
#import "cases.h"

@interface Forwarder : NSProxy {
    id target;
    int forwarded;
}
- (id)initWithTarget:(id)t;
- (int)forwarded;
@end
@implementation Forwarder
- (id)initWithTarget:(id)t {
    target = [t retain];
    return self;
}
- (void)dealloc {
    [target release];
    [super dealloc];
}
- (int)forwarded { return forwarded; }
- (NSMethodSignature *)methodSignatureForSelector:(SEL)s { return [target methodSignatureForSelector:s]; }
- (void)forwardInvocation:(NSInvocation *)invocation {
    forwarded++;
    [invocation invokeWithTarget:target];
}
@end

@interface Bare : NSProxy
@end
@implementation Bare
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSMutableString *s = [NSMutableString stringWithString:@"abc"];
    Forwarder *p = [[Forwarder alloc] initWithTarget:s];
    id q = p;

    printf("isKindOfClass: NSString %d, NSMutableString %d, NSProxy %d, Forwarder %d, NSArray %d\n",
           [q isKindOfClass:[NSString class]], [q isKindOfClass:[NSMutableString class]],
           [q isKindOfClass:[NSProxy class]], [q isKindOfClass:[Forwarder class]], [q isKindOfClass:[NSArray class]]);
    printf("isMemberOfClass: its target's class %d, Forwarder %d\n", [q isMemberOfClass:[s class]],
           [q isMemberOfClass:[Forwarder class]]);
    printf("respondsToSelector: length %d, appendString: %d, forwarded (the proxy's own) %d, count %d\n",
           [q respondsToSelector:@selector(length)], [q respondsToSelector:@selector(appendString:)],
           [q respondsToSelector:@selector(forwarded)], [q respondsToSelector:@selector(count)]);
    printf("conformsToProtocol: NSCopying %d, NSFastEnumeration %d\n", [q conformsToProtocol:@protocol(NSCopying)],
           [q conformsToProtocol:@protocol(NSFastEnumeration)]);
    printf("questions forwarded: %d\n", [p forwarded]);

    printf("performSelector: length %u\n", (unsigned)(NSUInteger)[q performSelector:@selector(length)]);
    [q performSelector:@selector(appendString:) withObject:@"def"];
    NSString *swapped = [q performSelector:@selector(stringByReplacingOccurrencesOfString:withString:)
                                withObject:@"cd" withObject:@"-"];
    printf("performSelector:withObject: target now %s; withObject:withObject: %s; forwarded %d\n", [s UTF8String],
           [swapped UTF8String], [p forwarded]);
    printf("own answers: isProxy %d, class %s, forwarded unchanged %d\n", [q isProxy], class_getName([q class]),
           [p forwarded]);

    printf("+respondsToSelector: alloc %d, initWithTarget: %d; +instancesRespondToSelector: initWithTarget: %d\n",
           [Forwarder respondsToSelector:@selector(alloc)], [Forwarder respondsToSelector:@selector(initWithTarget:)],
           [Forwarder instancesRespondToSelector:@selector(initWithTarget:)]);

    id bare = [Bare alloc];
    reason_of("bare proxy isKindOfClass:", ^{ [bare isKindOfClass:[NSObject class]]; });
    reason_of("bare proxy respondsToSelector:", ^{ [bare respondsToSelector:@selector(length)]; });
    reason_of("bare proxy unknown message", ^{ [bare length]; });
    [p release];
    [pool drain];
    return 0;
}
