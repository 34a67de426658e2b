/* A root controller placed in a window for the saved landscape orientation 3 (the orientation
   file is seeded before launch), a controller that refuses it placed in portrait, and the old
   root's view leaving the window when the root is replaced. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

@interface Turning : UIViewController
@end
@implementation Turning
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o { return YES; }
- (void)viewWillAppear:(BOOL)a { printf("  Turning viewWillAppear: %d\n", a); }
- (void)viewDidAppear:(BOOL)a { printf("  Turning viewDidAppear: %d\n", a); }
@end
@interface Refusing : UIViewController
@end
@implementation Refusing
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o { return o == UIInterfaceOrientationPortrait; }
- (void)viewWillAppear:(BOOL)a { printf("  Refusing viewWillAppear: %d\n", a); }
- (void)viewDidAppear:(BOOL)a { printf("  Refusing viewDidAppear: %d\n", a); }
@end

static double r(double x) { return fabs(x) < 1e-6 ? 0 : x; }
static void placed(const char *label, UIViewController *c) {
    UIView *v = [c view];
    CGRect b = [v bounds];
    CGPoint p = [v center];
    CGAffineTransform t = [v transform];
    printf("%s: orientation %d, bounds (%g, %g, %g, %g), center (%g, %g), transform (%g, %g, %g, %g)\n", label,
           (int)[c interfaceOrientation], b.origin.x, b.origin.y, b.size.width, b.size.height, p.x, p.y, r(t.a),
           r(t.b), r(t.c), r(t.d));
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)finish:(NSTimer *)timer { exit(0); }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];
    Turning *turning = [[Turning alloc] init];
    printf("root: Turning\n");
    [window setRootViewController:turning];
    placed("accepted orientation 3", turning);
    Refusing *refusing = [[Refusing alloc] init];
    printf("root: Refusing\n");
    [window setRootViewController:refusing];
    placed("refused orientation 3", refusing);
    printf("old root's view in the window: %d, new one's: %d, subviews %u\n", [[turning view] superview] != nil,
           [[refusing view] superview] == window, (unsigned)[[window subviews] count]);
    printf("old root released by the window: %d\n", (int)[turning retainCount]);
    [NSTimer scheduledTimerWithTimeInterval:0.05 target:self selector:@selector(finish:) userInfo:nil repeats:NO];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool release];
    return status;
}
