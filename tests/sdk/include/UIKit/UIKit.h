/* Guest SDK: a little UIKit: the application, its delegate, windows, views and colours. */
#ifndef _VH_UIKIT_H
#define _VH_UIKIT_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <UIKit/UIView.h>
#include <UIKit/UINib.h>

/* Acts as the umbrella header that apps import: it declares the application, device services,
   colours, fonts, images, view controllers and drawn controls, then includes the headers of the
   other widgets. Control enters through UIApplicationMain, which creates the application and its
   delegate and runs the event loop. The delegate receives the life-cycle calls, while touches
   reach responders, and controls turn them into target-action messages. Drawing calls share one
   hidden state, the stack of current graphics contexts. Order matters: value types come before the
   classes that use them, and UIExtras.h is included late because it needs types defined here. */
@class UIWindow, UIEvent, UIColor, UITouch, UIImageView;

/* Boxes geometry structs so they can go into arrays, dictionaries and user info, which hold only
   objects. Unbox with the accessor that matches what was stored: a point holds two numbers where a
   rect holds four. */
@interface NSValue (NSValueUIGeometryExtensions)
+ (NSValue *)valueWithCGPoint:(CGPoint)point;
+ (NSValue *)valueWithCGSize:(CGSize)size;
+ (NSValue *)valueWithCGRect:(CGRect)rect;
- (CGPoint)CGPointValue;
- (CGSize)CGSizeValue;
- (CGRect)CGRectValue;
@end

@protocol UIApplicationDelegate <NSObject>
@optional
- (void)applicationDidFinishLaunching:(id)application;
- (BOOL)application:(id)application didFinishLaunchingWithOptions:(NSDictionary *)options;
- (void)applicationWillTerminate:(id)application;
- (void)applicationDidBecomeActive:(id)application;
- (void)applicationWillResignActive:(id)application;
- (void)applicationDidEnterBackground:(id)application;
- (void)application:(id)application didFailToRegisterForRemoteNotificationsWithError:(NSError *)error;
- (void)application:(id)application didRegisterUserNotificationSettings:(id)settings;
@end

typedef NSInteger UIInterfaceOrientation;
/* Numbering starts at 1, so a zero-filled variable matches none of these. */
enum {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    /* The interface turns against the device, so the names swap between the two orientation types:
       UIKit's device landscape left is also 3. Convert by value and not by name. */
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};
/* UIKit numbers these active 0, inactive 1 and background 2, so a non-zero state means the app is
   not active. */
typedef NSInteger UIApplicationState;
/* A bit mask in which UIKit gives badge 1, sound 2 and alert 4, so asking for the three together
   passes 7. */
typedef NSUInteger UIRemoteNotificationType;
/* Uses the same bits for badge, sound and alert, but belongs to the settings-based registration. */
typedef NSUInteger UIUserNotificationType;

/* Carries the alert types for the two-step flow: register these settings on the application, then
   call registerForRemoteNotifications, which takes no types. The older
   registerForRemoteNotificationTypes: does both in one call. */
@interface UIUserNotificationSettings : NSObject
+ (UIUserNotificationSettings *)settingsForTypes:(UIUserNotificationType)types categories:(NSSet *)categories;
- (UIUserNotificationType)types;
- (NSSet *)categories;
@end

@interface UIApplication : UIResponder
+ (UIApplication *)sharedApplication;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (UIWindow *)keyWindow;
- (NSArray *)windows;
- (UIInterfaceOrientation)statusBarOrientation;
- (void)setStatusBarOrientation:(UIInterfaceOrientation)orientation animated:(BOOL)animated;
- (NSTimeInterval)statusBarOrientationAnimationDuration;
- (void)setStatusBarHidden:(BOOL)hidden;
- (void)setStatusBarHidden:(BOOL)hidden animated:(BOOL)animated;
- (BOOL)isStatusBarHidden;
- (void)setIdleTimerDisabled:(BOOL)disabled;
- (BOOL)isIdleTimerDisabled;
- (void)setNetworkActivityIndicatorVisible:(BOOL)visible;
- (UIApplicationState)applicationState;
- (BOOL)openURL:(NSURL *)url;
- (BOOL)canOpenURL:(NSURL *)url;
- (void)beginIgnoringInteractionEvents;
- (void)endIgnoringInteractionEvents;
- (BOOL)isIgnoringInteractionEvents;
- (void)registerForRemoteNotificationTypes:(UIRemoteNotificationType)types;
- (void)registerForRemoteNotifications;
- (void)registerUserNotificationSettings:(UIUserNotificationSettings *)settings;
- (UIUserNotificationSettings *)currentUserNotificationSettings;
- (void)setApplicationIconBadgeNumber:(NSInteger)number;
- (NSInteger)applicationIconBadgeNumber;
- (BOOL)sendAction:(SEL)action to:(id)target from:(id)sender forEvent:(UIEvent *)event;
- (void)beginReceivingRemoteControlEvents;
- (void)endReceivingRemoteControlEvents;
- (void)ignoreSnapshotOnNextApplicationLaunch;
@end

typedef NSInteger UIDeviceOrientation;
/* Picks between phone and tablet layouts. An app built for phones only is told Phone even when it
   runs on a tablet. */
typedef NSInteger UIUserInterfaceIdiom;
enum { UIUserInterfaceIdiomPhone = 0, UIUserInterfaceIdiomPad = 1 };
typedef NSInteger UIDeviceBatteryState;
enum {
    /* Also what UIKit reports while battery monitoring is off; batteryLevel is then -1. */
    UIDeviceBatteryStateUnknown = 0,
    UIDeviceBatteryStateUnplugged = 1,
    /* Plugged in but below full. A test for external power has to accept Full as well. */
    UIDeviceBatteryStateCharging = 2,
    UIDeviceBatteryStateFull = 3,
};

