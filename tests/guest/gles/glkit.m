/* GLKView inside UIApplicationMain: the drawable sized to the view in pixels and rebuilt when
   the bounds change, the depth and stencil attachments, drawing through the delegate with the
   bounds, no drawing without a context, and drawing from the frame tick. One line per case. */
#import <UIKit/UIKit.h>
#import <GLKit/GLKit.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/ES2/gl.h>
#include <stdio.h>
#include <stdlib.h>

#define DEPTH_STENCIL_ATTACHMENT 0x821A

@interface Delegate : NSObject <UIApplicationDelegate, GLKViewDelegate>
@end

static int draws;
static CGRect last_rect;
static GLint drawn_framebuffer = -1;
static int two_tone;  /* the drawing's upper half red, for the snapshot */

/* The internal format of the renderbuffer at an attachment of the bound framebuffer, 0 for none. */
static int attached_format(GLenum attachment) {
    GLint type = 0, name = 0, format = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_RENDERBUFFER) return 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    return format;
}

@implementation Delegate
- (void)glkView:(GLKView *)view drawInRect:(CGRect)rect {
    ++draws;
    last_rect = rect;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawn_framebuffer);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (two_tone) {
        GLint w = (GLint)[view drawableWidth], h = (GLint)[view drawableHeight];
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, h / 2, w, h - h / 2);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    GLKView *view = [[GLKView alloc] initWithFrame:CGRectMake(0, 0, 320, 480) context:context];
    [view setDelegate:self];
    [window addSubview:view];
    [window makeKeyAndVisible];
    printf("before a drawable: %d x %d\n", (int)[view drawableWidth], (int)[view drawableHeight]);
    [view bindDrawable];
    printf("bound: %d x %d, current %d\n", (int)[view drawableWidth], (int)[view drawableHeight],
           [EAGLContext currentContext] == context);
    [view setBounds:CGRectMake(5, 6, 320, 240)];
    printf("after the bounds change: %d x %d\n", (int)[view drawableWidth], (int)[view drawableHeight]);
    [view display];
    printf("displayed: %d x %d, draws %d, rect %g %g %g %g\n", (int)[view drawableWidth], (int)[view drawableHeight],
           draws, last_rect.origin.x, last_rect.origin.y, last_rect.size.width, last_rect.size.height);
    /* A snapshot draws afresh and reads the picture back the right way up: GL's upper half is
       the image's top. */
    int shots_before = draws;
    two_tone = 1;
    UIImage *shot = [view snapshot];
    two_tone = 0;
    CGImageRef cg = [shot CGImage];
    unsigned char px[8] = {0};
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef probe = CGBitmapContextCreate(px, 1, 2, 8, 4, rgb, kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(probe, CGRectMake(0, 0, 1, 2), cg);
    printf("snapshot: draws +%d, %g x %g points at scale %g, %d x %d pixels, top %d %d %d %d, bottom %d %d %d %d\n",
           draws - shots_before, [shot size].width, [shot size].height, [shot scale], (int)CGImageGetWidth(cg),
           (int)CGImageGetHeight(cg), px[0], px[1], px[2], px[3], px[4], px[5], px[6], px[7]);
    CGContextRelease(probe);
    CGColorSpaceRelease(rgb);
    /* The drawable's framebuffer has a name of the app's own, which it can bind again. */
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, drawn_framebuffer);
    printf("drawn into an app framebuffer: %d, bound again complete %d\n",
           drawn_framebuffer > 0 && glIsFramebuffer(drawn_framebuffer),
           glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);

    static const int pairs[3][2] = {{2, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 3; ++i) {
        [view setDrawableDepthFormat:(GLKViewDrawableDepthFormat)pairs[i][0]];
        [view setDrawableStencilFormat:(GLKViewDrawableStencilFormat)pairs[i][1]];
        [view bindDrawable];
        printf("depth %d stencil %d: depth 0x%x, stencil 0x%x, depth-stencil 0x%x\n", pairs[i][0], pairs[i][1],
               attached_format(GL_DEPTH_ATTACHMENT), attached_format(GL_STENCIL_ATTACHMENT),
               attached_format(DEPTH_STENCIL_ATTACHMENT));
    }
#ifdef DEPTH3
    [view setDrawableDepthFormat:(GLKViewDrawableDepthFormat)3];
    [view setDrawableStencilFormat:GLKViewDrawableStencilFormatNone];
    printf("depth 3 set\n");
    fflush(stdout);
    [view display];
#endif

    GLKView *bare = [[GLKView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [bare setDelegate:self];
    [window addSubview:bare];
    int before = draws;
    [bare display];
    printf("no context: draws +%d, drawable %d x %d, snapshot %s\n", draws - before, (int)[bare drawableWidth],
           (int)[bare drawableHeight], [bare snapshot] ? "some" : "nil");

    before = draws;
    [view setNeedsDisplay];
    [view setNeedsDisplay];
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.1]];
    printf("drawn by the tick: +%d\n", draws - before);
    [view setEnableSetNeedsDisplay:NO];
    before = draws;
    [view setNeedsDisplay];
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]];
    printf("setNeedsDisplay disabled: +%d\n", draws - before);
    [bare release];
    [view release];
    [context release];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
