/* Loops the controls benchmark times from the host. */
#import <UIKit/UIKit.h>

@interface Counter : NSObject {
@public
    unsigned hits;
}
- (void)ping:(id)sender;
@end
@implementation Counter
- (void)ping:(id)sender { hits++; }
@end

/* sendActionsForControlEvents: reaching one registered action, n times. */
unsigned bench_send_actions(unsigned n) {
    Counter *c = [[Counter alloc] init];
    UIControl *control = [[UIControl alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [control addTarget:c action:@selector(ping:) forControlEvents:UIControlEventTouchUpInside];
    for (unsigned i = 0; i < n; i++) [control sendActionsForControlEvents:UIControlEventTouchUpInside];
    unsigned hits = c->hits;
    [control release];
    [c release];
    return hits;
}

/* The same action sent directly, n times. */
unsigned bench_direct(unsigned n) {
    Counter *c = [[Counter alloc] init];
    for (unsigned i = 0; i < n; i++) [c ping:nil];
    unsigned hits = c->hits;
    [c release];
    return hits;
}

/* A colour made and autoreleased, n times, the pool drained every 100. */
unsigned bench_color(unsigned n) {
    for (unsigned i = 0; i < n; i += 100) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (unsigned k = 0; k < 100; k++) [UIColor colorWithRed:0.1f green:0.2f blue:0.3f alpha:1];
        [pool release];
    }
    return n;
}

/* The same with a bare object. */
unsigned bench_object(unsigned n) {
    for (unsigned i = 0; i < n; i += 100) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        for (unsigned k = 0; k < 100; k++) [[[NSObject alloc] init] autorelease];
        [pool release];
    }
    return n;
}

/* A 20-character label drawn into a scale-2 image context, n times. */
unsigned bench_label(unsigned n) {
    UILabel *label = [[UILabel alloc] initWithFrame:CGRectMake(0, 0, 200, 30)];
    [label setText:@"Twenty characters ok"];
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(200, 30), NO, 2);
    for (unsigned i = 0; i < n; i++) [label drawRect:CGRectMake(0, 0, 200, 30)];
    UIGraphicsEndImageContext();
    [label release];
    return n;
}

int main(void) { return 0; }
