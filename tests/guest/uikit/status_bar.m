/* The status bar's frame in the interface orientation the app started in (from a seeded
   orientation file), after setStatusBarOrientation: (with the application frame, which leaves out
   the bar's strip on the side where the bar now lies), and hidden; the screen mode's size. Run in
   every orientation, and on the iPad. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static void show_frame(const char *name, CGRect r) {
    printf("%s: (%g, %g, %g, %g)\n", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGSize mode = [[[UIScreen mainScreen] currentMode] size];
    printf("screen mode %g x %g\n", mode.width, mode.height);
    show_frame("status bar", [app statusBarFrame]);
    [app setStatusBarOrientation:UIInterfaceOrientationLandscapeRight];
    show_frame("after setStatusBarOrientation: landscape right", [app statusBarFrame]);
    show_frame("application frame", [[UIScreen mainScreen] applicationFrame]);
    printf("statusBarOrientation %ld\n", (long)[app statusBarOrientation]);
    [app setStatusBarHidden:YES];
    show_frame("hidden", [app statusBarFrame]);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
