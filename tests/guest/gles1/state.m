/* OpenGL ES 1.1 fixed-function state from guest code on a 1.1 context, one line per case: defaults and
   queries, matrices, lights, material, fog, clip planes, points, texture environments and client
   arrays. */
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>
#include <OpenGLES/ES1/gl.h>
#include <OpenGLES/ES1/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char *error_name(GLenum e) {
    switch (e) {
        case GL_NO_ERROR: return "none";
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        default: return "other";
    }
}
#define ERR() error_name(glGetError())

static void print_floats(const char *label, const GLfloat *v, int n) {
    printf("%s:", label);
    for (int i = 0; i < n; i++) printf(" %g", v[i]);
    printf("\n");
}
static void print_ints(const char *label, const GLint *v, int n) {
    printf("%s:", label);
    for (int i = 0; i < n; i++) printf(" %d", v[i]);
    printf("\n");
}

static void defaults_and_queries(EAGLContext *first) {
    GLfloat m[16];
    GLint v[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    print_floats("modelview", m, 16);
    glGetIntegerv(GL_MATRIX_MODE, v);
    printf("matrix mode: 0x%x\n", v[0]);
    glGetIntegerv(GL_MULTISAMPLE, v);
    printf("multisample %d lighting %d\n", v[0], glIsEnabled(GL_LIGHTING));

    EAGLContext *second = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:second];
    glTranslatef(3, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("second context x: %g\n", m[12]);
    [EAGLContext setCurrentContext:first];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("first context x: %g\n", m[12]);
    [second release];

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, 12, (const void *)16);
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &bound);
    glDeleteBuffers(1, &buffer);
    GLint after = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &after);
    void *pointer = 0;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    printf("vertex buffer %s, after delete %d, pointer %lu\n", bound == (GLint)buffer ? "bound" : "wrong", after,
           (unsigned long)pointer);

    GLfloat c[4];
    glColor4f(1, 0, 0, 1);
    glEnable(GL_COLOR_MATERIAL);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, c);
    print_floats("colour material ambient", c, 4);
    glDisable(GL_COLOR_MATERIAL);
    glColor4f(0, 1, 0, 1);
    glGetMaterialfv(GL_BACK, GL_DIFFUSE, c);
    print_floats("after disable diffuse", c, 4);

    glEnable(GL_VERTEX_ARRAY);
    printf("glEnable(GL_VERTEX_ARRAY): %s, enabled %d\n", ERR(), glIsEnabled(GL_VERTEX_ARRAY));
    glEnableClientState(GL_VERTEX_ARRAY);
    printf("glEnableClientState(GL_VERTEX_ARRAY): enabled %d\n", glIsEnabled(GL_VERTEX_ARRAY));
    glDisableClientState(GL_VERTEX_ARRAY);

    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, v);
    printf("compressed formats: %d\n", v[0]);
    for (int i = 0; i < 16; i++) v[i] = -1;
    glGetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, v);
    printf("formats:");
    for (int i = 0; i < 15; i++) printf(" %x", v[i]);
    printf("\n");

    glGetIntegerv(GL_ALIASED_POINT_SIZE_RANGE, v);
    print_ints("point range", v, 2);
    glGetFixedv(GL_ALIASED_POINT_SIZE_RANGE, v);
    print_ints("point range fixed", v, 2);
    glGetIntegerv(GL_SMOOTH_POINT_SIZE_RANGE, v);
    print_ints("smooth point range", v, 2);
    glGetFixedv(GL_MAX_TEXTURE_SIZE, v);
    print_ints("max texture size fixed", v, 1);
    glGetIntegerv(GL_MAX_LIGHTS, v);
    glGetIntegerv(GL_MAX_CLIP_PLANES, v + 1);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, v + 2);
    glGetIntegerv(GL_MAX_PALETTE_MATRICES_OES, v + 3);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, v + 4);
    print_ints("limits", v, 5);

    glClearColor(1, 0.5f, 0, 1);
    glGetIntegerv(GL_COLOR_CLEAR_VALUE, v);
    print_ints("clear colour", v, 4);
    glClearDepthf(0.5f);
    GLboolean b[4] = {9, 9, 9, 9};
    glGetBooleanv(GL_DEPTH_CLEAR_VALUE, b);
    printf("depth clear as boolean: %d\n", b[0]);

    glGetIntegerv(GL_FOG_HINT, v);
    glHint(GL_FOG_HINT, GL_NICEST);
    glGetIntegerv(GL_FOG_HINT, v + 1);
    printf("fog hint: 0x%x then 0x%x\n", v[0], v[1]);

    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    GLboolean unit1 = glIsEnabled(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    printf("texture 2d unit 1 %d unit 0 %d\n", unit1, glIsEnabled(GL_TEXTURE_2D));
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glGetError();
}

