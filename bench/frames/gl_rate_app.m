/* An OpenGL ES app that asks for 60 frames a second through a display link and presents every
   frame with little drawing (a clear of the 640 × 960 renderbuffer). After a second of warming
   up it counts the frames it presented in the next three seconds, prints
   "<frames> frames in <seconds> s, asked 60" and exits. */
#include <stdio.h>
#include <stdlib.h>

#include "../gl_window.h"

@interface RateDelegate : NSObject <UIApplicationDelegate> {
    EAGLContext *context;
    unsigned frames;
    double start;
}
@end
@implementation RateDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    context = bench_gl_window();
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
