/* Presents held to the display: a game that draws from a 1 ms timer shows at most one picture a
   60 Hz slot, while a secondary thread goes on meanwhile, and presents from a secondary thread's
   loop are held the same way. (That a slower app keeps its own pace is the compositor's unit
   test: timers late on a busy machine would make it a matter of luck here.) One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES1/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#define GL_FRAMEBUFFER_OES 0x8D40
#define GL_RENDERBUFFER_OES 0x8D41
#define GL_COLOR_ATTACHMENT0_OES 0x8CE0
void glGenFramebuffersOES(GLsizei n, GLuint *framebuffers);
void glGenRenderbuffersOES(GLsizei n, GLuint *renderbuffers);
void glBindFramebufferOES(GLenum target, GLuint framebuffer);
void glBindRenderbufferOES(GLenum target, GLuint renderbuffer);
void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer);

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

static volatile int background_rounds;
static EAGLContext *context;

/* n presents whose span runs from the return of the first to the return of the last, each shown
   in a slot of its own: the second may show in the slot the first returned in, so the span is
   more than n - 3 slots long. Unheld, the same presents come several to a slot. */
static int within_slots(int n, double span) { return n >= 3 && n - 3 < span * 60.0 + 0.01; }

@interface Delegate : NSObject <UIApplicationDelegate> {
    NSTimer *timer;
    int presents;
    double first, last;
}
@end

@implementation Delegate
- (void)background:(id)unused {
    for (;;) {
        background_rounds++;
        usleep(1000);
    }
}

- (void)present {
    glClearColor(presents & 1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    [context presentRenderbuffer:GL_RENDERBUFFER_OES];
    double now = CACurrentMediaTime();
    if (presents++ == 0) first = now;
    last = now;
}

- (void)fast:(NSTimer *)t {
    [self present];
    if (presents < 30) return;
    [timer invalidate];
    int rounds = background_rounds;
    printf("1 ms timer: presents a slot at most: %s\n", within_slots(presents, last - first) ? "yes" : "no");
    printf("the secondary thread ran meanwhile: %s\n", rounds > 0 ? "yes" : "no");
    [NSThread detachNewThreadSelector:@selector(secondary:) toTarget:self withObject:nil];
}

- (void)secondary:(id)unused {
    [EAGLContext setCurrentContext:context];
    int n = 0;
    /* The first present may show at once; the span runs from its return. */
    [context presentRenderbuffer:GL_RENDERBUFFER_OES];
    double start = CACurrentMediaTime(), end = start;
    while (n < 20) {
        glClear(GL_COLOR_BUFFER_BIT);
        [context presentRenderbuffer:GL_RENDERBUFFER_OES];
        n++;
        end = CACurrentMediaTime();
    }
    printf("secondary thread loop: presents a slot at most: %s\n", within_slots(n, end - start) ? "yes" : "no");
    exit(0);
}

- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
    CAEAGLLayer *layer = (CAEAGLLayer *)[view layer];
    context = [[EAGLContext alloc] initWithAPI:1];
    [EAGLContext setCurrentContext:context];
    GLuint fb, rb;
    glGenFramebuffersOES(1, &fb);
    glGenRenderbuffersOES(1, &rb);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    [context renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)layer];
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
    [NSThread detachNewThreadSelector:@selector(background:) toTarget:self withObject:nil];
    timer = [NSTimer scheduledTimerWithTimeInterval:0.001 target:self selector:@selector(fast:) userInfo:nil repeats:YES];
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
