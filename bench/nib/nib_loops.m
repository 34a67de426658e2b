/* The loop the nib benchmark times from the host: n loads of Views.nib owned by a sink whose
   item outlet every view is connected to. */
#import <Foundation/Foundation.h>

void *objc_autoreleasePoolPush(void);
void objc_autoreleasePoolPop(void *pool);

@interface Sink : NSObject {
@public
    unsigned items;
}
@end
@implementation Sink
- (void)setItem:(id)item { items += item != nil; }
@end

volatile unsigned g_sink;

unsigned bench_load(unsigned n) {
    Sink *sink = [[Sink alloc] init];
    for (unsigned i = 0; i < n; i++) {
        void *pool = objc_autoreleasePoolPush();
        g_sink += (unsigned)[[[NSBundle mainBundle] loadNibNamed:@"Views" owner:sink options:nil] count];
        objc_autoreleasePoolPop(pool);
    }
    g_sink += sink->items;
    [sink release];
    return g_sink;
}
int main(void) { return 0; }
