/* Guest SDK: the members of colours, fonts, images, windows, the screen, the application, cells
 * and paths beyond the core ones, NSValue's transform and insets values, the geometry strings,
 * the frame and clip functions, PDF contexts, the saved-photos album and further constants. */
#ifndef _VH_UIKIT_UIKITADDITIONS_H
#define _VH_UIKIT_UIKITADDITIONS_H

/* Adds members to UIKit and Foundation classes through Objective-C categories, which bring new
   selectors but no instance variables, and ends with plain C functions and constants. It includes
   nothing itself, so the classes and structs it mentions must be declared first; UIOffset, for
   example, comes from UINavigationController.h. Settings are written as getter and setter pairs,
   which dot syntax can still reach by accessor name. Several parts feed one another: index sets
   found on a pasteboard go back into its queries, and the PDF calls share the current graphics
   context and depend on their order. */
@interface UIColor (UIColorAdditions)
+ (UIColor *)colorWithHue:(CGFloat)hue saturation:(CGFloat)saturation brightness:(CGFloat)brightness
                    alpha:(CGFloat)alpha;
+ (UIColor *)colorWithCIColor:(id)color;
- (id)initWithHue:(CGFloat)hue saturation:(CGFloat)saturation brightness:(CGFloat)brightness alpha:(CGFloat)alpha;
- (id)initWithCGColor:(CGColorRef)color;
- (id)initWithCIColor:(id)color;
- (BOOL)getHue:(CGFloat *)hue saturation:(CGFloat *)saturation brightness:(CGFloat *)brightness
         alpha:(CGFloat *)alpha;
- (BOOL)getWhite:(CGFloat *)white alpha:(CGFloat *)alpha;
- (id)CIColor;
/* The two get methods hand components back through pointers and report success in the BOOL, so
   test the result before reading them. */
@end

@interface UIFont (UIFontAdditions)
+ (NSArray *)familyNames;
+ (NSArray *)fontNamesForFamilyName:(NSString *)familyName;
+ (UIFont *)italicSystemFontOfSize:(CGFloat)size;
- (UIFont *)fontWithSize:(CGFloat)size;
- (CGFloat)capHeight;
- (CGFloat)xHeight;
/* A name from familyNames goes into fontNamesForFamilyName:, whose results name single fonts.
   fontWithSize: returns a font and leaves the receiver as it was. */
@end

@interface UIImage (UIImageAdditions)
+ (UIImage *)animatedImageNamed:(NSString *)name duration:(NSTimeInterval)duration;
+ (UIImage *)animatedImageWithImages:(NSArray *)images duration:(NSTimeInterval)duration;
+ (UIImage *)animatedResizableImageNamed:(NSString *)name capInsets:(UIEdgeInsets)insets
                                duration:(NSTimeInterval)duration;
+ (UIImage *)imageWithCIImage:(id)image;
- (id)initWithCIImage:(id)image;
- (id)CIImage;
- (UIImage *)resizableImageWithCapInsets:(UIEdgeInsets)insets;
- (UIEdgeInsets)capInsets;
- (NSArray *)images;
- (NSTimeInterval)duration;
- (NSString *)accessibilityIdentifier;
- (void)setAccessibilityIdentifier:(NSString *)identifier;
/* The duration covers the whole sequence, not one frame: 10 images over 2.0 seconds show for 0.2
   seconds each. Cap insets mark the edges that keep their size; an image 20 points wide with left
   and right insets of 8 leaves 4 points to fill the extra width. */
@end

@interface UIWindow (UIWindowAdditions)
- (void)makeKeyWindow;
- (void)becomeKeyWindow;
- (void)resignKeyWindow;
- (CGPoint)convertPoint:(CGPoint)point toWindow:(UIWindow *)window;
- (CGPoint)convertPoint:(CGPoint)point fromWindow:(UIWindow *)window;
- (CGRect)convertRect:(CGRect)rect toWindow:(UIWindow *)window;
- (CGRect)convertRect:(CGRect)rect fromWindow:(UIWindow *)window;
- (UIScreen *)screen;
/* makeKeyWindow is the request; UIKit calls becomeKeyWindow and resignKeyWindow on the windows
   concerned as a result, so they are meant for overriding rather than calling. */
