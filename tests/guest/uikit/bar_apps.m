/* Bars as apps of the era build them, for screenshots and taps. Each scene is a build of its own:
   SCENE_TOOLBAR: a controller's view with a table and a code-made toolbar sized to fit, whose
     "Stop stream" item has no target (its action reaches the controller up the view's chain);
   SCENE_NAVIGATION: a navigation controller whose root adds a toolbar of its own to the
     navigation controller's view in viewDidLoad; the toolbar stays in front of the content through
     a push, a pop and further layouts;
   SCENE_TABLE_BACKGROUND: a grouped table on a background view (a red picture);
   SCENE_SYSTEM_ITEMS: toolbars of the system bar button items and a tab bar of system tab items.
   A corner view counts the frames: the geometry is printed at the second, the app ends at the
   eighth (the screenshots are taken at frame 3). Built with -DTAPPED it waits for a tap to end it
   (for 600 frames at most). */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include "rects.h"

static UIWindow *window;
/* Not every scene uses every helper. */
#define HELPER static __attribute__((unused))

/* The view's frame in the window's coordinates. */
HELPER const char *frame_of(UIView *v) { return rect_text([v convertRect:v.bounds toView:nil]); }
HELPER const char *name_of(id o) { return o ? [NSStringFromClass([o class]) UTF8String] : "nil"; }
HELPER UIBarButtonItem *flexible(void) {
    return [[[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace target:nil
                                                          action:NULL] autorelease];
}
HELPER UIBarButtonItem *system_item(UIBarButtonSystemItem s) {
    return [[[UIBarButtonItem alloc] initWithBarButtonSystemItem:s target:nil action:NULL] autorelease];
}
/* A toolbar made in code as apps did: init, sizeToFit for its height, then placed along the
   bottom of the view it goes into. */
HELPER UIToolbar *bottom_toolbar(UIView *into, NSArray *items) {
    UIToolbar *bar = [[[UIToolbar alloc] init] autorelease];
    [bar sizeToFit];
    CGFloat h = bar.frame.size.height;
    CGRect b = into.bounds;
    bar.frame = CGRectMake(0, b.size.height - h, b.size.width, h);
    bar.autoresizingMask = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin;
    bar.items = items;
    [into addSubview:bar];
    printf("toolbar sized to fit: %g high, placed at (%s)\n", h, frame_of(bar));
    return bar;
}
/* What a touch at the point of the window would reach. */
HELPER void hit(const char *what, CGPoint p, UIView *within) {
    UIView *v = [window hitTest:p withEvent:nil];
    printf("hit test at %s (%g, %g): %s, in the %s %d\n", what, p.x, p.y, name_of(v), name_of(within),
           [v isDescendantOfView:within]);
}

@interface Rows : NSObject <UITableViewDataSource>
@end
@implementation Rows
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return t.style == UITableViewStyleGrouped ? 2 : 1; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return t.style == UITableViewStyleGrouped ? 2 : 20; }
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)s {
    return t.style == UITableViewStyleGrouped ? @"Menu" : nil;
}
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    UITableViewCell *c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    c.textLabel.text = [NSString stringWithFormat:@"Row %d", (int)p.row];
    return c;
}
@end
static Rows *rows;
HELPER UITableView *new_table(CGRect frame, UITableViewStyle style) {
    if (!rows) rows = [[Rows alloc] init];
    UITableView *t = [[[UITableView alloc] initWithFrame:frame style:style] autorelease];
    t.dataSource = rows;
    return t;
}

static void at_second_frame(void);

@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    if (++frames == 2) at_second_frame();
#ifdef TAPPED
    if (frames == 600) {
        printf("no tap came\n");
        exit(1);
    }
#else
    if (frames == 8) exit(0);
#endif
    [self setNeedsDisplay];
}
@end

#if defined(SCENE_TOOLBAR)
/* The player's screen: a table and a toolbar whose item reaches the controller with no target. */
@interface Player : UIViewController
@end
static UIToolbar *toolbar;
@implementation Player
- (void)viewDidLoad {
    UIView *v = self.view;
    [v addSubview:new_table(v.bounds, UITableViewStylePlain)];
    UIBarButtonItem *stop = [[[UIBarButtonItem alloc] initWithTitle:@"Stop stream" style:UIBarButtonItemStyleBordered
                                                             target:nil action:@selector(stopStream:)] autorelease];
    toolbar = bottom_toolbar(v, [NSArray arrayWithObjects:flexible(), stop, flexible(), nil]);
}
- (void)stopStream:(id)sender {
    printf("stopStream: reached the player, sent by a %s\n", name_of(sender));
    exit(0);
}
@end
static UIViewController *first_controller(void) { return [[Player alloc] init]; }
static void at_second_frame(void) {
    UIView *button = [toolbar.subviews objectAtIndex:0];
    printf("its button at (%s)\n", frame_of(button));
    hit("the button's centre", CGPointMake(160, 458), toolbar);
}

