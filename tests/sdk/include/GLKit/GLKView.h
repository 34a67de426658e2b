/* Guest SDK: GLKView, a view drawing with OpenGL ES into a drawable of its own. */
#ifndef _VH_GLKIT_GLKVIEW_H
#define _VH_GLKIT_GLKVIEW_H
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>

/* Declares a view that owns the framebuffer it draws into with OpenGL ES, with enums that choose
   its color, depth, stencil and multisample buffers. The view needs an EAGLContext before it can
   draw. Each display binds the drawable, calls the drawing code and shows the result. */
typedef enum {
    GLKViewDrawableColorFormatRGBA8888 = 0,
    GLKViewDrawableColorFormatRGB565
} GLKViewDrawableColorFormat;

typedef enum {
    /* The zero value means no depth buffer, so depth testing has no effect until another format is
       chosen. */
    GLKViewDrawableDepthFormatNone = 0,
    GLKViewDrawableDepthFormat16,
    GLKViewDrawableDepthFormat24
} GLKViewDrawableDepthFormat;

typedef enum {
    GLKViewDrawableStencilFormatNone = 0,
    GLKViewDrawableStencilFormat8
} GLKViewDrawableStencilFormat;

typedef enum {
    GLKViewDrawableMultisampleNone = 0,
    GLKViewDrawableMultisample4X
} GLKViewDrawableMultisample;

@class GLKView;

@protocol GLKViewDelegate <NSObject>
- (void)glkView:(GLKView *)view drawInRect:(CGRect)rect;
/* The view's context is current and its drawable bound when this is called. Code that binds
   another framebuffer here has to call bindDrawable before drawing to the view again. */
@end

@interface GLKView : UIView
- (id)initWithFrame:(CGRect)frame context:(EAGLContext *)context;
- (EAGLContext *)context;
- (void)setContext:(EAGLContext *)context;
- (id<GLKViewDelegate>)delegate;
- (void)setDelegate:(id<GLKViewDelegate>)delegate;
- (GLKViewDrawableColorFormat)drawableColorFormat;
- (void)setDrawableColorFormat:(GLKViewDrawableColorFormat)format;
- (GLKViewDrawableDepthFormat)drawableDepthFormat;
- (void)setDrawableDepthFormat:(GLKViewDrawableDepthFormat)format;
- (GLKViewDrawableStencilFormat)drawableStencilFormat;
- (void)setDrawableStencilFormat:(GLKViewDrawableStencilFormat)format;
- (GLKViewDrawableMultisample)drawableMultisample;
- (void)setDrawableMultisample:(GLKViewDrawableMultisample)multisample;
- (NSInteger)drawableWidth;
- (NSInteger)drawableHeight;
- (BOOL)enableSetNeedsDisplay;
- (void)setEnableSetNeedsDisplay:(BOOL)enable;
- (void)bindDrawable;
- (void)deleteDrawable;
- (void)display;
- (UIImage *)snapshot;
/* The drawable's size is in pixels, not points: 320 points at scale 2 give a drawableWidth of 640.
   With enableSetNeedsDisplay off, the view redraws when display is called. */
@end

#endif
