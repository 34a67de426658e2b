/* An OpenGL ES app that asks for 60 frames a second through a display link and presents every
   frame with little drawing (a clear of the 640 × 960 renderbuffer). After a second of warming
   up it counts the frames it presented in the next three seconds, prints
   "<frames> frames in <seconds> s, asked 60" and exits. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES2/gl.h>
#include <stdio.h>
#include <stdlib.h>

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

@interface RateDelegate : NSObject <UIApplicationDelegate> {
    EAGLContext *context;
    unsigned frames;
    double start;
}
@end
@implementation RateDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = CGRectMake(0, 0, 320, 480);
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
    [[view layer] setContentsScale:2.0];
    [[view layer] setOpaque:YES];
    context = [[EAGLContext alloc] initWithAPI:2];
    [EAGLContext setCurrentContext:context];
    GLuint fb, rb;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    [context renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)[view layer]];
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    glViewport(0, 0, 640, 960);
    start = -1;
    CADisplayLink *link = [CADisplayLink displayLinkWithTarget:self selector:@selector(step:)];
    [link addToRunLoop:[NSRunLoop currentRunLoop] forMode:NSDefaultRunLoopMode];
}
- (void)step:(CADisplayLink *)link {
    double now = CACurrentMediaTime();
    if (start < 0) start = now + 1.0;
    glClearColor((float)(frames % 10) / 10.0f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    [context presentRenderbuffer:GL_RENDERBUFFER];
    if (now < start) return;
    if (now - start >= 3.0) {
        printf("%u frames in %.3f s, asked 60\n", frames, now - start);
        fflush(stdout);
        exit(0);
    }
    frames++;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"RateDelegate");
    [pool drain];
    return status;
}