/* Several readings must be switched on before they mean anything: enable battery monitoring before
   asking for level or state, and begin orientation notifications before relying on orientation.
   The begin and end calls for orientation nest, so each begin needs its own end. After enabling
   proximity monitoring, read the flag back: it stays NO on hardware without the sensor. */
@interface UIDevice : NSObject
+ (UIDevice *)currentDevice;
- (NSString *)name;
- (NSString *)model;
- (NSString *)localizedModel;
- (NSString *)systemName;
- (NSString *)systemVersion;
- (NSString *)uniqueIdentifier;
- (UIUserInterfaceIdiom)userInterfaceIdiom;
- (UIDeviceOrientation)orientation;
- (float)batteryLevel;
- (UIDeviceBatteryState)batteryState;
- (BOOL)isMultitaskingSupported;
- (BOOL)isGeneratingDeviceOrientationNotifications;
- (void)beginGeneratingDeviceOrientationNotifications;
- (void)endGeneratingDeviceOrientationNotifications;
- (BOOL)isBatteryMonitoringEnabled;
- (void)setBatteryMonitoringEnabled:(BOOL)enabled;
- (BOOL)isProximityMonitoringEnabled;
- (void)setProximityMonitoringEnabled:(BOOL)enabled;
- (BOOL)proximityState;
- (void)playInputClick;
@end

typedef double UIAccelerationValue;
/* One sample, with each axis in units of g. Gravity is included, so a device lying still with its
   screen up reads about 0, 0, -1. */
@interface UIAcceleration : NSObject
- (NSTimeInterval)timestamp;
- (UIAccelerationValue)x;
- (UIAccelerationValue)y;
- (UIAccelerationValue)z;
@end

@class UIAccelerometer;
/* The shared accelerometer has a single delegate, so setting a second one replaces the first, and
   setting nil stops delivery. The update interval is in seconds: 0.1 asks for ten samples a
   second. */
@protocol UIAccelerometerDelegate <NSObject>
@optional
- (void)accelerometer:(UIAccelerometer *)accelerometer didAccelerate:(UIAcceleration *)acceleration;
@end

@interface UIAccelerometer : NSObject
+ (UIAccelerometer *)sharedAccelerometer;
- (NSTimeInterval)updateInterval;
- (void)setUpdateInterval:(NSTimeInterval)interval;
- (id<UIAccelerometerDelegate>)delegate;
- (void)setDelegate:(id<UIAccelerometerDelegate>)delegate;
@end

@interface UIPasteboard : NSObject
+ (UIPasteboard *)generalPasteboard;
+ (UIPasteboard *)pasteboardWithName:(NSString *)name create:(BOOL)create;
- (NSString *)name;
- (void)setPersistent:(BOOL)persistent;
- (NSString *)string;
- (void)setString:(NSString *)string;
- (NSData *)dataForPasteboardType:(NSString *)type;
- (void)setData:(NSData *)data forPasteboardType:(NSString *)type;
- (id)valueForPasteboardType:(NSString *)type;
- (void)setValue:(id)value forPasteboardType:(NSString *)type;
@end

@class UIImage;
/* Components run from 0 to 1, so an 8-bit channel of 128 is passed as 128 / 255.0, about 0.502;
   integer division would give 0. The set methods change the current graphics context and therefore
   belong inside drawing code: set changes both fill and stroke, the others one each. A pattern
   colour tiles its image. getRed:green:blue:alpha: returns NO when the colour cannot be converted,
   so check the result before using the outputs. */
@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)r green:(CGFloat)g blue:(CGFloat)b alpha:(CGFloat)a;
+ (UIColor *)colorWithWhite:(CGFloat)white alpha:(CGFloat)alpha;
+ (UIColor *)colorWithCGColor:(CGColorRef)color;
+ (UIColor *)colorWithPatternImage:(UIImage *)image;
+ (UIColor *)clearColor;
+ (UIColor *)blackColor;
+ (UIColor *)darkTextColor;
+ (UIColor *)whiteColor;
+ (UIColor *)grayColor;
+ (UIColor *)lightGrayColor;
+ (UIColor *)darkGrayColor;
+ (UIColor *)redColor;
+ (UIColor *)greenColor;
+ (UIColor *)blueColor;
+ (UIColor *)cyanColor;
+ (UIColor *)yellowColor;
+ (UIColor *)magentaColor;
+ (UIColor *)orangeColor;
+ (UIColor *)purpleColor;
+ (UIColor *)brownColor;
+ (UIColor *)lightTextColor;
+ (UIColor *)groupTableViewBackgroundColor;
+ (UIColor *)viewFlipsideBackgroundColor;
+ (UIColor *)scrollViewTexturedBackgroundColor;
+ (UIColor *)underPageBackgroundColor;
- (id)initWithRed:(CGFloat)r green:(CGFloat)g blue:(CGFloat)b alpha:(CGFloat)a;
- (id)initWithWhite:(CGFloat)white alpha:(CGFloat)alpha;
- (id)initWithPatternImage:(UIImage *)image;
- (BOOL)getRed:(CGFloat *)r green:(CGFloat *)g blue:(CGFloat *)b alpha:(CGFloat *)a;
- (void)set;
- (void)setFill;
- (void)setStroke;
- (CGColorRef)CGColor;
@end

typedef NSInteger UIInterfaceOrientation;

/* A forward name is enough here, since only a pointer is returned by editButtonItem. */
@class UIBarButtonItem;

