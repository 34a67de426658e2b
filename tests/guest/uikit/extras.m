/* The less central UIKit methods inside UIApplicationMain: view accessibility and flags, the
   constraint entry points seen by the layout pass, subview insertion, rectangle conversion, window
   levels ordering the window list, the screen mode and brightness, the application's status bar
   style and background tasks, view controller, scroll view and cell extras. One line per case. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char layout_log[256];

static void show_rect(const char *name, CGRect r) {
    printf("%s: (%g, %g, %g, %g)\n", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

/* Logs its constraint update and layout passes into layout_log. */
@interface LayoutLogView : UIView
@end
@implementation LayoutLogView
- (void)updateConstraints { strcat(layout_log, " update"); }
- (void)layoutSubviews { strcat(layout_log, " layout"); }
@end

/* Tells when it is freed. */
@interface DeallocLogView : UIView
@end
@implementation DeallocLogView
- (void)dealloc {
    printf("dealloc of the view tagged %ld\n", (long)[self tag]);
    [super dealloc];
}
@end

static void show_tags(const char *name, UIView *parent) {
    printf("%s:", name);
    for (UIView *v in [parent subviews]) printf(" %ld", (long)[v tag]);
    printf("\n");
}

static UIView *tagged(Class cls, NSInteger tag) {
    UIView *v = [[cls alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [v setTag:tag];
    return v;
}

/* A controller whose override of setEditing:animated: logs and forwards to UIKit's. */
@interface Editable : UIViewController
@end
@implementation Editable
- (void)setEditing:(BOOL)editing animated:(BOOL)animated {
    printf(" override(%d, %d)", editing, animated);
    [super setEditing:editing animated:animated];
}
@end


/* Containment, as the platform declares it. */
@interface UIViewController (Containment)
- (void)addChildViewController:(UIViewController *)child;
- (void)removeFromParentViewController;
- (void)willMoveToParentViewController:(UIViewController *)parent;
- (void)didMoveToParentViewController:(UIViewController *)parent;
- (void)setModalPresentationStyle:(NSInteger)style;
@end

/* A controller that logs its layout hooks and whether it is moving, as it is told. */
static char controller_log[256];
static int transition_completed = -1;
@interface HookedController : UIViewController
@end
@implementation HookedController
- (void)viewWillLayoutSubviews { strcat(controller_log, " willLayout"); }
- (void)viewDidLayoutSubviews { strcat(controller_log, " didLayout"); }
- (void)willMoveToParentViewController:(UIViewController *)parent {
    [super willMoveToParentViewController:parent];
    strcat(controller_log, parent ? " willMove(parent)" : " willMove(nil)");
}
- (void)didMoveToParentViewController:(UIViewController *)parent {
    char b[64];
    snprintf(b, sizeof b, " didMove(%s, moving to %d)", parent ? "parent" : "nil", [self isMovingToParentViewController]);
    strcat(controller_log, b);
    [super didMoveToParentViewController:parent];
}
@end

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
    LayoutLogView *constrained, *plain;
}
@end

@implementation Delegate
- (void)accessibility {
    UIButton *button = [[UIButton alloc] initWithFrame:CGRectZero];
    UIView *view = [[UIView alloc] initWithFrame:CGRectZero];
    UILabel *label = [[UILabel alloc] initWithFrame:CGRectZero];
    printf("isAccessibilityElement unset: button %d, view %d, label %d\n", [button isAccessibilityElement],
           [view isAccessibilityElement], [label isAccessibilityElement]);
    [label setIsAccessibilityElement:NO];
    [view setIsAccessibilityElement:YES];
    printf("set: label NO %d, view YES %d\n", [label isAccessibilityElement], [view isAccessibilityElement]);

    NSMutableString *text = [NSMutableString stringWithString:@"Play"];
    printf("label before any setter: %p\n", (void *)[view accessibilityLabel]);
    [view setAccessibilityLabel:text];
    [text appendString:@"ed"];
    printf("label after the string changed: %s (a copy %d)\n", [[view accessibilityLabel] UTF8String],
           [view accessibilityLabel] != text);
    [view setAccessibilityLabel:nil];
    [view setAccessibilityHint:@"Starts it"];
    [view setAccessibilityValue:@"3"];
    [view setAccessibilityIdentifier:@"play-button"];
    printf("label nil %d, hint %s, value %s, identifier %s\n", [view accessibilityLabel] == nil,
           [[view accessibilityHint] UTF8String], [[view accessibilityValue] UTF8String],
           [[view accessibilityIdentifier] UTF8String]);
    printf("traits before %llx, ", (unsigned long long)[view accessibilityTraits]);
    [view setAccessibilityTraits:0x0000000300000005ULL];
    printf("after %llx\n", (unsigned long long)[view accessibilityTraits]);

    printf("flags fresh: clears %d, exclusive %d, translates %d\n", [view clearsContextBeforeDrawing],
           [view isExclusiveTouch], [view translatesAutoresizingMaskIntoConstraints]);
    [view setClearsContextBeforeDrawing:NO];
    [view setExclusiveTouch:YES];
    [view setTranslatesAutoresizingMaskIntoConstraints:NO];
    printf("flags set: clears %d, exclusive %d, translates %d\n", [view clearsContextBeforeDrawing],
           [view isExclusiveTouch], [view translatesAutoresizingMaskIntoConstraints]);
    [button release];
    [view release];
    [label release];
}

- (void)insertions {
    /* The subviews arrays hold their views until this pool goes. */
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UIView *parent = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    UIView *a = tagged([DeallocLogView class], 1), *b = tagged([DeallocLogView class], 2);
    [parent addSubview:a];
    [parent addSubview:b];
    [a release];
    [b release];
    [parent insertSubview:b belowSubview:a];
    show_tags("an existing subview inserted below its sibling (no dealloc)", parent);
    UIView *stranger = tagged([UIView class], 9), *c = tagged([UIView class], 3), *d = tagged([UIView class], 4);
    [parent insertSubview:c aboveSubview:stranger];
    show_tags("above a stranger: appended", parent);
    [parent insertSubview:d aboveSubview:b];
    show_tags("above the first", parent);
    [parent insertSubview:a aboveSubview:a];
    show_tags("a view above itself: nothing", parent);
    [parent insertSubview:d belowSubview:c];
    show_tags("a subview moved below the last", parent);
    [pool drain];
    printf("retain count of the moved view: %lu\n", (unsigned long)[d retainCount]);
    [c release];
    [d release];
    [stranger release];
    [parent release];
}

- (void)conversions {
    UIView *box = [[UIView alloc] initWithFrame:CGRectMake(10, 20, 100, 100)];
    [window addSubview:box];
    UIView *scaled = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 40, 20)];
    [scaled setCenter:CGPointMake(50, 50)];
    [scaled setTransform:CGAffineTransformMakeScale(2, 2)];
    UIView *turned = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 40, 20)];
    [turned setCenter:CGPointMake(50, 50)];
    [turned setTransform:CGAffineTransformMake(0, 1, -1, 0, 0, 0)];
    [box addSubview:scaled];
    [box addSubview:turned];
    show_rect("from a scaled view", [box convertRect:CGRectMake(0, 0, 10, 5) fromView:scaled]);
    show_rect("from a turned view", [box convertRect:CGRectMake(0, 0, 10, 5) fromView:turned]);
    show_rect("a NaN width: the first corner where the second is NaN", [box convertRect:CGRectMake(0, 0, NAN, 5) fromView:scaled]);
    show_rect("to the window", [scaled convertRect:CGRectMake(0, 0, 10, 5) toWindow:window]);
    [scaled release];
    [turned release];
    [box release];
}

