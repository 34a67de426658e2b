/* OpenGL ES 1.1 extensions for guest programs: framebuffer objects, draw texture, matrix palette,
   point size arrays and the other OES tokens. */
#ifndef VH_GUEST_ES1_GLEXT_H
#define VH_GUEST_ES1_GLEXT_H

#include <OpenGLES/ES1/gl.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives guest C and C++ programs the tokens and prototypes for the OES additions to ES 1.1,
   building on the GL types that come from the included core header. The extern "C" block keeps the
   symbol names unmangled, so both languages link to the same entry points. Off-screen drawing runs
   in order: generate names, bind them, allocate renderbuffer storage, attach it, then check for
   completeness before drawing. */
#define GL_FRAMEBUFFER_OES 0x8D40
#define GL_RENDERBUFFER_OES 0x8D41
#define GL_RGBA8_OES 0x8058
#define GL_RGB565_OES 0x8D62
#define GL_DEPTH_COMPONENT16_OES 0x81A5
#define GL_RENDERBUFFER_WIDTH_OES 0x8D42
#define GL_RENDERBUFFER_HEIGHT_OES 0x8D43
#define GL_COLOR_ATTACHMENT0_OES 0x8CE0
#define GL_DEPTH_ATTACHMENT_OES 0x8D00
#define GL_FRAMEBUFFER_COMPLETE_OES 0x8CD5
#define GL_FRAMEBUFFER_BINDING_OES 0x8CA6
#define GL_RENDERBUFFER_BINDING_OES 0x8CA7

/* Set per texture as four integers, left, bottom, width and height in texels; the glDrawTex calls
   sample this rectangle of the bound texture. */
#define GL_TEXTURE_CROP_RECT_OES 0x8B9D

#define GL_MAX_VERTEX_UNITS_OES 0x86A4
#define GL_MAX_PALETTE_MATRICES_OES 0x8842
#define GL_MATRIX_PALETTE_OES 0x8840
#define GL_MATRIX_INDEX_ARRAY_OES 0x8844
#define GL_WEIGHT_ARRAY_OES 0x86AD
#define GL_CURRENT_PALETTE_MATRIX_OES 0x8843

#define GL_POINT_SIZE_ARRAY_OES 0x8B9C
#define GL_POINT_SIZE_ARRAY_TYPE_OES 0x898A
#define GL_POINT_SIZE_ARRAY_STRIDE_OES 0x898B
#define GL_POINT_SIZE_ARRAY_POINTER_OES 0x898C
#define GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES 0x8B9F

#define GL_BGRA 0x80E1
#define GL_VERTEX_ARRAY_BINDING_OES 0x85B5
#define GL_MAX_SAMPLES_APPLE 0x8D57

void glGenFramebuffersOES(GLsizei n, GLuint* framebuffers);
void glBindFramebufferOES(GLenum target, GLuint framebuffer);
void glDeleteFramebuffersOES(GLsizei n, const GLuint* framebuffers);
void glGenRenderbuffersOES(GLsizei n, GLuint* renderbuffers);
void glBindRenderbufferOES(GLenum target, GLuint renderbuffer);
void glDeleteRenderbuffersOES(GLsizei n, const GLuint* renderbuffers);
void glFramebufferRenderbufferOES(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
void glRenderbufferStorageOES(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void glGetRenderbufferParameterivOES(GLenum target, GLenum pname, GLint* params);
GLenum glCheckFramebufferStatusOES(GLenum target);

void glDrawTexsOES(GLshort x, GLshort y, GLshort z, GLshort width, GLshort height);
void glDrawTexiOES(GLint x, GLint y, GLint z, GLint width, GLint height);
/* Arguments are 16.16 fixed point, so 2.0 is passed as 0x20000; passing a plain 2 would mean
   2/65536. */
void glDrawTexxOES(GLfixed x, GLfixed y, GLfixed z, GLfixed width, GLfixed height);
void glDrawTexfOES(GLfloat x, GLfloat y, GLfloat z, GLfloat width, GLfloat height);
/* The v forms read five consecutive values in the order x, y, z, width, height. */
void glDrawTexsvOES(const GLshort* coords);
void glDrawTexivOES(const GLint* coords);
void glDrawTexxvOES(const GLfixed* coords);
void glDrawTexfvOES(const GLfloat* coords);

void glCurrentPaletteMatrixOES(GLuint matrixpaletteindex);
/* Copies the current modelview matrix into the palette slot last chosen by
   glCurrentPaletteMatrixOES, so select the slot first. */
void glLoadPaletteFromModelViewMatrixOES(void);
void glMatrixIndexPointerOES(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void glWeightPointerOES(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void glPointSizePointerOES(GLenum type, GLsizei stride, const GLvoid* pointer);

#ifdef __cplusplus
}
#endif

#endif