/* The view is created on first use: asking for view when none is loaded runs loadView and then
   viewDidLoad, so use isViewLoaded to ask without causing a load. An override of loadView must
   hand its view to setView: and must not read view first, which would start loadView again. The
   appearance calls come as will, then did, and overrides pass them on to super. viewDidLoad runs
   once per loaded view, whereas the appearance calls repeat with each showing. */
@interface UIViewController : UIResponder
- (id)initWithNibName:(NSString *)nibName bundle:(NSBundle *)bundle;
- (id)initWithCoder:(NSCoder *)coder;
- (UIView *)view;
- (void)setView:(UIView *)view;
- (void)loadView;
- (BOOL)isViewLoaded;
- (void)viewDidLoad;
- (void)viewDidUnload;
- (void)viewWillAppear:(BOOL)animated;
- (void)viewDidAppear:(BOOL)animated;
- (void)viewWillDisappear:(BOOL)animated;
- (void)viewDidDisappear:(BOOL)animated;
- (void)didReceiveMemoryWarning;
- (NSString *)title;
- (void)setTitle:(NSString *)title;
- (UIInterfaceOrientation)interfaceOrientation;
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)orientation;
- (BOOL)wantsFullScreenLayout;
- (void)setWantsFullScreenLayout:(BOOL)flag;
- (BOOL)isEditing;
- (void)setEditing:(BOOL)editing;
- (void)setEditing:(BOOL)editing animated:(BOOL)animated;
- (UIBarButtonItem *)editButtonItem;
- (NSInteger)modalTransitionStyle;
- (void)setModalTransitionStyle:(NSInteger)style;
- (NSInteger)modalPresentationStyle;
- (void)setModalPresentationStyle:(NSInteger)style;
- (BOOL)definesPresentationContext;
- (void)setDefinesPresentationContext:(BOOL)defines;
- (BOOL)providesPresentationContextTransitionStyle;
- (void)setProvidesPresentationContextTransitionStyle:(BOOL)provides;
- (BOOL)isModalInPopover;
- (void)setModalInPopover:(BOOL)modal;
- (BOOL)isMovingToParentViewController;
- (BOOL)isMovingFromParentViewController;
- (BOOL)automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers;
- (BOOL)disablesAutomaticKeyboardDismissal;
- (void)viewWillLayoutSubviews;
- (void)viewDidLayoutSubviews;
- (UIView *)rotatingHeaderView;
- (UIView *)rotatingFooterView;
- (void)performSegueWithIdentifier:(NSString *)identifier sender:(id)sender;
- (void)transitionFromViewController:(UIViewController *)from toViewController:(UIViewController *)to duration:(NSTimeInterval)duration options:(NSUInteger)options animations:(void (^)(void))animations completion:(void (^)(BOOL finished))completion;
- (void)encodeWithCoder:(NSCoder *)coder;
@end

typedef struct UIEdgeInsets { CGFloat top, left, bottom, right; } UIEdgeInsets;
/* The order runs counterclockwise from the top, unlike CSS, where right comes second. Positive
   values shrink a rect: insets of 10, 5, 10, 5 leave 90 by 80 of a 100 by 100 rect. */
static inline UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right) {
    /* Filled by position, so this must follow the struct's field order. The four fields share one
       type, and the compiler would not notice swapped edges. */
    UIEdgeInsets insets = {top, left, bottom, right};
    return insets;
}

/* Lets a class archive geometry from encodeWithCoder: and restore it in initWithCoder: without
   boxing it first. Values are found by key, so decoding order is free, but the key and the struct
   type must match those used when encoding. */
@interface NSCoder (UIGeometryKeyedCoding)
- (CGPoint)decodeCGPointForKey:(NSString *)key;
- (CGSize)decodeCGSizeForKey:(NSString *)key;
- (CGRect)decodeCGRectForKey:(NSString *)key;
- (CGAffineTransform)decodeCGAffineTransformForKey:(NSString *)key;
- (UIEdgeInsets)decodeUIEdgeInsetsForKey:(NSString *)key;
- (void)encodeCGPoint:(CGPoint)point forKey:(NSString *)key;
- (void)encodeCGSize:(CGSize)size forKey:(NSString *)key;
- (void)encodeCGRect:(CGRect)rect forKey:(NSString *)key;
- (void)encodeCGAffineTransform:(CGAffineTransform)transform forKey:(NSString *)key;
- (void)encodeUIEdgeInsets:(UIEdgeInsets)insets forKey:(NSString *)key;
@end

@interface UIFont : NSObject
+ (UIFont *)systemFontOfSize:(CGFloat)size;
+ (UIFont *)boldSystemFontOfSize:(CGFloat)size;
+ (UIFont *)fontWithName:(NSString *)name size:(CGFloat)size;
+ (CGFloat)labelFontSize;
+ (CGFloat)buttonFontSize;
+ (CGFloat)smallSystemFontSize;
+ (CGFloat)systemFontSize;
- (CGFloat)pointSize;
- (CGFloat)ascender;
- (CGFloat)descender;
- (CGFloat)lineHeight;
- (CGFloat)leading;
- (NSString *)fontName;
- (NSString *)familyName;
@end

typedef NSInteger UILineBreakMode;
/* The first two modes choose where a line is broken; the rest decide how text that does not fit is
   cut. */
