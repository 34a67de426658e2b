/* OpenGL ES 2.0 on the host context, from an app inside UIApplicationMain: contexts, drawables,
   identity strings, the first-error rule, shaders, uniforms, buffer mappings, framebuffers, pixel
   reads and GL_FIXED attributes. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/EAGLDrawable.h>
#import <OpenGLES/ES2/gl.h>
#import <OpenGLES/ES2/glext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

@interface UIView (GLTest)
- (CALayer *)layer;
- (void)setContentScaleFactor:(CGFloat)scale;
@end

@interface GLView : UIView
@end
@implementation GLView
+ (Class)layerClass { return [CAEAGLLayer class]; }
@end

static unsigned rc(id o) { return (unsigned)[o retainCount]; }

static const char *kVertex =
    "attribute vec2 a_pos;\n"
    "attribute float a_val;\n"
    "varying float v_val;\n"
    "void main() { v_val = a_val; gl_Position = vec4(a_pos, 0.0, 1.0); }\n";
static const char *kFragment =
    "precision mediump float;\n"
    "varying float v_val;\n"
    "uniform float u_blue;\n"
    "uniform vec3 u_three;\n"
    "uniform vec4 u_four[4];\n"
    "void main() { gl_FragColor = vec4(v_val, -v_val, u_blue + u_three.x + u_four[2].y, 1.0); }\n";

static GLuint compile(GLenum type, const char *text) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, NULL);
    glCompileShader(s);
    return s;
}

static GLuint make_program(void) {
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, kFragment));
    glBindAttribLocation(p, 0, "a_pos");
    glBindAttribLocation(p, 1, "a_val");
    glLinkProgram(p);
    return p;
}

/* An offscreen framebuffer with a w x h RGBA8 colour renderbuffer; both stay bound. */
static GLuint offscreen(GLsizei w, GLsizei h, GLuint *rb_out) {
    GLuint fb, rb;
    glGenFramebuffers(1, &fb);
    glGenRenderbuffers(1, &rb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
    if (rb_out) *rb_out = rb;
    return fb;
}

static const GLfloat kQuad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};

