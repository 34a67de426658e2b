/*
 * Saves and restores the host GL state and turns rectangles, borders and snapshots into textured
 * quads. Drawing belongs between ca_save_gl_state and ca_restore_gl_state, with the quad program,
 * vertex array and vertex buffer bound, because the draw calls do not bind them. ca_draw_quad
 * takes points through a transform and the screen's orientation, ca_draw_snapshot_quad takes
 * framebuffer pixels, and both end in draw_strip. ca_apply_clip sets the scissor that later quads
 * are held to. Texture names, uniform locations and the part being redrawn are shared through
 * CompositorState.
 */
#include "runtime/ca/compositor.h"

#include <algorithm>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/color.h"
#include "runtime/ca/compositor_internal.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

// The message of the fatal stop in require_gl.
constexpr const char* kNoGlContext = "OpenGL ES call without a host GL context";

// State that the drawing code newly changes has to be added here or below and also put back in
// ca_restore_gl_state, or the change leaks into the app's own rendering on the shared context.
constexpr GLenum kSavedQueries[] = {
    GL_CURRENT_PROGRAM,    GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ACTIVE_TEXTURE,
    GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING, GL_VIEWPORT, GL_SCISSOR_BOX,
    GL_BLEND_SRC_RGB,      GL_BLEND_DST_RGB,        GL_BLEND_SRC_ALPHA,      GL_BLEND_DST_ALPHA,
    GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_COLOR_WRITEMASK,      GL_UNPACK_ALIGNMENT,
};
constexpr GLenum kSavedCapabilities[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                         GL_DITHER};

// One quad: four vertices of x, y, u, v in triangle-strip order, into the quad buffer and drawn.
void draw_strip(Environment& env, const float (&data)[16], uint32_t texture, const std::array<float, 4>& color,
                bool opaque) {
  // The upload goes to whatever buffer is bound to GL_ARRAY_BUFFER and the uniforms to the program
  // in use, so both must be the compositor's by now. Respecifying the whole buffer for each quad
  // lets the driver hand out fresh storage instead of waiting for the previous draw.
  HostGlFunctions& gl = require_gl(env);
  const CompositorState& c = compositor_state(env);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
  gl.Uniform4fv(c.u_color_location, 1, color.data());
  gl.Uniform1f(c.u_opaque_location, opaque ? 1.0f : 0.0f);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

// The host GL table when the window and its context exist.
HostGlFunctions* host_gl(Environment& env) {
  HostWindow* w = ui(env).host_window(env);
  return w && w->window && w->gl ? w->gl.get() : nullptr;
}
HostGlFunctions& require_gl(Environment& env) {
  if (HostGlFunctions* gl = host_gl(env)) return *gl;
  // No return follows, so this relies on env_guest_crash not coming back.
  env_guest_crash(env, kNoGlContext);
}

// The name has no storage or filtering yet; the caller binds it and sets both. The count feeds
// gl_objects_made.
GLuint gen_texture(Environment& env, HostGlFunctions& gl) {
  GLuint t = 0;
  gl.GenTextures(1, &t);
  ++compositor_state(env).gl_objects_made;
  return t;
}

// Acts on the texture bound to the active unit. The minifying filter has to be set: GL's default
// expects mipmaps, and a texture with level 0 alone would be incomplete.
void linear_clamp(HostGlFunctions& gl, GLint wrap) {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

const CgColorValue* plain_color(Environment& env, GuestAddr color) {
  return color ? cg_color_value(env, color) : nullptr;
}

// Takes a colour that is not premultiplied and multiplies it here: (1, 0.5, 0) at alpha 0.5 is
// passed on as (0.5, 0.25, 0, 0.5).
void draw_color(Environment& env, const CGAffineTransform& w, CGRect rect, float r, float g, float b, float a) {
  ca_draw_quad(env, w, rect, compositor_state(env).white_texture, {r * a, g * a, b * a, a}, {0, 0, 1, 1}, false);
}

// ---- GL state ----

CaSavedGlState ca_save_gl_state(const HostGlFunctions& gl) {
  CaSavedGlState s;
  for (GLenum q : kSavedQueries) {
    // Four values are kept for each query because the viewport, scissor box and colour mask return
    // four; the others use only the first.
    std::array<int32_t, 4> v{};
    gl.GetIntegerv(q, v.data());
    s.queries.push_back({q, v});
  }
  // The texture binding belongs to a unit, so unit 0 is selected before asking. The loop above has
  // already recorded the app's active unit, which this call overwrites. Unit 0 stays active on
  // return, and it is the only unit whose binding is saved.
  gl.ActiveTexture(GL_TEXTURE0);
  std::array<int32_t, 4> unit0{};
  gl.GetIntegerv(GL_TEXTURE_BINDING_2D, unit0.data());
  s.queries.push_back({GL_TEXTURE_BINDING_2D, unit0});
  for (GLenum c : kSavedCapabilities) s.capabilities.push_back({c, gl.IsEnabled(c) == GL_TRUE});
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, s.clear_color.data());
  return s;
}

void ca_restore_gl_state(const HostGlFunctions& gl, const CaSavedGlState& s) {
  auto q = [&](GLenum name) {
    for (const auto& [n, v] : s.queries)
      if (n == name) return v;
    return std::array<int32_t, 4>{};
  };
  for (const auto& [cap, on] : s.capabilities) {
    if (on) gl.Enable(cap);
    else gl.Disable(cap);
  }
  gl.UseProgram(GLuint(q(GL_CURRENT_PROGRAM)[0]));
  gl.BindVertexArray(GLuint(q(GL_VERTEX_ARRAY_BINDING)[0]));
  gl.BindBuffer(GL_ARRAY_BUFFER, GLuint(q(GL_ARRAY_BUFFER_BINDING)[0]));
  // Unit 0 gets its texture back first and the app's unit is selected after that; the other way
  // round, the texture would be bound to the app's unit.
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, GLuint(q(GL_TEXTURE_BINDING_2D)[0]));
  gl.ActiveTexture(GLenum(q(GL_ACTIVE_TEXTURE)[0]));
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(q(GL_DRAW_FRAMEBUFFER_BINDING)[0]));
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(q(GL_READ_FRAMEBUFFER_BINDING)[0]));
  auto vp = q(GL_VIEWPORT), sc = q(GL_SCISSOR_BOX);
  gl.Viewport(vp[0], vp[1], vp[2], vp[3]);
  gl.Scissor(sc[0], sc[1], sc[2], sc[3]);
  gl.BlendFuncSeparate(GLenum(q(GL_BLEND_SRC_RGB)[0]), GLenum(q(GL_BLEND_DST_RGB)[0]),
                       GLenum(q(GL_BLEND_SRC_ALPHA)[0]), GLenum(q(GL_BLEND_DST_ALPHA)[0]));
  gl.BlendEquationSeparate(GLenum(q(GL_BLEND_EQUATION_RGB)[0]), GLenum(q(GL_BLEND_EQUATION_ALPHA)[0]));
  auto m = q(GL_COLOR_WRITEMASK);
  gl.ColorMask(GLboolean(m[0]), GLboolean(m[1]), GLboolean(m[2]), GLboolean(m[3]));
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, q(GL_UNPACK_ALIGNMENT)[0]);
  gl.ClearColor(s.clear_color[0], s.clear_color[1], s.clear_color[2], s.clear_color[3]);
}