enum {
    UILineBreakModeWordWrap = 0,
    UILineBreakModeCharacterWrap = 1,
    /* Cuts at the edge with no ellipsis, possibly through the middle of a character. */
    UILineBreakModeClip = 2,
    /* Drops the start and keeps the end, so the ellipsis comes first. */
    UILineBreakModeHeadTruncation = 3,
    UILineBreakModeTailTruncation = 4,
    /* Keeps both ends, which suits file paths, where the beginning and the file name both matter. */
    UILineBreakModeMiddleTruncation = 5,
};
typedef NSInteger UITextAlignment;
enum {
    UITextAlignmentLeft = 0,
    /* AppKit on Intel Macs gives 1 to right and 2 to centre, so these numbers cannot be handed to
       it as they are. */
    UITextAlignmentCenter = 1,
    UITextAlignmentRight = 2,
};

/* The size methods measure without drawing; use the same font, width and break mode for both steps
   or the text will not fit the space reserved. sizeWithFont: measures one line, while the
   constrained form wraps at the given width, so passing a very large height yields the full height
   needed. The draw methods paint with the current context's fill colour, which has to be set
   first, and return the size they used. */
@interface NSString (UIStringDrawing)
- (CGSize)sizeWithFont:(UIFont *)font;
- (CGSize)sizeWithFont:(UIFont *)font constrainedToSize:(CGSize)size;
- (CGSize)sizeWithFont:(UIFont *)font constrainedToSize:(CGSize)size lineBreakMode:(UILineBreakMode)mode;
- (CGSize)sizeWithFont:(UIFont *)font forWidth:(CGFloat)width lineBreakMode:(UILineBreakMode)mode;
- (CGSize)drawInRect:(CGRect)rect withFont:(UIFont *)font;
- (CGSize)drawInRect:(CGRect)rect withFont:(UIFont *)font lineBreakMode:(UILineBreakMode)mode;
- (CGSize)drawInRect:(CGRect)rect withFont:(UIFont *)font lineBreakMode:(UILineBreakMode)mode
           alignment:(UITextAlignment)alignment;
- (CGSize)drawAtPoint:(CGPoint)point withFont:(UIFont *)font;
@end

__BEGIN_DECLS
extern const UIEdgeInsets UIEdgeInsetsZero;
/* Called from main with its own arguments. A nil principal class name means UIApplication, and a
   nil delegate class name means the delegate comes from the main nib. Despite the int result UIKit
   does not return from it, so final work belongs in the delegate's callbacks and not after this
   call. */
int UIApplicationMain(int argc, char *argv[], NSString *principalClassName, NSString *delegateClassName);
/* Writes origin, then size: a rect at 1, 2 sized 3 by 4 becomes {{1, 2}, {3, 4}}. */
NSString *NSStringFromCGRect(CGRect rect);
NSString *NSStringFromCGPoint(CGPoint point);
NSString *NSStringFromCGSize(CGSize size);
/* Reads back the text form written by NSStringFromCGRect; in UIKit malformed text yields the zero
   rect, which looks the same as a real zero rect. */
CGRect CGRectFromString(NSString *text);
CGPoint CGPointFromString(NSString *text);
CGSize CGSizeFromString(NSString *text);
/* UIKit's exported constants and the UIGraphics context stack. */
typedef NSUInteger UIBackgroundTaskIdentifier;
/* A floating-point number, so a window can be placed between two existing levels. Higher levels
   are drawn in front, whatever the order within a level. */
typedef CGFloat UIWindowLevel;
/* Sent only after beginGeneratingDeviceOrientationNotifications has been called on UIDevice. */
extern NSString *const UIDeviceOrientationDidChangeNotification;
/* Holds an NSNumber: the coming orientation in the will-change notification, but the previous one
   in the did-change notification. */
extern NSString *const UIApplicationStatusBarOrientationUserInfoKey;
/* These carry the delegate's life-cycle events to other objects. Leaving sends resign active
   before entered background; returning sends will enter foreground before did become active. */
extern NSString *const UIApplicationDidBecomeActiveNotification;
/* Also sent for short interruptions, such as an incoming call, that never reach the background. */
extern NSString *const UIApplicationWillResignActiveNotification;
extern NSString *const UIApplicationDidEnterBackgroundNotification;
extern NSString *const UIApplicationWillEnterForegroundNotification;
extern NSString *const UIApplicationWillTerminateNotification;
/* Its userInfo is the launch options dictionary, so an observer registered early enough sees what
   the delegate is given. */
extern NSString *const UIApplicationDidFinishLaunchingNotification;
extern NSString *const UIKeyboardWillShowNotification;
extern NSString *const UIKeyboardWillHideNotification;
extern NSString *const UIKeyboardDidShowNotification;
extern NSString *const UIKeyboardDidHideNotification;
/* An NSValue with a CGRect in screen coordinates. Convert it to the view's own coordinates before
   comparing, because the axes can differ when the interface is rotated. */
extern NSString *const UIKeyboardFrameBeginUserInfoKey;
extern NSString *const UIKeyboardFrameEndUserInfoKey;
/* Older form that gives only a size; the position comes from the centre keys. A 320 by 216
   keyboard centred at y 372 starts at 372 - 108 = 264. */
extern NSString *const UIKeyboardBoundsUserInfoKey;
extern NSString *const UIKeyboardCenterBeginUserInfoKey;
extern NSString *const UIKeyboardCenterEndUserInfoKey;
/* An NSNumber in seconds. Use it together with the curve to move content in step with the
   keyboard. */
extern NSString *const UIKeyboardAnimationDurationUserInfoKey;
extern NSString *const UIKeyboardAnimationCurveUserInfoKey;
/* The notification's object is the field, so register with that object to follow just one. UIKit
   posts it for user edits and not when code sets the text. */
