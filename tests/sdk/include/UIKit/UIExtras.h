/* Guest SDK (included by UIKit.h): the less central methods of views, windows, the screen, the
   application, view controllers, scroll views, cells and images, and UIScreenMode. */
#ifndef _VH_UIKIT_UIEXTRAS_H
#define _VH_UIKIT_UIEXTRAS_H
#include <UIKit/UIView.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIAccessibility.h>

/* Adds less used methods to existing UIKit classes by means of categories, and declares the screen
   mode class that the screen category works with. A category cannot add instance variables, so
   state behind these accessors has to live in the classes themselves or elsewhere. The header is
   reached through UIKit.h, which defines types used here, such as UIRemoteNotificationType and
   UIWindowLevel, before it includes this one; moving that include up would break the build. */
@interface UIView (UIAccessibilityIdentification)
- (NSString *)accessibilityIdentifier;
- (void)setAccessibilityIdentifier:(NSString *)identifier;
@end

@interface UIView (UIViewExtras)
- (BOOL)clearsContextBeforeDrawing;
- (void)setClearsContextBeforeDrawing:(BOOL)flag;
- (BOOL)isExclusiveTouch;
- (void)setExclusiveTouch:(BOOL)flag;
- (BOOL)translatesAutoresizingMaskIntoConstraints;
- (void)setTranslatesAutoresizingMaskIntoConstraints:(BOOL)flag;
- (void)setNeedsUpdateConstraints;
- (void)updateConstraints;
- (void)invalidateIntrinsicContentSize;
- (void)insertSubview:(UIView *)view aboveSubview:(UIView *)sibling;
- (void)insertSubview:(UIView *)view belowSubview:(UIView *)sibling;
- (CGRect)convertRect:(CGRect)rect fromView:(UIView *)view;
- (CGRect)convertRect:(CGRect)rect toWindow:(UIWindow *)window;
@end

@interface UIWindow (UIWindowExtras)
- (void)setScreen:(UIScreen *)screen;
- (BOOL)isKeyWindow;
- (UIWindowLevel)windowLevel;
- (void)setWindowLevel:(UIWindowLevel)level;
@end

@interface UIScreenMode : NSObject
- (CGSize)size;
- (CGFloat)pixelAspectRatio;
@end

@interface UIScreen (UIScreenExtras)
- (UIScreenMode *)currentMode;
- (void)setCurrentMode:(UIScreenMode *)mode;
- (UIScreenMode *)preferredMode;
- (NSArray *)availableModes;
- (CGFloat)brightness;
- (void)setBrightness:(CGFloat)brightness;
- (UIScreen *)mirroredScreen;
@end

typedef NSInteger UIStatusBarStyle;
/* UIKit.h repeats this typedef. C11 accepts a repeated typedef only when both name the same type,
   so change the two together. */
typedef NSUInteger UIBackgroundTaskIdentifier;

/* Each background task that begins needs its own endBackgroundTask: with the returned identifier,
   also when the expiration handler runs, because UIKit terminates an app that holds one past its
   time. A result equal to UIBackgroundTaskInvalid means no background time was granted. */
@interface UIApplication (UIApplicationExtras)
- (BOOL)applicationSupportsShakeToEdit;
- (void)setApplicationSupportsShakeToEdit:(BOOL)flag;
- (UIStatusBarStyle)statusBarStyle;
- (void)setStatusBarStyle:(UIStatusBarStyle)style;
- (void)setStatusBarStyle:(UIStatusBarStyle)style animated:(BOOL)animated;
- (CGRect)statusBarFrame;
- (void)setStatusBarOrientation:(UIInterfaceOrientation)orientation;
- (BOOL)isNetworkActivityIndicatorVisible;
- (UIBackgroundTaskIdentifier)beginBackgroundTaskWithExpirationHandler:(void (^)(void))handler;
- (void)endBackgroundTask:(UIBackgroundTaskIdentifier)identifier;
- (NSTimeInterval)backgroundTimeRemaining;
- (UIRemoteNotificationType)enabledRemoteNotificationTypes;
- (void)unregisterForRemoteNotifications;
@end

@interface UIViewController (UIViewControllerExtras)
- (CGSize)contentSizeForViewInPopover;
- (void)setContentSizeForViewInPopover:(CGSize)size;
- (NSArray *)toolbarItems;
- (void)setToolbarItems:(NSArray *)items;
- (void)setToolbarItems:(NSArray *)items animated:(BOOL)animated;
- (NSString *)nibName;
- (NSBundle *)nibBundle;
@end

@interface UIScrollView (UIScrollViewExtras)
- (UIEdgeInsets)scrollIndicatorInsets;
- (void)setScrollIndicatorInsets:(UIEdgeInsets)insets;
@end

@interface UITableViewCell (UITableViewCellExtras)
- (SEL)accessoryAction;
- (void)setAccessoryAction:(SEL)action;
@end

typedef NSInteger UIImageOrientation;
/* Tells how stored pixels are turned for display. Counting starts at 0, while the EXIF orientation
   tag starts at 1 and uses another order, so a tag must be mapped and not cast. */
enum {
    UIImageOrientationUp = 0,
    UIImageOrientationDown = 1,
    /* A quarter turn counterclockwise, which swaps the sides: 640 by 480 pixels show as 480 by
       640. */
    UIImageOrientationLeft = 2,
    UIImageOrientationRight = 3,
    /* The mirrored values are the plain ones plus 4, for instance Left 2 and LeftMirrored 6. */
    UIImageOrientationUpMirrored = 4,
    UIImageOrientationDownMirrored = 5,
    UIImageOrientationLeftMirrored = 6,
    UIImageOrientationRightMirrored = 7,
};

/* Orientation is kept beside the bitmap and applied when the image is drawn. Code that reads the
   CGImage directly gets the unturned pixels and has to apply it itself. */
@interface UIImage (UIImageOrientation)
+ (UIImage *)imageWithCGImage:(CGImageRef)image scale:(CGFloat)scale orientation:(UIImageOrientation)orientation;
- (id)initWithCGImage:(CGImageRef)image;
- (id)initWithCGImage:(CGImageRef)image scale:(CGFloat)scale orientation:(UIImageOrientation)orientation;
- (UIImageOrientation)imageOrientation;
@end

#endif
