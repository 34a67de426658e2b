// Bars, bar items, navigation items and the controllers built on them; the view controller's
// links to them; the table view and popover controllers.
#ifndef VH_UIKIT_UINAVIGATIONCONTROLLER_H
#define VH_UIKIT_UINAVIGATIONCONTROLLER_H
#include <UIKit/UIView.h>

// Describes bars as views that show item objects, and controllers that keep those items in step
// with their children. A view controller offers a navigationItem and a tabBarItem; the navigation
// controller shows the first in its bar as controllers are pushed and popped, and the tab bar
// controller shows the second as one tab. Appearance settings sit in categories further down,
// since several signatures need the metrics and offset types declared just before them. The
// popover controller stands apart and wraps a single content controller. Forward declarations
// suffice where a class appears only as a pointer.
@class UIImage, UIColor, UIFont, UINavigationItem, UITabBarItem, UINavigationController, UITabBarController,
    UITableView;

typedef NSInteger UIBarStyle;
// UIBarStyleBlack and UIBarStyleBlackOpaque are both 1, so a switch cannot have a case for each.
enum { UIBarStyleDefault = 0, UIBarStyleBlack = 1, UIBarStyleBlackOpaque = 1, UIBarStyleBlackTranslucent = 2 };
typedef NSInteger UIBarButtonItemStyle;
enum { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1, UIBarButtonItemStyleDone = 2 };
typedef NSInteger UIBarButtonSystemItem;
// The values count up from 0 in the order written: Done is 0, Add is 4, FlexibleSpace is 5 and
// Redo is 22. Inserting or moving a name shifts the ones after it and changes what already
// compiled callers pass.
enum {
  UIBarButtonSystemItemDone, UIBarButtonSystemItemCancel, UIBarButtonSystemItemEdit, UIBarButtonSystemItemSave,
  UIBarButtonSystemItemAdd, UIBarButtonSystemItemFlexibleSpace, UIBarButtonSystemItemFixedSpace,
  UIBarButtonSystemItemCompose, UIBarButtonSystemItemReply, UIBarButtonSystemItemAction,
  UIBarButtonSystemItemOrganize, UIBarButtonSystemItemBookmarks, UIBarButtonSystemItemSearch,
  UIBarButtonSystemItemRefresh, UIBarButtonSystemItemStop, UIBarButtonSystemItemCamera, UIBarButtonSystemItemTrash,
  UIBarButtonSystemItemPlay, UIBarButtonSystemItemPause, UIBarButtonSystemItemRewind,
  UIBarButtonSystemItemFastForward, UIBarButtonSystemItemUndo, UIBarButtonSystemItemRedo
};
typedef NSInteger UITabBarSystemItem;
// Order sets the values here too, from More at 0 to MostViewed at 11, so new names belong at the
// end.
enum {
  UITabBarSystemItemMore, UITabBarSystemItemFavorites, UITabBarSystemItemFeatured, UITabBarSystemItemTopRated,
  UITabBarSystemItemRecents, UITabBarSystemItemContacts, UITabBarSystemItemHistory, UITabBarSystemItemBookmarks,
  UITabBarSystemItemSearch, UITabBarSystemItemDownloads, UITabBarSystemItemMostRecent,
  UITabBarSystemItemMostViewed
};

// Holds what button items and tab items share, so code can treat both alike. It is an NSObject,
// not a view: the bar makes the visible part. The getter is isEnabled but the setter is
// setEnabled:, so with dot syntax item.enabled can be assigned while reading needs item.isEnabled;
// the same holds for the other is-getters declared this way.
@interface UIBarItem : NSObject
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (UIImage *)image;
- (void)setImage:(UIImage *)image;
- (NSInteger)tag;
- (void)setTag:(NSInteger)tag;
- (BOOL)isEnabled;
- (void)setEnabled:(BOOL)enabled;
- (NSString *)accessibilityIdentifier;
- (void)setAccessibilityIdentifier:(NSString *)identifier;
- (void)encodeWithCoder:(NSCoder *)coder;
@end

