/* Guest SDK: CALayer's core and CAEAGLLayer. */
#ifndef _VH_QUARTZCORE_CALAYER_H
#define _VH_QUARTZCORE_CALAYER_H
#include <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

@interface CALayer : NSObject
- (id)contents;
- (void)setContents:(id)contents;
- (BOOL)isOpaque;
- (void)setOpaque:(BOOL)opaque;
- (CGFloat)contentsScale;
- (void)setContentsScale:(CGFloat)scale;
- (void)setNeedsDisplay;
@end

@interface CAEAGLLayer : CALayer
- (NSDictionary *)drawableProperties;
- (void)setDrawableProperties:(NSDictionary *)properties;
@end

#endif