static void pixel(const char *name, int x, int y) {
    unsigned char p[4] = {0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    printf("%s: %u %u %u %u\n", name, p[0], p[1], p[2], p[3]);
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end

@implementation Delegate

- (void)contexts {
    printf("initWithAPI:3: %p\n", (void *)[[EAGLContext alloc] initWithAPI:3]);
    EAGLContext *c = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    printf("initWithAPI:2: API %u, sharegroup %s\n", (unsigned)[c API],
           object_getClassName([c sharegroup]));
    EAGLSharegroup *g = [c sharegroup];
    unsigned before = rc(g);
    EAGLContext *d = [[EAGLContext alloc] initWithAPI:2 sharegroup:g];
    printf("shared group: same %d, +%u\n", [d sharegroup] == g, rc(g) - before);
    [d release];
    printf("after the sharer's dealloc: +%u\n", rc(g) - before);
    printf("current at start: %p\n", (void *)[EAGLContext currentContext]);
    unsigned base = rc(c);
    BOOL ok = [EAGLContext setCurrentContext:c];
    printf("made current: %d, is current %d, +%u\n", ok, [EAGLContext currentContext] == c, rc(c) - base);
    ok = [EAGLContext setCurrentContext:c];
    printf("made current again: %d, +%u\n", ok, rc(c) - base);
    [EAGLContext setCurrentContext:nil];
    printf("cleared: current %p, +%u\n", (void *)[EAGLContext currentContext], rc(c) - base);
    [c release];
}

- (void)strings:(EAGLContext *)es2 es1:(EAGLContext *)es1 {
    [EAGLContext setCurrentContext:es2];
    printf("vendor: %s\n", (const char *)glGetString(GL_VENDOR));
    printf("renderer: %s\n", (const char *)glGetString(GL_RENDERER));
    printf("version: %s\n", (const char *)glGetString(GL_VERSION));
    printf("glsl: %s\n", (const char *)glGetString(GL_SHADING_LANGUAGE_VERSION));
    const GLubyte *ext2 = glGetString(GL_EXTENSIONS);
    printf("extensions 2.0: %lu bytes, same address twice %d\n", strlen((const char *)ext2),
           glGetString(GL_EXTENSIONS) == ext2);
    printf("unknown name: %p, error 0x%x\n", (void *)glGetString(0x1234), glGetError());
    [EAGLContext setCurrentContext:es1];
    const GLubyte *ext1 = glGetString(GL_EXTENSIONS);
    printf("1.1 version: %s\n", (const char *)glGetString(GL_VERSION));
    printf("extensions 1.1: %lu bytes, other address %d, first %.32s\n", strlen((const char *)ext1), ext1 != ext2,
           (const char *)ext1);
    printf("glsl on 1.1: %p, error 0x%x\n", (void *)glGetString(GL_SHADING_LANGUAGE_VERSION), glGetError());
    [EAGLContext setCurrentContext:nil];
    printf("no context: %s\n", (const char *)glGetString(GL_VERSION));
    const GLubyte *glsl = glGetString(GL_SHADING_LANGUAGE_VERSION);
    [EAGLContext setCurrentContext:es2];
    printf("no context glsl: %p, error 0x%x\n", (void *)glsl, glGetError());
}

- (void)errors {
    GLfloat m[16] = {0};
    GLuint none = 0;
    glShaderBinary(1, &none, 0, m, 4);
    glUniformMatrix4fv(0, 1, GL_TRUE, m);
    GLenum first = glGetError();
    GLenum then = glGetError();
    printf("first error: 0x%x, then 0x%x\n", first, then);
    glUniformMatrix4fv(0, 0, GL_TRUE, m);
    printf("matrix with count 0: 0x%x\n", glGetError());
    glBindBuffer(0x1234, 0);
    printf("host error: 0x%x\n", glGetError());
    glGenBuffers(1, &none);
    GLuint names[2] = {77, 77};
    glGenBuffers(0, names);
    glGenBuffers(-1, names);
    printf("glGenBuffers 0 and -1: %u %u, error 0x%x\n", names[0], names[1], glGetError());
    GLint range[2] = {0}, precision = -1;
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_INT, range, &precision);
    printf("high int precision: %d %d %d\n", range[0], range[1], precision);
    glGetShaderPrecisionFormat(GL_VERTEX_SHADER, 0x8DF6, range, &precision);
    printf("unknown precision: 0x%x\n", glGetError());
    glPixelStorei(0x0CF2, 4);
    GLenum row_length = glGetError();
    glPixelStorei(GL_PACK_ALIGNMENT, 3);
    printf("pixel store: row length 0x%x, alignment 3 0x%x\n", row_length, glGetError());
}

- (void)drawables {
    GLView *view = [[GLView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    CAEAGLLayer *layer = (CAEAGLLayer *)[view layer];
    [layer setContentsScale:2.0];
    EAGLContext *c = [EAGLContext currentContext];
    GLuint rb;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    BOOL ok = [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)layer];
    GLint w = 0, h = 0, format = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    printf("layer storage: %d, %d x %d, format 0x%x\n", ok, w, h, format);
    [layer setDrawableProperties:[NSDictionary dictionaryWithObject:kEAGLColorFormatRGB565
                                                             forKey:kEAGLDrawablePropertyColorFormat]];
    ok = [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)layer];
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    printf("RGB565 property: %d, format 0x%x\n", ok, format);
    printf("present without an attachment: %d\n", [c presentRenderbuffer:GL_RENDERBUFFER]);

    CAEAGLLayer *loose = [[CAEAGLLayer alloc] init];
    ok = [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)loose];
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    printf("layer without a view: %d, width %d\n", ok, w);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 5, 6);
    CALayer *plain = [[CALayer alloc] init];
    ok = [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:(id<EAGLDrawable>)plain];
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    printf("plain layer: %d, width still %d\n", ok, w);
    ok = [c renderbufferStorage:GL_RENDERBUFFER fromDrawable:nil];
    printf("nil drawable: %d\n", ok);
    [plain release];
    [loose release];
    [view release];
    glDeleteRenderbuffers(1, &rb);
}

