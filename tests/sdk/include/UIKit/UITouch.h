/* Guest SDK: touches and events, gesture recognizers, local notifications. */
#ifndef _VH_UIKIT_UITOUCH_H
#define _VH_UIKIT_UITOUCH_H
#include <UIKit/UIView.h>

/* Declares the path of touch input: a UIEvent carries sets of UITouch objects, views and gesture
   recognizers receive them, and a recognizer turns them into a state that it reports to its
   targets by an action message. Recognizers are attached to views through a category on UIView.
   The concrete recognizers add only their own thresholds and measurements to the common base.
   Local notifications, which are scheduled through a category on UIApplication, are declared here
   as well. */
typedef NSInteger UITouchPhase;
/* A touch starts at Began, may alternate between Moved and Stationary, and finishes with either
   Ended or Cancelled. */
enum {
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    /* Cancelled replaces Ended when the system or a recognizer takes the touch away, so state set
       up at Began must be cleared in both cases. */
    UITouchPhaseCancelled = 4,
};

/* UIKit updates one object throughout a finger's contact, so its phase and location change between
   events; copy the values needed later. Locations are converted to the given view, and nil means
   window coordinates. */
@interface UITouch : NSObject
- (CGPoint)locationInView:(UIView *)view;
- (CGPoint)previousLocationInView:(UIView *)view;
- (UITouchPhase)phase;
- (UIView *)view;
- (UIWindow *)window;
- (NSTimeInterval)timestamp;
- (NSUInteger)tapCount;
- (NSArray *)gestureRecognizers;
@end

typedef NSInteger UIEventType;
typedef NSInteger UIEventSubtype;
@class UIGestureRecognizer;
/* One event covers several fingers. The touchesFor... methods filter allTouches by view, window or
   recognizer. */
@interface UIEvent : NSObject
- (NSSet *)allTouches;
- (NSSet *)touchesForView:(UIView *)view;
- (NSSet *)touchesForWindow:(UIWindow *)window;
- (NSTimeInterval)timestamp;
- (UIEventType)type;
- (UIEventSubtype)subtype;
- (NSSet *)touchesForGestureRecognizer:(UIGestureRecognizer *)recognizer;
@end

typedef NSInteger UIGestureRecognizerState;
/* Discrete gestures such as a tap go from Possible straight to Recognized or Failed. Continuous
   ones such as a pan go through Began and Changed to Ended or Cancelled. */
enum {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    /* The same number as Ended, so a handler testing for either sees both, and a switch listing
       both names does not compile because of the duplicate case. */
    UIGestureRecognizerStateRecognized = 3,
};

@class UIGestureRecognizer;
/* When a method is absent, UIKit lets the gesture begin and receive the touch, but does not let
   two gestures recognize together; returning YES from either delegate is enough to allow that. */
@protocol UIGestureRecognizerDelegate <NSObject>
@optional
- (BOOL)gestureRecognizerShouldBegin:(UIGestureRecognizer *)recognizer;
- (BOOL)gestureRecognizer:(UIGestureRecognizer *)recognizer shouldReceiveTouch:(UITouch *)touch;
- (BOOL)gestureRecognizer:(UIGestureRecognizer *)recognizer
    shouldRecognizeSimultaneouslyWithGestureRecognizer:(UIGestureRecognizer *)other;
@end

@interface UIGestureRecognizer : NSObject
- (id)initWithTarget:(id)target action:(SEL)action;
- (void)addTarget:(id)target action:(SEL)action;
- (void)removeTarget:(id)target action:(SEL)action;
- (UIGestureRecognizerState)state;
- (void)setState:(UIGestureRecognizerState)state;
- (UIView *)view;
- (id)delegate;
- (void)setDelegate:(id)delegate;
- (BOOL)isEnabled;
- (void)setEnabled:(BOOL)enabled;
- (BOOL)cancelsTouchesInView;
- (void)setCancelsTouchesInView:(BOOL)flag;
- (BOOL)delaysTouchesBegan;
- (void)setDelaysTouchesBegan:(BOOL)flag;
- (BOOL)delaysTouchesEnded;
- (void)setDelaysTouchesEnded:(BOOL)flag;
- (CGPoint)locationInView:(UIView *)view;
- (CGPoint)locationOfTouch:(NSUInteger)index inView:(UIView *)view;
- (NSUInteger)numberOfTouches;
- (void)requireGestureRecognizerToFail:(UIGestureRecognizer *)other;
- (void)reset;
- (void)ignoreTouch:(UITouch *)touch forEvent:(UIEvent *)event;
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event;
- (void)touchesMoved:(NSSet *)touches withEvent:(UIEvent *)event;
- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event;
- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event;
- (BOOL)canPreventGestureRecognizer:(UIGestureRecognizer *)other;
- (BOOL)canBePreventedByGestureRecognizer:(UIGestureRecognizer *)other;
@end