extern NSString *const UITextFieldTextDidChangeNotification;
extern NSString *const UITextFieldTextDidBeginEditingNotification;
extern NSString *const UITextFieldTextDidEndEditingNotification;
extern NSString *const UITextViewTextDidChangeNotification;
extern NSString *const UITextViewTextDidBeginEditingNotification;
extern NSString *const UITextViewTextDidEndEditingNotification;
extern NSString *const UIWindowDidBecomeHiddenNotification;
/* Present in the launch options only if a local notification started the app, so nil is the usual
   case. */
extern NSString *const UIApplicationLaunchOptionsLocalNotificationKey;
extern NSString *const UIApplicationLaunchOptionsRemoteNotificationKey;
extern NSString *const UILocalNotificationDefaultSoundName;
/* The object is the screen that connected; assign it to a window with setScreen: to show separate
   content there. */
extern NSString *const UIScreenDidConnectNotification;
extern NSString *const UIScreenDidDisconnectNotification;
extern NSString *const UIScreenModeDidChangeNotification;
/* Stands for no task. Resetting a stored identifier to this after ending the task keeps it from
   being ended twice. */
extern const UIBackgroundTaskIdentifier UIBackgroundTaskInvalid;
/* A window needs a level above this one to cover the status bar. */
extern const UIWindowLevel UIWindowLevelStatusBar;
/* Makes a Core Graphics context the target of UIKit drawing, which takes no context argument. Each
   push needs a matching pop, or later drawing goes to the wrong place. */
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext(void);
/* Paints with the current fill colour, so call setFill or set on a UIColor first. */
void UIRectFill(CGRect rect);
void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode);
/* NULL when nothing is being drawn, that is outside drawRect: and with no context begun or pushed. */
CGContextRef UIGraphicsGetCurrentContext(void);
__END_DECLS

/* Images and image contexts. */
@interface UIImage : NSObject
+ (UIImage *)imageNamed:(NSString *)name;
+ (UIImage *)imageWithContentsOfFile:(NSString *)path;
+ (UIImage *)imageWithData:(NSData *)data;
+ (UIImage *)imageWithCGImage:(CGImageRef)image;
- (id)initWithContentsOfFile:(NSString *)path;
- (id)initWithData:(NSData *)data;
- (CGSize)size;
- (CGFloat)scale;
- (CGImageRef)CGImage;
- (UIImage *)stretchableImageWithLeftCapWidth:(NSInteger)left topCapHeight:(NSInteger)top;
- (NSInteger)leftCapWidth;
- (NSInteger)topCapHeight;
- (void)drawAtPoint:(CGPoint)point;
- (void)drawAtPoint:(CGPoint)point blendMode:(CGBlendMode)mode alpha:(CGFloat)alpha;
- (void)drawInRect:(CGRect)rect;
- (void)drawInRect:(CGRect)rect blendMode:(CGBlendMode)mode alpha:(CGFloat)alpha;
- (void)drawAsPatternInRect:(CGRect)rect;
@end
__BEGIN_DECLS
NSData *UIImagePNGRepresentation(UIImage *image);
/* Quality goes from 0 for the smallest data to 1 for the best picture. JPEG has no alpha channel,
   so use PNG where transparency must survive. */
NSData *UIImageJPEGRepresentation(UIImage *image, CGFloat compressionQuality);
/* Equals the longer form with opaque NO and scale 1, so the result looks soft on a screen with
   scale 2. */
void UIGraphicsBeginImageContext(CGSize size);
/* A scale of 0 means the main screen's scale: 100 by 50 points at scale 2 makes 200 by 100 pixels.
   Pass opaque YES only if the drawing covers the whole area, because no transparency is kept. */
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
/* Must come before UIGraphicsEndImageContext; it returns nil when the current context was not
   begun as an image context. */
UIImage *UIGraphicsGetImageFromCurrentImageContext(void);
/* Removes the context begun last, so begin and end nest. Call it on early returns too, or the
   bitmap stays allocated and remains the drawing target. */
void UIGraphicsEndImageContext(void);
__END_DECLS
/* Controls, buttons and labels. */
typedef NSUInteger UIControlState;
/* Bits that combine: a selected button held down is 4 | 1 = 5. A UIButton looks for content set
   for the exact combination and otherwise falls back to the normal state's. */
enum {
    /* Has no bit of its own, so test for it with ==; masking with it gives 0 whatever the state. */
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};
typedef NSUInteger UIControlEvents;
/* Events are bits, so one registration can cover several. UIKit gives bits 1 to 5 to the repeat
   and drag events, so do not reuse those positions. */
enum {
    UIControlEventTouchDown = 1 << 0,
    /* The finger lifted within the control, which is the usual tap. Sliding away before lifting
       sends TouchUpOutside instead, which lets the user change their mind. */
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    /* The system took the touch away, so neither touch-up event follows. Work started on touch
       down has to be stopped here too. */
    UIControlEventTouchCancel = 1 << 8,
    /* Sent when the user changes a slider, switch, segmented or page control. UIKit does not send
       it when code sets the value. */
    UIControlEventValueChanged = 1 << 12,
    /* Covers the low 32 bits, so passing it to removeTarget:action:forControlEvents: drops a
       target whatever events it was added for. */
    UIControlEventAllEvents = 0xFFFFFFFF,
};
typedef NSInteger UIControlContentHorizontalAlignment;
typedef NSInteger UIControlContentVerticalAlignment;
/* Centre is 0 on both axes, but the other numbers mean different edges: 1 is left here and top in
   the vertical set. */
