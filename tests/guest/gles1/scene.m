/* One OpenGL ES 1.1 frame presented through a CAEAGLLayer and checked by screenshot pixels: two lights,
   linear fog, the alpha test, a GL_COMBINE interpolate unit, a point sprite, a clip plane and a
   flipped glDrawTex crop, each in its own part of the 640 x 960 picture. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#include <OpenGLES/ES1/gl.h>
#include <OpenGLES/ES1/glext.h>
#include <stdlib.h>

static void rect(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) {
    GLfloat v[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

static GLuint four_texels(void) {
    static const GLubyte texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return t;
}

static void draw_scene(void) {
    glClearColor(0.2f, 0.2f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 640, 0, 960, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);

    /* Two lights: red and half green on the current normal. */
    const GLfloat zero[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1}, half_green[4] = {0, 0.5f, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, half_green);
    rect(0, 0, 320, 240);
    glDisable(GL_LIGHTING);

    /* Linear fog from 0 to 2 at eye depth 1: half the fog's blue. */
    glEnable(GL_FOG);
    glFogf(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 2);
    const GLfloat fog[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, fog);
    glPushMatrix();
    glTranslatef(0, 0, -1);
    glColor4f(1, 1, 1, 1);
    rect(320, 0, 640, 240);
    glPopMatrix();
    glDisable(GL_FOG);

    /* Alpha test GL_GREATER 0.5: red at 0.4 is dropped, green at 0.6 drawn. */
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4f(1, 0, 0, 0.4f);
    rect(0, 240, 320, 480);
    glColor4f(0, 1, 0, 0.6f);
    rect(320, 240, 640, 480);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);

    /* GL_COMBINE interpolate: the texture mixed with the previous colour by the constant's alpha. */
    four_texels();
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    static const GLfloat uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    const GLfloat constant[4] = {0, 0, 1, 0.25f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    rect(0, 480, 320, 720);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    /* A 100-pixel point sprite with the four texels over it. */
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
    glPointSize(100);
    static const GLfloat centre[2] = {480, 600};
    glVertexPointer(2, GL_FLOAT, 0, centre);
    glDrawArrays(GL_POINTS, 0, 1);
    glDisable(GL_POINT_SPRITE_OES);
    glDisable(GL_TEXTURE_2D);

    /* A clip plane keeping x >= 160. */
    const GLfloat plane[4] = {1, 0, 0, -160};
    glClipPlanef(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    rect(0, 720, 320, 960);
    glDisable(GL_CLIP_PLANE0);

    /* glDrawTex with the crop rectangle flipped. */
    glEnable(GL_TEXTURE_2D);
    const GLint crop[4] = {0, 2, 2, -2};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
    glDrawTexfOES(320, 720, 0, 320, 240);
    glDisable(GL_TEXTURE_2D);
}

@interface SceneView : UIView
@end
@implementation SceneView
+ (Class)layerClass {
    return [CAEAGLLayer class];
}
@end

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    (void)application;
    CGRect bounds = [[UIScreen mainScreen] bounds];
    window = [[UIWindow alloc] initWithFrame:bounds];
    SceneView *view = [[SceneView alloc] initWithFrame:bounds];
    [view setContentScaleFactor:[[UIScreen mainScreen] scale]];
    [window addSubview:view];
    [window makeKeyAndVisible];
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:context];
    GLuint fb = 0, rb = 0;
    glGenFramebuffersOES(1, &fb);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glGenRenderbuffersOES(1, &rb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    [context renderbufferStorage:GL_RENDERBUFFER_OES fromDrawable:(id<EAGLDrawable>)[view layer]];
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
    glViewport(0, 0, 640, 960);
    draw_scene();
    [context presentRenderbuffer:GL_RENDERBUFFER_OES];
    [self performSelector:@selector(finish) withObject:nil afterDelay:0.2];
}
- (void)finish {
    exit(0);
}
@end

int main(int argc, char **argv) {
    [[NSAutoreleasePool alloc] init];
    return UIApplicationMain(argc, argv, nil, @"Delegate");
}
