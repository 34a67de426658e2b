/* Guest SDK: UIBezierPath. */
#ifndef _VH_UIKIT_UIBEZIERPATH_H
#define _VH_UIKIT_UIBEZIERPATH_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

/* Wraps a Core Graphics path together with its drawing settings. A path comes from a factory
   method or is built by moving to a point and adding segments from there; it is then filled,
   stroked or used as a clip in the current graphics context. Width, cap, join, miter limit and
   dash affect stroking, while the even-odd flag affects filling and clipping. */
typedef NSUInteger UIRectCorner;
/* One bit per corner, so corners combine with OR: top left and top right together are 1 | 2 = 3. */
enum {
    UIRectCornerTopLeft = 1 << 0,
    UIRectCornerTopRight = 1 << 1,
    UIRectCornerBottomLeft = 1 << 2,
    UIRectCornerBottomRight = 1 << 3,
    /* Sets the whole word rather than just the four corner bits (15), so compare single corners
       with & and not with ==. */
    UIRectCornerAllCorners = ~0UL
};

@interface UIBezierPath : NSObject <NSCopying>
+ (UIBezierPath *)bezierPath;
+ (UIBezierPath *)bezierPathWithRect:(CGRect)rect;
+ (UIBezierPath *)bezierPathWithOvalInRect:(CGRect)rect;
+ (UIBezierPath *)bezierPathWithRoundedRect:(CGRect)rect cornerRadius:(CGFloat)radius;
+ (UIBezierPath *)bezierPathWithRoundedRect:(CGRect)rect byRoundingCorners:(UIRectCorner)corners
                                cornerRadii:(CGSize)radii;
+ (UIBezierPath *)bezierPathWithArcCenter:(CGPoint)center radius:(CGFloat)radius startAngle:(CGFloat)start
                                 endAngle:(CGFloat)end clockwise:(BOOL)clockwise;
+ (UIBezierPath *)bezierPathWithCGPath:(CGPathRef)path;
- (void)moveToPoint:(CGPoint)point;
- (void)addLineToPoint:(CGPoint)point;
- (void)addArcWithCenter:(CGPoint)center radius:(CGFloat)radius startAngle:(CGFloat)start endAngle:(CGFloat)end
               clockwise:(BOOL)clockwise;
- (void)addCurveToPoint:(CGPoint)end controlPoint1:(CGPoint)c1 controlPoint2:(CGPoint)c2;
- (void)addQuadCurveToPoint:(CGPoint)end controlPoint:(CGPoint)control;
- (void)closePath;
- (void)removeAllPoints;
- (void)appendPath:(UIBezierPath *)path;
/* A property of a C pointer type defaults to assign, so the declaration itself does not retain the
   path. */
@property CGPathRef CGPath;
- (void)applyTransform:(CGAffineTransform)transform;
- (CGRect)bounds;
- (CGPoint)currentPoint;
- (BOOL)isEmpty;
- (BOOL)containsPoint:(CGPoint)point;
- (void)fill;
- (void)fillWithBlendMode:(CGBlendMode)mode alpha:(CGFloat)alpha;
- (void)stroke;
- (void)strokeWithBlendMode:(CGBlendMode)mode alpha:(CGFloat)alpha;
- (void)addClip;
/* NO selects the non-zero winding rule. With YES, a square inside a square leaves a hole whichever
   direction either was drawn in. */
@property BOOL usesEvenOddFillRule;
- (void)setLineDash:(const CGFloat *)pattern count:(NSInteger)count phase:(CGFloat)phase;
- (void)getLineDash:(CGFloat *)pattern count:(NSInteger *)count phase:(CGFloat *)phase;
/* The stroke is centred on the path, so a width of 4 paints 2 units on each side. */
@property CGFloat lineWidth;
@property CGLineCap lineCapStyle;
@property CGLineJoin lineJoinStyle;
/* Applies to mitered joins: once miter length divided by line width exceeds this, the corner is
   drawn as a bevel. */
@property CGFloat miterLimit;
/* Largest allowed gap between the true curve and its drawn segments; smaller is smoother but
   slower. */
@property CGFloat flatness;
@end

#endif
