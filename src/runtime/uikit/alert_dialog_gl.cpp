// The modal overlay on the host GL context: its own textured-quad program, vertex array, buffer
// and texture, drawn over the composed frame with every piece of GL state it touches saved first
// and put back after, since the app's own OpenGL ES shares the context.
#include <array>
#include <optional>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/app.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/keyboard.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/screen.h"

namespace vh {

namespace {

constexpr char kVertexSource[] =
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_uv;\n"
    "  gl_Position = vec4(a_pos, 0.0, 1.0);\n"
    "}\n";
constexpr char kFragmentSource[] =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_tex;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_tex, v_uv);\n"
    "}\n";

// Four (x, y, u, v) vertices of a strip over the viewport; v 0 at the top row.
constexpr std::array<float, 16> kQuad = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};

constexpr GLenum kSavedIntegers[] = {
    GL_CURRENT_PROGRAM, GL_ACTIVE_TEXTURE,   GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,  GL_BLEND_SRC_RGB,
    GL_BLEND_DST_RGB,   GL_BLEND_SRC_ALPHA,  GL_BLEND_DST_ALPHA,      GL_UNPACK_ALIGNMENT, GL_DRAW_FRAMEBUFFER_BINDING,
};
constexpr GLenum kSavedCapabilities[] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST};

struct SavedState {
  GLint values[std::size(kSavedIntegers)] = {};
  GLint texture = 0, front_face = 0;
  GLint viewport[4] = {};
  GLboolean enabled[std::size(kSavedCapabilities)] = {};
  GLint value(GLenum name) const {
    for (size_t i = 0; i < std::size(kSavedIntegers); ++i)
      if (kSavedIntegers[i] == name) return values[i];
    return 0;
  }
};

constexpr char kNoGlContext[] = "OpenGL ES call without a host GL context";

HostGlFunctions* context(Environment& env) {
  return ui_host_gl_exists(env) ? ui_host_window(env)->gl.get() : nullptr;
}

void make_objects(HostGlFunctions& gl, OverlayGlObjects& o) {
  GLuint program = ca_build_quad_program(gl, kVertexSource, kFragmentSource);
  gl.GenVertexArrays(1, &o.vertex_array);
  gl.GenBuffers(1, &o.vertex_buffer);
  gl.GenTextures(1, &o.texture);
  o.program = program;
}

SavedState save(HostGlFunctions& gl) {
  SavedState s;
  for (size_t i = 0; i < std::size(kSavedIntegers); ++i) gl.GetIntegerv(kSavedIntegers[i], &s.values[i]);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
  gl.GetIntegerv(GL_FRONT_FACE, &s.front_face);
  gl.GetIntegerv(GL_VIEWPORT, s.viewport);
  for (size_t i = 0; i < std::size(kSavedCapabilities); ++i) s.enabled[i] = gl.IsEnabled(kSavedCapabilities[i]);
  return s;
}

void restore(HostGlFunctions& gl, const SavedState& s) {
  gl.BindVertexArray(GLuint(s.value(GL_VERTEX_ARRAY_BINDING)));
  gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(s.value(GL_ARRAY_BUFFER_BINDING)));
  gl.BindTexture(GL_TEXTURE_2D, GLuint(s.texture));
  gl.ActiveTexture(GLenum(s.value(GL_ACTIVE_TEXTURE)));
  gl.UseProgram(GLuint(s.value(GL_CURRENT_PROGRAM)));
  gl.BlendFuncSeparate(GLenum(s.value(GL_BLEND_SRC_RGB)), GLenum(s.value(GL_BLEND_DST_RGB)),
                       GLenum(s.value(GL_BLEND_SRC_ALPHA)), GLenum(s.value(GL_BLEND_DST_ALPHA)));
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, s.value(GL_UNPACK_ALIGNMENT));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s.value(GL_DRAW_FRAMEBUFFER_BINDING)));
  gl.FrontFace(GLenum(s.front_face));
  gl.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
  for (size_t i = 0; i < std::size(kSavedCapabilities); ++i) {
    if (s.enabled[i]) gl.Enable(kSavedCapabilities[i]);
    else gl.Disable(kSavedCapabilities[i]);
  }
}

}  // namespace

void ui_dialog_overlay_render(Environment& env) {
  ModalOverlayState& s = ui_modal_overlay_state(env);
  // With nothing shown the overlay draws nothing, and the redraw its last dialog or the keyboard
  // asked for as it went is this frame's: left set, every later frame would count as changed.
  if (s.dialog_queue.empty() && !s.keyboard.visible) {
    s.redraw = false;
    return;
  }
  HostGlFunctions* gl = context(env);
  if (s.gl.program == 0) {
    if (!gl) env_guest_crash(env, kNoGlContext);
    make_objects(*gl, s.gl);
    s.redraw = true;
  }
  HostWindow* window = ui_host_window(env);
  HostDrawableSize size = window ? host_drawable_size(*window) : HostDrawableSize{};
  // A resized framebuffer (a rotation) rebuilds the picture too: the old one would be drawn
  // stretched, its buttons no longer under the rectangles the touches test.
  bool rebuild = s.redraw || size.width != s.gl.image_width || size.height != s.gl.image_height;
  std::optional<OverlayImage> image;
  if (rebuild) {
    s.redraw = false;
    image = ui_overlay_build_image(env, s, env.ipad, ui_interface_orientation(env), size.width, size.height,
                                   s.keyboard.visible ? ui_keyboard_layout(env) : std::vector<KeyboardKey>{});
  }
  gl = context(env);
  if (!gl) env_guest_crash(env, kNoGlContext);
  SavedState saved = save(*gl);
  gl->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl->Viewport(0, 0, GLsizei(size.width), GLsizei(size.height));
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST}) gl->Disable(cap);
  // Over a frame that redrew a part only, the overlay is drawn there alone: the rest of the
  // window holds it already.
  const std::optional<CaPixelBox> part = ca_frame_part(env);
  GLint scissor[4] = {};
  if (part) {
    gl->GetIntegerv(GL_SCISSOR_BOX, scissor);
    gl->Enable(GL_SCISSOR_TEST);
    gl->Scissor(part->x0, part->y0, part->x1 - part->x0, part->y1 - part->y0);
  }
  gl->Enable(GL_BLEND);
  gl->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl->UseProgram(s.gl.program);
  gl->ActiveTexture(GL_TEXTURE0);
  gl->BindTexture(GL_TEXTURE_2D, s.gl.texture);
  if (image) {
    gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image->width), GLsizei(image->height), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, image->pixels.empty() ? nullptr : image->pixels.data());
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    s.gl.image_width = image->width;
    s.gl.image_height = image->height;
  }
  gl->Uniform1i(gl->GetUniformLocation(s.gl.program, "u_tex"), 0);
  gl->BindVertexArray(s.gl.vertex_array);
  gl->BindBuffer(GL_ARRAY_BUFFER, s.gl.vertex_buffer);
  gl->BufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad.data(), GL_STREAM_DRAW);
  gl->EnableVertexAttribArray(0);
  gl->EnableVertexAttribArray(1);
  gl->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(0));
  gl->VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  gl->DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (part) gl->Scissor(scissor[0], scissor[1], scissor[2], scissor[3]);
  restore(*gl, saved);
}

}  // namespace vh