#elif defined(SCENE_NAVIGATION)
@interface List : UIViewController
@end
static UIToolbar *toolbar;
static UINavigationController *nav;
@implementation List
- (void)loadView { self.view = new_table(CGRectMake(0, 0, 320, 416), UITableViewStylePlain); }
- (void)viewDidLoad {
    self.title = @"List";
    UIBarButtonItem *stop = [[[UIBarButtonItem alloc] initWithTitle:@"Stop stream" style:UIBarButtonItemStyleBordered
                                                             target:nil action:NULL] autorelease];
    toolbar = bottom_toolbar(self.navigationController.view, [NSArray arrayWithObjects:flexible(), stop, flexible(), nil]);
}
@end
static UIViewController *first_controller(void) {
    nav = [[UINavigationController alloc] initWithRootViewController:[[[List alloc] init] autorelease]];
    return nav;
}
static void show_tree(const char *when) {
    printf("%s: the navigation controller's view holds", when);
    for (UIView *v in nav.view.subviews) printf(" %s", name_of(v));
    UIView *content = nav.topViewController.view;
    printf("; the top view (%s) at (%s) in a %s at (%s)\n", name_of(content), frame_of(content), name_of(content.superview),
           frame_of(content.superview));
    hit("the toolbar", CGPointMake(160, 458), toolbar);
    hit("the content", CGPointMake(160, 200), content);
}
static void at_second_frame(void) {
    show_tree("shown");
    UIViewController *detail = [[[UIViewController alloc] init] autorelease];
    [nav pushViewController:detail animated:NO];
    show_tree("pushed");
    [nav popViewControllerAnimated:NO];
    show_tree("popped");
    [nav setToolbarHidden:NO];
    printf("the controller's own toolbar shown: in front of the app's %d\n",
           [nav.view.subviews indexOfObject:nav.toolbar] > [nav.view.subviews indexOfObject:toolbar]);
    [nav setToolbarHidden:YES];
    show_tree("laid out again with it hidden");
}

#elif defined(SCENE_TABLE_BACKGROUND)
static UITableView *table;
static UIViewController *first_controller(void) {
    UIViewController *c = [[UIViewController alloc] init];
    table = new_table(CGRectMake(0, 0, 320, 460), UITableViewStyleGrouped);
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    [[UIColor colorWithRed:0.8 green:0.2 blue:0.2 alpha:1] setFill];
    UIRectFill(CGRectMake(0, 0, 8, 8));
    UIImage *red = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    table.backgroundView = [[[UIImageView alloc] initWithImage:red] autorelease];
    c.view = table;
    return c;
}
static void at_second_frame(void) {
    UIView *bg = table.backgroundView;
    printf("background view: subview %u of the table, frame (%g %g %g %g)\n",
           (unsigned)[table.subviews indexOfObject:bg], bg.frame.origin.x, bg.frame.origin.y, bg.frame.size.width,
           bg.frame.size.height);
    [table setContentOffset:CGPointMake(0, 30) animated:NO];
    [table layoutIfNeeded];
    printf("scrolled 30 points: frame (%g %g %g %g), still subview %u\n", bg.frame.origin.x, bg.frame.origin.y,
           bg.frame.size.width, bg.frame.size.height, (unsigned)[table.subviews indexOfObject:bg]);
    [table setContentOffset:CGPointZero animated:NO];
}

#elif defined(SCENE_SYSTEM_ITEMS)
static NSMutableArray *bars;
static UIToolbar *toolbar_of(CGFloat y, UIBarButtonSystemItem *items, int n) {
    UIToolbar *bar = [[[UIToolbar alloc] initWithFrame:CGRectMake(0, y, 320, 44)] autorelease];
    NSMutableArray *list = [NSMutableArray array];
    for (int i = 0; i < n; i++) [list addObject:system_item(items[i])];
    bar.items = list;
    [bars addObject:bar];
    return bar;
}
static UIViewController *first_controller(void) {
    UIViewController *c = [[UIViewController alloc] init];
    UIView *v = c.view;
    v.backgroundColor = [UIColor whiteColor];
    bars = [[NSMutableArray alloc] init];
    UIBarButtonSystemItem a[] = {UIBarButtonSystemItemSearch, UIBarButtonSystemItemAdd, UIBarButtonSystemItemCamera,
                                 UIBarButtonSystemItemTrash, UIBarButtonSystemItemRefresh, UIBarButtonSystemItemDone};
    UIBarButtonSystemItem b[] = {UIBarButtonSystemItemCompose, UIBarButtonSystemItemReply, UIBarButtonSystemItemAction,
                                 UIBarButtonSystemItemOrganize, UIBarButtonSystemItemBookmarks, UIBarButtonSystemItemStop};
    UIBarButtonSystemItem d[] = {UIBarButtonSystemItemPlay, UIBarButtonSystemItemPause, UIBarButtonSystemItemRewind,
                                 UIBarButtonSystemItemFastForward, UIBarButtonSystemItemEdit, UIBarButtonSystemItemCancel};
    [v addSubview:toolbar_of(0, a, 6)];
    [v addSubview:toolbar_of(44, b, 6)];
    [v addSubview:toolbar_of(88, d, 6)];
    UITabBar *tabs = [[[UITabBar alloc] initWithFrame:CGRectMake(0, 411, 320, 49)] autorelease];
    UITabBarSystemItem t[] = {UITabBarSystemItemMore, UITabBarSystemItemFavorites, UITabBarSystemItemSearch,
                              UITabBarSystemItemContacts, UITabBarSystemItemDownloads};
    NSMutableArray *items = [NSMutableArray array];
    for (int i = 0; i < 5; i++)
        [items addObject:[[[UITabBarItem alloc] initWithTabBarSystemItem:t[i] tag:i] autorelease]];
    tabs.items = items;
    [v addSubview:tabs];
    [bars addObject:tabs];
    return c;
}
static void at_second_frame(void) {
    for (UIView *bar in bars) {
        printf("%s:", name_of(bar));
        for (UIButton *b in bar.subviews) {
            NSString *t = [b titleForState:UIControlStateNormal];
            printf(" '%s'%s", t ? [t UTF8String] : "", [b imageForState:UIControlStateNormal] ? " picture" : "");
        }
        printf("\n");
    }
}
#endif

@interface BarAppsDelegate : NSObject <UIApplicationDelegate>
@end
@implementation BarAppsDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    window.rootViewController = first_controller();
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(319, 0, 1, 1)] autorelease]];
    [window makeKeyAndVisible];
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"BarAppsDelegate");
    [pool drain];
    return status;
}
