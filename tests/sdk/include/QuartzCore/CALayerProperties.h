/* Guest SDK: CALayer's geometry, tree and appearance, CATransform3D and CAGradientLayer. */
#ifndef _VH_QUARTZCORE_CALAYERPROPERTIES_H
#define _VH_QUARTZCORE_CALAYERPROPERTIES_H
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAAnimation.h>

typedef struct CATransform3D {
    CGFloat m11, m12, m13, m14;
    CGFloat m21, m22, m23, m24;
    CGFloat m31, m32, m33, m34;
    CGFloat m41, m42, m43, m44;
} CATransform3D;

__BEGIN_DECLS
extern const CATransform3D CATransform3DIdentity;
CATransform3D CATransform3DTranslate(CATransform3D t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(CATransform3D t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(CATransform3D t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
CATransform3D CATransform3DConcat(CATransform3D a, CATransform3D b);
CATransform3D CATransform3DInvert(CATransform3D t);
bool CATransform3DIsIdentity(CATransform3D t);
bool CATransform3DIsAffine(CATransform3D t);
bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b);
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform m);
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t);
extern NSString *const kCAGravityCenter;
extern NSString *const kCAGravityTop;
extern NSString *const kCAGravityBottom;
extern NSString *const kCAGravityLeft;
extern NSString *const kCAGravityRight;
extern NSString *const kCAGravityTopLeft;
extern NSString *const kCAGravityTopRight;
extern NSString *const kCAGravityBottomLeft;
extern NSString *const kCAGravityBottomRight;
extern NSString *const kCAGravityResize;
extern NSString *const kCAGravityResizeAspect;
extern NSString *const kCAGravityResizeAspectFill;
extern NSString *const kCAOnOrderIn;
extern NSString *const kCAOnOrderOut;
extern NSString *const kCATransition;
extern NSString *const kCAGradientLayerAxial;
extern NSString *const kCAFillRuleNonZero;
extern NSString *const kCAFillRuleEvenOdd;
extern NSString *const kCALineCapButt;
extern NSString *const kCALineCapRound;
extern NSString *const kCALineCapSquare;
extern NSString *const kCALineJoinMiter;
extern NSString *const kCALineJoinRound;
extern NSString *const kCALineJoinBevel;
__END_DECLS

@interface CALayer (LayerProperties)
+ (id)layer;
- (id)init;
@property CGRect bounds;
@property CGPoint position;
@property CGPoint anchorPoint;
@property CGFloat zPosition;
@property CATransform3D transform;
- (CGAffineTransform)affineTransform;
- (void)setAffineTransform:(CGAffineTransform)t;
@property CGRect frame;
@property(getter=isHidden) BOOL hidden;
@property float opacity;
@property(copy) NSString *contentsGravity;
@property(copy) NSString *magnificationFilter;
@property(copy) NSString *minificationFilter;
@property CGColorRef backgroundColor;
@property CGColorRef borderColor;
@property CGFloat borderWidth;
@property CGFloat cornerRadius;
@property CGColorRef shadowColor;
@property CGSize shadowOffset;
@property float shadowOpacity;
@property CGFloat shadowRadius;
@property BOOL masksToBounds;
@property(getter=isDoubleSided) BOOL doubleSided;
@property(retain) CALayer *mask;
@property(copy) NSString *name;
@property(assign) id delegate;
- (CALayer *)superlayer;
- (NSArray *)sublayers;
- (void)addSublayer:(CALayer *)layer;
- (void)insertSublayer:(CALayer *)layer atIndex:(unsigned)idx;
- (void)insertSublayer:(CALayer *)layer above:(CALayer *)sibling;
- (void)insertSublayer:(CALayer *)layer below:(CALayer *)sibling;
- (void)replaceSublayer:(CALayer *)oldLayer with:(CALayer *)newLayer;
- (void)removeFromSuperlayer;
- (void)renderInContext:(CGContextRef)ctx;
@end

