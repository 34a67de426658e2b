/* What the OpenGL ES benchmark apps share: the GL view class, a current OpenGL ES 2.0 context
   drawing into a layer, and an opaque full-screen GL view in the key window (320 × 480 points at
   scale 2) with such a context drawing into its 640 × 960 renderbuffer. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES2/gl.h>

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

/* A new OpenGL ES 2.0 context, made current, whose framebuffer draws into the layer. */
static inline EAGLContext *bench_gl_context_for(CAEAGLLayer *layer) {
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:2];
    [EAGLContext setCurrentContext:context];
    GLuint fb, rb;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    [context renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)layer];
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    return context;
}

static inline EAGLContext *bench_gl_window(void) {
    CGRect bounds = CGRectMake(0, 0, 320, 480);
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
    [[view layer] setContentsScale:2.0];
    [[view layer] setOpaque:YES];
    EAGLContext *context = bench_gl_context_for((CAEAGLLayer *)[view layer]);
    glViewport(0, 0, 640, 960);
    return context;
}
