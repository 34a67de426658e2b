/* A layer keeps the last picture its context presented after the context goes: a full-screen
   CAEAGLLayer view presents a green frame (straight into the window, as it fills it), the context
   is released (its share group, with the framebuffer and renderbuffer, goes with it), and the
   frame composed later for a UIKit square added above still shows the green picture around the
   square (the screenshot is of that frame). */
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

@interface Delegate : NSObject <UIApplicationDelegate>
@property(nonatomic, retain) UIView *square;
@end

@implementation Delegate
@synthesize square;
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
    CAEAGLLayer *layer = (CAEAGLLayer *)[view layer];
    [layer setContentsScale:[[UIScreen mainScreen] scale]];
    layer.opaque = YES;

    EAGLContext *c = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    [EAGLContext setCurrentContext:c];
    GLuint fb = 0, colour = 0;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &colour);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)layer];
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 640, 960);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    printf("present: %d\n", [c presentRenderbuffer:GL_RENDERBUFFER]);
    [EAGLContext setCurrentContext:nil];
    [c release];
    EAGLContext *next = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    [EAGLContext setCurrentContext:next];
    printf("after the release: framebuffer %u is one %d, renderbuffer %u is one %d\n", fb, glIsFramebuffer(fb), colour,
           glIsRenderbuffer(colour));
    /* Objects of a new context may take the host's freed names: the old picture stays. */
    GLuint fresh[2];
    glGenFramebuffers(1, &fresh[0]);
    glGenRenderbuffers(1, &fresh[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, fresh[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, fresh[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 64, 64);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fresh[1]);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    self.square = [[[UIView alloc] initWithFrame:CGRectMake(100, 100, 40, 40)] autorelease];
    square.backgroundColor = [UIColor yellowColor];
    [window addSubview:square];
    [self performSelector:@selector(finish) withObject:nil afterDelay:0.5];
}
- (void)finish {
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
