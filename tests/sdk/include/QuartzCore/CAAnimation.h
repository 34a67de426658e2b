/* Guest SDK: animation objects and timing functions. */
#ifndef _VH_QUARTZCORE_CAANIMATION_H
#define _VH_QUARTZCORE_CAANIMATION_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

typedef double CFTimeInterval;

@interface CAMediaTimingFunction : NSObject <NSCopying>
+ (id)functionWithName:(NSString *)name;
+ (id)functionWithControlPoints:(float)c1x :(float)c1y :(float)c2x :(float)c2y;
- (id)initWithControlPoints:(float)c1x :(float)c1y :(float)c2x :(float)c2y;
- (void)getControlPointAtIndex:(size_t)idx values:(float[2])ptr;
@end

@interface CAAnimation : NSObject <NSCopying>
+ (id)animation;
- (id)valueForKey:(NSString *)key;
- (void)setValue:(id)value forKey:(NSString *)key;
@property CFTimeInterval duration;
@property CFTimeInterval beginTime;
@property CFTimeInterval timeOffset;
@property float repeatCount;
@property CFTimeInterval repeatDuration;
@property float speed;
@property BOOL autoreverses;
@property(getter=isRemovedOnCompletion) BOOL removedOnCompletion;
@property(copy) NSString *fillMode;
@property(retain) CAMediaTimingFunction *timingFunction;
@property(retain) id delegate;
+ (id)defaultValueForKey:(NSString *)key;
- (void)runActionForKey:(NSString *)event object:(id)anObject arguments:(NSDictionary *)dict;
@end

@interface CAPropertyAnimation : CAAnimation
+ (id)animationWithKeyPath:(NSString *)path;
@property(copy) NSString *keyPath;
@property(getter=isAdditive) BOOL additive;
@property(getter=isCumulative) BOOL cumulative;
@end

@interface CABasicAnimation : CAPropertyAnimation
@property(retain) id fromValue;
@property(retain) id toValue;
@property(retain) id byValue;
@end

@interface CAKeyframeAnimation : CAPropertyAnimation
@property(copy) NSArray *values;
@property(copy) NSArray *keyTimes;
@property CGPathRef path;
@property(copy) NSArray *timingFunctions;
@property(copy) NSString *calculationMode;
@property(copy) NSString *rotationMode;
@property(copy) NSArray *tensionValues;
@property(copy) NSArray *continuityValues;
@property(copy) NSArray *biasValues;
@end

@interface CATransition : CAAnimation
@property(copy) NSString *type;
@property(copy) NSString *subtype;
@property float startProgress;
@property float endProgress;
@property(retain) id filter;
@end

@interface CATransaction : NSObject
+ (void)begin;
+ (void)commit;
+ (void)flush;
+ (CFTimeInterval)animationDuration;
+ (void)setAnimationDuration:(CFTimeInterval)duration;
+ (BOOL)disableActions;
+ (void)setDisableActions:(BOOL)flag;
+ (CAMediaTimingFunction *)animationTimingFunction;
+ (void)setAnimationTimingFunction:(CAMediaTimingFunction *)function;
+ (void (^)(void))completionBlock;
+ (void)setCompletionBlock:(void (^)(void))block;
+ (id)valueForKey:(NSString *)key;
+ (void)setValue:(id)value forKey:(NSString *)key;
+ (void)lock;
+ (void)unlock;
@end

@interface NSObject (CAAnimationDelegate)
- (void)animationDidStart:(CAAnimation *)anim;
- (void)animationDidStop:(CAAnimation *)anim finished:(BOOL)flag;
@end

__BEGIN_DECLS
CFTimeInterval CACurrentMediaTime(void);
extern NSString *const kCAMediaTimingFunctionLinear;
extern NSString *const kCAMediaTimingFunctionEaseInEaseOut;
extern NSString *const kCAFillModeBoth;
extern NSString *const kCAFillModeForwards;
extern NSString *const kCAFillModeBackwards;
extern NSString *const kCAFillModeRemoved;
extern NSString *const kCAMediaTimingFunctionEaseIn;
extern NSString *const kCAMediaTimingFunctionEaseOut;
extern NSString *const kCAMediaTimingFunctionDefault;
extern NSString *const kCAAnimationLinear;
extern NSString *const kCAAnimationDiscrete;
extern NSString *const kCAAnimationPaced;
extern NSString *const kCAAnimationCubic;
extern NSString *const kCAAnimationCubicPaced;
extern NSString *const kCAAnimationRotateAuto;
extern NSString *const kCAAnimationRotateAutoReverse;
__END_DECLS

#endif
