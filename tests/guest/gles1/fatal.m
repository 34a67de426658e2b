/* The stops of OpenGL ES 1.1 calls, one per build (FATAL_<case>): a call without a current context,
   a draw with a logic op the host cannot reproduce, and a matrix read from outside guest memory. */
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>
#include <OpenGLES/ES1/gl.h>
#include <stdio.h>

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:context];
    static const GLfloat v[6] = {0, 0, 1, 0, 0, 1};
    (void)v;
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_logicop
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glLogicOp(GL_XOR);
    glDrawArrays(GL_TRIANGLES, 0, 3);
#endif
#ifdef FATAL_matrix
    glLoadMatrixf((const GLfloat *)0x10);
#endif
    printf("after\n");
}
@end

int main(int argc, char **argv) {
    [[NSAutoreleasePool alloc] init];
#ifdef FATAL_nocontext
    printf("before\n");
    fflush(stdout);
    glMatrixMode(GL_MODELVIEW);
#endif
    return UIApplicationMain(argc, argv, nil, @"Delegate");
}