@interface CALayer (LayerMembers)
+ (id)defaultValueForKey:(NSString *)key;
+ (id)defaultActionForKey:(NSString *)key;
+ (BOOL)needsDisplayForKey:(NSString *)key;
- (id)initWithLayer:(id)layer;
- (id)presentationLayer;
- (id)modelLayer;
@property(copy) NSDictionary *actions;
@property(copy) NSDictionary *style;
- (id)actionForKey:(NSString *)key;
@property CFTimeInterval beginTime;
@property CFTimeInterval duration;
@property CFTimeInterval timeOffset;
@property float repeatCount;
@property CFTimeInterval repeatDuration;
@property float speed;
@property BOOL autoreverses;
@property(copy) NSString *fillMode;
@property CGFloat anchorPointZ;
@property CGRect contentsRect;
@property CGRect contentsCenter;
@property unsigned int edgeAntialiasingMask;
@property unsigned int autoresizingMask;
@property(getter=isGeometryFlipped) BOOL geometryFlipped;
@property float minificationFilterBias;
@property CGFloat rasterizationScale;
@property BOOL shouldRasterize;
@property BOOL needsDisplayOnBoundsChange;
@property CATransform3D sublayerTransform;
@property CGPathRef shadowPath;
@property(retain) id layoutManager;
- (void)setSublayers:(NSArray *)sublayers;
- (BOOL)needsDisplay;
- (void)setNeedsDisplayInRect:(CGRect)r;
- (void)display;
- (void)displayIfNeeded;
- (void)drawInContext:(CGContextRef)ctx;
- (void)setNeedsLayout;
- (BOOL)needsLayout;
- (void)layoutIfNeeded;
- (void)layoutSublayers;
- (CGSize)preferredFrameSize;
- (void)resizeSublayersWithOldSize:(CGSize)size;
- (void)resizeWithOldSuperlayerSize:(CGSize)size;
- (CGPoint)convertPoint:(CGPoint)p fromLayer:(CALayer *)l;
- (CGPoint)convertPoint:(CGPoint)p toLayer:(CALayer *)l;
- (CGRect)convertRect:(CGRect)r fromLayer:(CALayer *)l;
- (CGRect)convertRect:(CGRect)r toLayer:(CALayer *)l;
- (CFTimeInterval)convertTime:(CFTimeInterval)t fromLayer:(CALayer *)l;
- (CFTimeInterval)convertTime:(CFTimeInterval)t toLayer:(CALayer *)l;
- (BOOL)containsPoint:(CGPoint)p;
- (CALayer *)hitTest:(CGPoint)p;
- (CGRect)visibleRect;
- (BOOL)contentsAreFlipped;
- (void)scrollPoint:(CGPoint)p;
- (void)scrollRectToVisible:(CGRect)r;
- (BOOL)shouldArchiveValueForKey:(NSString *)key;
@end

@interface NSObject (CALayerDelegate)
- (void)displayLayer:(CALayer *)layer;
- (void)drawLayer:(CALayer *)layer inContext:(CGContextRef)ctx;
- (void)layoutSublayersOfLayer:(CALayer *)layer;
- (id)actionForLayer:(CALayer *)layer forKey:(NSString *)key;
@end

@interface NSValue (CATransform3DAdditions)
+ (NSValue *)valueWithCATransform3D:(CATransform3D)t;
- (CATransform3D)CATransform3DValue;
@end

@interface CAShapeLayer : CALayer
@property CGPathRef path;
@property CGColorRef fillColor;
@property CGColorRef strokeColor;
@property CGFloat lineWidth;
@property CGFloat strokeStart;
@property CGFloat strokeEnd;
@property CGFloat miterLimit;
@property(copy) NSArray *lineDashPattern;
@property(copy) NSString *lineCap;
@property(copy) NSString *lineJoin;
@property(copy) NSString *fillRule;
@property CGFloat lineDashPhase;
- (void)drawInContext:(CGContextRef)ctx;
@end

@interface CAGradientLayer : CALayer
@property(copy) NSArray *colors;
@property(copy) NSArray *locations;
@property CGPoint startPoint;
@property CGPoint endPoint;
@property(copy) NSString *type;
@end

#endif