@end

typedef NSInteger UIScreenOverscanCompensation;
/* The compensation type is a plain NSInteger, so the compiler accepts any integer here. */
@interface UIScreen (UIScreenAdditions)
- (UIScreenOverscanCompensation)overscanCompensation;
- (void)setOverscanCompensation:(UIScreenOverscanCompensation)compensation;
- (BOOL)wantsSoftwareDimming;
- (void)setWantsSoftwareDimming:(BOOL)flag;
@end

typedef NSInteger UIUserInterfaceLayoutDirection;
/* Setting a keep-alive handler can be refused, hence the BOOL; the timeout is held against
   UIMinimumKeepAliveTimeout, declared below. The supported orientations form a bit mask with
   orientation n at 1 << n, so portrait (1) and upside down (2) together give 2 | 4 = 6. */
@interface UIApplication (UIApplicationAdditions)
- (void)sendEvent:(UIEvent *)event;
- (BOOL)setKeepAliveTimeout:(NSTimeInterval)timeout handler:(void (^)(void))handler;
- (void)clearKeepAliveTimeout;
- (BOOL)isProtectedDataAvailable;
- (UIUserInterfaceLayoutDirection)userInterfaceLayoutDirection;
- (NSUInteger)supportedInterfaceOrientationsForWindow:(UIWindow *)window;
@end

@interface UITableViewCell (UITableViewCellAdditions)
- (SEL)editAction;
- (void)setEditAction:(SEL)action;
- (id)target;
- (void)setTarget:(id)target;
- (BOOL)hidesAccessoryWhenEditing;
- (void)setHidesAccessoryWhenEditing:(BOOL)flag;
@end

@interface UIBezierPath (UIBezierPathAdditions) <NSCoding>
- (UIBezierPath *)bezierPathByReversingPath;
/* Direction matters under the nonzero winding rule: an inner shape that runs against the outer one
   counts 1 - 1 = 0 and becomes a hole. */
@end

typedef NSInteger UIBaselineAdjustment;
/* The drawing methods also return the size drawn. Those with a minimum size may shrink the text
   from the font's own size down to that minimum and write the size chosen through actual.
   sizeWithFont: does the same sum without drawing, so its result can be passed on as fontSize:. */
@interface NSString (UIStringDrawingAdditions)
- (CGSize)drawAtPoint:(CGPoint)point forWidth:(CGFloat)width withFont:(UIFont *)font
        lineBreakMode:(UILineBreakMode)mode;
- (CGSize)drawAtPoint:(CGPoint)point forWidth:(CGFloat)width withFont:(UIFont *)font fontSize:(CGFloat)size
        lineBreakMode:(UILineBreakMode)mode baselineAdjustment:(UIBaselineAdjustment)adjustment;
- (CGSize)drawAtPoint:(CGPoint)point forWidth:(CGFloat)width withFont:(UIFont *)font
          minFontSize:(CGFloat)minimum actualFontSize:(CGFloat *)actual lineBreakMode:(UILineBreakMode)mode
   baselineAdjustment:(UIBaselineAdjustment)adjustment;
- (CGSize)sizeWithFont:(UIFont *)font minFontSize:(CGFloat)minimum actualFontSize:(CGFloat *)actual
              forWidth:(CGFloat)width lineBreakMode:(UILineBreakMode)mode;
@end

