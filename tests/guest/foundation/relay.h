/* A proxy that stands in for its target by forwarding every message to it, for the programs
   that check what forwarding carries. */
#import <Foundation/Foundation.h>

@interface Relay : NSProxy {
    id target;
}
- (id)initWithTarget:(id)t;
@end
@implementation Relay
- (id)initWithTarget:(id)t {
    target = [t retain];
    return self;
}
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel {
    return [target methodSignatureForSelector:sel];
}
- (void)forwardInvocation:(NSInvocation *)inv {
    [inv invokeWithTarget:target];
}
@end