- (void)windows:(UIApplication *)app {
    UIWindow *one = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    UIWindow *two = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [one setTag:1];
    [two setTag:2];
    [window setTag:0];
    [one makeKeyAndVisible];
    [two makeKeyAndVisible];
    printf("key: two %d, one %d; levels %g %g\n", [two isKeyWindow], [one isKeyWindow], [one windowLevel],
           [two windowLevel]);
    [one setWindowLevel:1.0];
    [two setWindowLevel:0.0];
    printf("levels 1 and 0:");
    for (UIWindow *w in [app windows]) printf(" %ld", (long)[w tag]);
    printf("\n");
    [window setWindowLevel:1.0];
    printf("the first window at 1 too, equal levels in list order:");
    for (UIWindow *w in [app windows]) printf(" %ld", (long)[w tag]);
    printf("\n");
    [window setScreen:[UIScreen mainScreen]];
    printf("setScreen: with the main screen accepted, level %g\n", [window windowLevel]);
    [window makeKeyAndVisible];
}

- (void)screen {
    UIScreen *screen = [UIScreen mainScreen];
    UIScreenMode *mode = [screen currentMode];
    CGSize size = [mode size];
    printf("mode: %g x %g, aspect %g, preferred same %d, permanent %d\n", size.width, size.height,
           [mode pixelAspectRatio], [screen preferredMode] == mode, [mode retainCount] == (NSUInteger)-1);
    NSArray *m1 = [screen availableModes], *m2 = [screen availableModes];
    printf("availableModes: new arrays %d, count %lu, holding the mode %d %d\n", m1 != m2, (unsigned long)[m1 count],
           [m1 objectAtIndex:0] == mode, [m2 objectAtIndex:0] == mode);
    [screen setCurrentMode:mode];
    NSObject *other = [[NSObject alloc] init];
    @try {
        [screen setCurrentMode:(UIScreenMode *)other];
        printf("no exception\n");
    } @catch (NSException *e) {
        printf("setCurrentMode: another object: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    [other release];
    printf("brightness before any call %g", [screen brightness]);
    [screen setBrightness:1.5];
    printf(", 1.5 gives %g", [screen brightness]);
    [screen setBrightness:-1];
    printf(", -1 gives %g", [screen brightness]);
    [screen setBrightness:0.25];
    printf(", 0.25 gives %g; mirrored %p\n", [screen brightness], (void *)[screen mirroredScreen]);
}

- (void)application:(UIApplication *)app {
    printf("shake to edit %d", [app applicationSupportsShakeToEdit]);
    [app setApplicationSupportsShakeToEdit:NO];
    printf(", set NO %d; style %ld", [app applicationSupportsShakeToEdit], (long)[app statusBarStyle]);
    [app setStatusBarStyle:1];
    printf(", set 1 %ld", (long)[app statusBarStyle]);
    [app setStatusBarStyle:2 animated:YES];
    printf(", animated 2 %ld\n", (long)[app statusBarStyle]);
    printf("network indicator %d", [app isNetworkActivityIndicatorVisible]);
    [app setNetworkActivityIndicatorVisible:YES];
    printf(", shown %d; remote types %lu\n", [app isNetworkActivityIndicatorVisible],
           (unsigned long)[app enabledRemoteNotificationTypes]);
    [app unregisterForRemoteNotifications];
    UIBackgroundTaskIdentifier t1 = [app beginBackgroundTaskWithExpirationHandler:^{ printf("handler called\n"); }];
    UIBackgroundTaskIdentifier t2 = [app beginBackgroundTaskWithExpirationHandler:nil];
    [app endBackgroundTask:5];
    [app endBackgroundTask:t1];
    UIBackgroundTaskIdentifier t3 = [app beginBackgroundTaskWithExpirationHandler:nil];
    printf("background tasks %lu %lu, after ending 5 and 1: %lu; remaining %.17g\n", (unsigned long)t1,
           (unsigned long)t2, (unsigned long)t3, [app backgroundTimeRemaining]);
}

/* The edit button's touch, sent the way a bar's touch sends it, reaching the app's override. */
- (void)editButton {
    Editable *ed = [[Editable alloc] init];
    UIBarButtonItem *edit = [ed editButtonItem];
    printf("edit button: one item %d, title %s, style %ld, target the controller %d", [ed editButtonItem] == edit,
           [[edit title] UTF8String], (long)[edit style], [edit target] == ed);
    for (int i = 0; i < 2; i++) {
        printf("; touch:");
        [[UIApplication sharedApplication] sendAction:[edit action] to:[edit target] from:edit forEvent:nil];
        printf(" editing %d, title %s, style %ld", [ed isEditing], [[edit title] UTF8String], (long)[edit style]);
    }
    [ed setEditing:YES];
    printf("; setEditing:YES: title %s\n", [[edit title] UTF8String]);
    Editable *other = [[Editable alloc] init];
    printf("another controller's item: its own %d, title %s\n", [other editButtonItem] != edit,
           [[[other editButtonItem] title] UTF8String]);
    [other release];
    [edit retain];
    [ed release];
    printf("the controller freed: the item kept by it let go, count %lu\n", (unsigned long)[edit retainCount]);
    [edit release];
}

- (void)controllerMembers {
    HookedController *parent = [[HookedController alloc] init];
    HookedController *a = [[HookedController alloc] init], *b = [[HookedController alloc] init];
    printf("controller flags: context %d, transition style %d, modal in popover %d, forwards %d, keeps keyboard %d",
           [parent definesPresentationContext], [parent providesPresentationContextTransitionStyle],
           [parent isModalInPopover], [parent automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers],
           [parent disablesAutomaticKeyboardDismissal]);
    [parent setDefinesPresentationContext:YES];
    [parent setProvidesPresentationContextTransitionStyle:YES];
    [parent setModalInPopover:YES];
    [parent setModalPresentationStyle:2];
    printf("; set %d %d %d, form sheet keeps keyboard %d\n", [parent definesPresentationContext],
           [parent providesPresentationContextTransitionStyle], [parent isModalInPopover],
           [parent disablesAutomaticKeyboardDismissal]);
    printf("rotating views outside containers: header %s, footer %s\n", [parent rotatingHeaderView] ? "set" : "nil",
           [parent rotatingFooterView] ? "set" : "nil");
    UIViewController *root = [[[UIViewController alloc] init] autorelease];
    UINavigationController *nav = [[UINavigationController alloc] initWithRootViewController:root];
    printf("in a navigation controller: header is its bar %d\n", [root rotatingHeaderView] == [nav navigationBar]);
    [nav release];

    controller_log[0] = 0;
    [parent addChildViewController:a];
    printf("added: moving to %d, from %d;", [a isMovingToParentViewController], [a isMovingFromParentViewController]);
    [a didMoveToParentViewController:parent];
    printf(" after didMove %d:%s\n", [a isMovingToParentViewController], controller_log);
    controller_log[0] = 0;
    [a willMoveToParentViewController:nil];
    printf("leaving: moving from %d;", [a isMovingFromParentViewController]);
    [a removeFromParentViewController];
    printf(" removed %d:%s\n", [a isMovingFromParentViewController], controller_log);

    controller_log[0] = 0;
    [[parent view] setNeedsLayout];
    [[parent view] layoutIfNeeded];
    printf("layout pass of the controller's view:%s\n", controller_log);

    [parent addChildViewController:a];
    [parent addChildViewController:b];
    [[parent view] addSubview:[a view]];
    [[a view] setFrame:CGRectMake(5, 6, 70, 80)];
    __block int animated = 0;
    [parent transitionFromViewController:a toViewController:b duration:0 options:0
                              animations:^{ animated++; }
                              completion:^(BOOL finished) { transition_completed = finished; }];
    CGRect f = [[b view] frame];
    printf("transition: old view out %d, new view in %d at %g %g %g %g, animations ran %d\n",
           [[a view] superview] == nil, [[b view] superview] == [parent view], f.origin.x, f.origin.y, f.size.width,
           f.size.height, animated);
    HookedController *stranger = [[HookedController alloc] init];
    @try {
        [parent transitionFromViewController:a toViewController:stranger duration:0 options:0 animations:nil completion:nil];
        printf("transition to a stranger: no exception\n");
    } @catch (NSException *e) {
        printf("transition to a stranger: %s\n", [[e name] UTF8String]);
    }
    @try {
        [parent performSegueWithIdentifier:@"Next" sender:nil];
        printf("segue: no exception\n");
    } @catch (NSException *e) {
        printf("segue: %s, names it %d\n", [[e name] UTF8String], [[e reason] rangeOfString:@"'Next'"].location != NSNotFound);
    }
    [stranger release];
    [a release];
    [b release];
    [parent release];
}
- (void)controllers {
    UIViewController *vc = [[UIViewController alloc] initWithNibName:@"Panel" bundle:nil];
    CGSize s = [vc contentSizeForViewInPopover];
    printf("popover size %g x %g", s.width, s.height);
    [vc setContentSizeForViewInPopover:CGSizeMake(200, 300)];
    s = [vc contentSizeForViewInPopover];
    printf(", set %g x %g\n", s.width, s.height);
    UIBarButtonItem *item = [[UIBarButtonItem alloc] initWithTitle:@"Go" style:0 target:nil action:NULL];
    NSMutableArray *items = [NSMutableArray arrayWithObject:item];
    printf("toolbar items before %p", (void *)[vc toolbarItems]);
    [vc setToolbarItems:items];
    [items addObject:item];
    printf(", kept without a navigation controller: %lu (a copy %d)\n", (unsigned long)[[vc toolbarItems] count],
           [vc toolbarItems] != items);
    UIViewController *top = [[UIViewController alloc] init];
    UINavigationController *nav = [[UINavigationController alloc] initWithRootViewController:vc];
    [nav pushViewController:top animated:NO];
    [vc setToolbarItems:items animated:NO];
    printf("not the top: stored %lu, toolbar %lu", (unsigned long)[[vc toolbarItems] count],
           (unsigned long)[[[nav toolbar] items] count]);
    [top setToolbarItems:[NSArray arrayWithObject:item]];
    printf("; the top: toolbar %lu, its item %d\n", (unsigned long)[[[nav toolbar] items] count],
           [[[nav toolbar] items] lastObject] == item);
    printf("nibName %s, of init %p, nibBundle the main bundle %d\n", [[vc nibName] UTF8String],
           (void *)[top nibName], [vc nibBundle] == [NSBundle mainBundle]);
    [nav release];
    [top release];
    [vc release];
    [item release];

    UIScrollView *scroll = [[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 50, 50)];
    UIEdgeInsets in = [scroll scrollIndicatorInsets];
    printf("indicator insets %g %g %g %g", in.top, in.left, in.bottom, in.right);
    [scroll setScrollIndicatorInsets:UIEdgeInsetsMake(1, 2, 3, 4)];
    in = [scroll scrollIndicatorInsets];
    printf(", set %g %g %g %g\n", in.top, in.left, in.bottom, in.right);
    printf("indicator style %ld", (long)[scroll indicatorStyle]);
    [scroll setIndicatorStyle:UIScrollViewIndicatorStyleWhite];
    printf(", set %ld\n", (long)[scroll indicatorStyle]);
    [scroll release];
    UITableViewCell *cell = [[UITableViewCell alloc] initWithStyle:0 reuseIdentifier:nil];
    printf("accessory action %p", (void *)[cell accessoryAction]);
    [cell setAccessoryAction:@selector(tapped:)];
    printf(", set %s\n", sel_getName([cell accessoryAction]));
    [cell release];
}

- (void)applicationDidFinishLaunching:(UIApplication *)app {
    window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    [window makeKeyAndVisible];
    [self accessibility];
    constrained = [[LayoutLogView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    plain = [[LayoutLogView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [window addSubview:constrained];
    [window addSubview:plain];
    [constrained setNeedsUpdateConstraints];
    [self insertions];
    [self conversions];
    [self windows:app];
    [self screen];
    [self application:app];
    [self controllers];
    [self editButton];
    [self controllerMembers];
    /* From the next run-loop turn, so that a frame tick (and its layout pass) comes between. */
    [self performSelector:@selector(soon) withObject:nil afterDelay:0];
}
- (void)soon {
    [self performSelector:@selector(later) withObject:nil afterDelay:0.1];
}
- (void)later {
    printf("transition completion after its duration: finished %d\n", transition_completed);
    printf("setNeedsUpdateConstraints on the first of two new views, then the layout pass:%s\n", layout_log);
    layout_log[0] = 0;
    [plain invalidateIntrinsicContentSize];
    [self performSelector:@selector(end) withObject:nil afterDelay:0.1];
}
- (void)end {
    printf("invalidateIntrinsicContentSize of the second, then the layout pass:%s\n", layout_log);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