static void matrices(void) {
    GLfloat m[16];
    GLint depth = 0;
    int pushed = 0;
    for (int i = 0; i < 16; i++) {
        glPushMatrix();
        if (glGetError() == GL_NO_ERROR) pushed++;
        else printf("push %d: overflow\n", i + 1);
    }
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    printf("pushed %d, depth %d\n", pushed, depth);
    for (int i = 0; i < 15; i++) glPopMatrix();
    glPopMatrix();
    printf("pop of the last: %s\n", ERR());

    glLoadIdentity();
    glRotatef(90, 0, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("zero-axis rotation: %s, m0 %g m1 %g\n", ERR(), m[0], m[1]);
    glRotatef(90, 0, 0, 2);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("rotate 90 about z: m0 %.6f m1 %g m4 %g m5 %.6f\n", m[0], m[1], m[4], m[5]);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 320, 480, 0, -1, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    printf("ortho: %g %g %g %g %g\n", m[0], m[5], m[10], m[12], m[13]);
    glFrustumf(-1, 1, -1, 1, 0, 10);
    GLfloat after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    printf("frustum near 0: %s, unchanged %d\n", ERR(), memcmp(m, after, sizeof m) == 0);
    glLoadIdentity();
    glFrustumx(-65536, 65536, -65536, 65536, 65536, 3 * 65536);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    printf("frustumx: %g %g %g %g\n", m[0], m[10], m[11], m[14]);
    glMatrixMode(0x1703);
    printf("matrix mode 0x1703: %s\n", ERR());

    glMatrixMode(GL_TEXTURE);
    glActiveTexture(GL_TEXTURE1);
    glTranslatef(0.5f, 0, 0);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glActiveTexture(GL_TEXTURE0);
    GLfloat unit0[16];
    glGetFloatv(GL_TEXTURE_MATRIX, unit0);
    printf("texture unit 1 x %g, unit 0 x %g\n", m[12], unit0[12]);

    glMatrixMode(GL_MATRIX_PALETTE_OES);
    glCurrentPaletteMatrixOES(3);
    glScalef(2, 2, 2);
    glCurrentPaletteMatrixOES(11);
    printf("palette 11: %s\n", ERR());
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PALETTE_MATRIX_OES, &current);
    glLoadIdentity();
    printf("current palette %d\n", current);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatex(65536, 0, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("translatex 65536: %g\n", m[12]);
    GLfixed mx[16];
    glGetFixedv(GL_MODELVIEW_MATRIX, mx);
    printf("modelview fixed: %d %d\n", mx[0], mx[12]);
    glLoadIdentity();
}

static void lights_fog_clip_points(void) {
    GLfloat v[4];
    glLoadIdentity();
    glTranslatef(0, 0, -5);
    const GLfloat directional[] = {0, 0, 1, 0}, positional[] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, directional);
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    print_floats("directional light", v, 4);
    glLightfv(GL_LIGHT1, GL_POSITION, positional);
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    print_floats("positional light", v, 4);
    glLoadIdentity();

    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90);
    printf("cutoff 90: %s\n", ERR());
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 91);
    printf("cutoff 91: %s\n", ERR());
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 179);
    printf("cutoff 179: %s\n", ERR());
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    printf("cutoff 180: %s\n", ERR());
    glLightf(0x4008, GL_SPOT_CUTOFF, 90);
    printf("light 8: %s\n", ERR());
    glLightf(GL_LIGHT0, GL_AMBIENT, 1);
    printf("glLightf ambient: %s\n", ERR());
    GLfixed fx[4];
    glGetLightxv(GL_LIGHT0, GL_DIFFUSE, fx);
    printf("light 0 diffuse fixed: %d %d %d %d\n", fx[0], fx[1], fx[2], fx[3]);

    glMaterialf(GL_FRONT_AND_BACK, GL_DIFFUSE, 0.5f);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    print_floats("material diffuse", v, 4);
    const GLfloat red[] = {1, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_AMBIENT, red);
    printf("material front: %s\n", ERR());
    glGetMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
    printf("get front and back: %s\n", ERR());
    glGetMaterialfv(GL_BACK, GL_SHININESS, v);
    printf("get back shininess: %s %g\n", ERR(), v[0]);

    glFogx(GL_FOG_MODE, GL_LINEAR);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    printf("fogx linear: %s 0x%x\n", ERR(), mode);
    glFogx(GL_FOG_DENSITY, -65536);
    printf("fogx density -1: %s\n", ERR());
    glFogf(GL_FOG_COLOR, 1);
    printf("fogf colour: %s\n", ERR());
    const GLfloat fog[] = {2, -1, 0.5f, 1};
    glFogfv(GL_FOG_COLOR, fog);
    glGetFloatv(GL_FOG_COLOR, v);
    print_floats("fog colour", v, 4);

    const GLfloat plane[] = {1, 0, 0, 0};
    glTranslatef(2, 0, 0);
    glClipPlanef(GL_CLIP_PLANE0, plane);
    glGetClipPlanef(GL_CLIP_PLANE0, v);
    print_floats("clip plane translated", v, 4);
    glLoadIdentity();
    glScalef(0, 0, 0);
    glClipPlanef(GL_CLIP_PLANE1, plane);
    glGetClipPlanef(GL_CLIP_PLANE1, v);
    print_floats("clip plane scaled by 0", v, 4);
    glLoadIdentity();

    glPointParameterf(GL_POINT_SIZE_MAX, -1);
    printf("point size max -1: %s\n", ERR());
    glPointParameterf(GL_POINT_DISTANCE_ATTENUATION, 1);
    printf("point distance attenuation scalar: %s\n", ERR());
    glPointSize(0);
    printf("point size 0: %s\n", ERR());

    glAlphaFunc(GL_GREATER, 1.5f);
    glGetFloatv(GL_ALPHA_TEST_REF, v);
    printf("alpha ref: %g\n", v[0]);
    glAlphaFunc(0x0208, 0.5f);
    printf("alpha func 0x208: %s\n", ERR());
    GLint ref = 0;
    glAlphaFunc(GL_GREATER, 0.5f);
    glGetIntegerv(GL_ALPHA_TEST_REF, &ref);
    printf("alpha ref as integer: %d\n", ref);
}

