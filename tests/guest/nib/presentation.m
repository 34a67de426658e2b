/* Presentation and containment: the appearance messages in order, completions after the call
   returns, a second present ignored, the A-B-C dismissal, placement with and without the status
   bar inset, children added twice and moved, and the refused cycles. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface UIViewController (Presenting)
- (void)presentModalViewController:(UIViewController *)c animated:(BOOL)animated;
- (void)presentViewController:(UIViewController *)c animated:(BOOL)animated completion:(void (^)(void))done;
- (void)dismissModalViewControllerAnimated:(BOOL)animated;
- (void)dismissViewControllerAnimated:(BOOL)animated completion:(void (^)(void))done;
- (UIViewController *)presentedViewController;
- (UIViewController *)presentingViewController;
- (UIViewController *)parentViewController;
- (void)addChildViewController:(UIViewController *)child;
- (void)removeFromParentViewController;
- (NSArray *)childViewControllers;
@end

@interface Logged : UIViewController {
@public
    const char *name;
}
@end
@implementation Logged
- (void)viewWillAppear:(BOOL)a { printf("  %s viewWillAppear: %d\n", name, a); }
- (void)viewDidAppear:(BOOL)a { printf("  %s viewDidAppear: %d\n", name, a); }
- (void)viewWillDisappear:(BOOL)a { printf("  %s viewWillDisappear: %d\n", name, a); }
- (void)viewDidDisappear:(BOOL)a { printf("  %s viewDidDisappear: %d\n", name, a); }
- (void)willMoveToParentViewController:(UIViewController *)p { printf("  %s willMove to %s\n", name, p ? ((Logged *)p)->name : "nil"); }
- (void)didMoveToParentViewController:(UIViewController *)p { printf("  %s didMove to %s\n", name, p ? ((Logged *)p)->name : "nil"); }
@end

static Logged *make(const char *name) {
    Logged *c = [[Logged alloc] init];
    c->name = name;
    return c;
}
static void turn(void) { [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.01]]; }
static void frame_of(const char *label, UIViewController *c) {
    CGRect f = [[c view] frame];
    printf("%s: (%g, %g, %g, %g)\n", label, f.origin.x, f.origin.y, f.size.width, f.size.height);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];
    Logged *a = make("A"), *b = make("B"), *c = make("C"), *d = make("D");

    printf("A presents B:\n");
    [a presentViewController:b animated:YES completion:^{ printf("  completion of B's present\n"); }];
    printf("  present returned; B in the key window %d, presenting A %d\n", [[b view] superview] == window,
           [b presentingViewController] == a);
    turn();
    frame_of("B placed with the status bar", b);
    printf("A presents D while B is shown:\n");
    [a presentViewController:d animated:NO completion:^{ printf("  must not run\n"); }];
    turn();
    printf("  presented is still B %d, D retain count %u\n", [a presentedViewController] == b, (unsigned)[d retainCount]);
    printf("B presents A (a cycle):\n");
    [b presentModalViewController:a animated:NO];
    printf("  B presents %s\n", [b presentedViewController] ? "something" : "nothing");
    [c setWantsFullScreenLayout:YES];
    printf("B presents C:\n");
    [b presentModalViewController:c animated:NO];
    frame_of("C placed full screen", c);
    printf("A dismisses with YES:\n");
    [a dismissViewControllerAnimated:YES completion:^{ printf("  completion of the dismissal\n"); }];
    printf("  dismiss returned; B in a window %d, C in a window %d\n", [[b view] superview] != nil, [[c view] superview] != nil);
    turn();
    printf("A dismisses again (nothing shown):\n");
    [a dismissViewControllerAnimated:NO completion:^{ printf("  must not run\n"); }];
    turn();

    printf("containment:\n");
    Logged *p = make("P"), *q = make("Q"), *kid = make("K");
    [p addChildViewController:kid];
    [p addChildViewController:kid];
    unsigned held = (unsigned)[kid retainCount];
    printf("  children of P %u, K's parent is P %d\n", (unsigned)[[p childViewControllers] count], [kid parentViewController] == p);
    held = (unsigned)[kid retainCount];
    [q addChildViewController:kid];
    unsigned after = (unsigned)[kid retainCount];
    printf("  moved: P %u, Q %u, K's parent is Q %d, retain count kept %d\n", (unsigned)[[p childViewControllers] count],
           (unsigned)[[q childViewControllers] count], [kid parentViewController] == q, after == held);
    [kid addChildViewController:q];
    printf("  K adds its parent Q: K has %u children, Q's parent %s\n", (unsigned)[[kid childViewControllers] count],
           [q parentViewController] ? "set" : "nil");
    [kid removeFromParentViewController];
    printf("  removed: Q %u, K's parent %s\n", (unsigned)[[q childViewControllers] count], [kid parentViewController] ? "set" : "nil");
    [pool release];
    return 0;
}
