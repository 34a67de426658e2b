/* Apps shaped like the navigation-based and tab bar templates: the window, the controllers, their
   bars and items all come from the nib (NAV: a navigation controller over a table controller whose
   navigation item has a right bar button item wired by an action connection; TABS: a tab bar
   controller with two tabs, a navigation controller in the first). The nib is the main nib, or with
   UINIB a nib the launch delegate instantiates through UINib with the application as its owner.
   The app prints the controller tree it finds; then it ends a few frames later (the screenshot is
   taken on the way), or with TAPS it is driven from outside: NAV taps the right item, a table row
   (which pushes a controller) and the back button; TABS taps the second tab. Before each tap the
   app shows in its title (the badge number) that the screen has settled, a few frames after the
   last change. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static const char *yn(int b) { return b ? "YES" : "NO"; }
static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static const char *frame(UIView *v) {
    static char b[4][64];
    static int n;
    char *s = b[n++ & 3];
    if (!v) return "none";
    CGRect f = [v frame];
    snprintf(s, 64, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return s;
}
/* The views a bar's layout made: its buttons with their title (and their title label's text) and
   its title label. */
static void bar_views(const char *label, UIView *bar) {
    for (UIView *v in [bar subviews]) {
        if ([v isKindOfClass:[UIButton class]])
            printf("%s button %s (title label %s) %s\n", label, text([(UIButton *)v currentTitle]),
                   text([[(UIButton *)v titleLabel] text]), frame(v));
        else if ([v isKindOfClass:[UILabel class]])
            printf("%s title %s %s\n", label, text([(UILabel *)v text]), frame(v));
    }
}

#import "settle.h"

static int pushed;

@interface Detail : UIViewController
@end
@implementation Detail
@end

@interface RootViewController : UITableViewController
@end
@implementation RootViewController
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)section { return 3; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)path {
    UITableViewCell *c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault
                                                 reuseIdentifier:nil] autorelease];
    [[c textLabel] setText:[NSString stringWithFormat:@"Row %d", (int)[path row]]];
    return c;
}
- (void)addItem:(id)sender {
    printf("addItem: sent by the right item %s\n", yn(sender == [[self navigationItem] rightBarButtonItem]));
    signal_ready(2);
}
- (void)tableView:(UITableView *)t didSelectRowAtIndexPath:(NSIndexPath *)path {
    Detail *detail = [[[Detail alloc] initWithNibName:nil bundle:nil] autorelease];
    [detail setTitle:@"Detail"];
    UINavigationController *nc = [self navigationController];
    [nc pushViewController:detail animated:YES];
    pushed = 1;
    UINavigationBar *bar = [nc navigationBar];
    printf("row %d pushed: stack %d, top is the detail %s, bar items %d, top item %s, back item is the root's %s\n",
           (int)[path row], (int)[[nc viewControllers] count], yn([nc topViewController] == detail),
           (int)[[bar items] count], text([[bar topItem] title]), yn([bar backItem] == [self navigationItem]));
    printf("detail: navigationController is the root's %s, frame %s\n", yn([detail navigationController] == nc),
           frame([detail view]));
    bar_views("  bar", bar);
    signal_ready(3);
}
- (void)viewDidAppear:(BOOL)animated {
    if (!pushed) return;
    UINavigationController *nc = [self navigationController];
    printf("popped back: stack %d, bar items %d, top item %s, root frame %s\n", (int)[[nc viewControllers] count],
           (int)[[[nc navigationBar] items] count], text([[[nc navigationBar] topItem] title]), frame([self view]));
    exit(0);
}
@end

@interface FirstViewController : UIViewController
@end
@implementation FirstViewController
@end
@interface SecondViewController : UIViewController
@end
@implementation SecondViewController
- (void)viewDidAppear:(BOOL)animated {
    UITabBarController *tc = [self tabBarController];
    printf("second tab shown: selected index %d, frame %s, first view in a window %s\n", (int)[tc selectedIndex],
           frame([self view]), yn([[[[tc viewControllers] objectAtIndex:0] view] window] != nil));
    bar_views("  tab bar", [tc tabBar]);
    exit(0);
}
@end

