/* The idle run of the GLKit figure: a window whose only GLKView has no context and asked to be
   drawn, left alone for IDLE_SECONDS before the app exits. */
#import <UIKit/UIKit.h>
#import <GLKit/GLKit.h>
#include <stdlib.h>

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    GLKView *view = [[GLKView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window addSubview:view];
    [window makeKeyAndVisible];
    [view setNeedsDisplay];
    [self performSelector:@selector(finish) withObject:nil afterDelay:IDLE_SECONDS];
}
- (void)finish {
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