enum {
    UIControlContentHorizontalAlignmentCenter = 0,
    UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2,
    /* Stretches the content across the full width instead of placing it against an edge. */
    UIControlContentHorizontalAlignmentFill = 3,
};
enum {
    UIControlContentVerticalAlignmentCenter = 0,
    UIControlContentVerticalAlignmentTop = 1,
    UIControlContentVerticalAlignmentBottom = 2,
    UIControlContentVerticalAlignmentFill = 3,
};
typedef NSInteger UIButtonType;
/* The type is given to buttonWithType: and has a getter but no setter, so it is fixed once the
   button exists. */
enum {
    /* Draws no frame of its own, which leaves the look to the images and titles set per state. */
    UIButtonTypeCustom = 0,
    UIButtonTypeRoundedRect = 1,
};
/* Matters when a label shrinks its font to fit: it decides which line of the text keeps its place. */
typedef NSInteger UIBaselineAdjustment;

/* Turns touches into action messages. The touch methods drive the tracking hooks: beginTracking
   returns whether to follow the finger, continueTracking runs on each move until it returns NO,
   and end or cancel closes the sequence. sendActionsForControlEvents: finds the matching
   registrations and passes each one through sendAction:to:forEvent:, so an override there sees
   them all. Targets are not retained and must be removed before they are freed; a nil target sends
   the action along the responder chain. */
@interface UIControl : UIView
- (void)addTarget:(id)target action:(SEL)action forControlEvents:(UIControlEvents)events;
- (void)removeTarget:(id)target action:(SEL)action forControlEvents:(UIControlEvents)events;
- (void)sendAction:(SEL)action to:(id)target forEvent:(UIEvent *)event;
- (void)sendActionsForControlEvents:(UIControlEvents)events;
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event;
- (void)touchesMoved:(NSSet *)touches withEvent:(UIEvent *)event;
- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event;
- (BOOL)isEnabled;
- (void)setEnabled:(BOOL)enabled;
- (BOOL)isSelected;
- (void)setSelected:(BOOL)selected;
- (BOOL)isHighlighted;
- (void)setHighlighted:(BOOL)highlighted;
- (UIControlContentHorizontalAlignment)contentHorizontalAlignment;
- (void)setContentHorizontalAlignment:(UIControlContentHorizontalAlignment)alignment;
- (UIControlContentVerticalAlignment)contentVerticalAlignment;
- (void)setContentVerticalAlignment:(UIControlContentVerticalAlignment)alignment;
- (UIControlState)state;
- (NSSet *)allTargets;
- (UIControlEvents)allControlEvents;
- (NSArray *)actionsForTarget:(id)target forControlEvent:(UIControlEvents)event;
- (BOOL)beginTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event;
- (BOOL)continueTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event;
- (void)endTrackingWithTouch:(UITouch *)touch withEvent:(UIEvent *)event;
- (void)cancelTrackingWithEvent:(UIEvent *)event;
- (BOOL)isTracking;
- (BOOL)isTouchInside;
@end

@interface UILabel : UIView
- (NSString *)text;
- (void)setText:(NSString *)text;
- (UIFont *)font;
- (void)setFont:(UIFont *)font;
- (UIColor *)textColor;
- (void)setTextColor:(UIColor *)color;
- (UITextAlignment)textAlignment;
- (void)setTextAlignment:(UITextAlignment)alignment;
- (NSInteger)numberOfLines;
- (void)setNumberOfLines:(NSInteger)lines;
- (UIColor *)shadowColor;
- (void)setShadowColor:(UIColor *)color;
- (void)setShadowOffset:(CGSize)offset;
- (BOOL)isHighlighted;
- (void)setHighlighted:(BOOL)highlighted;
- (UIColor *)highlightedTextColor;
- (void)setHighlightedTextColor:(UIColor *)color;
- (UILineBreakMode)lineBreakMode;
- (void)setLineBreakMode:(UILineBreakMode)mode;
- (UIBaselineAdjustment)baselineAdjustment;
- (void)setBaselineAdjustment:(UIBaselineAdjustment)adjustment;
- (void)setAdjustsFontSizeToFitWidth:(BOOL)adjusts;
- (void)setMinimumFontSize:(CGFloat)size;
- (void)setMinimumScaleFactor:(CGFloat)factor;
- (CGSize)sizeThatFits:(CGSize)size;
- (void)drawTextInRect:(CGRect)rect;
- (CGSize)shadowOffset;
- (BOOL)adjustsFontSizeToFitWidth;
- (CGFloat)minimumFontSize;
- (BOOL)isEnabled;
- (void)setEnabled:(BOOL)enabled;
- (CGRect)textRectForBounds:(CGRect)bounds limitedToNumberOfLines:(NSInteger)lines;
@end

