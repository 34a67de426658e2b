/* Navigation and tab bar controllers in a launched app: the messages around pushes, pops and
   selections (logged into one line per case), the frames of bars and content views, the
   superclass calls, autorotation. Built three more ways: -DCATEGORY (an app category on
   UIViewController under initWithNibName:bundle:), -DTAP (the back button tapped from the command
   line; the pop ends the app), -DPOPOVER (an iPhone app refused a popover), and run in landscape from a seeded orientation file. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "rects.h"

static char events[4096];
static void note(const char *fmt, const char *a, const char *b) {
    char part[256];
    snprintf(part, sizeof part, fmt, a, b);
    strncat(events, part, sizeof events - strlen(events) - 1);
}
static void show(const char *name) {
    printf("%s:%s\n", name, events);
    events[0] = 0;
}
static const char *frame(UIView *v) {
    static char b[4][64];
    static int n;
    char *s = b[n++ & 3];
    if (!v) return "none";
    CGRect f = v.frame;
    snprintf(s, 64, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return s;
}
/* A frame in the coordinates of another view (a content view within its navigation controller's). */
static const char *frame_in(UIView *v, UIView *in) { return rect_text([v convertRect:v.bounds toView:in]); }
static const char *yn(BOOL b) { return b ? "YES" : "NO"; }

/* A controller that logs its appearance messages and answers autorotation as told. */
@interface Logged : UIViewController
@property(nonatomic, assign) const char *name;
@property(nonatomic, assign) BOOL rotates;
@end
@implementation Logged
@synthesize name, rotates;
+ (Logged *)named:(const char *)n {
    Logged *c = [[[Logged alloc] initWithNibName:nil bundle:nil] autorelease];
    c.name = n;
    c.title = [NSString stringWithUTF8String:n];
    return c;
}
- (void)viewWillAppear:(BOOL)a { note(" %s.willAppear(%s)", name, a ? "1" : "0"); }
- (void)viewDidAppear:(BOOL)a { note(" %s.didAppear(%s)", name, a ? "1" : "0"); }
- (void)viewWillDisappear:(BOOL)a { note(" %s.willDisappear(%s)", name, a ? "1" : "0"); }
- (void)viewDidDisappear:(BOOL)a { note(" %s.didDisappear(%s)", name, a ? "1" : "0"); }
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o {
    note(" %s.asked%s", name, "");
    return rotates;
}
@end

/* The navigation and tab bar controllers' delegate. */
@interface Watcher : NSObject
@property(nonatomic, assign) BOOL refuse;
@end
@implementation Watcher
@synthesize refuse;
- (void)navigationController:(UINavigationController *)nc willShowViewController:(Logged *)c animated:(BOOL)a {
    note(" willShow(%s,%s)", c.name, a ? "1" : "0");
}
- (void)navigationController:(UINavigationController *)nc didShowViewController:(Logged *)c animated:(BOOL)a {
    note(" didShow(%s,%s)", c.name, a ? "1" : "0");
}
- (BOOL)tabBarController:(UITabBarController *)tc shouldSelectViewController:(Logged *)c {
    note(" shouldSelect(%s)%s", c.name, refuse ? "->NO" : "");
    return !refuse;
}
- (void)tabBar:(UITabBar *)bar didSelectItem:(UITabBarItem *)item {
    note(" tabBar:didSelectItem:(%s)%s", [item.title UTF8String], "");
}
- (void)tabBarController:(UITabBarController *)tc didSelectViewController:(Logged *)c {
    note(" didSelect(%s)%s", c.name, "");
}
@end

/* An app subclass: its initWithNibName:bundle: must not run under initWithRootViewController:,
   and its popViewControllerAnimated: runs for the back button. */