@interface UIBarButtonItem : UIBarItem
- (id)initWithTitle:(NSString *)title style:(UIBarButtonItemStyle)style target:(id)target action:(SEL)action;
- (id)initWithImage:(UIImage *)image style:(UIBarButtonItemStyle)style target:(id)target action:(SEL)action;
- (id)initWithBarButtonSystemItem:(UIBarButtonSystemItem)item target:(id)target action:(SEL)action;
- (id)initWithCustomView:(UIView *)view;
- (UIBarButtonItemStyle)style;
- (void)setStyle:(UIBarButtonItemStyle)style;
- (id)target;
- (void)setTarget:(id)target;
- (SEL)action;
- (void)setAction:(SEL)action;
- (CGFloat)width;
- (void)setWidth:(CGFloat)width;
- (UIView *)customView;
- (void)setCustomView:(UIView *)view;
- (id)initWithImage:(UIImage *)image landscapeImagePhone:(UIImage *)landscapeImage style:(UIBarButtonItemStyle)style target:(id)target action:(SEL)action;
// A width of 0 lets the item size itself to its content. For a fixed-space item the width is the
// gap itself, while a flexible space takes up whatever room is left.
@end

@interface UITabBarItem : UIBarItem
- (id)initWithTitle:(NSString *)title image:(UIImage *)image tag:(NSInteger)tag;
- (id)initWithTabBarSystemItem:(UITabBarSystemItem)item tag:(NSInteger)tag;
- (NSString *)badgeValue;
- (void)setBadgeValue:(NSString *)value;
// The badge is a string, so a count has to be formatted first; nil removes the badge, whereas "0"
// shows a zero.
@end

@interface UINavigationItem : NSObject
- (id)initWithTitle:(NSString *)title;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (NSString *)prompt;
- (void)setPrompt:(NSString *)prompt;
- (UIView *)titleView;
- (void)setTitleView:(UIView *)view;
- (UIBarButtonItem *)leftBarButtonItem;
- (void)setLeftBarButtonItem:(UIBarButtonItem *)item;
- (void)setLeftBarButtonItem:(UIBarButtonItem *)item animated:(BOOL)animated;
- (UIBarButtonItem *)rightBarButtonItem;
- (void)setRightBarButtonItem:(UIBarButtonItem *)item;
- (void)setRightBarButtonItem:(UIBarButtonItem *)item animated:(BOOL)animated;
- (UIBarButtonItem *)backBarButtonItem;
- (void)setBackBarButtonItem:(UIBarButtonItem *)item;
- (BOOL)hidesBackButton;
- (void)setHidesBackButton:(BOOL)hides;
- (void)setHidesBackButton:(BOOL)hides animated:(BOOL)animated;
// The back item belongs to the controller being covered: when B is pushed over A, the bar shows
// the backBarButtonItem of A, not that of B. A left item on B takes the place of the back button
// unless leftItemsSupplementBackButton is set.
@end

@interface UINavigationBar : UIView
- (NSArray *)items;
- (void)setItems:(NSArray *)items;
- (void)setItems:(NSArray *)items animated:(BOOL)animated;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (UIBarStyle)barStyle;
- (void)setBarStyle:(UIBarStyle)style;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
- (BOOL)isTranslucent;
- (void)setTranslucent:(BOOL)translucent;
- (void)pushNavigationItem:(UINavigationItem *)item animated:(BOOL)animated;
- (UINavigationItem *)popNavigationItemAnimated:(BOOL)animated;
- (UINavigationItem *)topItem;
- (UINavigationItem *)backItem;
// The items form a stack with the last one on top: for A, B, C, topItem is C and backItem is B.
// When a navigation controller owns the bar, change the stack through the controller, because
// UIKit does not allow its bar's items to be pushed or popped directly.
@end

@interface UIToolbar : UIView
- (NSArray *)items;
- (void)setItems:(NSArray *)items;
- (void)setItems:(NSArray *)items animated:(BOOL)animated;
- (UIBarStyle)barStyle;
- (void)setBarStyle:(UIBarStyle)style;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
- (BOOL)isTranslucent;
- (void)setTranslucent:(BOOL)translucent;
@end

@interface UITabBar : UIView
- (NSArray *)items;
- (void)setItems:(NSArray *)items;
- (void)setItems:(NSArray *)items animated:(BOOL)animated;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (UITabBarItem *)selectedItem;
- (void)setSelectedItem:(UITabBarItem *)item;
// The selected item has to be one of the bar's items. Inside a tab bar controller the selection
// follows the controller, so set it there.
@end