@interface NSValue (NSValueUIGeometryAdditions)
+ (NSValue *)valueWithCGAffineTransform:(CGAffineTransform)transform;
+ (NSValue *)valueWithUIEdgeInsets:(UIEdgeInsets)insets;
- (CGAffineTransform)CGAffineTransformValue;
- (UIEdgeInsets)UIEdgeInsetsValue;
/* Boxing lets these structs go into arrays and dictionaries. Read a value back with the accessor
   of the type it was made from: a transform holds six CGFloats, insets only four. */
@end

@interface UIPasteboard (UIPasteboardAdditions)
+ (UIPasteboard *)pasteboardWithUniqueName;
+ (void)removePasteboardWithName:(NSString *)name;
- (BOOL)isPersistent;
- (NSInteger)changeCount;
- (NSInteger)numberOfItems;
- (NSArray *)items;
- (void)setItems:(NSArray *)items;
- (void)addItems:(NSArray *)items;
- (NSArray *)pasteboardTypes;
- (NSArray *)pasteboardTypesForItemSet:(NSIndexSet *)itemSet;
- (BOOL)containsPasteboardTypes:(NSArray *)types;
- (BOOL)containsPasteboardTypes:(NSArray *)types inItemSet:(NSIndexSet *)itemSet;
- (NSIndexSet *)itemSetWithPasteboardTypes:(NSArray *)types;
- (NSArray *)valuesForPasteboardType:(NSString *)type inItemSet:(NSIndexSet *)itemSet;
- (NSArray *)dataForPasteboardType:(NSString *)type inItemSet:(NSIndexSet *)itemSet;
- (NSArray *)strings;
- (void)setStrings:(NSArray *)strings;
- (NSURL *)URL;
- (void)setURL:(NSURL *)url;
- (NSArray *)URLs;
- (void)setURLs:(NSArray *)urls;
- (UIImage *)image;
- (void)setImage:(UIImage *)image;
- (NSArray *)images;
- (void)setImages:(NSArray *)images;
- (UIColor *)color;
- (void)setColor:(UIColor *)color;
- (NSArray *)colors;
- (void)setColors:(NSArray *)colors;
/* A pasteboard holds a list of items, and one item may carry several types of the same content.
   itemSetWithPasteboardTypes: yields indexes that the inItemSet: methods accept. setItems:
   replaces the content while addItems: appends to it. Singular accessors such as string-like URL,
   image and color deal with one value, their plurals with the whole list. Comparing a saved
   changeCount with the current one shows whether the content changed. */
@end

@interface UILocalNotification (UILocalNotificationAdditions) <NSCoding>
- (NSString *)alertLaunchImage;
- (void)setAlertLaunchImage:(NSString *)name;
- (NSCalendar *)repeatCalendar;
- (void)setRepeatCalendar:(NSCalendar *)calendar;
@end

@interface UIImageView (UIImageViewAdditions)
- (NSArray *)highlightedAnimationImages;
- (void)setHighlightedAnimationImages:(NSArray *)images;
@end

@interface UIEvent (UIEventAdditions)
- (NSInteger)subtype;
- (NSSet *)touchesForGestureRecognizer:(UIGestureRecognizer *)recognizer;
@end

@interface UITouch (UITouchAdditions)
- (NSArray *)gestureRecognizers;
/* This is the reverse lookup of touchesForGestureRecognizer: on UIEvent. */
@end

__BEGIN_DECLS
NSString *NSStringFromCGAffineTransform(CGAffineTransform transform);
/* The insets are written in the struct's order: top, left, bottom, right. */
NSString *NSStringFromUIEdgeInsets(UIEdgeInsets insets);
NSString *NSStringFromUIOffset(UIOffset offset);
CGAffineTransform CGAffineTransformFromString(NSString *text);
UIEdgeInsets UIEdgeInsetsFromString(NSString *text);
UIOffset UIOffsetFromString(NSString *text);
/* The frame is painted inside the rectangle with the current fill colour, not the stroke colour. */
void UIRectFrame(CGRect rect);
void UIRectFrameUsingBlendMode(CGRect rect, CGBlendMode mode);
/* Clipping intersects with the clip already set, so it can only shrink; save the graphics state
   first to get the old area back. */