@interface UITapGestureRecognizer : UIGestureRecognizer
- (NSUInteger)numberOfTapsRequired;
- (void)setNumberOfTapsRequired:(NSUInteger)n;
- (NSUInteger)numberOfTouchesRequired;
- (void)setNumberOfTouchesRequired:(NSUInteger)n;
/* The two counts are independent: 2 taps with 1 touch is a one-finger double tap, 1 tap with 2
   touches a two-finger single tap. */
@end

@interface UILongPressGestureRecognizer : UIGestureRecognizer
- (NSTimeInterval)minimumPressDuration;
- (void)setMinimumPressDuration:(NSTimeInterval)duration;
- (CGFloat)allowableMovement;
- (void)setAllowableMovement:(CGFloat)movement;
- (NSUInteger)numberOfTapsRequired;
- (void)setNumberOfTapsRequired:(NSUInteger)n;
@end

@interface UIPanGestureRecognizer : UIGestureRecognizer
- (CGPoint)translationInView:(UIView *)view;
- (void)setTranslation:(CGPoint)translation inView:(UIView *)view;
- (CGPoint)velocityInView:(UIView *)view;
- (NSUInteger)minimumNumberOfTouches;
- (void)setMinimumNumberOfTouches:(NSUInteger)n;
- (NSUInteger)maximumNumberOfTouches;
- (void)setMaximumNumberOfTouches:(NSUInteger)n;
/* Translation accumulates from the start of the pan. Handlers that want steps set it back to zero
   after each read: with a reset at 30, a finger now at 45 reads 15. */
@end

typedef NSUInteger UISwipeGestureRecognizerDirection;
/* One bit per direction, so they combine: Right | Left is 3, and Up | Down is 12. */
enum {
    UISwipeGestureRecognizerDirectionRight = 1,
    UISwipeGestureRecognizerDirectionLeft = 2,
    UISwipeGestureRecognizerDirectionUp = 4,
    UISwipeGestureRecognizerDirectionDown = 8,
};
/* The direction is a mask of what is accepted, not a report of what happened: with 3 set, the
   handler cannot tell left from right, so use one recognizer for each when that matters. */
@interface UISwipeGestureRecognizer : UIGestureRecognizer
- (UISwipeGestureRecognizerDirection)direction;
- (void)setDirection:(UISwipeGestureRecognizerDirection)direction;
@end

@interface UIPinchGestureRecognizer : UIGestureRecognizer
- (CGFloat)scale;
- (void)setScale:(CGFloat)scale;
- (CGFloat)velocity;
/* Scale is relative to the start of the pinch. A handler that multiplies it into a transform sets
   it back to 1 each time: factors of 1.5 and then 1.2 give 1.8 overall. */
@end

@interface UIView (UIViewGestureRecognizers)
- (void)addGestureRecognizer:(UIGestureRecognizer *)recognizer;
- (void)removeGestureRecognizer:(UIGestureRecognizer *)recognizer;
- (NSArray *)gestureRecognizers;
- (void)setGestureRecognizers:(NSArray *)recognizers;
@end

@interface UILocalNotification : NSObject <NSCopying>
- (NSDate *)fireDate;
- (void)setFireDate:(NSDate *)date;
- (NSTimeZone *)timeZone;
- (void)setTimeZone:(NSTimeZone *)zone;
- (NSString *)alertBody;
- (void)setAlertBody:(NSString *)body;
- (NSString *)alertAction;
- (void)setAlertAction:(NSString *)action;
- (NSString *)soundName;
- (void)setSoundName:(NSString *)name;
- (NSDictionary *)userInfo;
- (void)setUserInfo:(NSDictionary *)info;
- (NSInteger)applicationIconBadgeNumber;
- (void)setApplicationIconBadgeNumber:(NSInteger)n;
- (NSUInteger)repeatInterval;
- (void)setRepeatInterval:(NSUInteger)unit;
- (BOOL)hasAction;
- (void)setHasAction:(BOOL)flag;
/* A repeatInterval of 0 means the notification fires once; otherwise it is a calendar unit. With a
   nil timeZone the fireDate is an absolute moment, and with a zone set it follows the wall clock
   there. */
@end

@interface UIApplication (UILocalNotifications)
- (void)scheduleLocalNotification:(UILocalNotification *)notification;
- (void)presentLocalNotificationNow:(UILocalNotification *)notification;
- (void)cancelLocalNotification:(UILocalNotification *)notification;
- (void)cancelAllLocalNotifications;
- (NSArray *)scheduledLocalNotifications;
- (void)setScheduledLocalNotifications:(NSArray *)notifications;
/* UIKit copies a notification when it is scheduled, so changing the object afterwards does not
   alter the pending one. Assigning the array replaces the whole schedule, whereas
   scheduleLocalNotification: adds to it. */
@end

#endif
