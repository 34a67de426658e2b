/* The customisations of bars and bar items: background images and title attributes by state and
   bar metrics kept apart, adjustments and insets read back, the navigation item's item lists tied
   to its single items, and the tab bar's customizing with its delegate. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

static unsigned rc(id o) { return (unsigned)[o retainCount]; }
static UIImage *image(void) {
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    UIImage *i = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return i;
}

@interface Customizer : NSObject <UITabBarDelegate>
@end
static char heard[256];
@implementation Customizer
- (void)tabBar:(UITabBar *)bar willBeginCustomizingItems:(NSArray *)items { strcat(heard, " willBegin"); }
- (void)tabBar:(UITabBar *)bar didBeginCustomizingItems:(NSArray *)items { strcat(heard, " didBegin"); }
- (void)tabBar:(UITabBar *)bar didEndCustomizingItems:(NSArray *)items changed:(BOOL)changed {
    strcat(heard, changed ? " didEnd changed" : " didEnd unchanged");
}
@end

int main(void) {
    UIImage *a = [image() retain], *b = [image() retain];
    unsigned before = rc(a);
    @autoreleasepool {

        UINavigationBar *nav = [[UINavigationBar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
        [nav setBackgroundImage:a forBarMetrics:UIBarMetricsDefault];
        printf("navigation bar image: default %d, landscape %s, retained %d\n",
               [nav backgroundImageForBarMetrics:UIBarMetricsDefault] == a,
               [nav backgroundImageForBarMetrics:UIBarMetricsLandscapePhone] ? "set" : "nil", rc(a) == before + 1);
        NSMutableDictionary *attrs = [NSMutableDictionary dictionaryWithObject:@"x" forKey:@"k"];
        [nav setTitleTextAttributes:attrs];
        [attrs setObject:@"y" forKey:@"k"];
        printf("title attributes: a copy %d, value %s\n", [nav titleTextAttributes] != attrs,
               [[[nav titleTextAttributes] objectForKey:@"k"] UTF8String]);
        [nav setTitleVerticalPositionAdjustment:-3 forBarMetrics:UIBarMetricsLandscapePhone];
        printf("title adjustment: landscape %g, default %g\n",
               [nav titleVerticalPositionAdjustmentForBarMetrics:UIBarMetricsLandscapePhone],
               [nav titleVerticalPositionAdjustmentForBarMetrics:UIBarMetricsDefault]);
        [nav setBackgroundImage:nil forBarMetrics:UIBarMetricsDefault];
        printf("navigation bar image removed: %s, count back %d\n",
               [nav backgroundImageForBarMetrics:UIBarMetricsDefault] ? "set" : "nil", rc(a) == before);
        [nav setBackgroundImage:a forBarMetrics:UIBarMetricsDefault];
        [nav release];
        printf("navigation bar released: count back %d\n", rc(a) == before);

        UIToolbar *tool = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
        [tool setBackgroundImage:a forToolbarPosition:UIToolbarPositionBottom barMetrics:UIBarMetricsDefault];
        [tool setBackgroundImage:b forToolbarPosition:UIToolbarPositionAny barMetrics:UIBarMetricsDefault];
        printf("toolbar images: bottom %d, any %d, top %s\n",
               [tool backgroundImageForToolbarPosition:UIToolbarPositionBottom barMetrics:UIBarMetricsDefault] == a,
               [tool backgroundImageForToolbarPosition:UIToolbarPositionAny barMetrics:UIBarMetricsDefault] == b,
               [tool backgroundImageForToolbarPosition:UIToolbarPositionTop barMetrics:UIBarMetricsDefault] ? "set" : "nil");
        [tool release];

        UIBarButtonItem *item = [[UIBarButtonItem alloc] initWithTitle:@"Go" style:UIBarButtonItemStyleBordered
                                                                target:nil action:NULL];
        [item setBackgroundImage:a forState:UIControlStateHighlighted barMetrics:UIBarMetricsDefault];
        [item setTitlePositionAdjustment:UIOffsetMake(2, -1) forBarMetrics:UIBarMetricsDefault];
        [item setBackgroundVerticalPositionAdjustment:4 forBarMetrics:UIBarMetricsDefault];
        [item setImageInsets:UIEdgeInsetsMake(1, 2, 3, 4)];
        [item setTitleTextAttributes:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"] forState:UIControlStateNormal];
        [item setPossibleTitles:[NSSet setWithObjects:@"Go", @"Stop", nil]];
        UIOffset o = [item titlePositionAdjustmentForBarMetrics:UIBarMetricsDefault];
        UIEdgeInsets in = [item imageInsets];
        printf("bar button item: highlighted %d normal %s, title offset %g %g, background %g, insets %g %g %g %g, "
               "attributes normal %s highlighted %s, possible titles %d\n",
               [item backgroundImageForState:UIControlStateHighlighted barMetrics:UIBarMetricsDefault] == a,
               [item backgroundImageForState:UIControlStateNormal barMetrics:UIBarMetricsDefault] ? "set" : "nil",
               o.horizontal, o.vertical, [item backgroundVerticalPositionAdjustmentForBarMetrics:UIBarMetricsDefault],
               in.top, in.left, in.bottom, in.right,
               [[[item titleTextAttributesForState:UIControlStateNormal] objectForKey:@"k"] UTF8String],
               [item titleTextAttributesForState:UIControlStateHighlighted] ? "set" : "nil",
               (int)[[item possibleTitles] count]);

        UITabBarItem *tab = [[UITabBarItem alloc] initWithTitle:@"One" image:nil tag:1];
        [tab setFinishedSelectedImage:a withFinishedUnselectedImage:b];
        printf("tab bar item finished images: selected %d, unselected %d\n", [tab finishedSelectedImage] == a,
               [tab finishedUnselectedImage] == b);
        [tab release];

        UINavigationItem *n = [[UINavigationItem alloc] initWithTitle:@"T"];
        printf("item lists before: left %s, right %s\n", [n leftBarButtonItems] ? "set" : "nil",
               [n rightBarButtonItems] ? "set" : "nil");
        UIBarButtonItem *second = [[[UIBarButtonItem alloc] initWithTitle:@"Two" style:UIBarButtonItemStylePlain
                                                                   target:nil action:NULL] autorelease];
        [n setRightBarButtonItems:[NSArray arrayWithObjects:item, second, nil]];
        printf("right items: count %d, single item the first %d\n", (int)[[n rightBarButtonItems] count],
               [n rightBarButtonItem] == item);
        [n setRightBarButtonItem:second];
        printf("after setting the single item: count %d, first the new one %d\n", (int)[[n rightBarButtonItems] count],
               [[n rightBarButtonItems] objectAtIndex:0] == second);
        [n setLeftItemsSupplementBackButton:YES];
        printf("left items supplement the back button %d\n", [n leftItemsSupplementBackButton]);
        [n release];
        [item release];

        UITabBar *bar = [[UITabBar alloc] initWithFrame:CGRectMake(0, 0, 320, 49)];
        Customizer *c = [[Customizer alloc] init];
        [bar setDelegate:c];
        [bar setSelectionIndicatorImage:a];
        [bar setBackgroundImage:b];
        printf("tab bar images: indicator %d, background %d, customizing %d\n", [bar selectionIndicatorImage] == a,
               [bar backgroundImage] == b, [bar isCustomizing]);
        [bar beginCustomizingItems:[NSArray array]];
        printf("customizing begun %d;", [bar isCustomizing]);
        BOOL changed = [bar endCustomizingAnimated:NO];
        printf(" ended: changed %d, customizing %d; delegate heard%s\n", changed, [bar isCustomizing], heard);
        [bar release];
        [c release];

        /* A bar button item with a landscape image, and the tab bar controller's customizable
           controllers: all of its controllers until the app names some. */
        UIBarButtonItem *pictured = [[UIBarButtonItem alloc] initWithImage:a landscapeImagePhone:b
                                                                     style:UIBarButtonItemStyleBordered target:nil action:NULL];
        printf("pictured item: image %d, landscape %d, style %d\n", [pictured image] == a,
               [pictured landscapeImagePhone] == b, (int)[pictured style]);
        [pictured release];
        UITabBarController *tabs = [[UITabBarController alloc] init];
        UIViewController *one = [[[UIViewController alloc] init] autorelease], *two = [[[UIViewController alloc] init] autorelease];
        [tabs setViewControllers:[NSArray arrayWithObjects:one, two, nil]];
        printf("customizable: all %d", [[tabs customizableViewControllers] count] == 2);
        [tabs setCustomizableViewControllers:[NSArray arrayWithObject:two]];
        printf(", named %d", [[tabs customizableViewControllers] count] == 1 &&
                                 [[tabs customizableViewControllers] objectAtIndex:0] == two);
        [tabs setCustomizableViewControllers:nil];
        printf(", none %s\n", [tabs customizableViewControllers] ? "set" : "nil");
        [tabs release];

        /* Coding: a view and a navigation item archived and read back. */
        UIView *v = [[[UIView alloc] initWithFrame:CGRectMake(10, 20, 30, 40)] autorelease];
        [v setTag:7];
        [v setAlpha:0.5f];
        [v setHidden:YES];
        [v addSubview:[[[UIView alloc] initWithFrame:CGRectMake(1, 2, 3, 4)] autorelease]];
        UIView *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:v]];
        CGRect f = [back frame], sf = [[[back subviews] lastObject] frame];
        printf("view read back: frame %g %g %g %g, tag %d, alpha %g, hidden %d, subviews %u at %g %g %g %g\n",
               f.origin.x, f.origin.y, f.size.width, f.size.height, (int)[back tag], [back alpha], [back isHidden],
               (unsigned)[[back subviews] count], sf.origin.x, sf.origin.y, sf.size.width, sf.size.height);
        UINavigationItem *coded = [[[UINavigationItem alloc] initWithTitle:@"Coded"] autorelease];
        UINavigationItem *item_back =
            [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:coded]];
        printf("navigation item read back: %s\n", [[item_back title] UTF8String]);
        UIBarButtonItem *named = [[[UIBarButtonItem alloc] initWithTitle:@"Save" style:UIBarButtonItemStyleDone
                                                                  target:nil action:NULL] autorelease];
        [named setTag:4];
        [named setAccessibilityIdentifier:@"save"];
        UIBarButtonItem *named_back =
            [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:named]];
        printf("bar item: identifier %s; read back %s, tag %d, enabled %d, style %d\n",
               [[named accessibilityIdentifier] UTF8String], [[named_back title] UTF8String], (int)[named_back tag],
               [named_back isEnabled], (int)[named_back style]);
    }
    printf("all released: counts back %d %d\n", rc(a) == before, rc(b) == before);
    return 0;
}