@interface AppNav : UINavigationController
@end
@implementation AppNav
- (id)initWithNibName:(NSString *)nib bundle:(NSBundle *)bundle {
    printf("AppNav initWithNibName:bundle: override ran\n");
    return [super initWithNibName:nib bundle:bundle];
}
- (UIViewController *)popViewControllerAnimated:(BOOL)animated {
    UIViewController *c = [super popViewControllerAnimated:animated];
    printf("AppNav popViewControllerAnimated:%d popped '%s'\n", animated, [c.title UTF8String]);
#ifdef TAP
    [[[UIApplication sharedApplication] delegate] performSelector:@selector(quit) withObject:nil afterDelay:0];
#endif
    return c;
}
@end

#ifdef CATEGORY
#pragma clang diagnostic ignored "-Wobjc-protocol-method-implementation"
@implementation UIViewController (AppInit)
- (id)initWithNibName:(NSString *)nib bundle:(NSBundle *)bundle {
    printf("the app's category initWithNibName:bundle: ran for %s\n", [NSStringFromClass([self class]) UTF8String]);
    return self;
}
@end
#endif

@interface NavDelegate : UIResponder <UIApplicationDelegate>
@property(nonatomic, retain) UIWindow *window;
@end
@implementation NavDelegate
@synthesize window;

- (void)superCalls {
    AppNav *nav = [[AppNav alloc] initWithRootViewController:[Logged named:"R"]];
    printf("initWithRootViewController: on the subclass: %lu controller(s), no override line above\n",
           (unsigned long)nav.viewControllers.count);
    [nav release];
    nav = [[AppNav alloc] initWithNibName:nil bundle:nil];
    [nav release];
}

- (void)navigation {
    Watcher *w = [[Watcher alloc] init];
    Logged *a = [Logged named:"A"], *b = [Logged named:"B"], *c = [Logged named:"C"], *d = [Logged named:"D"];
    UINavigationController *nc = [[UINavigationController alloc] initWithRootViewController:a];
    nc.delegate = w;
    [nc pushViewController:b animated:YES];
    show("push outside a window");
    printf("  stack %lu top %s, A's navigationController is nc %d, bar items %lu\n",
           (unsigned long)nc.viewControllers.count, [nc.topViewController.title UTF8String],
           a.navigationController == nc, (unsigned long)nc.navigationBar.items.count);
    [nc popViewControllerAnimated:NO];
    show("pop outside a window");

    [window addSubview:nc.view];
    show("view loaded and shown");
    printf("portrait: bar %s content (%s) toolbar hidden %s superview %d\n", frame(nc.navigationBar),
           frame_in(a.view, nc.view),
           yn([nc isToolbarHidden]), nc.toolbar.superview != nil);
    [nc pushViewController:b animated:YES];
    show("visible push");
    [nc pushViewController:b animated:YES];
    show("push again of B");
    [nc pushViewController:c animated:NO];
    [nc pushViewController:d animated:NO];
    events[0] = 0;
    NSArray *popped = [nc popToRootViewControllerAnimated:YES];
    show("popToRoot from D");
    printf("  popped %lu: %s %s %s; B's navigationController %p\n", (unsigned long)popped.count,
           [[[popped objectAtIndex:0] title] UTF8String], [[[popped objectAtIndex:1] title] UTF8String],
           [[[popped objectAtIndex:2] title] UTF8String], b.navigationController);
    printf("only the root: pop %p, popToRoot count %lu, popTo an absent one %s count %lu\n",
           [nc popViewControllerAnimated:NO], (unsigned long)[nc popToRootViewControllerAnimated:NO].count,
           [nc popToViewController:d animated:NO] ? "array" : "nil",
           (unsigned long)[nc popToViewController:d animated:NO].count);
    show("  messages");

    [nc setToolbarHidden:NO];
    printf("toolbar shown: toolbar %s content (%s)\n", frame(nc.toolbar), frame_in(a.view, nc.view));
    [nc setNavigationBarHidden:YES];
    printf("bar hidden: content (%s) bar superview %d\n", frame_in(a.view, nc.view), nc.navigationBar.superview != nil);
    [nc setNavigationBarHidden:NO animated:YES];
    a.view.transform = CGAffineTransformMakeRotation(1.0f);
    [nc setToolbarHidden:YES animated:NO];
    CGAffineTransform t = a.view.transform;
    printf("after a layout: transform %g %g %g %g %g %g, content (%s), in its container %s\n", t.a, t.b, t.c, t.d, t.tx,
           t.ty, frame_in(a.view, nc.view), frame(a.view));
    printf("bar in front of the content's container: %d\n",
           [nc.view.subviews indexOfObject:nc.navigationBar] > [nc.view.subviews indexOfObject:a.view.superview]);

    [nc setViewControllers:[NSArray arrayWithObjects:c, d, nil] animated:NO];
    show("setViewControllers: C, D while visible");
    printf("  top %s, A's navigationController %p, bar items %lu\n", [nc.topViewController.title UTF8String],
           a.navigationController, (unsigned long)nc.navigationBar.items.count);

    Logged *m = [Logged named:"M"];
    [nc presentModalViewController:m animated:NO];
    printf("visibleViewController while nc presents M: %s\n", [nc.visibleViewController.title UTF8String]);
    [nc dismissModalViewControllerAnimated:NO];
    Logged *m2 = [Logged named:"M2"];
    [d presentModalViewController:m2 animated:NO];
    printf("visibleViewController while the top presents M2: %s\n", [nc.visibleViewController.title UTF8String]);
    [d dismissModalViewControllerAnimated:NO];
    events[0] = 0;

    d.rotates = YES;
    printf("autorotation: top says YES -> %s;", yn([nc shouldAutorotateToInterfaceOrientation:3]));
    UINavigationController *empty = [[[UINavigationController alloc] init] autorelease];
    printf(" an empty stack: 1 %s 3 %s\n", yn([empty shouldAutorotateToInterfaceOrientation:1]),
           yn([empty shouldAutorotateToInterfaceOrientation:3]));
    events[0] = 0;

    UINavigationController *fresh = [[[UINavigationController alloc] init] autorelease];
    [fresh setToolbarHidden:NO];
    UIToolbar *made = fresh.toolbar;
    printf("setToolbarHidden: NO before the bars: after they are made %s, toolbar %s\n", yn([fresh isToolbarHidden]),
           frame(made));
    [nc.view removeFromSuperview];
    [nc release];
    [w release];
}

