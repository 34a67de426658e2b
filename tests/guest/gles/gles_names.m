/* The app's GL names are its own. An OpenGL ES 1.1 game under a UIKit square presents once, then
   does what a teardown and a careless set-up do: deletes a renderbuffer's name as a framebuffer,
   names it never made, name 1 of every kind and the names just after its own, and binds names it
   never made. Its second present must still show its picture and the square (the screenshot is
   of that frame). Before that, three contexts (one sharing the first one's share group, one of
   its own group) see one texture. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#include <OpenGLES/ES1/gl.h>
#include <OpenGLES/ES1/glext.h>
#include <stdio.h>
#include <stdlib.h>

#define GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES 0x8CD1
#define GL_TEXTURE_BINDING_2D 0x8069
void glFramebufferTexture2DOES(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void glGetFramebufferAttachmentParameterivOES(GLenum target, GLenum attachment, GLenum pname, GLint *params);
GLboolean glIsFramebufferOES(GLuint framebuffer);
GLboolean glIsRenderbufferOES(GLuint renderbuffer);
GLboolean glIsProgram(GLuint program);
void glDeleteProgram(GLuint program);
void glDeleteShader(GLuint shader);

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

static GLint integer(GLenum pname) {
    GLint v = -1;
    glGetIntegerv(pname, &v);
    return v;
}

/* The texel at (x, 0) of a 2 x 1 texture, read through a framebuffer of the current context. */
static void read_texture(const char *who, GLuint texture) {
    GLuint fb = 0;
    glGenFramebuffersOES(1, &fb);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, texture, 0);
    GLint attached = 0;
    glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_OES, &attached);
    GLubyte p[8] = {0};
    glReadPixels(0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    printf("%s: texture %d is a texture %d, attached as %d, complete %d, texels %d %d %d / %d %d %d\n", who,
           texture, glIsTexture(texture), attached == (GLint)texture,
           glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES, p[0], p[1], p[2], p[4],
           p[5], p[6]);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glDeleteFramebuffersOES(1, &fb);
}

static void shared_texture(EAGLContext *first) {
    static const GLubyte texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    read_texture("the context that made it", t);
    EAGLContext *same = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1 sharegroup:[first sharegroup]];
    EAGLContext *other = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    printf("share groups: same %d, other %d\n", [same sharegroup] == [first sharegroup],
           [other sharegroup] == [first sharegroup]);
    [EAGLContext setCurrentContext:same];
    read_texture("a context of its share group", t);
    [EAGLContext setCurrentContext:other];
    read_texture("a context of another share group", t);
    [EAGLContext setCurrentContext:first];
    glDeleteTextures(1, &t);
    [same release];
    [other release];
}

/* Deletes n names from first on of the kinds in the mask: framebuffers 1, renderbuffers 2,
   textures 4, buffers 8. */
static void delete_range(unsigned kinds, GLuint first, GLuint n) {
    GLuint names[16];
    for (GLuint i = 0; i < n; i++) names[i] = first + i;
    if (kinds & 1) glDeleteFramebuffersOES(n, names);
    if (kinds & 2) glDeleteRenderbuffersOES(n, names);
    if (kinds & 4) glDeleteTextures(n, names);
    if (kinds & 8) glDeleteBuffers(n, names);
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end

@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *window = [[UIWindow alloc] initWithFrame:bounds];
    GLView *view = [[GLView alloc] initWithFrame:bounds];
    [window addSubview:view];
    UIView *square = [[UIView alloc] initWithFrame:CGRectMake(10, 10, 40, 40)];
    square.backgroundColor = [UIColor yellowColor];
    [window addSubview:square];
    [window makeKeyAndVisible];
    CAEAGLLayer *layer = (CAEAGLLayer *)[view layer];
    [layer setContentsScale:[[UIScreen mainScreen] scale]];

    EAGLContext *c = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:c];
    shared_texture(c);

    GLuint fb = 0, colour = 0, depth = 0;
    glGenFramebuffersOES(1, &fb);
    glGenRenderbuffersOES(1, &colour);
    glGenRenderbuffersOES(1, &depth);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colour);
    [c renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)layer];
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colour);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, depth);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, 640, 960);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, depth);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, colour);
    printf("names: framebuffer %u, renderbuffers %u %u; complete %d\n", fb, colour, depth,
           glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES);
    glViewport(0, 0, 640, 960);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    printf("first present: %d\n", [c presentRenderbuffer:GL_RENDERBUFFER_OES]);

    /* The teardown's slip: the depth renderbuffer's name given as a framebuffer's. */
    glDeleteFramebuffersOES(1, &depth);
    printf("framebuffer %u after deleting framebuffer %u: is one %d, still bound %d\n", fb, depth,
           glIsFramebufferOES(fb), integer(GL_FRAMEBUFFER_BINDING_OES) == (GLint)fb);
    delete_range(15, 77, 1);
    delete_range(1 | 4 | 8, 1, 1); /* framebuffer 1 was a reader's and is gone; no texture or buffer is 1 */
    delete_range(1, fb + 1, 16);
    delete_range(2, depth + 1, 16);
    delete_range(4 | 8, 2, 16);
    glDeleteProgram(1);
    printf("glDeleteProgram of a name never made: %#x\n", glGetError());
    glDeleteShader(77);
    glGetError();
    printf("after the deletions: framebuffer %d, renderbuffers %d %d, texture 1 %d, program 1 %d, error %#x\n",
           glIsFramebufferOES(fb), glIsRenderbufferOES(colour), glIsRenderbufferOES(depth), glIsTexture(1),
           glIsProgram(1), glGetError());

    /* Names bound without being made become the app's own objects. */
    GLuint next = fb + 1;
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, next);
    printf("framebuffer %u bound without being made: is one %d, bound %d\n", next, glIsFramebufferOES(next),
           integer(GL_FRAMEBUFFER_BINDING_OES) == (GLint)next);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glBindBuffer(GL_ARRAY_BUFFER, 2);
    static const GLubyte junk[256] = {0};
    glBufferData(GL_ARRAY_BUFFER, sizeof junk, junk, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    static const GLubyte red[4] = {255, 0, 0, 255};
    glBindTexture(GL_TEXTURE_2D, 3);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    printf("texture 3 bound without being made: is one %d, bound %d, error %#x\n", glIsTexture(3),
           integer(GL_TEXTURE_BINDING_2D), glGetError());

    /* The second frame: blue, with the red texture drawn into the bottom-left corner. */
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLint crop[4] = {0, 0, 1, 1};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
    glEnable(GL_TEXTURE_2D);
    glDrawTexiOES(0, 0, 0, 64, 64);
    printf("second present: %d, error %#x\n", [c presentRenderbuffer:GL_RENDERBUFFER_OES], glGetError());
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
