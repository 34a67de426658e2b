/* Launch and placement of an app of the nib era that adds its controller's view straight to the
   window: the first layout before the first timer, the view placed below the status bar, a second
   controller's view left where it is, the default view of a controller without a nib, and a
   presented landscape-only controller that leaves the device in portrait. With
   LANDSCAPE_ONLY the controller accepts only landscape and the status bar is hidden: the device
   turns, with the rotation callbacks, and the view fills the turned screen; with AS_ROOT as well the
   controller is the window's root (the status bar shown) and turns the device the same way. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static double r(double x) { return fabs(x) < 1e-3 ? 0 : x; }
static void placed(const char *label, UIView *v) {
    CGRect f = [v frame], b = [v bounds];
    CGPoint p = [v center];
    CGAffineTransform t = [v transform];
    printf("%s: frame (%g, %g, %g, %g), bounds (%g, %g, %g, %g), center (%g, %g), transform (%g, %g, %g, %g)\n",
           label, r(f.origin.x), r(f.origin.y), f.size.width, f.size.height, b.origin.x, b.origin.y, b.size.width,
           b.size.height, p.x, p.y, r(t.a), r(t.b), r(t.c), r(t.d));
}

static int laid_out;
@interface Probe : UIView
@end
@implementation Probe
- (void)layoutSubviews {
    CGRect b = [[self superview] bounds];
    printf("layoutSubviews (superview %g x %g)\n", b.size.width, b.size.height);
    laid_out = 1;
}
@end

#include "ticker.h"

@interface Placed : UIViewController
@end
@implementation Placed
#ifdef LANDSCAPE_ONLY
- (void)loadView {
    UIView *v = [[UIView alloc] initWithFrame:[[UIScreen mainScreen] applicationFrame]];
    [self setView:v];
    [v release];
}
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o {
    printf("shouldAutorotateToInterfaceOrientation: %d\n", (int)o);
    return o == UIInterfaceOrientationLandscapeRight || o == UIInterfaceOrientationLandscapeLeft;
}
#endif
- (void)willRotateToInterfaceOrientation:(UIInterfaceOrientation)o duration:(NSTimeInterval)d {
    CGRect b = [[self view] bounds];
    printf("willRotateToInterfaceOrientation: %d duration: %g (view %g x %g)\n", (int)o, d, b.size.width,
           b.size.height);
}
- (void)didRotateFromInterfaceOrientation:(UIInterfaceOrientation)o {
    CGRect b = [[self view] bounds];
    printf("didRotateFromInterfaceOrientation: %d (view %g x %g)\n", (int)o, b.size.width, b.size.height);
}
- (void)viewWillAppear:(BOOL)a { printf("viewWillAppear: %d\n", a); }
@end

@interface LandscapeOnly : UIViewController
@end
@implementation LandscapeOnly
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o {
    printf("presented: shouldAutorotateToInterfaceOrientation: %d\n", (int)o);
    return o == UIInterfaceOrientationLandscapeRight || o == UIInterfaceOrientationLandscapeLeft;
}
- (void)willRotateToInterfaceOrientation:(UIInterfaceOrientation)o duration:(NSTimeInterval)d {
    printf("presented: willRotateToInterfaceOrientation: %d\n", (int)o);
}
@end

@interface Plain : UIViewController
@end
@implementation Plain
- (void)viewDidLoad { placed("default view in viewDidLoad", [self view]); }
@end

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)firstTimer:(NSTimer *)timer { printf("interval-0 timer: laid out before it %d\n", laid_out); }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window setBackgroundColor:[UIColor greenColor]];
#ifdef LANDSCAPE_ONLY
    Placed *c = [[Placed alloc] init];
#else
    Placed *c = [[Placed alloc] initWithNibName:@"Placed" bundle:nil];
#endif
    UIView *v = [c view];
    [v setBackgroundColor:[UIColor redColor]];
    placed("before it is placed", v);
    Probe *probe = [[Probe alloc] initWithFrame:CGRectMake(0, 0, 40, 20)];
    [probe setBackgroundColor:[UIColor blueColor]];
    [v addSubview:probe];
    [probe release];
#ifdef AS_ROOT
    [window setRootViewController:c];
#else
    [window addSubview:v];
#endif
    placed("placed in the window", v);
    printf("controller orientation %d, status bar orientation %d, root view controller %s\n",
           (int)[c interfaceOrientation], (int)[application statusBarOrientation],
           [window rootViewController] ? "set" : "nil");
#ifndef LANDSCAPE_ONLY
    Plain *second = [[Plain alloc] init];
    [[second view] setFrame:CGRectMake(0, 0, 100, 100)];
    [window addSubview:[second view]];
    placed("a second controller's view", [second view]);
    LandscapeOnly *shown = [[LandscapeOnly alloc] init];
    [c presentModalViewController:shown animated:NO];
    printf("presented landscape-only controller: orientation %d, status bar orientation %d\n",
           (int)[shown interfaceOrientation], (int)[application statusBarOrientation]);
    placed("its view", [shown view]);
    [c dismissModalViewControllerAnimated:NO];
    [shown release];
#endif
    Ticker *ticker = [[Ticker alloc] initWithFrame:CGRectMake(300, 0, 1, 1)];
    [window addSubview:ticker];
    [ticker release];
    [window makeKeyAndVisible];
    [NSTimer scheduledTimerWithTimeInterval:0 target:self selector:@selector(firstTimer:) userInfo:nil repeats:NO];
    printf("launched\n");
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool release];
    return status;
}