/* The bars' and items' customisations: by bar metrics, toolbar position and control state. */
typedef NSInteger UIBarMetrics;
// LandscapePhone stands for the lower bar a phone shows in landscape, so artwork for one height
// need not be stretched to the other.
enum { UIBarMetricsDefault = 0, UIBarMetricsLandscapePhone = 1 };
typedef NSInteger UIToolbarPosition;
enum { UIToolbarPositionAny = 0, UIToolbarPositionBottom = 1, UIToolbarPositionTop = 2 };
// The horizontal part comes first, which matters when the struct is initialised by position.
typedef struct UIOffset {
  CGFloat horizontal, vertical;
} UIOffset;
// Being static inline, it is compiled into each source that uses it and needs no symbol from a
// library, so changing it means rebuilding those sources.
static inline UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) {
  UIOffset o = {horizontal, vertical};
  return o;
}

// The state arguments are plain NSUInteger values that carry control state bits, which spares this
// header a dependency on the control classes. Category names need to be unique per class only, so
// Customization can be reused below.
@interface UIBarItem (Customization)
- (UIEdgeInsets)imageInsets;
- (void)setImageInsets:(UIEdgeInsets)insets;
- (UIImage *)landscapeImagePhone;
- (void)setLandscapeImagePhone:(UIImage *)image;
- (UIEdgeInsets)landscapeImagePhoneInsets;
- (void)setLandscapeImagePhoneInsets:(UIEdgeInsets)insets;
- (NSDictionary *)titleTextAttributesForState:(NSUInteger)state;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(NSUInteger)state;
@end

@interface UIBarButtonItem (Customization)
- (NSSet *)possibleTitles;
- (void)setPossibleTitles:(NSSet *)titles;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
- (UIImage *)backgroundImageForState:(NSUInteger)state barMetrics:(UIBarMetrics)metrics;
- (void)setBackgroundImage:(UIImage *)image forState:(NSUInteger)state barMetrics:(UIBarMetrics)metrics;
- (CGFloat)backgroundVerticalPositionAdjustmentForBarMetrics:(UIBarMetrics)metrics;
- (void)setBackgroundVerticalPositionAdjustment:(CGFloat)adjustment forBarMetrics:(UIBarMetrics)metrics;
- (UIOffset)titlePositionAdjustmentForBarMetrics:(UIBarMetrics)metrics;
- (void)setTitlePositionAdjustment:(UIOffset)adjustment forBarMetrics:(UIBarMetrics)metrics;
- (UIImage *)backButtonBackgroundImageForState:(NSUInteger)state barMetrics:(UIBarMetrics)metrics;
- (void)setBackButtonBackgroundImage:(UIImage *)image forState:(NSUInteger)state barMetrics:(UIBarMetrics)metrics;
- (UIOffset)backButtonTitlePositionAdjustmentForBarMetrics:(UIBarMetrics)metrics;
- (void)setBackButtonTitlePositionAdjustment:(UIOffset)adjustment forBarMetrics:(UIBarMetrics)metrics;
- (CGFloat)backButtonBackgroundVerticalPositionAdjustmentForBarMetrics:(UIBarMetrics)metrics;
- (void)setBackButtonBackgroundVerticalPositionAdjustment:(CGFloat)adjustment forBarMetrics:(UIBarMetrics)metrics;
// Images are kept per pair of state and metrics, and the back button has its own set, so
// setBackgroundImage: does not restyle a back button.
@end

@interface UITabBarItem (Customization)
- (UIImage *)finishedSelectedImage;
- (UIImage *)finishedUnselectedImage;
- (void)setFinishedSelectedImage:(UIImage *)selected withFinishedUnselectedImage:(UIImage *)unselected;
// Both finished images are set in one call, so pass the two together even when just one changes.
@end

@interface UINavigationItem (ItemLists)
- (NSArray *)leftBarButtonItems;
- (void)setLeftBarButtonItems:(NSArray *)items;
- (void)setLeftBarButtonItems:(NSArray *)items animated:(BOOL)animated;
- (NSArray *)rightBarButtonItems;
- (void)setRightBarButtonItems:(NSArray *)items;
- (void)setRightBarButtonItems:(NSArray *)items animated:(BOOL)animated;
- (BOOL)leftItemsSupplementBackButton;
- (void)setLeftItemsSupplementBackButton:(BOOL)supplement;
// The single-item accessors on UINavigationItem stand for the first entry of these lists. Left
// items run inwards from the left edge and right items inwards from the right, so right items A, B
// appear as B, A on screen.
@end