- (void)shaders {
    const char *parts[2] = {"void main() { gl_FragColor = vec4(1.0); }XXXX", " // tail"};
    GLint lengths[2] = {41, -1};
    GLuint s = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(s, 2, parts, lengths);
    glCompileShader(s);
    GLint status = -1;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    char source[128];
    GLsizei length = -1;
    glGetShaderSource(s, sizeof source, &length, source);
    printf("joined source: compiled %d, %d bytes: %s\n", status, length, source);

    GLuint bad = compile(GL_VERTEX_SHADER, "void main() { gl_Position = nonsense; }");
    glGetShaderiv(bad, GL_COMPILE_STATUS, &status);
    GLint log_length = 0;
    glGetShaderiv(bad, GL_INFO_LOG_LENGTH, &log_length);
    char log[4] = {'x', 'x', 'x', 'x'};
    length = -1;
    glGetShaderInfoLog(bad, 1, &length, log);
    printf("bad shader: compiled %d, has a log %d, bufSize 1: length %d, byte %d, next %c\n", status, log_length > 1,
           length, log[0], log[1]);
    log[0] = 'x';
    length = -1;
    glGetShaderInfoLog(bad, 0, &length, log);
    printf("bufSize 0: length %d, buffer %c\n", length, log[0]);

    GLuint p = make_program();
    glGetProgramiv(p, GL_LINK_STATUS, &status);
    GLuint attached[4] = {0, 0, 0, 0};
    GLsizei count = -1;
    glGetAttachedShaders(p, 1, &count, attached);
    printf("program: linked %d, attached shaders with room for 1: %d, second slot %u\n", status, count, attached[1]);
    glUseProgram(p);
    GLint three = glGetUniformLocation(p, "u_three");
    GLint four2 = glGetUniformLocation(p, "u_four[2]");
    glUniform3f(three, 1, 2, 3);
    GLfloat v4[4] = {5, 6, 7, 8};
    glUniform4fv(four2, 1, v4);
    unsigned words[17];
    int cases[3] = {three, four2, 999};
    const char *names[3] = {"vec3", "vec4 element 2", "no uniform"};
    for (int i = 0; i < 3; ++i) {
        memset(words, 0xEE, sizeof words);
        glGetUniformfv(p, cases[i], (GLfloat *)words);
        int n = 0;
        while (n < 17 && words[n] != 0xEEEEEEEEu) n++;
        printf("glGetUniformfv %s: %d words\n", names[i], n);
    }
    glGetError();
    glUseProgram(0);
    glDeleteProgram(p);
}

- (void)buffers {
    GLuint b;
    glGenBuffers(1, &b);
    glBindBuffer(GL_ARRAY_BUFFER, b);
    unsigned char data[256];
    for (int i = 0; i < 256; ++i) data[i] = (unsigned char)i;
    glBufferData(GL_ARRAY_BUFFER, 256, data, GL_STATIC_DRAW);
    unsigned char *block = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    GLint mapped = -1, access = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED_OES, &mapped);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_ACCESS_OES, &access);
    void *pointer = NULL;
    glGetBufferPointervOES(GL_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &pointer);
    printf("mapped: block holds %u %u, mapped %d, access 0x%x, pointer is the block %d\n", block[5], block[255],
           mapped, access, pointer == block);
    printf("map twice: %p, error 0x%x\n", glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES), glGetError());
    block[0] = 0xAA;
    block[255] = 0x55;
    GLboolean done = glUnmapBufferOES(GL_ARRAY_BUFFER);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED_OES, &mapped);
    glGetBufferPointervOES(GL_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &pointer);
    printf("unmapped: %d, mapped %d, pointer %p\n", done, mapped, pointer);
    printf("unmap again: %d, error 0x%x\n", glUnmapBufferOES(GL_ARRAY_BUFFER), glGetError());
    printf("read-only map: %p, error 0x%x\n", glMapBufferOES(GL_ARRAY_BUFFER, 0x88B8), glGetError());
    block = glMapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    printf("the upload reached the buffer: %x %x %u\n", block[0], block[255], block[1]);
    glUnmapBufferOES(GL_ARRAY_BUFFER);

    /* Each vertex array object has its own element array buffer. */
    GLuint e, va;
    glGenBuffers(1, &e);
    glGenVertexArraysOES(1, &va);
    glBindVertexArrayOES(va);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 16, data, GL_STATIC_DRAW);
    void *m = glMapBufferOES(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    glBindVertexArrayOES(0);
    void *m0 = glMapBufferOES(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    GLenum e0 = glGetError();
    glBindVertexArrayOES(va);
    glGetBufferPointervOES(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &pointer);
    printf("element buffers: mapped in the object %d, default object %p 0x%x, back in the object %d\n", m != NULL, m0,
           e0, pointer == m);
    glUnmapBufferOES(GL_ELEMENT_ARRAY_BUFFER);
    glDeleteBuffers(1, &e);
    glGetBufferPointervOES(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &pointer);
    printf("after deleting the element buffer: map %p, error 0x%x\n", glMapBufferOES(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY_OES), glGetError());
    glBindVertexArrayOES(0);
    glDeleteVertexArraysOES(1, &va);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &b);
}

