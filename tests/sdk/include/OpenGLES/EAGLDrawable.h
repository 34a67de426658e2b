/* Guest SDK: drawable properties and renderbuffer storage from a drawable. */
#ifndef _VH_OPENGLES_EAGLDRAWABLE_H
#define _VH_OPENGLES_EAGLDRAWABLE_H
#include <OpenGLES/EAGL.h>

__BEGIN_DECLS
extern NSString *const kEAGLDrawablePropertyRetainedBacking;
extern NSString *const kEAGLDrawablePropertyColorFormat;
extern NSString *const kEAGLColorFormatRGBA8;
extern NSString *const kEAGLColorFormatRGB565;
__END_DECLS

@protocol EAGLDrawable
- (NSDictionary *)drawableProperties;
- (void)setDrawableProperties:(NSDictionary *)properties;
@end

@interface EAGLContext (EAGLContextDrawableAdditions)
- (BOOL)renderbufferStorage:(NSUInteger)target fromDrawable:(id<EAGLDrawable>)drawable;
- (BOOL)presentRenderbuffer:(NSUInteger)target;
@end

#endif