@interface UINavigationBar (Customization)
- (UIImage *)backgroundImageForBarMetrics:(UIBarMetrics)metrics;
- (void)setBackgroundImage:(UIImage *)image forBarMetrics:(UIBarMetrics)metrics;
- (NSDictionary *)titleTextAttributes;
- (void)setTitleTextAttributes:(NSDictionary *)attributes;
- (CGFloat)titleVerticalPositionAdjustmentForBarMetrics:(UIBarMetrics)metrics;
- (void)setTitleVerticalPositionAdjustment:(CGFloat)adjustment forBarMetrics:(UIBarMetrics)metrics;
// The dictionary uses the UITextAttribute keys declared in UIKitAdditions.h.
@end

@interface UIToolbar (Customization)
- (UIImage *)backgroundImageForToolbarPosition:(UIToolbarPosition)position barMetrics:(UIBarMetrics)metrics;
- (void)setBackgroundImage:(UIImage *)image forToolbarPosition:(UIToolbarPosition)position
                barMetrics:(UIBarMetrics)metrics;
@end

@interface UITabBar (Customization)
- (UIImage *)backgroundImage;
- (void)setBackgroundImage:(UIImage *)image;
- (UIImage *)selectionIndicatorImage;
- (void)setSelectionIndicatorImage:(UIImage *)image;
- (UIColor *)selectedImageTintColor;
- (void)setSelectedImageTintColor:(UIColor *)color;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
- (void)beginCustomizingItems:(NSArray *)items;
- (BOOL)endCustomizingAnimated:(BOOL)animated;
- (BOOL)isCustomizing;
// beginCustomizingItems: opens the editing sheet with the items the user may choose from, and
// endCustomizingAnimated: closes it, returning whether the bar's items changed.
@end

@protocol UITabBarDelegate <NSObject>
@optional
- (void)tabBar:(UITabBar *)tabBar didSelectItem:(UITabBarItem *)item;
- (void)tabBar:(UITabBar *)tabBar willBeginCustomizingItems:(NSArray *)items;
- (void)tabBar:(UITabBar *)tabBar didBeginCustomizingItems:(NSArray *)items;
- (void)tabBar:(UITabBar *)tabBar willEndCustomizingItems:(NSArray *)items changed:(BOOL)changed;
- (void)tabBar:(UITabBar *)tabBar didEndCustomizingItems:(NSArray *)items changed:(BOOL)changed;
// All of these are optional, so a sender must check respondsToSelector: before each call. An
// editing session runs will-begin, did-begin, will-end, did-end. The bar's delegate is typed as
// plain id, so the compiler does not check that an object conforms.
@end

@interface UIViewController (UIContainers)
- (UINavigationController *)navigationController;
- (UITabBarController *)tabBarController;
- (UIViewController *)parentViewController;
- (UINavigationItem *)navigationItem;
- (UITabBarItem *)tabBarItem;
- (void)setTabBarItem:(UITabBarItem *)item;
- (UIViewController *)presentedViewController;
- (UIViewController *)modalViewController;
- (void)presentModalViewController:(UIViewController *)controller animated:(BOOL)animated;
- (void)dismissModalViewControllerAnimated:(BOOL)animated;
// navigationController and tabBarController find the nearest enclosing container and are nil
// outside one, so a push sent through them then silently does nothing. navigationItem has no
// setter: change the item it returns. modalViewController is the older name for the presented
// controller.
@end

@interface UINavigationController : UIViewController
- (id)initWithRootViewController:(UIViewController *)root;
- (void)pushViewController:(UIViewController *)controller animated:(BOOL)animated;
- (UIViewController *)popViewControllerAnimated:(BOOL)animated;
- (NSArray *)popToRootViewControllerAnimated:(BOOL)animated;
- (NSArray *)popToViewController:(UIViewController *)controller animated:(BOOL)animated;
- (NSArray *)viewControllers;
- (void)setViewControllers:(NSArray *)controllers;
- (void)setViewControllers:(NSArray *)controllers animated:(BOOL)animated;
- (UIViewController *)topViewController;
- (UIViewController *)visibleViewController;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (UINavigationBar *)navigationBar;
- (UIToolbar *)toolbar;
- (BOOL)isNavigationBarHidden;
- (void)setNavigationBarHidden:(BOOL)hidden;
- (void)setNavigationBarHidden:(BOOL)hidden animated:(BOOL)animated;
- (BOOL)isToolbarHidden;
- (void)setToolbarHidden:(BOOL)hidden;
- (void)setToolbarHidden:(BOOL)hidden animated:(BOOL)animated;
// The array runs from the root at index 0 to the top. Popping hands back what was removed: with A,
// B, C, D, popping to B returns C and D, and popping to the root returns B, C and D. The root
// itself is not popped. visibleViewController can differ from topViewController, as it may be a
// controller presented over the stack.
@end