static void texture_environment(void) {
    glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 3);
    printf("rgb scale 3: %s\n", ERR());
    glTexEnvx(GL_TEXTURE_ENV, GL_RGB_SCALE, 0x20000);
    GLfloat f[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, f);
    printf("rgb scale fixed 2: %s %g\n", ERR(), f[0]);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 1);
    printf("env colour scalar: %s\n", ERR());
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_DOT3_RGB);
    printf("combine alpha dot3: %s\n", ERR());
    const GLfloat colour[] = {1, 0.5f, 0, 0};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    GLint iv[4];
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, iv);
    print_ints("env colour as integers", iv, 4);
    GLfixed xv[1];
    glGetTexEnvxv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, xv);
    printf("env mode fixed: 0x%x\n", xv[0]);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, f);
    printf("env mode float: %g\n", f[0]);
    glTexEnvx(GL_TEXTURE_ENV, GL_RGB_SCALE, 0x10000);
}

static void client_arrays(void) {
    static GLfloat data[8];
    glVertexPointer(1, GL_FLOAT, 0, data);
    printf("vertex size 1: %s\n", ERR());
    glVertexPointer(2, GL_UNSIGNED_BYTE, 0, data);
    printf("vertex unsigned byte: %s\n", ERR());
    glVertexPointer(2, GL_UNSIGNED_BYTE, -4, data);
    printf("vertex unsigned byte stride -4: %s\n", ERR());
    glColorPointer(3, GL_FLOAT, 0, data);
    printf("colour size 3: %s\n", ERR());
    glNormalPointer(GL_UNSIGNED_BYTE, 0, data);
    printf("normal unsigned byte: %s\n", ERR());
    glClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, 0, data);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    GLint size = 0;
    glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
    GLboolean on1 = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    printf("texcoord unit 1 size %d enabled %d, unit 0 enabled %d\n", size, on1, glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glClientActiveTexture(GL_TEXTURE1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE8);
    printf("client active texture 8: %s\n", ERR());
    GLint active = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
    printf("client active texture: 0x%x\n", active);
    glClientActiveTexture(GL_TEXTURE0);

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexPointer(3, GL_FLOAT, 12, (const void *)16);
    void *p = 0;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &p);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &bound);
    printf("vertex pointer in buffer: %lu, buffer matches %d\n", (unsigned long)p, bound == (GLint)buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glGetPointerv(0x8091, &p);
    printf("index array pointer: %s\n", ERR());
    glEnableClientState(0x8077);
    printf("enable index array: %s\n", ERR());

    GLfloat c[4];
    glEnable(GL_COLOR_MATERIAL);
    glColor4ub(255, 128, 0, 255);
    glGetFloatv(GL_CURRENT_COLOR, c);
    printf("colour ub: %g %.5f %g %g\n", c[0], c[1], c[2], c[3]);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, c);
    printf("material follows: %g %.5f %g %g\n", c[0], c[1], c[2], c[3]);
    glDisable(GL_COLOR_MATERIAL);
    glColor4x(65536, 32768, 0, 65536);
    glGetFloatv(GL_CURRENT_COLOR, c);
    print_floats("colour x", c, 4);
    glMultiTexCoord4f(GL_TEXTURE3, 1, 2, 3, 4);
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, c);
    print_floats("unit 0 coordinates", c, 4);
    glNormal3x(0, 65536, 0);
    glGetFloatv(GL_CURRENT_NORMAL, c);
    print_floats("normal x", c, 3);
    glColor4f(1, 1, 1, 1);
}