@interface UIButton : UIControl
+ (id)buttonWithType:(UIButtonType)type;
- (void)setTitle:(NSString *)title forState:(UIControlState)state;
- (void)setTitleColor:(UIColor *)color forState:(UIControlState)state;
- (void)setTitleShadowColor:(UIColor *)color forState:(UIControlState)state;
- (void)setImage:(UIImage *)image forState:(UIControlState)state;
- (void)setBackgroundImage:(UIImage *)image forState:(UIControlState)state;
- (NSString *)titleForState:(UIControlState)state;
- (UIColor *)titleShadowColorForState:(UIControlState)state;
- (UIImage *)imageForState:(UIControlState)state;
- (UIImage *)backgroundImageForState:(UIControlState)state;
- (NSString *)currentTitle;
- (UIColor *)currentTitleColor;
- (UIImage *)currentImage;
- (UIImage *)currentBackgroundImage;
- (UILabel *)titleLabel;
- (UIEdgeInsets)contentEdgeInsets;
- (void)setContentEdgeInsets:(UIEdgeInsets)insets;
- (void)setShowsTouchWhenHighlighted:(BOOL)shows;
- (BOOL)adjustsImageWhenHighlighted;
- (void)setAdjustsImageWhenHighlighted:(BOOL)adjusts;
- (UIButtonType)buttonType;
- (UIColor *)titleColorForState:(UIControlState)state;
- (UIColor *)currentTitleShadowColor;
- (UIFont *)font;
- (void)setFont:(UIFont *)font;
- (UILineBreakMode)lineBreakMode;
- (void)setLineBreakMode:(UILineBreakMode)mode;
- (CGSize)titleShadowOffset;
- (void)setTitleShadowOffset:(CGSize)offset;
- (BOOL)showsTouchWhenHighlighted;
- (BOOL)reversesTitleShadowWhenHighlighted;
- (void)setReversesTitleShadowWhenHighlighted:(BOOL)reverses;
- (BOOL)adjustsImageWhenDisabled;
- (void)setAdjustsImageWhenDisabled:(BOOL)adjusts;
- (UIEdgeInsets)titleEdgeInsets;
- (void)setTitleEdgeInsets:(UIEdgeInsets)insets;
- (UIEdgeInsets)imageEdgeInsets;
- (void)setImageEdgeInsets:(UIEdgeInsets)insets;
- (UIImageView *)imageView;
- (CGRect)backgroundRectForBounds:(CGRect)bounds;
- (CGRect)contentRectForBounds:(CGRect)bounds;
- (CGRect)titleRectForContentRect:(CGRect)contentRect;
- (CGRect)imageRectForContentRect:(CGRect)contentRect;
@end
#include <UIKit/UIBezierPath.h>
/* The drawn controls. */
@interface UISlider : UIControl
- (float)value;
- (void)setValue:(float)value;
- (void)setValue:(float)value animated:(BOOL)animated;
- (float)minimumValue;
- (void)setMinimumValue:(float)value;
- (float)maximumValue;
- (void)setMaximumValue:(float)value;
- (BOOL)isContinuous;
- (void)setContinuous:(BOOL)continuous;
- (BOOL)isTracking;
- (UIColor *)minimumTrackTintColor;
- (void)setMinimumTrackTintColor:(UIColor *)color;
- (UIColor *)maximumTrackTintColor;
- (void)setMaximumTrackTintColor:(UIColor *)color;
- (UIColor *)thumbTintColor;
- (void)setThumbTintColor:(UIColor *)color;
- (UIImage *)thumbImageForState:(UIControlState)state;
- (void)setThumbImage:(UIImage *)image forState:(UIControlState)state;
- (UIImage *)minimumTrackImageForState:(UIControlState)state;
- (void)setMinimumTrackImage:(UIImage *)image forState:(UIControlState)state;
- (UIImage *)maximumTrackImageForState:(UIControlState)state;
- (void)setMaximumTrackImage:(UIImage *)image forState:(UIControlState)state;
- (UIImage *)currentThumbImage;
- (UIImage *)minimumValueImage;
- (void)setMinimumValueImage:(UIImage *)image;
- (UIImage *)maximumValueImage;
- (void)setMaximumValueImage:(UIImage *)image;
- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event;
- (UIImage *)currentMinimumTrackImage;
- (UIImage *)currentMaximumTrackImage;
- (CGRect)minimumValueImageRectForBounds:(CGRect)bounds;
- (CGRect)maximumValueImageRectForBounds:(CGRect)bounds;
- (CGRect)trackRectForBounds:(CGRect)bounds;
- (CGRect)thumbRectForBounds:(CGRect)bounds trackRect:(CGRect)rect value:(float)value;
@end

@interface UISwitch : UIControl
- (BOOL)isOn;
- (void)setOn:(BOOL)on;
- (void)setOn:(BOOL)on animated:(BOOL)animated;
- (UIColor *)onTintColor;
- (void)setOnTintColor:(UIColor *)color;
- (UIColor *)thumbTintColor;
- (void)setThumbTintColor:(UIColor *)color;
- (UIImage *)onImage;
- (void)setOnImage:(UIImage *)image;
- (UIImage *)offImage;
- (void)setOffImage:(UIImage *)image;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
@end

typedef NSInteger UISegmentedControlStyle;
/* No values are written, so they count from 0: Plain 0, Bordered 1, Bar 2, Bezeled 3. A new entry
   in the middle would renumber those after it. */
enum {
    UISegmentedControlStylePlain,
    UISegmentedControlStyleBordered,
    UISegmentedControlStyleBar,
    UISegmentedControlStyleBezeled,
};
/* The reason selectedSegmentIndex is signed while the other segment indexes are NSUInteger. Test
   for it before using the selection as an index, since -1 converted to unsigned is a huge number. */
enum { UISegmentedControlNoSegment = -1 };
/* Items passed to initWithItems: are strings or images, and each segment shows one or the other. A
   segment width of 0 asks for automatic sizing. In momentary mode a segment does not stay selected
   after the touch, so act on the index when the value-changed event arrives. */