@interface UITabBarController : UIViewController
- (UITabBar *)tabBar;
- (NSArray *)viewControllers;
- (void)setViewControllers:(NSArray *)controllers;
- (void)setViewControllers:(NSArray *)controllers animated:(BOOL)animated;
- (NSUInteger)selectedIndex;
- (void)setSelectedIndex:(NSUInteger)index;
- (UIViewController *)selectedViewController;
- (void)setSelectedViewController:(UIViewController *)controller;
- (UINavigationController *)moreNavigationController;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (NSArray *)customizableViewControllers;
- (void)setCustomizableViewControllers:(NSArray *)controllers;
// Index and controller are two views of one selection, so setting either moves the other. With the
// More controller selected the index is NSNotFound, so check it before using it to index
// viewControllers.
@end

@interface UITableViewController : UIViewController
- (id)initWithStyle:(NSInteger)style;
- (UITableView *)tableView;
- (void)setTableView:(UITableView *)tableView;
- (BOOL)clearsSelectionOnViewWillAppear;
- (void)setClearsSelectionOnViewWillAppear:(BOOL)clears;
// The style is an NSInteger and UITableView only forward-declared, so code that sends messages to
// the table must include its own header.
@end

typedef NSUInteger UIPopoverArrowDirection;
// Each direction is one bit, so they combine with |: Up and Down give 1 | 2 = 3, and Any is 1 + 2
// + 4 + 8 = 15. Unknown has all bits set, so it must be compared with == before testing single
// bits, or it would match each direction.
enum {
  UIPopoverArrowDirectionUp = 1, UIPopoverArrowDirectionDown = 2, UIPopoverArrowDirectionLeft = 4,
  UIPopoverArrowDirectionRight = 8, UIPopoverArrowDirectionAny = 15, UIPopoverArrowDirectionUnknown = NSUIntegerMax
};
// The protocol and the popover class mention each other, so the class name has to be known before
// the protocol is declared.
@class UIPopoverController, UIBarButtonItem;
// UIKit asks these when a tap outside would close the popover, not when code calls
// dismissPopoverAnimated:, so clean-up after a dismissal in code belongs beside that call. Without
// a should-dismiss method the popover may close.
@protocol UIPopoverControllerDelegate <NSObject>
@optional
- (BOOL)popoverControllerShouldDismissPopover:(UIPopoverController *)popoverController;
- (void)popoverControllerDidDismissPopover:(UIPopoverController *)popoverController;
@end

@interface UIPopoverController : NSObject
- (id)initWithContentViewController:(UIViewController *)controller;
- (UIViewController *)contentViewController;
- (void)setContentViewController:(UIViewController *)controller;
- (void)setContentViewController:(UIViewController *)controller animated:(BOOL)animated;
- (id<UIPopoverControllerDelegate>)delegate;
- (void)setDelegate:(id<UIPopoverControllerDelegate>)delegate;
- (NSArray *)passthroughViews;
- (void)setPassthroughViews:(NSArray *)views;
- (Class)popoverBackgroundViewClass;
- (void)setPopoverBackgroundViewClass:(Class)cls;
- (CGSize)popoverContentSize;
- (void)setPopoverContentSize:(CGSize)size;
- (void)setPopoverContentSize:(CGSize)size animated:(BOOL)animated;
- (UIPopoverArrowDirection)popoverArrowDirection;
- (BOOL)isPopoverVisible;
- (UIEdgeInsets)popoverLayoutMargins;
- (void)setPopoverLayoutMargins:(UIEdgeInsets)margins;
- (void)presentPopoverFromRect:(CGRect)rect
                        inView:(UIView *)view
      permittedArrowDirections:(UIPopoverArrowDirection)directions
                      animated:(BOOL)animated;
- (void)presentPopoverFromBarButtonItem:(UIBarButtonItem *)item
               permittedArrowDirections:(UIPopoverArrowDirection)directions
                               animated:(BOOL)animated;
- (void)dismissPopoverAnimated:(BOOL)animated;
// Keep a strong reference to the controller while its popover is showing, since presenting it does
// not keep it alive and UIKit raises an exception if it is freed while visible. The rectangle is
// in the coordinates of the view passed with it. permittedArrowDirections: takes a mask, and
// popoverArrowDirection reports the one direction chosen, or Unknown when nothing is shown.
@end

#endif