- (void)tabs {
    Watcher *w = [[Watcher alloc] init];
    NSMutableArray *five = [NSMutableArray array];
    const char *names[] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7"};
    for (int i = 0; i < 8; i++) [five addObject:[Logged named:names[i]]];
    UITabBarController *tc = [[UITabBarController alloc] init];
    tc.viewControllers = five;
    printf("eight tabs:");
    for (UIView *v in tc.tabBar.subviews) printf(" %g", v.frame.size.width);
    UINavigationController *more = tc.moreNavigationController;
    UITabBarItem *fifth = [tc.tabBar.items objectAtIndex:4];
    printf(", the fifth '%s' is More's %d\n", [fifth.title UTF8String], fifth == more.tabBarItem);
    UIViewController *t6 = [five objectAtIndex:6];
    tc.selectedIndex = 6;
    printf("  setSelectedIndex: 6: selected %d, T6 pushed on More %d (stack %d), More's tab selected %d, "
           "T6's tabBarController is tc %d, selectedViewController T6 %d\n",
           (int)tc.selectedIndex, more.topViewController == t6, (int)more.viewControllers.count,
           tc.tabBar.selectedItem == more.tabBarItem, [t6 tabBarController] == tc, tc.selectedViewController == t6);
    UITableView *list = [(UITableViewController *)[more.viewControllers objectAtIndex:0] tableView];
    NSInteger rows = [list.dataSource tableView:list numberOfRowsInSection:0];
    printf("  More list '%s': %d rows", [[[more.viewControllers objectAtIndex:0] title] UTF8String], (int)rows);
    for (NSInteger r = 0; r < rows; r++)
        printf(" %s", [[[list.dataSource tableView:list cellForRowAtIndexPath:[NSIndexPath indexPathForRow:r inSection:0]]
                           textLabel].text UTF8String]);
    [[tc.tabBar.subviews objectAtIndex:4] sendActionsForControlEvents:UIControlEventTouchUpInside];
    printf("\n  tap on More: selected NSNotFound %d, selectedViewController More %d, stack %d, "
           "T6's tabBarController is tc %d\n",
           tc.selectedIndex == NSNotFound, tc.selectedViewController == more, (int)more.viewControllers.count,
           [t6 tabBarController] == tc);
    [list.delegate tableView:list didSelectRowAtIndexPath:[NSIndexPath indexPathForRow:1 inSection:0]];
    printf("  row 1 of the list: selected %d, top T5 %d\n", (int)tc.selectedIndex,
           more.topViewController == [five objectAtIndex:5]);
    /* A navigation controller's tab is named by its root and follows the root's title; behind
       More it shows itself, since it cannot be pushed onto More. */
    Logged *root = [Logged named:"N"];
    UINavigationController *named = [[[UINavigationController alloc] initWithRootViewController:root] autorelease];
    printf("  navigation controller's tab '%s'", [named.tabBarItem.title UTF8String]);
    root.title = @"N2";
    printf(", after its root's setTitle: '%s'\n", [named.tabBarItem.title UTF8String]);
    /* A root with an item of its own, title and image: its navigation controller's tab shows it. */
    Logged *pictured = [Logged named:"P"];
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    UIImage *picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    pictured.tabBarItem = [[[UITabBarItem alloc] initWithTitle:@"Pics" image:picture tag:3] autorelease];
    UINavigationController *shows = [[[UINavigationController alloc] initWithRootViewController:pictured] autorelease];
    printf("  a root's own item: the navigation controller's tab is it %d, title '%s', image %d, tag %d\n",
           shows.tabBarItem == pictured.tabBarItem, [shows.tabBarItem.title UTF8String],
           shows.tabBarItem.image == picture, (int)shows.tabBarItem.tag);
    [five replaceObjectAtIndex:7 withObject:named];
    tc.viewControllers = five;
    tc.selectedIndex = 7;
    printf("  a navigation controller behind More: selectedViewController it %d, More's stack %d, "
           "its tabBarController tc %d\n",
           tc.selectedViewController == named, (int)more.viewControllers.count, [named tabBarController] == tc);
    tc.selectedIndex = 0;
    [five removeObjectsInRange:NSMakeRange(5, 3)];
    tc.viewControllers = five;
    tc.delegate = w;
    tc.tabBar.delegate = w;
    [window addSubview:tc.view];
    events[0] = 0;
    printf("portrait: tab bar %s content %s; T0's tabBarController is tc %d\n", frame(tc.tabBar),
           frame([[five objectAtIndex:0] view]), [[five objectAtIndex:0] tabBarController] == tc);
    tc.selectedIndex = 1;
    show("setSelectedIndex: 1 (visible, delegate set)");
    tc.selectedViewController = [five objectAtIndex:2];
    show("setSelectedViewController: T2");
    [[tc.tabBar.subviews objectAtIndex:3] sendActionsForControlEvents:UIControlEventTouchUpInside];
    show("tap on tab 3");
    [[tc.tabBar.subviews objectAtIndex:3] sendActionsForControlEvents:UIControlEventTouchUpInside];
    show("tap on the selected tab 3");
    w.refuse = YES;
    [[tc.tabBar.subviews objectAtIndex:0] sendActionsForControlEvents:UIControlEventTouchUpInside];
    show("tap on tab 0 refused");
    printf("  selected %lu, selected item '%s'\n", (unsigned long)tc.selectedIndex,
           [tc.tabBar.selectedItem.title UTF8String]);
    w.refuse = NO;
    tc.selectedIndex = 4;
    events[0] = 0;
    tc.viewControllers = [five subarrayWithRange:NSMakeRange(0, 3)];
    printf("five replaced by three with the fifth selected: %lu; T4's tabBarController %p\n",
           (unsigned long)tc.selectedIndex, [[five objectAtIndex:4] tabBarController]);
    tc.selectedIndex = 1;
    tc.viewControllers = [five subarrayWithRange:NSMakeRange(0, 3)];
    printf("  again with the second selected: %lu\n", (unsigned long)tc.selectedIndex);
    tc.selectedIndex = 7;
    printf("  setSelectedIndex: 7 keeps %lu\n", (unsigned long)tc.selectedIndex);
    [tc.view removeFromSuperview];
    events[0] = 0;
    tc.selectedIndex = 0;
    show("select outside a window");
    printf("  content %s\n", frame([[five objectAtIndex:0] view]));
    [[five objectAtIndex:0] setRotates:YES];
    printf("autorotation:%s", yn([tc shouldAutorotateToInterfaceOrientation:3]));
    show("");
    UITabBarController *none = [[[UITabBarController alloc] init] autorelease];
    printf("no controllers: 1 %s 3 %s\n", yn([none shouldAutorotateToInterfaceOrientation:1]),
           yn([none shouldAutorotateToInterfaceOrientation:3]));
    UITabBar *kept = [tc.tabBar retain];
    [tc release];
    [[kept.subviews objectAtIndex:0] sendActionsForControlEvents:UIControlEventTouchUpInside];
    printf("a tap on a kept tab bar after its controller was freed: selected '%s'\n",
           [kept.selectedItem.title UTF8String]);
    [kept release];
    [w release];
}

