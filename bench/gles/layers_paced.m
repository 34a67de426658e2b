/* Eight OpenGL ES views, each with a context and a thread of its own that clears and presents
   as fast as it is let for PRESENT_SECONDS; then the presents a second of the slowest and of the
   average layer. Each layer is held to the display's 60 a second on its own. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES1/gl.h>
#include <stdio.h>
#include <stdlib.h>

#define GL_FRAMEBUFFER_OES 0x8D40
#define GL_RENDERBUFFER_OES 0x8D41
#define GL_COLOR_ATTACHMENT0_OES 0x8CE0
void glGenFramebuffersOES(GLsizei n, GLuint *framebuffers);
void glGenRenderbuffersOES(GLsizei n, GLuint *renderbuffers);
void glBindFramebufferOES(GLenum target, GLuint framebuffer);
void glBindRenderbufferOES(GLenum target, GLuint renderbuffer);
void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer);

enum { kLayers = 8 };

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

static volatile int presents[kLayers], finished;
static double started;

@interface Presenter : NSObject {
@public
    CAEAGLLayer *layer;
    int index;
}
@end
@implementation Presenter
- (void)run:(id)unused {
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:1];
    [EAGLContext setCurrentContext:context];
    GLuint fb, rb;
    glGenFramebuffersOES(1, &fb);
    glGenRenderbuffersOES(1, &rb);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    [context renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)layer];
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
    while (CACurrentMediaTime() - started < PRESENT_SECONDS) {
        glClearColor(index / 8.0f, presents[index] & 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        [context presentRenderbuffer:GL_RENDERBUFFER_OES];
        presents[index]++;
    }
    if (__sync_add_and_fetch(&finished, 1) == kLayers) {
        double seconds = CACurrentMediaTime() - started, sum = 0, least = 1e9;
        for (int i = 0; i < kLayers; i++) {
            sum += presents[i];
            if (presents[i] < least) least = presents[i];
        }
        printf("presents a second per layer: least %.1f, mean %.1f\n", least / seconds, sum / kLayers / seconds);
        fflush(stdout);
        exit(0);
    }
}
@end

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    CGFloat w = bounds.size.width / 2, h = bounds.size.height / 4;
    started = CACurrentMediaTime();
    for (int i = 0; i < kLayers; i++) {
        GLView *view = [[GLView alloc] initWithFrame:CGRectMake((i % 2) * w, (i / 2) * h, w, h)];
        [window addSubview:view];
        Presenter *p = [[Presenter alloc] init];
        p->layer = (CAEAGLLayer *)[view layer];
        p->index = i;
        [NSThread detachNewThreadSelector:@selector(run:) toTarget:p withObject:nil];
    }
    [window makeKeyAndVisible];
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
