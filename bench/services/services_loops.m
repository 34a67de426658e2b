/* Loops the object-services benchmarks time from the host; each runs n rounds. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

@interface Sink : NSObject {
@public
    unsigned hits;
}
- (void)note:(id)n;
- (int)add:(int)a to:(int)b;
@end
@implementation Sink
- (void)note:(id)n { (void)n; hits++; }
- (int)add:(int)a to:(int)b { return a + b; }
@end
@interface Proxy : NSObject {
@public
    Sink *target;
}
@end
@implementation Proxy
- (NSMethodSignature *)methodSignatureForSelector:(SEL)sel { return [target methodSignatureForSelector:sel]; }
- (void)forwardInvocation:(NSInvocation *)inv { [inv invokeWithTarget:target]; }
@end
@interface Proxy (Forwarded)
- (int)add:(int)a to:(int)b;
@end

static Sink *g_sinks[100];
static Proxy *g_proxy;
static NSInvocation *g_inv;
volatile int g_sink;

unsigned setup(unsigned n) {
    (void)n;
    for (int i = 0; i < 100; i++) {
        g_sinks[i] = [Sink new];
        [[NSNotificationCenter defaultCenter] addObserver:g_sinks[i] selector:@selector(note:) name:@"B" object:nil];
    }
    g_proxy = [Proxy new];
    g_proxy->target = g_sinks[0];
    g_inv = [[NSInvocation invocationWithMethodSignature:[g_sinks[0] methodSignatureForSelector:@selector(add:to:)]] retain];
    int a = 1, b = 2;
    [g_inv setSelector:@selector(add:to:)];
    [g_inv setTarget:g_sinks[0]];
    [g_inv setArgument:&a atIndex:2];
    [g_inv setArgument:&b atIndex:3];
    return 0;
}
unsigned bench_post(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    NSNotification *note = [NSNotification notificationWithName:@"B" object:nil];
    for (unsigned i = 0; i < n; i++) [[NSNotificationCenter defaultCenter] postNotification:note];
    objc_autoreleasePoolPop(pool);
    return g_sinks[0]->hits;
}
unsigned bench_direct_100(unsigned n) {
    for (unsigned i = 0; i < n; i++)
        for (int k = 0; k < 100; k++) [g_sinks[k] note:nil];
    return g_sinks[0]->hits;
}
unsigned bench_invoke(unsigned n) {
    for (unsigned i = 0; i < n; i++) [g_inv invoke];
    return 0;
}
unsigned bench_forward(unsigned n) {
    void *pool = objc_autoreleasePoolPush();
    for (unsigned i = 0; i < n; i++) g_sink = [g_proxy add:1 to:2];
    objc_autoreleasePoolPop(pool);
    return 0;
}
unsigned bench_direct(unsigned n) {
    for (unsigned i = 0; i < n; i++) g_sink = [g_sinks[0] add:1 to:2];
    return 0;
}
int main(void) { return 0; }
