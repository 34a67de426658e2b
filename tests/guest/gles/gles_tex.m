/* Textures on the host context: unit bindings, BGRA and float uploads, the unpack alignment,
   OpenGL ES 1.1 parameters kept beside the host, PVRTC and paletted uploads read back through a
   framebuffer, and the sizes refused before anything is read. One line per case. */
#import <UIKit/UIKit.h>
#import <OpenGLES/EAGL.h>
#import <OpenGLES/ES2/gl.h>
#import <OpenGLES/ES2/glext.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define CROP_RECT 0x8B9D
#define SWIZZLE_G 0x8E43
#define SWIZZLE_A 0x8E45
#define GENERATE_MIPMAP 0x8191

static EAGLContext *es1, *es2;

static GLuint texture(void) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    return t;
}

/* The RGBA of one texel of a texture level, read through a framebuffer on the 2.0 context. */
static void texel(const char *name, GLuint tex, GLint level, int x, int y) {
    EAGLContext *was = [EAGLContext currentContext];
    [EAGLContext setCurrentContext:es2];
    GLuint fb;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
    unsigned char p[4] = {0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    printf("%s: %u %u %u %u\n", name, p[0], p[1], p[2], p[3]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    [EAGLContext setCurrentContext:was];
}

static void crop(const char *name) {
    GLint c[4] = {-7, -7, -7, -7};
    glGetTexParameteriv(GL_TEXTURE_2D, CROP_RECT, c);
    printf("%s: %d %d %d %d\n", name, c[0], c[1], c[2], c[3]);
}

/* 8 x 8 4-bit PVRTC: four equal words, both colours translucent red with alpha 0. */
static void pvrtc_red(unsigned char *out) {
    const unsigned colour = 15u << 8 | 15u << 24;
    for (int w = 0; w < 4; ++w) {
        memset(out + 8 * w, 0, 4);
        memcpy(out + 8 * w + 4, &colour, 4);
    }
}

@interface Delegate : NSObject <UIApplicationDelegate>
@end

@implementation Delegate
- (void)units {
    [EAGLContext setCurrentContext:es2];
    glActiveTexture(GL_TEXTURE0 + 8);
    GLenum eight = glGetError();
    glActiveTexture(0);
    printf("glActiveTexture TEXTURE0+8: 0x%x, 0: 0x%x\n", eight, glGetError());
}
- (void)uploads {
    [EAGLContext setCurrentContext:es2];
    GLuint t = texture();
    const unsigned char bgra[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, 2, 1, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra);
    printf("BGRA upload: 0x%x\n", glGetError());
    texel("BGRA texel 0", t, 0, 0, 0);
    texel("BGRA texel 1", t, 0, 1, 0);

    GLuint f = texture();
    const float lum = 0.5f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, 1, 1, 0, GL_LUMINANCE, GL_FLOAT, &lum);
    GLint g = 0, a = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, SWIZZLE_G, &g);
    glGetTexParameteriv(GL_TEXTURE_2D, SWIZZLE_A, &a);
    printf("luminance float: error 0x%x, swizzle G 0x%x A 0x%x\n", glGetError(), g, a);
    const unsigned char rgba[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGetTexParameteriv(GL_TEXTURE_2D, SWIZZLE_A, &a);
    printf("level 1 upload keeps it: A 0x%x\n", a);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGetTexParameteriv(GL_TEXTURE_2D, SWIZZLE_G, &g);
    glGetTexParameteriv(GL_TEXTURE_2D, SWIZZLE_A, &a);
    printf("then RGBA: swizzle G 0x%x A 0x%x\n", g, a);

    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, 0x1903 /* GL_RED */, GL_UNSIGNED_BYTE, rgba);
    GLenum red = glGetError();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, 0x1400 /* GL_BYTE */, rgba);
    printf("GL_RED format: 0x%x, GL_BYTE type: 0x%x\n", red, glGetError());

    /* Rows of 3 RGB pixels: padded to 12 bytes at alignment 4, packed at 1. */
    unsigned char rows[24];
    for (int i = 0; i < 24; ++i) rows[i] = (unsigned char)(100 + i);
    GLuint r = texture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    texel("row 1 at alignment 4", r, 0, 0, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    unsigned char block[32];
    pvrtc_red(block);
    GLuint p = texture();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 8, 8, 0, 32, block);
    glBindTexture(GL_TEXTURE_2D, r);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 3, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, rows);
    texel("row 1 at alignment 1 after PVRTC", r, 0, 0, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    GLuint names[4] = {t, f, r, p};
    glDeleteTextures(4, names);
}
- (void)pvrtc {
    [EAGLContext setCurrentContext:es2];
    static unsigned char big[32768];
    GLuint t = texture();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 256, 256, 0, 32768, big);
    GLenum whole = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 256, 256, 0, 32767, big);
    GLenum short_by_one = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 256, 128, 0, 32768, big);
    printf("PVRTC 256x256 32768: 0x%x, 32767: 0x%x, 256x128: 0x%x\n", whole, short_by_one, glGetError());
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 12, 12, 0, 32768, big);
    GLenum npot = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, -1, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 8, 8, 0, 32768, big);
    printf("PVRTC 12x12: 0x%x, level -1: 0x%x\n", npot, glGetError());
    unsigned char block[32];
    pvrtc_red(block);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 8, 8, 0, 32, block);
    texel("PVRTC RGB texel", t, 0, 3, 5);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 4, 4, 0, 32, block);
    texel("PVRTC RGBA 4x4 texel", t, 0, 3, 3);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 8, 8, 0, 32, block);
    GLenum etc1 = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE4_RGB8_OES, 2, 2, 0, 50, big);
    printf("ETC1: 0x%x, paletted on 2.0: 0x%x\n", etc1, glGetError());
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 32, block);
    printf("compressed sub-image: 0x%x\n", glGetError());
    glDeleteTextures(1, &t);
}
- (void)paletted {
    [EAGLContext setCurrentContext:es1];
    unsigned char d[1035];
    memset(d, 0, sizeof d);
    for (int e = 0; e < 16; ++e) { d[3 * e] = (unsigned char)(e * 10); d[3 * e + 1] = 7; d[3 * e + 2] = 9; }
    d[48] = 0x12;  /* row 0: entries 1 and 2 */
    d[49] = 0x30;  /* row 1: entry 3 and 0 */
    GLuint t = texture();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE4_RGB8_OES, 2, 2, 0, 49, d);
    GLenum short_by_one = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_PALETTE4_RGB8_OES, 2, 2, 0, 50, d);
    printf("PALETTE4_RGB8 2x2 49 bytes: 0x%x, 50 bytes: 0x%x\n", short_by_one, glGetError());
    texel("PALETTE4 texel (1,0)", t, 0, 1, 0);
    texel("PALETTE4 texel (0,1)", t, 0, 0, 1);

    memset(d, 0, sizeof d);
    for (int e = 0; e < 256; ++e) { d[4 * e] = (unsigned char)e; d[4 * e + 3] = 255; }
    memset(d + 1024, 1, 8);     /* level 0, 4x2 */
    memset(d + 1032, 2, 2);     /* level 1, 2x1 */
    d[1034] = 3;                /* level 2, 1x1 */
    glCompressedTexImage2D(GL_TEXTURE_2D, -2, GL_PALETTE8_RGBA8_OES, 4, 2, 0, 1034, d);
    GLenum one_short = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, -2, GL_PALETTE8_RGBA8_OES, 4, 2, 0, 1035, d);
    printf("PALETTE8_RGBA8 4x2 three levels, 1034 bytes: 0x%x, 1035 bytes: 0x%x\n", one_short, glGetError());
    texel("level 0", t, 0, 3, 1);
    texel("level 1", t, 1, 1, 0);
    texel("level 2", t, 2, 0, 0);
    glCompressedTexImage2D(GL_TEXTURE_2D, 1, GL_PALETTE8_RGBA8_OES, 4, 2, 0, 1035, d);
    GLenum positive = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, -3, GL_PALETTE8_RGBA8_OES, 4, 2, 0, 1035, d);
    GLenum four = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, INT_MIN, GL_PALETTE8_RGBA8_OES, 4, 2, 0, 1035, d);
    printf("paletted level 1: 0x%x, -3 on 4x2: 0x%x, INT_MIN: 0x%x\n", positive, four, glGetError());
    glDeleteTextures(1, &t);
}
- (void)parameters {
    [EAGLContext setCurrentContext:es1];
    GLuint t = texture();
    const GLint rect[4] = {0, 32, 32, -32};
    glTexParameteriv(GL_TEXTURE_2D, CROP_RECT, rect);
    crop("crop rectangle");
    glTexParameteri(GL_TEXTURE_2D, CROP_RECT, 5);
    printf("scalar crop rectangle: 0x%x\n", glGetError());
    GLuint cube;
    glGenTextures(1, &cube);
    glBindTexture(0x8513 /* GL_TEXTURE_CUBE_MAP */, cube);
    crop("after a cube map bind, the 2D texture's");

    glBindTexture(GL_TEXTURE_2D, 0);
    const GLint zero[4] = {1, 2, 3, 4};
    glTexParameteriv(GL_TEXTURE_2D, CROP_RECT, zero);
    const GLint nine[4] = {9, 9, 9, 9};
    glActiveTexture(GL_TEXTURE0 + 2);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteriv(GL_TEXTURE_2D, CROP_RECT, nine);
    glActiveTexture(GL_TEXTURE0 + 5);
    glBindTexture(GL_TEXTURE_2D, t);
    GLuint names[2] = {0, t};
    glDeleteTextures(2, names);
    crop("unit 5 after the delete (name 0)");
    glActiveTexture(GL_TEXTURE0 + 2);
    crop("unit 2 after the delete (name 0)");
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &cube);

    /* GL_GENERATE_MIPMAP on 1.1: answered from beside the host, and a level-0 upload makes level 1. */
    GLuint m = texture();
    glTexParameteri(GL_TEXTURE_2D, GENERATE_MIPMAP, GL_TRUE);
    GLint generate = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GENERATE_MIPMAP, &generate);
    static const unsigned char red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    printf("GL_GENERATE_MIPMAP answers %d, upload 0x%x\n", generate, glGetError());
    texel("generated level 1", m, 1, 0, 0);
    glDeleteTextures(1, &m);
}
- (void)mends {
    [EAGLContext setCurrentContext:es2];
    static unsigned char small[64];
    GLuint t = texture();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 65536, 65536, 0, GL_RGBA, GL_UNSIGNED_BYTE, small);
    GLenum wrap = glGetError();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4097, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, small);
    GLenum wide = glGetError();
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 65536, 65536, 0, 64, small);
    printf("RGBA 65536x65536: 0x%x, 4097x1: 0x%x, PVRTC 65536: 0x%x\n", wrap, wide, glGetError());
    glDeleteTextures(1, &t);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    es2 = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES2];
    es1 = [[EAGLContext alloc] initWithAPI:kEAGLRenderingAPIOpenGLES1];
    [self units];
    [self uploads];
    [self pvrtc];
    [self paletted];
    [self parameters];
    [self mends];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
