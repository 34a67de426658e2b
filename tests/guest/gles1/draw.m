/* OpenGL ES 1.1 draws from guest code into a 64 x 64 framebuffer, checked by the pixels read back,
   one line per case: current colour and colour arrays, GL_FLOAT, GL_SHORT and GL_FIXED vertices,
   textures under GL_MODULATE and GL_COMBINE, two lights, linear fog, the alpha test, a clip plane,
   point sprites and a flipped glDrawTex crop. */
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>
#include <OpenGLES/ES1/gl.h>
#include <OpenGLES/ES1/glext.h>
#include <stdio.h>
#include <stdlib.h>

static void pixel(const char *label, int x, int y) {
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    printf("%s (%d, %d): %d %d %d %d\n", label, x, y, p[0], p[1], p[2], p[3]);
}

static void clear(void) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

static const GLfloat full[8] = {0, 0, 64, 0, 0, 64, 64, 64};
static const GLfloat uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};

static void quad(void) {
    glVertexPointer(2, GL_FLOAT, 0, full);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

/* A 2 x 2 texture: red, green in the first row (t = 0), blue, white in the second. */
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

static void arrays_and_colours(void) {
    clear();
    glColor4f(1, 0, 0, 1);
    quad();
    pixel("current colour", 32, 32);

    clear();
    static const GLubyte colours[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours);
    glEnableClientState(GL_COLOR_ARRAY);
    quad();
    glDisableClientState(GL_COLOR_ARRAY);
    pixel("colour array", 32, 32);

    clear();
    static const GLshort left[8] = {0, 0, 32, 0, 0, 64, 32, 64};
    glColor4f(0, 0, 1, 1);
    glVertexPointer(2, GL_SHORT, 0, left);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    pixel("short vertices inside", 16, 32);
    pixel("short vertices outside", 48, 32);

    clear();
    static const GLfixed right[8] = {32 << 16, 0, 64 << 16, 0, 32 << 16, 64 << 16, 64 << 16, 64 << 16};
    glColor4f(1, 1, 0, 1);
    glVertexPointer(2, GL_FIXED, 0, right);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    pixel("fixed vertices outside", 16, 32);
    pixel("fixed vertices inside", 48, 32);

    clear();
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    printf("draw without the vertex array: %#x\n", glGetError());
    pixel("nothing drawn", 32, 32);
    glEnableClientState(GL_VERTEX_ARRAY);

    /* Translate and rotate: a quad turned half a turn about its corner lands outside. */
    clear();
    glPushMatrix();
    glTranslatef(32, 32, 0);
    glRotatef(180, 0, 0, 1);
    glColor4f(1, 0, 1, 1);
    static const GLfloat small[8] = {0, 0, 16, 0, 0, 16, 16, 16};
    glVertexPointer(2, GL_FLOAT, 0, small);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glPopMatrix();
    pixel("rotated quad", 24, 24);
    pixel("rotated quad away", 40, 40);
}

static void textures(GLuint texture) {
    clear();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    quad();
    pixel("texture bottom left", 16, 16);
    pixel("texture bottom right", 48, 16);
    pixel("texture top left", 16, 48);
    glColor4f(0.5f, 0.5f, 0.5f, 1);
    quad();
    pixel("modulated top right", 48, 48);

    /* GL_COMBINE: interpolate between the texture and the previous colour by the constant's alpha. */
    clear();
    glColor4f(1, 1, 1, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    const GLfloat constant[4] = {0, 0, 1, 0.25f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    quad();
    pixel("combine interpolate on red", 16, 16);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    /* An unbound unit contributes nothing: the quad keeps its colour. */
    clear();
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0, 1, 1, 1);
    quad();
    pixel("texture 0 bound", 16, 16);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glColor4f(1, 1, 1, 1);
}

static void lighting_fog_alpha_clip(void) {
    clear();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    const GLfloat zero[4] = {0, 0, 0, 1}, red[4] = {1, 0, 0, 1}, half_green[4] = {0, 0.5f, 0, 1}, white[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, red);
    glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, half_green);
    glNormal3f(0, 0, 1);
    quad();
    pixel("two lights", 32, 32);
    /* A light from behind the surface adds nothing. */
    const GLfloat behind[4] = {0, 0, -1, 0};
    glLightfv(GL_LIGHT1, GL_POSITION, behind);
    quad();
    pixel("second light behind", 32, 32);
    /* A normal array facing away from light 0 replaces the current normal while lit. */
    static const GLshort away[12] = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    glNormalPointer(GL_SHORT, 0, away);
    glEnableClientState(GL_NORMAL_ARRAY);
    quad();
    pixel("normal array facing away", 32, 32);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);

    /* Linear fog from 0 to 2 at eye depth 1: half fog colour. */
    clear();
    glEnable(GL_FOG);
    glFogf(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 0);
    glFogf(GL_FOG_END, 2);
    const GLfloat fog[4] = {0, 0, 1, 1};
    glFogfv(GL_FOG_COLOR, fog);
    glPushMatrix();
    glTranslatef(0, 0, -1);
    quad();
    glPopMatrix();
    glDisable(GL_FOG);
    pixel("linear fog", 32, 32);

    /* Alpha test GL_GREATER 0.5: alpha 0.4 is dropped, 0.6 drawn. */
    clear();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4f(1, 1, 1, 0.4f);
    quad();
    pixel("alpha 0.4 tested", 32, 32);
    glColor4f(1, 1, 1, 0.6f);
    quad();
    pixel("alpha 0.6 tested", 32, 32);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);

    /* Clip plane x >= 32. */
    clear();
    const GLfloat plane[4] = {1, 0, 0, -32};
    glClipPlanef(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    quad();
    glDisable(GL_CLIP_PLANE0);
    pixel("clipped away", 16, 32);
    pixel("clip kept", 48, 32);
}