@interface UISegmentedControl : UIControl
- (id)initWithItems:(NSArray *)items;
- (NSUInteger)numberOfSegments;
- (void)insertSegmentWithTitle:(NSString *)title atIndex:(NSUInteger)index animated:(BOOL)animated;
- (void)insertSegmentWithImage:(UIImage *)image atIndex:(NSUInteger)index animated:(BOOL)animated;
- (void)removeSegmentAtIndex:(NSUInteger)index animated:(BOOL)animated;
- (void)removeAllSegments;
- (void)setTitle:(NSString *)title forSegmentAtIndex:(NSUInteger)index;
- (NSString *)titleForSegmentAtIndex:(NSUInteger)index;
- (void)setImage:(UIImage *)image forSegmentAtIndex:(NSUInteger)index;
- (UIImage *)imageForSegmentAtIndex:(NSUInteger)index;
- (void)setWidth:(CGFloat)width forSegmentAtIndex:(NSUInteger)index;
- (CGFloat)widthForSegmentAtIndex:(NSUInteger)index;
- (void)setEnabled:(BOOL)enabled forSegmentAtIndex:(NSUInteger)index;
- (BOOL)isEnabledForSegmentAtIndex:(NSUInteger)index;
- (NSInteger)selectedSegmentIndex;
- (void)setSelectedSegmentIndex:(NSInteger)index;
- (BOOL)isMomentary;
- (void)setMomentary:(BOOL)momentary;
- (UISegmentedControlStyle)segmentedControlStyle;
- (void)setSegmentedControlStyle:(UISegmentedControlStyle)style;
- (UIColor *)tintColor;
- (void)setTintColor:(UIColor *)color;
- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event;
- (BOOL)apportionsSegmentWidthsByContent;
- (void)setApportionsSegmentWidthsByContent:(BOOL)apportions;
- (CGSize)contentOffsetForSegmentAtIndex:(NSUInteger)segment;
- (void)setContentOffset:(CGSize)offset forSegmentAtIndex:(NSUInteger)segment;
- (UIImage *)backgroundImageForState:(UIControlState)state barMetrics:(NSInteger)metrics;
- (void)setBackgroundImage:(UIImage *)image forState:(UIControlState)state barMetrics:(NSInteger)metrics;
- (UIImage *)dividerImageForLeftSegmentState:(UIControlState)left rightSegmentState:(UIControlState)right barMetrics:(NSInteger)metrics;
- (void)setDividerImage:(UIImage *)image forLeftSegmentState:(UIControlState)left rightSegmentState:(UIControlState)right barMetrics:(NSInteger)metrics;
- (NSDictionary *)titleTextAttributesForState:(UIControlState)state;
- (void)setTitleTextAttributes:(NSDictionary *)attributes forState:(UIControlState)state;
@end

@interface UIPageControl : UIControl
- (NSInteger)numberOfPages;
- (void)setNumberOfPages:(NSInteger)pages;
- (NSInteger)currentPage;
- (void)setCurrentPage:(NSInteger)page;
- (BOOL)hidesForSinglePage;
- (void)setHidesForSinglePage:(BOOL)hides;
- (BOOL)defersCurrentPageDisplay;
- (void)setDefersCurrentPageDisplay:(BOOL)defers;
- (void)updateCurrentPageDisplay;
- (CGSize)sizeForNumberOfPages:(NSInteger)pages;
- (UIColor *)pageIndicatorTintColor;
- (void)setPageIndicatorTintColor:(UIColor *)color;
- (UIColor *)currentPageIndicatorTintColor;
- (void)setCurrentPageIndicatorTintColor:(UIColor *)color;
@end

typedef NSInteger UIProgressViewStyle;
/* Default is 0 and Bar, meant for use inside a toolbar, is 1. */
enum { UIProgressViewStyleDefault, UIProgressViewStyleBar };
/* Progress is a fraction from 0 to 1, and UIKit pins values outside that range: 3 files of 12 is 3
   / 12.0 = 0.25. It is a plain view and not a control, so it sends no events. */
@interface UIProgressView : UIView
- (id)initWithProgressViewStyle:(UIProgressViewStyle)style;
- (float)progress;
- (void)setProgress:(float)progress;
- (void)setProgress:(float)progress animated:(BOOL)animated;
- (UIProgressViewStyle)progressViewStyle;
- (void)setProgressViewStyle:(UIProgressViewStyle)style;
- (UIColor *)progressTintColor;
- (void)setProgressTintColor:(UIColor *)color;
- (UIColor *)trackTintColor;
- (void)setTrackTintColor:(UIColor *)color;
- (UIImage *)progressImage;
- (void)setProgressImage:(UIImage *)image;
- (UIImage *)trackImage;
- (void)setTrackImage:(UIImage *)image;
@end

typedef NSInteger UIActivityIndicatorViewStyle;
/* Counts from 0, so a zero-filled style is the large white one and not the ordinary white one at
   1. */
enum {
    UIActivityIndicatorViewStyleWhiteLarge,
    UIActivityIndicatorViewStyleWhite,
    UIActivityIndicatorViewStyleGray,
};
/* hidesWhenStopped starts as YES in UIKit, so a new indicator is invisible until startAnimating
   and vanishes again on stopAnimating. Turn it off to keep a still wheel on screen. */
@interface UIActivityIndicatorView : UIView
- (id)initWithActivityIndicatorStyle:(UIActivityIndicatorViewStyle)style;
- (void)startAnimating;
- (void)stopAnimating;
- (BOOL)isAnimating;
- (UIActivityIndicatorViewStyle)activityIndicatorViewStyle;
- (void)setActivityIndicatorViewStyle:(UIActivityIndicatorViewStyle)style;
- (BOOL)hidesWhenStopped;
- (void)setHidesWhenStopped:(BOOL)hides;
- (UIColor *)color;
- (void)setColor:(UIColor *)color;
@end
#include <UIKit/UITouch.h>
#include <UIKit/UIAlertView.h>
#include <UIKit/UIActionSheet.h>
#include <UIKit/UIImagePickerController.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIPickerView.h>
#include <UIKit/UITextField.h>
#include <UIKit/UISearchBar.h>
#include <UIKit/UITextView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIExtras.h>
#include <UIKit/UIKitAdditions.h>
#include <UIKit/UIWebView.h>
#include <UIKit/UILocalizedIndexedCollation.h>
#endif