// ---- drawing primitives ----

void ca_draw_quad(Environment& env, const CGAffineTransform& t, CGRect r, uint32_t texture,
                  const std::array<float, 4>& color, const std::array<float, 4>& tr, bool opaque) {
  CaScreen screen = ca_screen(env);
  // Top left, top right, bottom left, bottom right: the order of a triangle strip, matched by uv
  // below.
  const CGPoint corners[4] = {{r.origin.x, r.origin.y},
                              {r.origin.x + r.size.width, r.origin.y},
                              {r.origin.x, r.origin.y + r.size.height},
                              {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  const float uv[4][2] = {{tr[0], tr[1]}, {tr[2], tr[1]}, {tr[0], tr[3]}, {tr[2], tr[3]}};
  float data[16];
  for (int i = 0; i < 4; ++i) {
    CGPoint n = ca_orient_normalised(screen, apply(t, corners[i]));
    // From 0..1 with y down to GL's -1..1 with y up: the middle of the top edge, (0.5, 0), becomes
    // (0, 1).
    data[i * 4 + 0] = 2 * n.x - 1;
    data[i * 4 + 1] = 1 - 2 * n.y;
    data[i * 4 + 2] = uv[i][0];
    data[i * 4 + 3] = uv[i][1];
  }
  draw_strip(env, data, texture, color, opaque);
}

void ca_draw_snapshot_quad(Environment& env, const CaTransitionSnapshot& s, float dx, float dy, float o, float fw,
                           float fh) {
  // Written as a negated comparison so that a NaN opacity draws nothing as well.
  if (!(o > 0) || s.width == 0 || s.height == 0) return;
  // The box is already in framebuffer pixels, so neither transform nor orientation applies. With
  // fw = 320, an x of 0 moved by dx = 160 lands at 0, the middle of the window.
  auto X = [&](int32_t x) { return 2 * (float(x) + dx) / fw - 1; };
  auto Y = [&](int32_t y) { return 2 * (float(y) + dy) / fh - 1; };
  float sw = float(s.width), sh = float(s.height);
  // dx and dy move only the positions; the texture coordinates stay on the layer's own box in the
  // old frame. The larger y goes with the larger t, as the copied rows run bottom up.
  const float data[16] = {X(s.x0), Y(s.y1), float(s.x0) / sw, float(s.y1) / sh,
                          X(s.x1), Y(s.y1), float(s.x1) / sw, float(s.y1) / sh,
                          X(s.x0), Y(s.y0), float(s.x0) / sw, float(s.y0) / sh,
                          X(s.x1), Y(s.y0), float(s.x1) / sw, float(s.y0) / sh};
  // Opacity scales all four components because the colour is premultiplied.
  draw_strip(env, data, s.texture, {o, o, o, o}, true);
}

void ca_apply_clip(Environment& env, const CaClipRect& given) {
  HostGlFunctions& gl = require_gl(env);
  CaClipRect clip = given;
  // A frame that draws a part only holds every clip to it.
  if (const std::optional<CaPixelBox>& part = compositor_state(env).frame_part) {
    if (clip.present != 1) {
      clip = {1, part->x0, part->y0, part->x1, part->y1};
    } else {
      // The two boxes are intersected. A clip over x 0 to 100 and a part over 120 to 140 give x0 =
      // 120 and x1 = 100, which becomes width 0 below.
      clip.x0 = std::max(clip.x0, part->x0);
      clip.y0 = std::max(clip.y0, part->y0);
      clip.x1 = std::min(clip.x1, part->x1);
      clip.y1 = std::min(clip.y1, part->y1);
    }
  }
  if (clip.present != 1) {
    gl.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl.Enable(GL_SCISSOR_TEST);
  // The subtraction is done in 64 bits because saturated edges can lie further apart than an int32
  // holds. Negative sizes become 0, which draws nothing; GL would reject them and keep the
  // previous scissor.
  int64_t w = std::max<int64_t>(int64_t(clip.x1) - clip.x0, 0), h = std::max<int64_t>(int64_t(clip.y1) - clip.y0, 0);
  gl.Scissor(clip.x0, clip.y0, GLsizei(std::min<int64_t>(w, INT32_MAX)), GLsizei(std::min<int64_t>(h, INT32_MAX)));
}

// Pixels must be premultiplied RGBA, at least pw × ph × 4 bytes, since GL reads that many from the
// pointer. The texture is left bound on return.
uint32_t ca_upload_content_texture(Environment& env, GuestAddr key, std::span<const uint8_t> pixels, uint32_t pw,
                                   uint32_t ph, GuestAddr source, float bw, float bh) {
  CompositorState& c = compositor_state(env);
  HostGlFunctions& gl = require_gl(env);
  auto it = c.content_textures.find(key);
  uint32_t texture = 0;
  // At an unchanged pixel size the existing storage is overwritten in place.
  if (it != c.content_textures.end() && it->second.pixel_width == pw && it->second.pixel_height == ph) {
    texture = it->second.texture;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(pw), GLsizei(ph), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  } else {
    // A new size keeps the key's texture name and replaces only its storage, so no old texture is
    // left to delete.
    texture = it != c.content_textures.end() && it->second.texture ? it->second.texture : gen_texture(env, gl);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(pw), GLsizei(ph), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    linear_clamp(gl);
  }
  ++c.texture_uploads;
  // The record is rewritten even when the texture is reused, since the source and the bounds may
  // differ at the same pixel size.
  c.content_textures[key] = {bw, bh, texture, pw, ph, source};
  return texture;
}

void ca_draw_border(Environment& env, const CGAffineTransform& w, CGRect b, float bw, GuestAddr color, float o) {
  if (!(bw > 0)) return;
  const CgColorValue* c = plain_color(env, color);
  if (!c || !(c->a > 0)) return;
  // The border lies inside the bounds and is at most half of either side: a width of 30 on a 100 ×
  // 20 box becomes 10, so top and bottom meet and the left and right strips have height 0.
  float t = std::min({bw, b.size.width / 2, b.size.height / 2});
  float x = b.origin.x, y = b.origin.y, bwid = b.size.width, bhgt = b.size.height;
  float a = c->a * o;
  // The left and right strips leave out the corners that the top and bottom already cover;
  // overlapping them would blend a translucent colour twice there.
  const CGRect sides[4] = {{{x, y}, {bwid, t}},
                           {{x, y + bhgt - t}, {bwid, t}},
                           {{x, y + t}, {t, bhgt - 2 * t}},
                           {{x + bwid - t, y + t}, {t, bhgt - 2 * t}}};
  for (const CGRect& r : sides) draw_color(env, w, r, c->r, c->g, c->b, a);
}

}  // namespace vh
