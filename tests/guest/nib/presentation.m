/* Presentation and containment: the appearance messages in order, completions after the call
   returns, a second present ignored, the A-B-C dismissal, placement with and without the status
   bar inset, children added twice and moved, and the refused cycles; a full-screen presentation
   taking the presenter's view out of the window until the dismissal, and the sheets that keep it
   (on an iPad). Built once more with -DSHEETS_ONLY for an iPad app, which runs only the last. */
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

/* Tells where the root controller's view is when its appearance messages come. */
static UIWindow *window;
static UIViewController *root;
static const char *root_place(void) {
    NSUInteger at = [[window subviews] indexOfObject:[root view]];
    static char b[32];
    if (at == NSNotFound) return "out of the window";
    snprintf(b, sizeof b, "window subview %u", (unsigned)at);
    return b;
}
@interface Root : UIViewController
@end
@implementation Root
- (void)viewWillAppear:(BOOL)a { printf("  root viewWillAppear: its view %s\n", root_place()); }
- (void)viewDidDisappear:(BOOL)a { printf("  root viewDidDisappear: its view %s\n", root_place()); }
@end
@interface Cover : UIViewController
@end
@implementation Cover
- (void)viewDidAppear:(BOOL)a { printf("  cover viewDidAppear: the root's view %s\n", root_place()); }
- (void)viewWillDisappear:(BOOL)a { printf("  cover viewWillDisappear: the root's view %s\n", root_place()); }
@end

static void full_screen_and_sheets(void) {
    root = [[Root alloc] init];
    [window addSubview:[root view]];
    UIView *badge = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)] autorelease];
    [window addSubview:badge];
    printf("full screen (style 0):\n");
    Cover *cover = [[[Cover alloc] init] autorelease];
    [root presentModalViewController:cover animated:NO];
    printf("  presented: the root's view %s, the cover's in the window %d\n", root_place(),
           [[cover view] superview] == window);
    [root dismissModalViewControllerAnimated:NO];
    printf("  dismissed: the root's view %s, still behind the view after it %d\n", root_place(),
           [[window subviews] indexOfObject:badge] == [[window subviews] indexOfObject:[root view]] + 1);
    const char *names[] = {"page sheet (style 1)", "form sheet (style 2)"};
    for (int style = 1; style <= 2; style++) {
        Cover *sheet = [[[Cover alloc] init] autorelease];
        [sheet setModalPresentationStyle:style];
        printf("%s:\n", names[style - 1]);
        [root presentModalViewController:sheet animated:NO];
        printf("  presented: the root's view %s\n", root_place());
        [root dismissModalViewControllerAnimated:NO];
    }
    [[root view] removeFromSuperview];
    [badge removeFromSuperview];
}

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
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window makeKeyAndVisible];
#ifdef SHEETS_ONLY
    full_screen_and_sheets();
    [pool release];
    return 0;
#endif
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
    full_screen_and_sheets();
    [pool release];
    return 0;
}