/* The bars are framed 32 high after their first layout; the frame tick's layout pass lays them
   out again. */
static UINavigationController *landscape_nc;
- (void)landscape {
    UINavigationController *nc = [[UINavigationController alloc] initWithRootViewController:[Logged named:"A"]];
    [nc pushViewController:[Logged named:"B"] animated:NO];
    [nc setToolbarHidden:NO];
    [window addSubview:nc.view];
    landscape_nc = nc;
    [self performSelector:@selector(landscapeLaidOut) withObject:nil afterDelay:0.1];
}
- (void)landscapeLaidOut {
    UINavigationController *nc = landscape_nc;
    UIView *back = [nc.navigationBar.subviews objectAtIndex:0];
    UILabel *title = [nc.navigationBar.subviews lastObject];
    printf("landscape: bar %s toolbar %s back button %s title font %g\n", frame(nc.navigationBar),
           frame(nc.toolbar), frame(back), title.font.pointSize);
    [nc.view removeFromSuperview];
    [nc release];
    UITabBarController *tc = [[UITabBarController alloc] init];
    tc.viewControllers = [NSArray arrayWithObject:[Logged named:"T"]];
    [window addSubview:tc.view];
    printf("landscape tab bar %s\n", frame(tc.tabBar));
    [tc.view removeFromSuperview];
    [tc release];
    [self quit];
}