- (void)framebuffers {
    GLuint rb;
    GLuint fb = offscreen(4, 4, &rb);
    GLuint ms;
    glGenRenderbuffers(1, &ms);
    glBindRenderbuffer(GL_RENDERBUFFER, ms);
    glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, 16, GL_RGBA8_OES, 4, 4);
    GLint samples = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES_APPLE, &samples);
    printf("16 samples asked: %d, error 0x%x\n", samples, glGetError());
    glDeleteRenderbuffers(1, &ms);

    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char p[4];
    glReadPixels(0, 0, 1, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE, p);
    printf("BGRA read: %u %u %u %u\n", p[0], p[1], p[2], p[3]);
    unsigned char rgb[32];
    memset(rgb, 0xEE, sizeof rgb);
    glReadPixels(0, 0, 3, 2, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    printf("RGB rows: %u %u %u, padding %u %u %u, next row %u %u %u, byte 21 %x\n", rgb[0], rgb[1], rgb[2], rgb[9],
           rgb[10], rgb[11], rgb[12], rgb[13], rgb[14], rgb[21]);
    unsigned short packed = 0;
    glReadPixels(1, 1, 1, 1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, &packed);
    unsigned char alpha = 0;
    glReadPixels(1, 1, 1, 1, GL_ALPHA, GL_UNSIGNED_BYTE, &alpha);
    printf("565 read: 0x%04x, alpha read: %u, error 0x%x\n", packed, alpha, glGetError());
    glReadPixels(0, 0, 1, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, p);
    printf("luminance read: 0x%x\n", glGetError());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
}

