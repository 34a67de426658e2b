/* Loops the OpenGL ES benchmark times from the host. */
#include <string.h>

#include "../gl_window.h"
#import <OpenGLES/ES2/glext.h>

static EAGLContext *g_context;
static GLuint g_buffer, g_array;
static GLfloat g_vertices[1000 * 2];
volatile unsigned g_sink;
const char *volatile g_text = "x";

/* A current OpenGL ES 2.0 context presenting into an opaque full-screen view of the key window
   (320 × 480 points at scale 2), a program and a vertex array object with one attribute. Answers 1 when complete. */
unsigned bench_setup(unsigned unused) {
    g_context = bench_gl_window();

    const char *vs = "attribute vec2 pos; void main() { gl_Position = vec4(pos, 0.0, 1.0); gl_PointSize = 1.0; }";
    const char *fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint p = glCreateProgram();
    GLuint v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, NULL);
    glShaderSource(f, 1, &fs, NULL);
    glCompileShader(v);
    glCompileShader(f);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glBindAttribLocation(p, 0, "pos");
    glLinkProgram(p);
    glUseProgram(p);
    for (int i = 0; i < 1000; i++) {
        g_vertices[2 * i] = (float)(i % 40) / 20.0f - 1.0f;
        g_vertices[2 * i + 1] = (float)(i / 40) / 12.5f - 1.0f;
    }
    glGenBuffers(1, &g_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof g_vertices, g_vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArraysOES(1, &g_array);
    glBindVertexArrayOES(g_array);
    glEnableVertexAttribArray(0);
    GLint status = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &status);
    return status == 1 && [g_context presentRenderbuffer:GL_RENDERBUFFER];
}

/* A pass-through GL call, n times. */
unsigned bench_pass_through(unsigned n) {
    for (unsigned i = 0; i < n; i++) glDepthMask(GL_TRUE);
    return n;
}

/* A call that names an object: binding the app's own texture, n times. */
static GLuint g_bound;
unsigned bench_bind_call(unsigned n) {
    if (!g_bound) glGenTextures(1, &g_bound);
    for (unsigned i = 0; i < n; i++) glBindTexture(GL_TEXTURE_2D, g_bound);
    return n;
}

/* A bare leaf host call, n times. */
unsigned bench_host_call(unsigned n) {
    unsigned sum = 0;
    for (unsigned i = 0; i < n; i++) sum += strlen(g_text);
    g_sink = sum;
    return n;
}

/* 1,000 points from a client array on the vertex array object (staged at each draw), n draws. */
unsigned bench_client_draw(unsigned n) {
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, g_vertices);
    for (unsigned i = 0; i < n; i++) glDrawArrays(GL_POINTS, 0, 1000);
    glFinish();
    return n;
}

/* The same points from the buffer object, n draws. */
unsigned bench_buffer_draw(unsigned n) {
    glBindBuffer(GL_ARRAY_BUFFER, g_buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (unsigned i = 0; i < n; i++) glDrawArrays(GL_POINTS, 0, 1000);
    glFinish();
    return n;
}

/* A clear and a present of the 640 × 960 renderbuffer, n times. */
unsigned bench_present(unsigned n) {
    unsigned shown = 0;
    for (unsigned i = 0; i < n; i++) {
        glClearColor((float)(i % 10) / 10.0f, 0.2f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        shown += [g_context presentRenderbuffer:GL_RENDERBUFFER];
    }
    return shown;
}

/* presentRenderbuffer: of the 640 × 960 renderbuffer, n times, with no drawing of the app's own. */
unsigned bench_present_only(unsigned n) {
    unsigned shown = 0;
    for (unsigned i = 0; i < n; i++) shown += [g_context presentRenderbuffer:GL_RENDERBUFFER];
    return shown;
}

/* A 512 × 512 RGBA upload into one texture, n times. */
static unsigned char g_pixels[512 * 512 * 4];
static GLuint g_texture;
unsigned bench_tex_upload(unsigned n) {
    if (!g_texture) {
        glGenTextures(1, &g_texture);
        memset(g_pixels, 0x5a, sizeof g_pixels);
    }
    glBindTexture(GL_TEXTURE_2D, g_texture);
    for (unsigned i = 0; i < n; i++)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 512, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, g_pixels);
    glFinish();
    return n;
}

int main(void) { return 0; }
