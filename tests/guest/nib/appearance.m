/* The appearance messages of apps shaped like the templates of the era, in the order the
   controllers hear them: NAV, a window-based app whose navigation controller's view is added to
   the window with addSubview: (with ROOT it is also the window's rootViewController, set first);
   TABS, a tab bar controller's view added the same way. After the launch the app steps through
   push, pop, presentation and dismissal (NAV also takes the view out of the window and puts it
   back; TABS changes tabs), one step a run-loop turn, and prints what each controller heard. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static void heard(const char *who, const char *what, BOOL animated) {
    printf("  %s %s%s\n", who, what, animated ? " animated" : "");
}

#define LOGGED(Name)                                                                                 \
    -(void)viewWillAppear : (BOOL)a {                                                                \
        heard(Name, "viewWillAppear:", a);                                                           \
        [super viewWillAppear:a];                                                                    \
    }                                                                                                \
    -(void)viewDidAppear : (BOOL)a {                                                                 \
        heard(Name, "viewDidAppear:", a);                                                            \
        [super viewDidAppear:a];                                                                     \
    }                                                                                                \
    -(void)viewWillDisappear : (BOOL)a {                                                             \
        heard(Name, "viewWillDisappear:", a);                                                        \
        [super viewWillDisappear:a];                                                                 \
    }                                                                                                \
    -(void)viewDidDisappear : (BOOL)a {                                                              \
        heard(Name, "viewDidDisappear:", a);                                                         \
        [super viewDidDisappear:a];                                                                  \
    }

@interface RootViewController : UITableViewController
@end
@implementation RootViewController
LOGGED("Root")
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)section { return 0; }
- (void)addItem:(id)sender {}
@end
@interface FirstViewController : UIViewController
@end
@implementation FirstViewController
LOGGED("First")
@end
@interface SecondViewController : UIViewController
@end
@implementation SecondViewController
LOGGED("Second")
@end
@interface Detail : UIViewController
@end
@implementation Detail
LOGGED("Detail")
@end
@interface Modal : UIViewController
@end
@implementation Modal
LOGGED("Modal")
@end

@interface AppDelegate : NSObject {
    UIWindow *window;
    UINavigationController *navigationController;
    UITabBarController *tabBarController;
    int step;
}
@property(nonatomic, retain) UIWindow *window;
@property(nonatomic, retain) UINavigationController *navigationController;
@property(nonatomic, retain) UITabBarController *tabBarController;
@end
@implementation AppDelegate
@synthesize window, navigationController, tabBarController;
- (UIViewController *)shown {
    return navigationController ? (UIViewController *)navigationController : tabBarController;
}
- (UINavigationController *)stack {
    return navigationController ? navigationController : [[tabBarController viewControllers] objectAtIndex:0];
}
- (void)next {
    [self performSelector:@selector(step) withObject:nil afterDelay:0.02];
}
- (void)step {
    static Detail *detail;
    static Modal *modal;
    if (!detail) detail = [[Detail alloc] initWithNibName:nil bundle:nil];
    if (!modal) modal = [[Modal alloc] initWithNibName:nil bundle:nil];
    const char *names[] = {"push", "pop", "present", "dismiss", tabBarController ? "tab change" : "out of the window",
                           tabBarController ? "tab back" : "into the window again"};
    if (step >= 6) exit(0);
    printf("%s:\n", names[step]);
    switch (step++) {
    case 0: [[self stack] pushViewController:detail animated:YES]; break;
    case 1: [[self stack] popViewControllerAnimated:YES]; break;
    case 2: [[self shown] presentModalViewController:modal animated:YES]; break;
    case 3: [[self shown] dismissModalViewControllerAnimated:YES]; break;
    case 4:
        if (tabBarController) [tabBarController setSelectedIndex:1];
        else [[navigationController view] removeFromSuperview];
        break;
    case 5:
        if (tabBarController) [tabBarController setSelectedIndex:0];
        else [window addSubview:[navigationController view]];
        break;
    }
    [self next];
}
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    printf("launch:\n");
#ifdef ROOT
    [window setRootViewController:[self shown]];
#endif
    [window addSubview:[[self shown] view]];
    [window makeKeyAndVisible];
    [self next];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