/* Draws the quad with a_val given by the caller's arrays into a 4 x 4 framebuffer; reads one pixel. */
- (void)fixed {
    GLuint rb;
    GLuint fb = offscreen(4, 4, &rb);
    GLuint p = make_program();
    glUseProgram(p);
    glViewport(0, 0, 4, 4);
    GLfixed ones[4] = {0x00010000, 0x00010000, 0x00010000, 0x00010000};
    GLfixed halves[4] = {(GLfixed)0xFFFF8000, (GLfixed)0xFFFF8000, (GLfixed)0xFFFF8000, (GLfixed)0xFFFF8000};

    /* A non-default vertex array object: client arrays are staged, GL_FIXED as floats. */
    GLuint va;
    glGenVertexArraysOES(1, &va);
    glBindVertexArrayOES(va);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glVertexAttribPointer(1, 1, GL_FIXED, GL_FALSE, 0, ones);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    pixel("fixed 1.0, client array on an object", 2, 2);
    glVertexAttribPointer(1, 1, GL_FIXED, GL_FALSE, 0, halves);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned short idx[6] = {0, 1, 2, 2, 1, 3};
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, idx);
    pixel("fixed -0.5, client array and indices on an object", 2, 2);

    /* From a buffer object. */
    GLuint b;
    glGenBuffers(1, &b);
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, sizeof halves, halves, GL_STATIC_DRAW);
    glVertexAttribPointer(1, 1, GL_FIXED, GL_FALSE, 0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    pixel("fixed -0.5 from a buffer", 2, 2);
    glBindVertexArrayOES(0);

    /* The default object: the host reads the arrays in place. */
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glVertexAttribPointer(1, 1, GL_FIXED, GL_FALSE, 0, ones);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    pixel("fixed 1.0 on the default object", 2, 2);

    glDrawArrays(GL_TRIANGLES, 0, 0);
    printf("draw of 0: 0x%x\n", glGetError());
    glDrawArrays(GL_TRIANGLES, -1, 3);
    printf("draw from -1: 0x%x\n", glGetError());
    glDrawElements(GL_TRIANGLES, 3, GL_INT, idx);
    printf("GL_INT indices: 0x%x\n", glGetError());
    glDrawElements(GL_TRIANGLES, -1, GL_INT, idx);
    printf("count -1 with GL_INT: 0x%x\n", glGetError());
    GLint size = 0, type = 0;
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    glGetVertexAttribiv(5, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    printf("unspecified attribute: size %d, type 0x%x\n", size, type);
    void *ptr = (void *)1;
    glGetVertexAttribPointerv(16, GL_VERTEX_ATTRIB_ARRAY_POINTER, &ptr);
    GLenum e16 = glGetError();
    glGetVertexAttribPointerv(0, 0, &ptr);
    printf("pointer queries: index 16 0x%x, pname 0 0x%x, untouched %d\n", e16, glGetError(), ptr == (void *)1);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, -4, kQuad);
    GLint stride = 9;
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    printf("stride -4: 0x%x, stride still %d\n", glGetError(), stride);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    glDeleteRenderbuffers(1, &rb);
}

/* Two contexts: each gets its framebuffer, renderbuffer, program and viewport back. */
- (void)twoContexts {
    EAGLContext *a = [[EAGLContext alloc] initWithAPI:2];
    EAGLContext *b = [[EAGLContext alloc] initWithAPI:2];
    [EAGLContext setCurrentContext:a];
    GLuint rb_a, rb_b;
    GLuint fb_a = offscreen(4, 4, &rb_a);
    GLuint prog_a = make_program();
    glUseProgram(prog_a);
    glViewport(0, 0, 2, 2);
    GLint blue_a = glGetUniformLocation(prog_a, "u_blue");

    [EAGLContext setCurrentContext:b];
    GLint fresh = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &fresh);
    printf("a fresh context: renderbuffer width %d, error 0x%x\n", fresh, glGetError());
    GLuint fb_b = offscreen(8, 8, &rb_b);
    GLuint prog_b = make_program();
    glUseProgram(prog_b);
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    [EAGLContext setCurrentContext:a];
    GLint w = 0, attached = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    glUniform1f(blue_a, 0.25f);
    GLfloat blue = 0;
    glGetUniformfv(prog_a, blue_a, &blue);
    printf("back in A: renderbuffer width %d, framebuffer's attachment is A's %d, program is A's %d\n", w,
           (GLuint)attached == rb_a, blue == 0.25f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kQuad);
    glVertexAttrib1f(1, 1.0f);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    pixel("A's viewport: inside", 1, 1);
    pixel("A's viewport: outside", 3, 3);

    [EAGLContext setCurrentContext:b];
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    printf("back in B: renderbuffer width %d\n", w);
    glDeleteFramebuffers(1, &fb_b);
    glDeleteRenderbuffers(1, &rb_b);
    glDeleteProgram(prog_b);
    [EAGLContext setCurrentContext:a];
    glDeleteFramebuffers(1, &fb_a);
    glDeleteRenderbuffers(1, &rb_a);
    glDeleteProgram(prog_a);
    [EAGLContext setCurrentContext:nil];
    [b release];
    [a release];
}

- (void)applicationDidFinishLaunching:(UIApplication *)app {
    [self contexts];
    EAGLContext *es2 = [[EAGLContext alloc] initWithAPI:2];
    EAGLContext *es1 = [[EAGLContext alloc] initWithAPI:1];
    [self strings:es2 es1:es1];
    [self errors];
    [self drawables];
    [self shaders];
    [self buffers];
    [self framebuffers];
    [self fixed];
    [self twoContexts];
    [es1 release];
    [es2 release];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