static void describe_navigation(UINavigationController *nc) {
    NSArray *stack = [nc viewControllers];
    UIViewController *root = [stack objectAtIndex:0];
    UINavigationBar *bar = [nc navigationBar];
    UINavigationItem *item = [root navigationItem];
    UIBarButtonItem *add = [item rightBarButtonItem];
    printf("navigation controller: stack %d, root %s, top is the root %s, parent of the root %s, its "
           "navigationController %s\n",
           (int)[stack count], [NSStringFromClass([root class]) UTF8String], yn([nc topViewController] == root),
           yn([root parentViewController] == nc), yn([root navigationController] == nc));
    printf("navigation bar: items %d, top item is the root's %s, back item %s, delegate is the controller %s, "
           "superview is the controller's view %s\n",
           (int)[[bar items] count], yn([bar topItem] == item), [bar backItem] ? "set" : "nil",
           yn([bar delegate] == nc), yn([bar superview] == [nc view]));
    printf("navigation item: title %s, left %s, back item title %s\n", text([item title]),
           [item leftBarButtonItem] ? "set" : "nil", text([[item backBarButtonItem] title]));
    printf("right item: target is the root %s, action %s, style %d, enabled %s, title %s\n",
           yn([add target] == root), [NSStringFromSelector([add action]) UTF8String], (int)[add style],
           yn([add isEnabled]), text([add title]));
    printf("toolbar: hidden %s, shown %s\n", yn([nc isToolbarHidden]), yn([[nc toolbar] superview] != nil));
    printf("frames: controller %s, bar %s, root %s\n", frame([nc view]), frame(bar), frame([root view]));
    bar_views("  bar", bar);
}

static void describe_tabs(UITabBarController *tc) {
    NSArray *tabs = [tc viewControllers];
    UINavigationController *browse = [tabs objectAtIndex:0];
    UIViewController *second = [tabs objectAtIndex:1];
    UIViewController *first = [[browse viewControllers] objectAtIndex:0];
    UITabBar *bar = [tc tabBar];
    NSArray *items = [bar items];
    printf("tab bar controller: tabs %d, selected %d, selected is the navigation controller %s, first tab a "
           "navigation controller %s\n",
           (int)[tabs count], (int)[tc selectedIndex], yn([tc selectedViewController] == browse),
           yn([browse isKindOfClass:[UINavigationController class]]));
    printf("tab bar: items %d (%s, %s), the controllers' items %s, selected is the first's %s, delegate is the "
           "controller %s\n",
           (int)[items count], text([[items objectAtIndex:0] title]), text([[items objectAtIndex:1] title]),
           yn([items objectAtIndex:0] == [browse tabBarItem] && [items objectAtIndex:1] == [second tabBarItem]),
           yn([bar selectedItem] == [browse tabBarItem]), yn([bar delegate] == tc));
    printf("parents: browse %s, second %s, first's navigationController %s, first's tabBarController %s\n",
           yn([browse parentViewController] == tc), yn([second parentViewController] == tc),
           yn([first navigationController] == browse), yn([first tabBarController] == tc));
    printf("first tab: stack %d, bar items %d, top item %s is the first's %s, second title %s\n",
           (int)[[browse viewControllers] count], (int)[[[browse navigationBar] items] count],
           text([[[browse navigationBar] topItem] title]),
           yn([[browse navigationBar] topItem] == [first navigationItem]), text([second title]));
    printf("frames: controller %s, tab bar %s, browse %s, first %s, second loaded %s\n", frame([tc view]),
           frame(bar), frame([browse view]), frame([first view]), yn([second isViewLoaded]));
    bar_views("  tab bar", bar);
    bar_views("  navigation bar", [browse navigationBar]);
}

@interface AppDelegate : NSObject {
    UIWindow *window;
    UINavigationController *navigationController;
    UITabBarController *tabBarController;
}
@property(nonatomic, retain) UIWindow *window;
@property(nonatomic, retain) UINavigationController *navigationController;
@property(nonatomic, retain) UITabBarController *tabBarController;
@end
@implementation AppDelegate
@synthesize window, navigationController, tabBarController;
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UIViewController *shown = navigationController ? (UIViewController *)navigationController : tabBarController;
    [window addSubview:[shown view]];
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(0, 479, 1, 1)] autorelease]];
    [window makeKeyAndVisible];
    signal_ready(1);
    if (navigationController) describe_navigation(navigationController);
    if (tabBarController) describe_tabs(tabBarController);
}
@end

/* The launch delegate of the UINIB build: the nib's connection makes its own delegate the
   application's, which then launches as from the main nib. */
@interface Launcher : NSObject {
    NSArray *objects;
}
@end
@implementation Launcher
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UINib *nib = [UINib nibWithNibName:@"Template" bundle:nil];
    objects = [[nib instantiateWithOwner:application options:nil] retain];
    id delegate = [application delegate];
    if (delegate == self) {
        printf("the nib connected no delegate\n");
        exit(1);
    }
    [delegate applicationDidFinishLaunching:application];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
#ifdef UINIB
    int status = UIApplicationMain(argc, argv, nil, @"Launcher");
#else
    int status = UIApplicationMain(argc, argv, nil, nil);
#endif
    [pool release];
    return status;
}
