/* The trace line of every target-action timer: the interval in its shortest form. */
#import <Foundation/Foundation.h>

@interface Sink : NSObject
- (void)tick:(NSTimer *)t;
@end
@implementation Sink
- (void)tick:(NSTimer *)t {
}
@end

int main(void) {
    @autoreleasepool {
        Sink *s = [[Sink alloc] init];
        [NSTimer timerWithTimeInterval:1.0 target:s selector:@selector(tick:) userInfo:nil repeats:NO];
        [NSTimer timerWithTimeInterval:0.1 target:s selector:@selector(tick:) userInfo:nil repeats:YES];
        [NSTimer timerWithTimeInterval:-2.5 target:s selector:@selector(tick:) userInfo:nil repeats:NO];
        [s release];
    }
    return 0;
}