/* On a 2.0 context the 1.1 calls keep that context's own state and the generic queries and
   capabilities are the host's and the device's 2.0 answers. */
static void on_an_es2_context(EAGLContext *first) {
    EAGLContext *es2 = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    [EAGLContext setCurrentContext:es2];
    glGetError();
    glTranslatef(1, 2, 3);
    glMatrixMode(0x1703);
    printf("2.0 context: glMatrixMode(0x1703) %s\n", ERR());
    glEnable(GL_LIGHTING);
    printf("2.0 context: glEnable(GL_LIGHTING) reaches the host: %s\n", ERR());
    GLint v[16];
    glGetIntegerv(GL_NUM_COMPRESSED_TEXTURE_FORMATS, v);
    glGetIntegerv(0x8869 /* GL_MAX_VERTEX_ATTRIBS */, v + 1);
    printf("2.0 context: compressed formats %d, vertex attributes %d\n", v[0], v[1]);
    [EAGLContext setCurrentContext:first];
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    printf("1.1 context after: x %g\n", m[12]);
    [es2 release];
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    EAGLContext *context = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [EAGLContext setCurrentContext:context];
    defaults_and_queries(context);
    matrices();
    lights_fog_clip_points();
    texture_environment();
    client_arrays();
    on_an_es2_context(context);
    printf("error at the end: %s\n", ERR());
    exit(0);
}
@end

int main(int argc, char **argv) {
    [[NSAutoreleasePool alloc] init];
    return UIApplicationMain(argc, argv, nil, @"Delegate");
}