- (void)quit {
    fflush(stdout);
    exit(0);
}

- (void)applicationDidFinishLaunching:(UIApplication *)application {
    self.window = [[[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)] autorelease];
    [window makeKeyAndVisible];
#if defined(POPOVER)
    @try {
        [[UIPopoverController alloc] initWithContentViewController:[Logged named:"P"]];
        printf("popover made\n");
    } @catch (NSException *e) {
        printf("%s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }
    [self quit];
#elif defined(CATEGORY)
    UINavigationController *nc = [[UINavigationController alloc] initWithRootViewController:nil];
    printf("initWithRootViewController: answered the object %d\n", nc != nil);
    [self quit];
#elif defined(TAP)
    AppNav *nav = [[AppNav alloc] initWithRootViewController:[Logged named:"Root"]];
    [nav pushViewController:[Logged named:"Pushed"] animated:NO];
    [window addSubview:nav.view];
    printf("back button %s\n", frame([nav.navigationBar.subviews objectAtIndex:0]));  /* the pop ends the app */
#else
    Logged *probe = [Logged named:"probe"];
    probe.rotates = YES;
    UIInterfaceOrientation o = probe.interfaceOrientation;
    events[0] = 0;
    if (o == 3 || o == 4) {
        [self landscape];
        return;
    }
    [self superCalls];
    [self navigation];
    [self tabs];
    [self quit];
#endif
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, NSStringFromClass([NavDelegate class]));
    [pool drain];
    return status;
}
