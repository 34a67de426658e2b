/* sendAction:to:forEvent: through the shared application of a launched app: the application
   sends the action to a non-nil target with the sender and the event, and for nil to the first
   responder up the chain that answers it, here the delegate, which is a responder. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static id marker;

@interface AppDelegate : UIResponder <UIApplicationDelegate>
@end

@implementation AppDelegate
- (void)hit:(id)sender event:(id)event {
    printf("hit: sender is the control %d, event is the marker %d\n", [sender isKindOfClass:[UIControl class]],
           event == marker);
}
- (BOOL)application:(id)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    marker = [[NSObject alloc] init];
    UIControl *control = [[UIControl alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [control sendAction:@selector(hit:event:) to:self forEvent:marker];
    [control sendAction:@selector(hit:event:) to:nil forEvent:marker];
    printf("nil target: sent up the chain\n");
    [control release];
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, NSStringFromClass([AppDelegate class]));
    [pool drain];
    return status;
}
