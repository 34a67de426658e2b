/* Guest SDK: a little UIKit: the application, its delegate, windows, views and colours. */
#ifndef _VH_UIKIT_H
#define _VH_UIKIT_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <UIKit/UIView.h>
#include <UIKit/UINib.h>

@class UIWindow, UIEvent, UIColor;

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
@end

@interface UIApplication : UIResponder
+ (UIApplication *)sharedApplication;
- (id)delegate;
- (UIWindow *)keyWindow;
@end

@interface UIColor : NSObject
+ (UIColor *)colorWithRed:(CGFloat)r green:(CGFloat)g blue:(CGFloat)b alpha:(CGFloat)a;
+ (UIColor *)whiteColor;
+ (UIColor *)blackColor;
+ (UIColor *)redColor;
@end

typedef NSInteger UIInterfaceOrientation;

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
- (NSInteger)modalTransitionStyle;
- (void)setModalTransitionStyle:(NSInteger)style;
@end

typedef struct UIEdgeInsets { CGFloat top, left, bottom, right; } UIEdgeInsets;

@interface NSCoder (UIGeometryKeyedCoding)
- (CGPoint)decodeCGPointForKey:(NSString *)key;
- (CGSize)decodeCGSizeForKey:(NSString *)key;
- (CGRect)decodeCGRectForKey:(NSString *)key;
- (CGAffineTransform)decodeCGAffineTransformForKey:(NSString *)key;
- (UIEdgeInsets)decodeUIEdgeInsetsForKey:(NSString *)key;
- (void)encodeCGPoint:(CGPoint)point forKey:(NSString *)key;
- (void)encodeCGSize:(CGSize)size forKey:(NSString *)key;
- (void)encodeCGRect:(CGRect)rect forKey:(NSString *)key;
@end

@interface UIFont : NSObject
@end

typedef NSInteger UILineBreakMode;
enum {
    UILineBreakModeWordWrap = 0,
    UILineBreakModeCharacterWrap = 1,
    UILineBreakModeClip = 2,
    UILineBreakModeHeadTruncation = 3,
    UILineBreakModeTailTruncation = 4,
    UILineBreakModeMiddleTruncation = 5,
};
typedef NSInteger UITextAlignment;
enum {
    UITextAlignmentLeft = 0,
    UITextAlignmentCenter = 1,
    UITextAlignmentRight = 2,
};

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