void UIRectClip(CGRect rect);
/* Begin a context, begin a page, draw, then end the context. The BOOL tells whether the file
   context could be made; on NO there is nothing to draw into or end. */
BOOL UIGraphicsBeginPDFContextToFile(NSString *path, CGRect bounds, NSDictionary *info);
/* The data object is filled as the context is written, so read it after UIGraphicsEndPDFContext. */
void UIGraphicsBeginPDFContextToData(NSMutableData *data, CGRect bounds, NSDictionary *info);
/* Starting a page closes the one before it; there is no separate call to end a page. */
void UIGraphicsBeginPDFPage(void);
void UIGraphicsBeginPDFPageWithInfo(CGRect bounds, NSDictionary *info);
/* Closes the open page and takes the context off the stack, so it must balance one begin call. */
void UIGraphicsEndPDFContext(void);
CGRect UIGraphicsGetPDFContextBounds(void);
void UIGraphicsSetPDFContextURLForRect(NSURL *url, CGRect rect);
/* The link works by name: it leads to the point registered under the same name with
   UIGraphicsAddPDFContextDestinationAtPoint. */
void UIGraphicsSetPDFContextDestinationForRect(NSString *name, CGRect rect);
void UIGraphicsAddPDFContextDestinationAtPoint(NSString *name, CGPoint point);
/* Saving finishes later, so success is known only in the callback. The selector must take the
   image, an NSError and the context pointer, in that order. */
void UIImageWriteToSavedPhotosAlbum(UIImage *image, id target, SEL selector, void *context);
void UISaveVideoAtPathToSavedPhotosAlbum(NSString *path, id target, SEL selector, void *context);
/* Ask this before UISaveVideoAtPathToSavedPhotosAlbum, since not every video can be stored there. */
BOOL UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(NSString *path);
extern const UIOffset UIOffsetZero;
extern const NSTimeInterval UIMinimumKeepAliveTimeout;
extern const UIWindowLevel UIWindowLevelNormal;
extern const UIWindowLevel UIWindowLevelAlert;
extern NSString *const UIApplicationLaunchOptionsAnnotationKey;
extern NSString *const UIApplicationLaunchOptionsLocationKey;
extern NSString *const UIApplicationLaunchOptionsNewsstandDownloadsKey;
extern NSString *const UIPasteboardNameGeneral;
extern NSString *const UIPasteboardNameFind;
/* These are arrays, so each can go straight into containsPasteboardTypes:. */
extern NSArray *UIPasteboardTypeListString;
extern NSArray *UIPasteboardTypeListURL;
extern NSArray *UIPasteboardTypeListImage;
extern NSArray *UIPasteboardTypeListColor;
extern NSString *const UIPasteboardChangedNotification;
extern NSString *const UIPasteboardRemovedNotification;
/* One showing of the menu posts will-show, did-show, will-hide and did-hide in that order. */
extern NSString *const UIMenuControllerWillShowMenuNotification;
extern NSString *const UIMenuControllerDidShowMenuNotification;
extern NSString *const UIMenuControllerWillHideMenuNotification;
extern NSString *const UIMenuControllerDidHideMenuNotification;
extern NSString *const UIMenuControllerMenuFrameDidChangeNotification;
extern NSString *const UIScreenBrightnessDidChangeNotification;
extern NSString *const UIWindowDidBecomeKeyNotification;
extern NSString *const UIWindowDidResignKeyNotification;
extern NSString *const UITextAttributeFont;
extern NSString *const UITextAttributeTextColor;
extern NSString *const UITextAttributeTextShadowColor;
/* Its value is an NSValue wrapping a UIOffset, while the font key takes a UIFont and the colour
   keys a UIColor. */
extern NSString *const UITextAttributeTextShadowOffset;
__END_DECLS

#endif
