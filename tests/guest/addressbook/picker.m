/* The people picker shown over an empty book: presented modally, it shows the empty "All
   Contacts" list under its navigation bar with a Cancel button; Cancel tells the delegate, which
   dismisses the picker. A second picker whose delegate lacks the method dismisses itself. */
#import <UIKit/UIKit.h>
#import <AddressBookUI/AddressBookUI.h>
#include <stdio.h>
#include <stdlib.h>

static const char *frame(UIView *v) {
    static char b[64];
    CGRect f = [v frame];
    snprintf(b, sizeof b, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return b;
}

/* The Cancel button of the picker's bar, pressed as a touch would. */
static void press_cancel(ABPeoplePickerNavigationController *picker) {
    for (UIView *v in [[picker navigationBar] subviews])
        if ([v isKindOfClass:[UIButton class]] && [[(UIButton *)v currentTitle] isEqualToString:@"Cancel"]) {
            printf("Cancel pressed, on the bar's right %d\n", [v frame].origin.x > 200);
            [(UIButton *)v sendActionsForControlEvents:UIControlEventTouchUpInside];
            return;
        }
    printf("no Cancel button\n");
}

@interface Quiet : NSObject
@end
@implementation Quiet
@end

@interface AppDelegate : NSObject {
    UIWindow *window;
    UIViewController *root;
}
@end
@implementation AppDelegate
- (void)peoplePickerNavigationControllerDidCancel:(ABPeoplePickerNavigationController *)picker {
    printf("delegate: peoplePickerNavigationControllerDidCancel: with the picker %d\n",
           [root modalViewController] == picker);
    [root dismissModalViewControllerAnimated:YES];
}
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    root = [[UIViewController alloc] init];
    [window addSubview:[root view]];
    [window makeKeyAndVisible];

    ABPeoplePickerNavigationController *picker = [[[ABPeoplePickerNavigationController alloc] init] autorelease];
    [picker setPeoplePickerDelegate:self];
    [root presentModalViewController:picker animated:YES];
    UITableViewController *list = (UITableViewController *)[picker topViewController];
    UITableView *table = [list tableView];
    printf("picker shown: stack %d, title %s, bar title %s, rows %d, in a window %d, table %s\n",
           (int)[[picker viewControllers] count], [[list title] UTF8String],
           [[[[picker navigationBar] topItem] title] UTF8String], (int)[table numberOfRowsInSection:0],
           [table window] != nil, frame(table));
    press_cancel(picker);
    printf("after Cancel: presented %d\n", [root modalViewController] != nil);

    ABPeoplePickerNavigationController *second = [[[ABPeoplePickerNavigationController alloc] init] autorelease];
    [second setPeoplePickerDelegate:[[[Quiet alloc] init] autorelease]];
    [root presentModalViewController:second animated:NO];
    press_cancel(second);
    printf("a delegate without the method: presented %d\n", [root modalViewController] != nil);
    exit(0);
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"AppDelegate");
    [pool release];
    return status;
}