static void points_and_draw_texture(GLuint texture) {
    /* A 32-pixel point sprite at the centre with the texture's four texels over it. */
    clear();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_TRUE);
    glPointSize(32);
    static const GLfloat centre[2] = {32, 32};
    glVertexPointer(2, GL_FLOAT, 0, centre);
    glDrawArrays(GL_POINTS, 0, 1);
    pixel("sprite lower left", 24, 24);
    pixel("sprite upper right", 40, 40);
    pixel("outside the sprite", 4, 4);
    glDisable(GL_TEXTURE_2D);
    /* Sizes from a point size array: 4 and 24 pixels. */
    clear();
    static const GLfloat two[4] = {16, 32, 48, 32};
    static const GLfloat sizes[2] = {4, 24};
    glVertexPointer(2, GL_FLOAT, 0, two);
    glPointSizePointerOES(GL_FLOAT, 0, sizes);
    glEnableClientState(GL_POINT_SIZE_ARRAY_OES);
    glDrawArrays(GL_POINTS, 0, 2);
    glDisableClientState(GL_POINT_SIZE_ARRAY_OES);
    pixel("small point, 6 pixels off", 22, 32);
    pixel("large point, 6 pixels off", 54, 32);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_POINT_SPRITE_OES);
    glTexEnvi(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, GL_FALSE);

    /* glDrawTex with the crop rectangle flipped: the second texel row comes first. */
    clear();
    const GLint crop[4] = {0, 2, 2, -2};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_CROP_RECT_OES, crop);
    glDrawTexiOES(0, 0, 0, 64, 64);
    pixel("draw texture bottom left", 16, 16);
    pixel("draw texture top right", 48, 48);
    glDrawTexfOES(0, 0, 0, 64, -1);
    printf("draw texture height -1: %#x\n", glGetError());
    glDisable(GL_TEXTURE_2D);
}

/* The generated programs are the system's own: the app's GL_CURRENT_PROGRAM names none. A
   change of colour, matrix and light position keeps the program and draws in the new colour; a
   fogged draw takes another, and the plain one draws again after it. */
static GLint current_program(void) {
    GLint p = -1;
    glGetIntegerv(0x8B8D /* GL_CURRENT_PROGRAM */, &p);
    return p;
}

static void program_cache(void) {
    clear();
    glColor4f(1, 0, 0, 1);
    quad();
    printf("current program after a 1.1 draw: %d\n", current_program());
    glColor4f(0, 1, 0, 1);
    glTranslatef(1, 0, 0);
    const GLfloat position[4] = {1, 2, 3, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    quad();
    pixel("colour, matrix and light position change", 32, 32);
    glEnable(GL_FOG);
    glFogf(GL_FOG_MODE, GL_EXP2);
    quad();
    glDisable(GL_FOG);
    glColor4f(0, 0, 1, 1);
    quad();
    pixel("after a GL_EXP2 fog draw, unfogged again", 32, 32);
    glLoadIdentity();
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:context];
    GLuint fb = 0, rb = 0;
    glGenFramebuffersOES(1, &fb);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, fb);
    glGenRenderbuffersOES(1, &rb);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, rb);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGBA8_OES, 64, 64);
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, rb);
    printf("framebuffer complete: %d\n", glCheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glOrthof(0, 64, 0, 64, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glEnableClientState(GL_VERTEX_ARRAY);
    GLuint texture = four_texels();
    arrays_and_colours();
    textures(texture);
    lighting_fog_alpha_clip();
    points_and_draw_texture(texture);
    program_cache();
    printf("error at the end: %#x\n", glGetError());
    exit(0);
}
@end

int main(int argc, char **argv) {
    [[NSAutoreleasePool alloc] init];
    return UIApplicationMain(argc, argv, nil, @"Delegate");
}
