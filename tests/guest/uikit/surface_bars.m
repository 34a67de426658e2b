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
    }
    printf("all released: counts back %d %d\n", rc(a) == before, rc(b) == before);
    return 0;
}
