/* The OpenGL ES stops, one per build: a GL call with no current context (a debug marker too), an
   enabled client array at address 0 on the default object, and a client array whose reach for the
   draw runs past the end of guest memory. */
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/ES2/gl.h>
#import <OpenGLES/ES2/glext.h>
#include <stdio.h>
#include <stdlib.h>

@interface Delegate : NSObject <UIApplicationDelegate>
@end

@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_noctx)
    glClear(GL_COLOR_BUFFER_BIT);
#elif defined(FATAL_marker)
    glPushGroupMarkerEXT(0, "");
#else
    EAGLContext *c = [[EAGLContext alloc] initWithAPI:2];
    [EAGLContext setCurrentContext:c];
    static const GLfloat quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
#if defined(FATAL_nullptr)
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 0, NULL);
#else
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, (const void *)0x3FFFFFF0);
#endif
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
#endif
    printf("not reached\n");
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
