/* Guest SDK: a little UIKit: the application, its delegate, windows, views and colours. */
#ifndef _VH_UIKIT_H
#define _VH_UIKIT_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

@class UIWindow, UIEvent, UIColor;

@interface NSValue (NSValueUIGeometryExtensions)
+ (NSValue *)valueWithCGPoint:(CGPoint)point;
+ (NSValue *)valueWithCGSize:(CGSize)size;
+ (NSValue *)valueWithCGRect:(CGRect)rect;
- (CGPoint)CGPointValue;
- (CGSize)CGSizeValue;
- (CGRect)CGRectValue;
@end

@interface UIResponder : NSObject
- (UIResponder *)nextResponder;
- (BOOL)becomeFirstResponder;
- (BOOL)resignFirstResponder;
@end

@protocol UIApplicationDelegate <NSObject>
@optional
- (void)applicationDidFinishLaunching:(id)application;
- (BOOL)application:(id)application didFinishLaunchingWithOptions:(NSDictionary *)options;
- (void)applicationWillTerminate:(id)application;
- (void)applicationDidBecomeActive:(id)application;
- (void)applicationWillResignActive:(id)application;
@end

@interface UIApplication : UIResponder
+ (UIApplication *)sharedApplication;
- (id)delegate;
- (UIWindow *)keyWindow;
@end

@interface UIScreen : NSObject
+ (UIScreen *)mainScreen;
- (CGRect)bounds;
- (CGFloat)scale;
@end

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)r green:(CGFloat)g blue:(CGFloat)b alpha:(CGFloat)a;
+ (UIColor *)whiteColor;
+ (UIColor *)blackColor;
+ (UIColor *)redColor;
@end

@interface UIView : UIResponder
- (id)initWithFrame:(CGRect)frame;
- (CGRect)frame;
- (void)setFrame:(CGRect)frame;
- (CGRect)bounds;
- (void)addSubview:(UIView *)view;
- (void)removeFromSuperview;
- (UIView *)superview;
- (NSArray *)subviews;
- (void)setBackgroundColor:(UIColor *)color;
- (void)setNeedsDisplay;
- (void)drawRect:(CGRect)rect;
@end

@interface UIWindow : UIView
- (void)makeKeyAndVisible;
- (void)setRootViewController:(id)controller;
@end

@interface UIViewController : UIResponder
- (UIView *)view;
- (void)setView:(UIView *)view;
- (void)viewDidLoad;
@end

typedef struct UIEdgeInsets { CGFloat top, left, bottom, right; } UIEdgeInsets;

__BEGIN_DECLS
extern const UIEdgeInsets UIEdgeInsetsZero;
int UIApplicationMain(int argc, char *argv[], NSString *principalClassName, NSString *delegateClassName);
NSString *NSStringFromCGRect(CGRect rect);
NSString *NSStringFromCGPoint(CGPoint point);
NSString *NSStringFromCGSize(CGSize size);
CGRect CGRectFromString(NSString *text);
CGPoint CGPointFromString(NSString *text);
CGSize CGSizeFromString(NSString *text);
/* UIKit's exported constants and the UIGraphics context stack. */
typedef NSUInteger UIBackgroundTaskIdentifier;
typedef CGFloat UIWindowLevel;
extern NSString *const UIDeviceOrientationDidChangeNotification;
extern NSString *const UIApplicationStatusBarOrientationUserInfoKey;
extern NSString *const UIApplicationDidBecomeActiveNotification;
extern NSString *const UIApplicationWillResignActiveNotification;
extern NSString *const UIApplicationDidEnterBackgroundNotification;
extern NSString *const UIApplicationWillEnterForegroundNotification;
extern NSString *const UIApplicationWillTerminateNotification;
extern NSString *const UIApplicationDidFinishLaunchingNotification;
extern NSString *const UIKeyboardWillShowNotification;
extern NSString *const UIKeyboardWillHideNotification;
extern NSString *const UIKeyboardDidShowNotification;
extern NSString *const UIKeyboardDidHideNotification;
extern NSString *const UIKeyboardFrameBeginUserInfoKey;
extern NSString *const UIKeyboardFrameEndUserInfoKey;
extern NSString *const UIKeyboardBoundsUserInfoKey;
extern NSString *const UIKeyboardCenterBeginUserInfoKey;
extern NSString *const UIKeyboardCenterEndUserInfoKey;
extern NSString *const UIKeyboardAnimationDurationUserInfoKey;
extern NSString *const UIKeyboardAnimationCurveUserInfoKey;
extern NSString *const UITextFieldTextDidChangeNotification;
extern NSString *const UITextFieldTextDidBeginEditingNotification;
extern NSString *const UITextFieldTextDidEndEditingNotification;
extern NSString *const UITextViewTextDidChangeNotification;
extern NSString *const UITextViewTextDidBeginEditingNotification;
extern NSString *const UITextViewTextDidEndEditingNotification;
extern NSString *const UIWindowDidBecomeHiddenNotification;
extern NSString *const UIApplicationLaunchOptionsLocalNotificationKey;
extern NSString *const UIApplicationLaunchOptionsRemoteNotificationKey;
extern NSString *const UILocalNotificationDefaultSoundName;
extern NSString *const UIScreenDidConnectNotification;
extern NSString *const UIScreenDidDisconnectNotification;
extern NSString *const UIScreenModeDidChangeNotification;
extern const UIBackgroundTaskIdentifier UIBackgroundTaskInvalid;
extern const UIWindowLevel UIWindowLevelStatusBar;
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext(void);
void UIRectFill(CGRect rect);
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
NSData *UIImageJPEGRepresentation(UIImage *image, CGFloat compressionQuality);
void UIGraphicsBeginImageContext(CGSize size);
void UIGraphicsBeginImageContextWithOptions(CGSize size, BOOL opaque, CGFloat scale);
UIImage *UIGraphicsGetImageFromCurrentImageContext(void);
void UIGraphicsEndImageContext(void);
__END_DECLS
#endif
