/* An app's own OpenGL ES picture in its view: a full-screen view backed by a CAEAGLLayer, a
   renderbuffer with the layer's storage as colour attachment 0 of a framebuffer, and
   presentRenderbuffer:. Built twice: an OpenGL ES 2.0 triangle drawn with the app's own shaders
   on a blue clear, and an OpenGL ES 1.1 game's set-up (the OES names) that clears to green. The
   screenshot of the presented frame is checked; built once more with an alert shown over the
   OpenGL ES 2.0 picture, which the screenshot holds. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES2/gl.h>
#import <OpenGLES/ES2/glext.h>
#include <stdio.h>
#include <stdlib.h>

/* The OpenGL ES 1.1 spellings of the framebuffer calls. */
#define GL_FRAMEBUFFER_OES 0x8D40
#define GL_RENDERBUFFER_OES 0x8D41
#define GL_COLOR_ATTACHMENT0_OES 0x8CE0
void glGenFramebuffersOES(GLsizei n, GLuint *framebuffers);
void glGenRenderbuffersOES(GLsizei n, GLuint *renderbuffers);
void glBindFramebufferOES(GLenum target, GLuint framebuffer);
void glBindRenderbufferOES(GLenum target, GLuint renderbuffer);
void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer);
GLenum glCheckFramebufferStatusOES(GLenum target);

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

#if GLES_API == 2
static GLuint shader(GLenum type, const char *text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, NULL);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) printf("shader did not compile\n");
    return s;
}

static void triangle(void) {
    GLuint p = glCreateProgram();
    glAttachShader(p, shader(GL_VERTEX_SHADER, "attribute vec2 pos;\n"
                                               "void main() { gl_Position = vec4(pos, 0.0, 1.0); }\n"));
    glAttachShader(p, shader(GL_FRAGMENT_SHADER, "precision mediump float;\n"
                                                 "uniform vec4 colour;\n"
                                                 "void main() { gl_FragColor = colour; }\n"));
    glBindAttribLocation(p, 0, "pos");
    glLinkProgram(p);
    glUseProgram(p);
    glUniform4f(glGetUniformLocation(p, "colour"), 1, 0, 0, 1);
    static const GLfloat vertices[6] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}
#endif

@interface Delegate : NSObject <UIApplicationDelegate>
@end

@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    [window makeKeyAndVisible];
#ifdef WITH_ALERT
    /* An alert over the picture: the screenshot of the presented frame shows it, as the window does. */
    UIAlertView *alert = [[[UIAlertView alloc] initWithTitle:@"Over the picture" message:nil delegate:nil
                                           cancelButtonTitle:@"OK" otherButtonTitles:nil] autorelease];
    [alert show];
    printf("alert visible: %d\n", [alert isVisible]);
#endif
    CAEAGLLayer *layer = (CAEAGLLayer *)[view layer];
    [layer setContentsScale:[[UIScreen mainScreen] scale]];

    EAGLContext *c = [[EAGLContext alloc] initWithAPI:GLES_API];
    [EAGLContext setCurrentContext:c];
    GLuint fb, rb, other;
    glGenFramebuffersOES(1, &fb);
    glGenRenderbuffersOES(1, &rb);
    glGenRenderbuffersOES(1, &other);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    BOOL stored = [c renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)layer];
    GLint w = 0, h = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
    printf("storage: %d, %d x %d, complete %d\n", stored, w, h,
           glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE);

    /* Replacing the colour attachment leaves the first renderbuffer with nothing to present. */
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, other);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 4, 4);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, other);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    printf("present after the attachment was replaced: %d\n", [c presentRenderbuffer:GL_RENDERBUFFER_OES]);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
    printf("present with no attachment: %d\n", [c presentRenderbuffer:GL_RENDERBUFFER_OES]);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);

    glViewport(0, 0, w, h);
    glBlendFunc(GL_ONE, GL_ZERO);
#if GLES_API == 2
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    triangle();
#else
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
#endif
    printf("present: %d, error 0x%x\n", [c presentRenderbuffer:GL_RENDERBUFFER_OES], glGetError());
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
