/* A tab bar controller of six controllers from the main nib: the first a navigation controller
   named by its root, the others named by their titles (the second renamed at launch). Four tabs
   and More: the first two with a mask image (the selected first blue, the second grey). The app
   prints what it finds and ends a few frames later (the screenshot is taken on the way), or with
   TAPS it is driven from outside: a tap on More shows the list of the fifth and sixth, a tap on
   the fifth's row pushes it onto More. Before each tap the app shows in its badge that the
   screen has settled. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static const char *yn(int b) { return b ? "YES" : "NO"; }
static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static const char *frame(UIView *v) {
    static char b[64];
    CGRect f = [v frame];
    snprintf(b, sizeof b, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return b;
}

#import "settle.h"

static UITabBarController *tabs;

@interface Page : UIViewController
@end
@implementation Page
- (void)viewDidAppear:(BOOL)animated {
    if (![[self title] isEqualToString:@"Five"]) return;
    UINavigationController *more = [tabs moreNavigationController];
    printf("Five shown: selected index %d, top of More %s, stack %d, navigationController is More %s, "
           "tabBarController %s, frame %s, More's tab selected %s\n",
           (int)[tabs selectedIndex], yn([more topViewController] == self), (int)[[more viewControllers] count],
           yn([self navigationController] == more), yn([self tabBarController] == tabs), frame([self view]),
           yn([[tabs tabBar] selectedItem] == [more tabBarItem]));
    exit(0);
}
@end

/* A 30-point mask: an opaque 20-point square in the middle of a clear image. */
static UIImage *mask(void) {
    UIGraphicsBeginImageContext(CGSizeMake(30, 30));
    [[UIColor blackColor] setFill];
    UIRectFill(CGRectMake(5, 5, 20, 20));
    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

@interface AppDelegate : NSObject {
    UIWindow *window;
    UITabBarController *tabBarController;
}
@property(nonatomic, retain) UIWindow *window;
@property(nonatomic, retain) UITabBarController *tabBarController;
@end
@implementation AppDelegate
@synthesize window, tabBarController;
- (void)tabBarController:(UITabBarController *)tc didSelectViewController:(UIViewController *)c {
    UINavigationController *more = [tc moreNavigationController];
    UITableView *list = [(UITableViewController *)[more topViewController] tableView];
    printf("More tapped: the More controller %s, selected NSNotFound %s, list in a window %s, rows %d:", yn(c == more),
           yn([tc selectedIndex] == NSNotFound), yn([list window] != nil), (int)[list numberOfRowsInSection:0]);
    for (int r = 0; r < [list numberOfRowsInSection:0]; r++)
        printf(" %s", text([[[list cellForRowAtIndexPath:[NSIndexPath indexPathForRow:r inSection:0]] textLabel] text]));
    printf(", list frame %s\n", frame(list));
    signal_ready(2);
}
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    tabs = tabBarController;
    [tabs setDelegate:self];
    NSArray *controllers = [tabs viewControllers];
    [[controllers objectAtIndex:1] setTitle:@"Second"];
    [[[controllers objectAtIndex:0] tabBarItem] setImage:mask()];
    [[[controllers objectAtIndex:1] tabBarItem] setImage:mask()];
    [window addSubview:[tabs view]];
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(0, 479, 1, 1)] autorelease]];
    [window makeKeyAndVisible];
    printf("controllers %d, the first a navigation controller %s, its own title %s\n", (int)[controllers count],
           yn([[controllers objectAtIndex:0] isKindOfClass:[UINavigationController class]]),
           text([[controllers objectAtIndex:0] title]));
    printf("tab items:");
    for (UITabBarItem *item in [[tabs tabBar] items]) printf(" %s", text([item title]));
    printf("; the fifth is More's %s\n", yn([[[tabs tabBar] items] objectAtIndex:4] == [[tabs moreNavigationController] tabBarItem]));
    printf("tab buttons:");
    for (UIView *v in [[tabs tabBar] subviews])
        if ([v isKindOfClass:[UIButton class]]) printf(" %s %s", text([(UIButton *)v currentTitle]), frame(v));
    printf("\n");
    signal_ready(1);
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
