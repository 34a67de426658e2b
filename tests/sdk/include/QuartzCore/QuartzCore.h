/* Guest SDK: a little QuartzCore: the transaction and transition names. */
#ifndef _VH_QUARTZCORE_H
#define _VH_QUARTZCORE_H
#include <Foundation/Foundation.h>
#include <QuartzCore/CALayer.h>

__BEGIN_DECLS
extern NSString *const kCATransactionDisableActions;
extern NSString *const kCATransitionFade;
extern NSString *const kCAFilterNearest;
extern NSString *const kCAFilterLinear;
extern NSString *const kCAFilterTrilinear;
extern NSString *const kCATransitionMoveIn;
extern NSString *const kCATransitionPush;
extern NSString *const kCATransitionReveal;
extern NSString *const kCATransitionFromLeft;
extern NSString *const kCATransitionFromRight;
extern NSString *const kCATransitionFromTop;
extern NSString *const kCATransitionFromBottom;
__END_DECLS
#include <QuartzCore/CALayerProperties.h>
#include <QuartzCore/CAAnimation.h>
@interface CADisplayLink : NSObject
+ (CADisplayLink *)displayLinkWithTarget:(id)target selector:(SEL)sel;
- (void)addToRunLoop:(NSRunLoop *)runloop forMode:(NSString *)mode;
- (void)removeFromRunLoop:(NSRunLoop *)runloop forMode:(NSString *)mode;
- (void)invalidate;
- (NSTimeInterval)timestamp;
- (NSTimeInterval)duration;
- (BOOL)isPaused;
- (void)setPaused:(BOOL)paused;
- (NSInteger)frameInterval;
- (void)setFrameInterval:(NSInteger)interval;
@end
@interface CALayer (Animations)
- (void)addAnimation:(CAAnimation *)anim forKey:(NSString *)key;
- (CAAnimation *)animationForKey:(NSString *)key;
- (NSArray *)animationKeys;
- (void)removeAnimationForKey:(NSString *)key;
- (void)removeAllAnimations;
@end
#endif
