#include "runtime/ca/compositor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/image.h"
#include "runtime/ca/screenshot.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/layer.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

constexpr const char* kNoGlContext = "OpenGL ES call without a host GL context";
constexpr uint32_t kMaxStandaloneDepth = 32;
constexpr uint32_t kMaxGradientPixels = 512;

constexpr char kQuadVertexShader[] =
    "attribute vec2 a_pos; attribute vec2 a_uv; varying vec2 v_uv; void main() { v_uv = a_uv; gl_Position = "
    "vec4(a_pos, 0.0, 1.0); }";
constexpr char kQuadFragmentShader[] =
    "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex; uniform vec4 u_color; uniform float "
    "u_opaque; void main() { vec4 t = texture2D(u_tex, v_uv); t.a = mix(t.a, 1.0, u_opaque); gl_FragColor = t * "
    "u_color; }";
static_assert(sizeof(kQuadVertexShader) - 1 == 127);
static_assert(sizeof(kQuadFragmentShader) - 1 == 222);

constexpr GLenum kSavedQueries[] = {
    GL_CURRENT_PROGRAM,    GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ACTIVE_TEXTURE,
    GL_DRAW_FRAMEBUFFER_BINDING, GL_READ_FRAMEBUFFER_BINDING, GL_VIEWPORT, GL_SCISSOR_BOX,
    GL_BLEND_SRC_RGB,      GL_BLEND_DST_RGB,        GL_BLEND_SRC_ALPHA,      GL_BLEND_DST_ALPHA,
    GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA, GL_COLOR_WRITEMASK,      GL_UNPACK_ALIGNMENT,
};
constexpr GLenum kSavedCapabilities[] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE,
                                         GL_DITHER};

const CaViewSource& ui(Environment& env) { return ca_view_source(env); }
// The count of changes of what the screen shows (the shown records' writes and the notes).
uint64_t screen_version(Environment& env) { return objc_host_objects(objc_runtime(env)).screen_version(); }
void note_screen_change(Environment& env) { objc_host_objects(objc_runtime(env)).note_screen_change(); }

// The host GL table when the window and its context exist.
HostGlFunctions* host_gl(Environment& env) {
  HostWindow* w = ui(env).host_window(env);
  return w && w->window && w->gl ? w->gl.get() : nullptr;
}
HostGlFunctions& require_gl(Environment& env) {
  if (HostGlFunctions* gl = host_gl(env)) return *gl;
  env_guest_crash(env, kNoGlContext);
}

// The compositor only reads the view and layer records: its looks count no change of the screen.
const UiViewState* view_record(Environment& env, GuestAddr view) {
  return objc_host_object_read_uiview(objc_runtime(env), view);
}
const CaLayerState* layer_state(Environment& env, GuestAddr layer) {
  return layer ? objc_host_object_read_calayer(objc_runtime(env), layer) : nullptr;
}

// Content scale of drawn pictures: 2 on the iPhone screen, 1 on the iPad.
float screen_scale(const Environment& env) { return env.ipad ? 1.0f : 2.0f; }

CGAffineTransform concat(const CGAffineTransform& p, const CGAffineTransform& l) {
  // W(x) = P(l(x))
  return {p.a * l.a + p.c * l.b,           p.b * l.a + p.d * l.b,           p.a * l.c + p.c * l.d,
          p.b * l.c + p.d * l.d,           p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
}
CGPoint apply(const CGAffineTransform& t, CGPoint p) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// l(p) = T(p − m) + offset.
CGAffineTransform local_map(const CGAffineTransform& t, CGPoint m, CGPoint offset) {
  return {t.a, t.b, t.c, t.d, offset.x - (t.a * m.x + t.c * m.y) + t.tx, offset.y - (t.b * m.x + t.d * m.y) + t.ty};
}

GLuint gen_texture(Environment& env, HostGlFunctions& gl) {
  GLuint t = 0;
  gl.GenTextures(1, &t);
  ++compositor_state(env).gl_objects_made;
  return t;
}

void linear_clamp(HostGlFunctions& gl, GLint wrap = GL_CLAMP_TO_EDGE) {
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void build_quad_objects(Environment& env, HostGlFunctions& gl) {
  CompositorState& c = compositor_state(env);
  GLuint program = ca_build_quad_program(gl, {kQuadVertexShader, sizeof(kQuadVertexShader) - 1},
                                         {kQuadFragmentShader, sizeof(kQuadFragmentShader) - 1});
  c.u_color_location = gl.GetUniformLocation(program, "u_color");
  c.u_opaque_location = gl.GetUniformLocation(program, "u_opaque");
  c.u_tex_location = gl.GetUniformLocation(program, "u_tex");
  GLuint vao = 0, vbo = 0;
  gl.GenVertexArrays(1, &vao);
  gl.GenBuffers(1, &vbo);
  gl.BindVertexArray(vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(0));
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
  GLuint white = 0;
  gl.GenTextures(1, &white);
  gl.BindTexture(GL_TEXTURE_2D, white);
  const uint8_t pixel[4] = {255, 255, 255, 255};
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  linear_clamp(gl);
  c.quad_program = program;
  c.quad_vertex_array = vao;
  c.quad_vertex_buffer = vbo;
  c.white_texture = white;
  c.gl_objects_made += 6;
}

// Whether the window's framebuffer has alpha bits: the frame copy's format follows it.
GLenum frame_copy_format(Environment& env, HostGlFunctions& gl) {
  CompositorState& c = compositor_state(env);
  if (c.frame_copy_format == 0) {
    GLint alpha = 0;
    gl.GetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    c.frame_copy_format = alpha > 0 ? GL_RGBA : GL_RGB;
  }
  return c.frame_copy_format;
}

void copy_frame(Environment& env, HostGlFunctions& gl, uint32_t w, uint32_t h) {
  CompositorState& c = compositor_state(env);
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  bool existed = c.last_frame_texture != 0;
  if (!existed) c.last_frame_texture = gen_texture(env, gl);
  gl.BindTexture(GL_TEXTURE_2D, c.last_frame_texture);
  if (existed && c.last_frame_width == w && c.last_frame_height == h) {
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(w), GLsizei(h));
  } else {
    gl.CopyTexImage2D(GL_TEXTURE_2D, 0, frame_copy_format(env, gl), 0, 0, GLsizei(w), GLsizei(h), 0);
    linear_clamp(gl);
  }
  c.last_frame_width = w;
  c.last_frame_height = h;
}

void delete_texture(Environment& env, uint32_t texture) {
  if (texture == 0) return;
  if (HostGlFunctions* gl = host_gl(env)) {
    GLuint t = texture;
    gl->DeleteTextures(1, &t);
  }
}

template <class M>
std::optional<typename M::mapped_type> take(M& map, typename M::key_type key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  typename M::mapped_type v = it->second;
  map.erase(it);
  return v;
}

// Copies the app's framebuffer into a layer's texture (the picture of its last present).
void copy_gl_picture(HostGlFunctions& gl, uint32_t from, const CaEaglTexture& to) {
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer);
  gl.BlitFramebuffer(0, 0, GLint(to.width), GLint(to.height), 0, 0, GLint(to.width), GLint(to.height),
                     GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The textures that presents drawn straight into the window left behind take their pictures
// now, before a frame draws them.
void take_pending_gl_pictures(Environment& env, HostGlFunctions& gl) {
  for (auto& [layer, e] : compositor_state(env).eagl_textures) {
    if (e.pending_framebuffer == 0) continue;
    copy_gl_picture(gl, e.pending_framebuffer, e);
    e.pending_framebuffer = 0;
  }
}

// What the frame just composed showed: the screen version it stands for.
void note_composed(Environment& env, uint64_t version, uint32_t w, uint32_t h) {
  CompositorState& c = compositor_state(env);
  c.composed_any = true;
  c.composed_version = version;
  c.composed_width = w;
  c.composed_height = h;
  c.composed_orientation = ui(env).interface_orientation(env);
}

// One quad: four vertices of x, y, u, v in triangle-strip order, into the quad buffer and drawn.
void draw_strip(Environment& env, const float (&data)[16], uint32_t texture, const std::array<float, 4>& color,
                bool opaque) {
  HostGlFunctions& gl = require_gl(env);
  const CompositorState& c = compositor_state(env);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STREAM_DRAW);
  gl.Uniform4fv(c.u_color_location, 1, color.data());
  gl.Uniform1f(c.u_opaque_location, opaque ? 1.0f : 0.0f);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

const CgColorValue* plain_color(Environment& env, GuestAddr color) {
  return color ? cg_color_value(env, color) : nullptr;
}

void draw_color(Environment& env, const CGAffineTransform& w, CGRect rect, float r, float g, float b, float a) {
  ca_draw_quad(env, w, rect, compositor_state(env).white_texture, {r * a, g * a, b * a, a}, {0, 0, 1, 1}, false);
}

// The drawing context of drawn content: pw × ph pixels whose top-left pixel is the bounds'
// top-left corner, pushed as the current UIKit context. 0 when it cannot be made.
GuestAddr begin_drawing(Environment& env, uint32_t pw, uint32_t ph, float scale, CGRect bounds) {
  GuestAddr ctx = cg_bitmap_context_new(env, pw, ph);
  if (!ctx) return 0;
  cg_context_state(env, ctx).gstate().ctm = {scale, 0, 0, -scale, -scale * bounds.origin.x,
                                             float(ph) + scale * bounds.origin.y};
  ui(env).push_graphics_context(env, ctx);
  return ctx;
}
// Takes the context off the UIKit stack (its topmost occurrence, when the drawing code left it)
// and answers its pixels; the context is released.
std::optional<CgPixels> end_drawing(Environment& env, GuestAddr ctx) {
  ui(env).pop_graphics_context(env, ctx);
  std::optional<CgPixels> pixels = cg_bitmap_context_pixels(env, ctx);
  objc_release(env, ctx);
  return pixels;
}

void draw_texture_over(Environment& env, const CGAffineTransform& w, CGRect rect, uint32_t texture, float o,
                       bool opaque = false) {
  ca_draw_quad(env, w, rect, texture, {o, o, o, o}, {0, 0, 1, 1}, opaque);
}

// The image contents of a view or a standalone layer: the cached texture of `source`, or a new one
// from the CGImage's pixels; 0 when the image has no usable pixels.
uint32_t image_texture(Environment& env, GuestAddr key, GuestAddr cg_image, float bw, float bh) {
  CompositorState& c = compositor_state(env);
  if (auto it = c.content_textures.find(key); it != c.content_textures.end() && it->second.source == cg_image)
    return it->second.texture;
  const CgImageState* img = objc_host_object_get_cgimage(objc_runtime(env), cg_image);
  if (!img || img->width == 0 || img->height == 0) return 0;
  if (uint64_t(img->pixels.size()) < uint64_t(img->width) * img->height * 4) return 0;
  std::vector<uint8_t> px = ca_premultiply_pixels(img->pixels, img->has_alpha);
  return ca_upload_content_texture(env, key, px, img->width, img->height, cg_image, bw, bh);
}

// ---- the view walk's pieces ----

struct ViewValues {
  CGRect bounds;
  CGPoint center;
  CGAffineTransform transform;
  float opacity = 1;
  GuestAddr background_color = 0;
  std::optional<std::array<float, 4>> explicit_background;
  GuestAddr layer = 0;
  uint32_t content_mode = 0;
  bool clips = false;
  bool needs_display = false;
  std::vector<GuestAddr> subviews;
};

void apply_layer_animations(Environment& env, GuestAddr layer, CGRect& bounds, CGPoint& center, float& opacity,
                            CGAffineTransform& transform) {
  if (!layer || !objc_record_peek<CaLayerAnimations>(env, layer)) return;
  CaLayerProperties values;
  values.bounds = bounds;
  values.position = center;
  values.transform = transform;
  values.opacity = opacity;
  ca_animation_values(env, layer, values);
  bounds = values.bounds;
  center = values.position;
  transform = values.transform;
  opacity = std::clamp(values.opacity, 0.0f, 1.0f);
}

void draw_background(Environment& env, const ViewValues& v, const CGAffineTransform& w, float o) {
  if (v.explicit_background) {
    const auto& c = *v.explicit_background;
    if (c[3] > 0) draw_color(env, w, v.bounds, c[0], c[1], c[2], c[3] * o);
    return;
  }
  if (!v.background_color) return;
  // A system colour that the phone draws as a pattern is a plain colour with a tile of its own.
  std::optional<CaPatternTile> tile;
  CompositorState& cs = compositor_state(env);
  auto it = cs.pattern_textures.find(v.background_color);
  if (it == cs.pattern_textures.end()) tile = ui(env).color_tile(env, v.background_color);
  if (const CgColorValue* c = plain_color(env, v.background_color);
      c && !tile && it == cs.pattern_textures.end()) {
    if (c->a > 0) draw_color(env, w, v.bounds, c->r, c->g, c->b, c->a * o);
    return;
  }
  if (it == cs.pattern_textures.end()) {
    uint32_t width = 0, height = 0;
    float s = 1.0f;
    std::vector<uint8_t> px;
    if (tile) {
      width = tile->width;
      height = tile->height;
      px = std::move(tile->rgba);
    } else {
      std::optional<std::pair<GuestAddr, float>> pattern = ui(env).color_pattern(env, v.background_color);
      const CgImageState* img = pattern ? objc_host_object_get_cgimage(objc_runtime(env), pattern->first) : nullptr;
      if (!img || img->width == 0 || img->height == 0 ||
          uint64_t(img->pixels.size()) < uint64_t(img->width) * img->height * 4)
        return;
      width = img->width;
      height = img->height;
      px = ca_premultiply_pixels(img->pixels, img->has_alpha);
      s = pattern->second;
    }
    HostGlFunctions& gl = require_gl(env);
    GLuint t = gen_texture(env, gl);
    gl.BindTexture(GL_TEXTURE_2D, t);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    ++cs.texture_uploads;
    linear_clamp(gl, GL_REPEAT);
    it = cs.pattern_textures.emplace(v.background_color, CaPatternTexture{t, float(width) / s, float(height) / s}).first;
  }
  const CaPatternTexture& p = it->second;
  const CGRect& b = v.bounds;
  ca_draw_quad(env, w, b, p.texture, {o, o, o, o},
               {b.origin.x / p.tile_width, b.origin.y / p.tile_height, (b.origin.x + b.size.width) / p.tile_width,
                (b.origin.y + b.size.height) / p.tile_height},
               false);
}

void draw_view_contents(Environment& env, GuestAddr view, const ViewValues& v, const CGAffineTransform& w, float o) {
  CompositorState& c = compositor_state(env);
  const CGRect& b = v.bounds;
  float bw = b.size.width, bh = b.size.height;
  // 1. A movie frame.
  if (auto it = c.movie_textures.find(view); it != c.movie_textures.end()) {
    const CaMovieTexture& m = it->second;
    ca_draw_quad(env, w, ca_content_rect(m.content_mode, b, float(m.width), float(m.height)), m.texture,
                 {o, o, o, o}, {0, 0, 1, 1}, true);
  }
  // 2. The app's OpenGL ES picture; a CAEAGLLayer that has not presented shows nothing more.
  if (auto it = c.eagl_textures.find(v.layer); v.layer && it != c.eagl_textures.end()) {
    const CaLayerState* ls = layer_state(env, v.layer);
    ca_draw_quad(env, w, b, it->second.texture, {o, o, o, o}, {0, 1, 1, 0}, ls && ls->opaque);
    return;
  }
  if (v.layer && objc_is_kind_of_class_named(env, v.layer, "CAEAGLLayer")) return;
  float scale = screen_scale(env);
  GuestAddr displayed = ui(env).displayed_image(env, view);
  if (displayed && ui(env).image_view_animating(env, view)) c.clock_driven = true;
  // 3. A stretchable image, rendered at the bounds' pixel size.
  if (v.content_mode == 0 && displayed && ui(env).image_caps(env, displayed)) {
    auto it = c.content_textures.find(view);
    uint32_t texture = 0;
    if (it != c.content_textures.end() && it->second.source == displayed && it->second.bounds_width == bw &&
        it->second.bounds_height == bh) {
      texture = it->second.texture;
    } else {
      uint32_t pw = ca_drawable_pixels(std::max(bw * scale, 1.0f), 1), ph = ca_drawable_pixels(std::max(bh * scale, 1.0f), 1);
      if (pw == 0 || ph == 0) return;
      std::optional<CgImageState> img = ui(env).image_rgba_pixels(env, displayed, pw, ph);
      if (!img || uint64_t(img->pixels.size()) < uint64_t(img->width) * img->height * 4 || img->width == 0 ||
          img->height == 0)
        return;
      std::vector<uint8_t> px = ca_premultiply_pixels(img->pixels, img->has_alpha);
      texture = ca_upload_content_texture(env, view, px, img->width, img->height, displayed, bw, bh);
    }
    draw_texture_over(env, w, b, texture, o);
    return;
  }
  // 4. An image: the one a UIImageView shows, or the layer's contents.
  GuestAddr cg_image = 0;
  float image_scale = 1;
  if (displayed) {
    if (auto found = ui(env).image_lookup(env, displayed)) std::tie(cg_image, image_scale) = *found;
  } else if (const CaLayerState* ls = layer_state(env, v.layer); ls && ls->contents) {
    cg_image = ls->contents;
    image_scale = std::max(ls->contents_scale, 0.01f);
  }
  if (cg_image) {
    const CgImageState* img = objc_host_object_get_cgimage(objc_runtime(env), cg_image);
    if (!img) return;
    float cw = float(img->width) / image_scale, ch = float(img->height) / image_scale;
    if (uint32_t t = image_texture(env, view, cg_image, bw, bh))
      draw_texture_over(env, w, ca_content_rect(v.content_mode, b, cw, ch), t, o);
    return;
  }
  // 5. What the view draws in drawRect:.
  GuestAddr cls = env.mem().read_u32(view);
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), cls, objc_intern_selector(env, "drawRect:"));
  if (!imp || *imp == 0 || *imp == c.view_draw_rect_imp) return;
  auto it = c.content_textures.find(view);
  bool reuse = it != c.content_textures.end() && it->second.source == 0 && !v.needs_display &&
               !(v.content_mode == 3 && !(it->second.bounds_width == bw && it->second.bounds_height == bh));
  uint32_t texture = 0;
  if (reuse) {
    texture = it->second.texture;
  } else {
    if (UiViewState* s = objc_host_objects(objc_runtime(env)).get_quiet<UiViewState>(view)) s->needs_display = false;
    uint32_t pw = ca_drawable_pixels(bw, scale), ph = ca_drawable_pixels(bh, scale);
    if (pw == 0 || ph == 0) return;
    GuestAddr ctx = begin_drawing(env, pw, ph, scale, b);
    if (!ctx) return;
    objc_send_message(env, view, objc_intern_selector(env, "drawRect:"),
                      {std::bit_cast<uint32_t>(b.origin.x), std::bit_cast<uint32_t>(b.origin.y),
                       std::bit_cast<uint32_t>(bw), std::bit_cast<uint32_t>(bh)});
    std::optional<CgPixels> px = end_drawing(env, ctx);
    if (!px) return;
    texture = ca_upload_content_texture(env, view, px->rgba, px->width, px->height, 0, bw, bh);
  }
  draw_texture_over(env, w, b, texture, o);
}

// The standalone sublayers of a layer, in drawing order: by zPosition, stably.
std::vector<CaSublayerEntry> sorted_sublayers(Environment& env, GuestAddr layer) {
  const CaLayerProperties* p = layer ? objc_record_peek<CaLayerProperties>(env, layer) : nullptr;
  if (!p) return {};
  std::vector<std::pair<float, CaSublayerEntry>> keyed;
  for (const CaSublayerEntry& e : p->sublayers) {
    const CaLayerProperties* q = objc_record_peek<CaLayerProperties>(env, e.layer);
    keyed.push_back({q ? q->z_position : 0.0f, e});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return ca_z_less(x.first, y.first); });
  std::vector<CaSublayerEntry> out;
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

CaClipRect narrowed_clip(const CaScreen& screen, const CGAffineTransform& w, CGRect bounds, float fw, float fh,
                         const CaClipRect& inherited) {
  CaPixelBox box = ca_layer_scissor_rect(screen, w, bounds, fw, fh);
  CaClipRect out{1, box.x0, box.y0, box.x1, box.y1};
  if (inherited.present == 1) {
    out.x0 = std::max(out.x0, inherited.x0);
    out.y0 = std::max(out.y0, inherited.y0);
    out.x1 = std::min(out.x1, inherited.x1);
    out.y1 = std::min(out.y1, inherited.y1);
  }
  return out;
}

// ---- transitions ----

// A transition being drawn: its snapshot, progress and kind, and the snapshot's offset in pixels.
struct ViewTransition {
  CaTransitionSnapshot snapshot;
  float progress = 0;
  CaTransitionKind kind = CaTransitionKind::Fade;
  float dx = 0, dy = 0;
};

// The first half of a running transition of layer L: takes the snapshot (the last whole frame, on
// the transition's first drawn frame), draws what goes under the new content and moves the world
// transform for moveIn and push. None when no transition runs or there is no frame to take.
std::optional<ViewTransition> begin_transition(Environment& env, GuestAddr layer, CGRect b, CGAffineTransform& w,
                                               float po, float fw, float fh) {
  std::optional<CaTransitionProgress> running = layer ? ca_transition_progress(env, layer) : std::nullopt;
  if (!running) return std::nullopt;
  const CaTransitionProgress& state = *running;
  CompositorState& c = compositor_state(env);
  CaScreen screen = ca_screen(env);
  auto it = c.transition_snapshots.find(layer);
  if (it == c.transition_snapshots.end()) {
    uint32_t texture = std::exchange(c.last_frame_texture, 0);
    if (texture == 0) return std::nullopt;
    CaPixelBox box = ca_layer_scissor_rect(screen, w, b, fw, fh);
    it = c.transition_snapshots
             .emplace(layer, CaTransitionSnapshot{box.x0, box.y0, box.x1, box.y1, texture, c.last_frame_width,
                                                  c.last_frame_height})
             .first;
  }
  ViewTransition t{it->second, std::clamp(state.progress, 0.0f, 1.0f), state.kind};
  float ox = 0, oy = 0;
  switch (state.subtype) {
    case CaTransitionSubtype::FromRight: ox = b.size.width; break;
    case CaTransitionSubtype::FromLeft: ox = -b.size.width; break;
    case CaTransitionSubtype::FromTop: oy = -b.size.height; break;
    case CaTransitionSubtype::FromBottom: oy = b.size.height; break;
  }
  CGPoint moved = ca_framebuffer_point(screen, w, {b.origin.x + ox, b.origin.y + oy}, fw, fh);
  CGPoint origin = ca_framebuffer_point(screen, w, b.origin, fw, fh);
  t.dx = moved.x - origin.x;
  t.dy = moved.y - origin.y;
  float p = t.progress;
  if (t.kind == CaTransitionKind::MoveIn || t.kind == CaTransitionKind::Push) {
    if (t.kind == CaTransitionKind::Push) ca_draw_snapshot_quad(env, t.snapshot, -p * t.dx, -p * t.dy, po, fw, fh);
    else ca_draw_snapshot_quad(env, t.snapshot, 0, 0, po, fw, fh);
    w = concat(w, CGAffineTransform{1, 0, 0, 1, (1 - p) * ox, (1 - p) * oy});
  }
  return t;
}

// The second half, over the finished subtree: the old picture fading out, or moving away.
void end_transition(Environment& env, const ViewTransition& t, float po, float fw, float fh) {
  float p = t.progress;
  if (t.kind == CaTransitionKind::Fade) ca_draw_snapshot_quad(env, t.snapshot, 0, 0, po * (1 - p), fw, fh);
  else if (t.kind == CaTransitionKind::Reveal) ca_draw_snapshot_quad(env, t.snapshot, -p * t.dx, -p * t.dy, po, fw, fh);
}

// ---- the standalone walk's pieces ----

void draw_gradient(Environment& env, GuestAddr layer, const CaLayerProperties& p, const CGAffineTransform& w, float o,
                   const CaClipRect& clip) {
  float s = screen_scale(env);
  auto pixels_of = [](float v) {
    float f = std::ceil(v);
    uint32_t n = !(f > 0) ? 0 : f >= 4294967295.0f ? UINT32_MAX : uint32_t(f);
    n = std::min(n, kMaxGradientPixels);
    return n == 0 ? 1u : n;
  };
  uint32_t gw = pixels_of(p.bounds.size.width * s), gh = pixels_of(p.bounds.size.height * s);
  CompositorState& c = compositor_state(env);
  auto it = c.gradient_textures.find(layer);
  uint32_t texture = 0;
  if (it != c.gradient_textures.end() && it->second.width == gw && it->second.height == gh &&
      it->second.version == p.gradient.version) {
    texture = it->second.texture;
  } else {
    std::optional<std::vector<uint8_t>> px = ca_gradient_rasterise(env, p.gradient, gw, gh);
    if (!px || uint64_t(px->size()) < uint64_t(gw) * gh * 4) return;
    HostGlFunctions& gl = require_gl(env);
    it = c.gradient_textures.find(layer);
    texture = it != c.gradient_textures.end() ? it->second.texture : gen_texture(env, gl);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(gw), GLsizei(gh), 0, GL_RGBA, GL_UNSIGNED_BYTE, px->data());
    ++c.texture_uploads;
    linear_clamp(gl);
    c.gradient_textures[layer] = {texture, p.gradient.version, gw, gh};
  }
  ca_apply_clip(env, clip);
  draw_texture_over(env, w, p.bounds, texture, o);
}

void draw_layer_contents(Environment& env, GuestAddr layer, const CaLayerProperties& p, const CGAffineTransform& w,
                         float o, const CaClipRect& clip) {
  const CGRect& b = p.bounds;
  const CaLayerState* ls = layer_state(env, layer);
  if (ls && ls->contents) {
    if (uint32_t t = image_texture(env, layer, ls->contents, b.size.width, b.size.height)) {
      ca_apply_clip(env, clip);
      draw_texture_over(env, w, b, t, o);
    }
    return;
  }
  GuestAddr cls = env.mem().read_u32(layer);
  bool self_draws = objc_cached_method_lookup(objc_runtime(env), cls, objc_intern_selector(env, "drawInContext:"))
                        .has_value();
  bool delegate_draws = !self_draws && p.delegate && objc_responds_to_selector_named(env, p.delegate, "drawLayer:inContext:");
  if (!self_draws && !delegate_draws) return;
  CompositorState& c = compositor_state(env);
  bool stale = c.redraw_layers.erase(layer) > 0;
  auto it = c.content_textures.find(layer);
  uint32_t texture = 0;
  if (it != c.content_textures.end() && it->second.source == 0 && !stale && it->second.bounds_width == b.size.width &&
      it->second.bounds_height == b.size.height) {
    texture = it->second.texture;
  } else {
    float s = screen_scale(env);
    uint32_t pw = ca_drawable_pixels(b.size.width, s), ph = ca_drawable_pixels(b.size.height, s);
    if (pw == 0 || ph == 0) return;
    GuestAddr ctx = begin_drawing(env, pw, ph, s, b);
    if (!ctx) return;
    if (self_draws) objc_send_message(env, layer, objc_intern_selector(env, "drawInContext:"), {ctx});
    else objc_send_message(env, p.delegate, objc_intern_selector(env, "drawLayer:inContext:"), {layer, ctx});
    std::optional<CgPixels> px = end_drawing(env, ctx);
    if (!px) return;
    texture = ca_upload_content_texture(env, layer, px->rgba, px->width, px->height, 0, b.size.width, b.size.height);
  }
  ca_apply_clip(env, clip);
  draw_texture_over(env, w, b, texture, o);
}

}  // namespace

CompositorState& compositor_state(Environment& env) { return env_state<CompositorState>(env); }

// ---- pure geometry ----

CaScreen ca_screen(Environment& env) {
  bool ipad = env.ipad;
  return {ipad ? 768.0f : 320.0f, ipad ? 1024.0f : 480.0f, ui(env).interface_orientation(env)};
}

CGPoint ca_orient_normalised(const CaScreen& s, CGPoint p) {
  float W = s.width, H = s.height;
  switch (s.orientation) {
    case 2: return {(W - p.x) / W, (H - p.y) / H};
    case 3: return {p.y / H, (W - p.x) / W};
    case 4: return {(H - p.y) / H, p.x / W};
    default: return {p.x / W, p.y / H};
  }
}

CGPoint ca_framebuffer_point(const CaScreen& screen, const CGAffineTransform& t, CGPoint p, float fw, float fh) {
  CGPoint n = ca_orient_normalised(screen, apply(t, p));
  return {n.x * fw, fh * (1 - n.y)};
}

int32_t ca_saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

CaPixelBox ca_layer_scissor_rect(const CaScreen& screen, const CGAffineTransform& t, CGRect r, float fw, float fh) {
  float max_f = std::numeric_limits<float>::max();
  float min_x = max_f, min_y = max_f, max_x = -max_f, max_y = -max_f;
  const CGPoint corners[4] = {{r.origin.x, r.origin.y},
                              {r.origin.x + r.size.width, r.origin.y},
                              {r.origin.x, r.origin.y + r.size.height},
                              {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  for (CGPoint c : corners) {
    CGPoint q = ca_framebuffer_point(screen, t, c, fw, fh);
    if (!std::isnan(q.x)) {
      min_x = std::min(min_x, q.x);
      max_x = std::max(max_x, q.x);
    }
    if (!std::isnan(q.y)) {
      min_y = std::min(min_y, q.y);
      max_y = std::max(max_y, q.y);
    }
  }
  return {ca_saturate_i32(std::floor(min_x)), ca_saturate_i32(std::floor(min_y)), ca_saturate_i32(std::ceil(max_x)),
          ca_saturate_i32(std::ceil(max_y))};
}

CGRect ca_content_rect(uint32_t mode, CGRect b, float cw, float ch) {
  float bx = b.origin.x, by = b.origin.y, w = b.size.width, h = b.size.height;
  switch (mode) {
    case 1:
    case 2: {
      if (cw == 0 || ch == 0) return b;
      float k = mode == 1 ? std::fmin(w / cw, h / ch) : std::fmax(w / cw, h / ch);
      float sw = cw * k, sh = ch * k;
      return {{bx + (w - sw) / 2, by + (h - sh) / 2}, {sw, sh}};
    }
    case 4: return {{bx + (w - cw) / 2, by + (h - ch) / 2}, {cw, ch}};
    case 5: return {{bx + (w - cw) / 2, by}, {cw, ch}};
    case 6: return {{bx + (w - cw) / 2, by + h - ch}, {cw, ch}};
    case 7: return {{bx, by + (h - ch) / 2}, {cw, ch}};
    case 8: return {{bx + w - cw, by + (h - ch) / 2}, {cw, ch}};
    case 9: return {{bx, by}, {cw, ch}};
    case 10: return {{bx + w - cw, by}, {cw, ch}};
    case 11: return {{bx, by + h - ch}, {cw, ch}};
    case 12: return {{bx + w - cw, by + h - ch}, {cw, ch}};
    default: return b;
  }
}

std::vector<uint8_t> ca_premultiply_pixels(std::span<const uint8_t> px, bool has_alpha) {
  size_t n = px.size() / 4;
  std::vector<uint8_t> out(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &px[i * 4];
    uint32_t a = has_alpha ? s[3] : 255;
    uint8_t* d = &out[i * 4];
    for (int k = 0; k < 3; ++k) d[k] = uint8_t((uint32_t(s[k]) * a + 127) / 255);
    d[3] = uint8_t(a);
  }
  return out;
}

bool ca_z_less(float a, float b) {
  // IEEE total order: the bits as a signed integer, with negative values' magnitude bits flipped.
  auto key = [](float f) {
    int32_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? int32_t(i ^ 0x7FFFFFFF) : i;
  };
  return key(a) < key(b);
}

uint32_t ca_drawable_pixels(float points, float scale) {
  float f = std::ceil(points * scale);
  if (!std::isfinite(f) || f < 1 || f > 4096) return 0;
  return uint32_t(f);
}

// ---- GL state ----

CaSavedGlState ca_save_gl_state(const HostGlFunctions& gl) {
  CaSavedGlState s;
  for (GLenum q : kSavedQueries) {
    std::array<int32_t, 4> v{};
    gl.GetIntegerv(q, v.data());
    s.queries.push_back({q, v});
  }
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
  const CGPoint corners[4] = {{r.origin.x, r.origin.y},
                              {r.origin.x + r.size.width, r.origin.y},
                              {r.origin.x, r.origin.y + r.size.height},
                              {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  const float uv[4][2] = {{tr[0], tr[1]}, {tr[2], tr[1]}, {tr[0], tr[3]}, {tr[2], tr[3]}};
  float data[16];
  for (int i = 0; i < 4; ++i) {
    CGPoint n = ca_orient_normalised(screen, apply(t, corners[i]));
    data[i * 4 + 0] = 2 * n.x - 1;
    data[i * 4 + 1] = 1 - 2 * n.y;
    data[i * 4 + 2] = uv[i][0];
    data[i * 4 + 3] = uv[i][1];
  }
  draw_strip(env, data, texture, color, opaque);
}

void ca_draw_snapshot_quad(Environment& env, const CaTransitionSnapshot& s, float dx, float dy, float o, float fw,
                           float fh) {
  if (!(o > 0) || s.width == 0 || s.height == 0) return;
  auto X = [&](int32_t x) { return 2 * (float(x) + dx) / fw - 1; };
  auto Y = [&](int32_t y) { return 2 * (float(y) + dy) / fh - 1; };
  float sw = float(s.width), sh = float(s.height);
  const float data[16] = {X(s.x0), Y(s.y1), float(s.x0) / sw, float(s.y1) / sh,
                          X(s.x1), Y(s.y1), float(s.x1) / sw, float(s.y1) / sh,
                          X(s.x0), Y(s.y0), float(s.x0) / sw, float(s.y0) / sh,
                          X(s.x1), Y(s.y0), float(s.x1) / sw, float(s.y0) / sh};
  draw_strip(env, data, s.texture, {o, o, o, o}, true);
}

void ca_apply_clip(Environment& env, const CaClipRect& clip) {
  HostGlFunctions& gl = require_gl(env);
  if (clip.present != 1) {
    gl.Disable(GL_SCISSOR_TEST);
    return;
  }
  gl.Enable(GL_SCISSOR_TEST);
  int64_t w = std::max<int64_t>(int64_t(clip.x1) - clip.x0, 0), h = std::max<int64_t>(int64_t(clip.y1) - clip.y0, 0);
  gl.Scissor(clip.x0, clip.y0, GLsizei(std::min<int64_t>(w, INT32_MAX)), GLsizei(std::min<int64_t>(h, INT32_MAX)));
}

uint32_t ca_upload_content_texture(Environment& env, GuestAddr key, std::span<const uint8_t> pixels, uint32_t pw,
                                   uint32_t ph, GuestAddr source, float bw, float bh) {
  CompositorState& c = compositor_state(env);
  HostGlFunctions& gl = require_gl(env);
  auto it = c.content_textures.find(key);
  uint32_t texture = 0;
  if (it != c.content_textures.end() && it->second.pixel_width == pw && it->second.pixel_height == ph) {
    texture = it->second.texture;
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(pw), GLsizei(ph), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  } else {
    texture = it != c.content_textures.end() && it->second.texture ? it->second.texture : gen_texture(env, gl);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(pw), GLsizei(ph), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    linear_clamp(gl);
  }
  ++c.texture_uploads;
  c.content_textures[key] = {bw, bh, texture, pw, ph, source};
  return texture;
}

void ca_draw_border(Environment& env, const CGAffineTransform& w, CGRect b, float bw, GuestAddr color, float o) {
  if (!(bw > 0)) return;
  const CgColorValue* c = plain_color(env, color);
  if (!c || !(c->a > 0)) return;
  float t = std::min({bw, b.size.width / 2, b.size.height / 2});
  float x = b.origin.x, y = b.origin.y, bwid = b.size.width, bhgt = b.size.height;
  float a = c->a * o;
  const CGRect sides[4] = {{{x, y}, {bwid, t}},
                           {{x, y + bhgt - t}, {bwid, t}},
                           {{x, y + t}, {t, bhgt - 2 * t}},
                           {{x + bwid - t, y + t}, {t, bhgt - 2 * t}}};
  for (const CGRect& r : sides) draw_color(env, w, r, c->r, c->g, c->b, a);
}

// ---- the walks ----

void ca_composite_layer(Environment& env, GuestAddr view, const CGAffineTransform& parent, float po, CaClipRect clip,
                        float fw, float fh) {
  const UiViewState* s = view_record(env, view);
  if (!s || s->hidden) return;
  ViewValues v{s->bounds, s->center, s->transform, s->alpha, s->background_color, std::nullopt, s->layer,
               s->content_mode, s->clips_to_bounds, s->needs_display, s->subviews};
  if (UiViewPresentation a; ui(env).view_presentation(env, view, a)) {
    if (a.center) v.center = *a.center;
    if (a.bounds_size) v.bounds.size = *a.bounds_size;
    if (a.alpha) v.opacity = *a.alpha;
    if (a.transform) v.transform = *a.transform;
    if (a.background_color) v.explicit_background = a.background_color;
  }
  v.opacity = std::clamp(v.opacity, 0.0f, 1.0f);
  apply_layer_animations(env, v.layer, v.bounds, v.center, v.opacity, v.transform);
  float o = v.opacity * po;
  if (!(o > 0)) return;
  CGPoint m{v.bounds.origin.x + v.bounds.size.width / 2, v.bounds.origin.y + v.bounds.size.height / 2};
  CGAffineTransform w = concat(parent, local_map(v.transform, m, v.center));
  ca_apply_clip(env, clip);
  std::optional<ViewTransition> transition = begin_transition(env, v.layer, v.bounds, w, po, fw, fh);
  draw_background(env, v, w, o);
  draw_view_contents(env, view, v, w, o);
  const CaLayerProperties* props = v.layer ? objc_record_peek<CaLayerProperties>(env, v.layer) : nullptr;
  bool masks = false;
  if (props) {
    float border_width = props->border_width;
    GuestAddr border_color = props->border_color;
    masks = props->masks_to_bounds;
    ca_draw_border(env, w, v.bounds, border_width, border_color, o);
  }
  CaClipRect children = clip;
  if (v.clips || masks) children = narrowed_clip(ca_screen(env), w, v.bounds, fw, fh, clip);
  std::vector<CaSublayerEntry> sublayers = sorted_sublayers(env, v.layer);
  auto draw_slot = [&](auto pred) {
    for (const CaSublayerEntry& e : sublayers) {
      if (!pred(e.subview_slot)) continue;
      CaClipRect copy = children;
      ca_draw_sublayers(env, e.layer, w, o, copy, fw, fh, 0);
    }
  };
  size_t n = v.subviews.size();
  for (size_t i = 0; i < n; ++i) {
    draw_slot([&](uint64_t slot) { return slot == i; });
    ca_composite_layer(env, v.subviews[i], w, o, children, fw, fh);
  }
  draw_slot([&](uint64_t slot) { return slot >= n; });
  if (transition) {
    ca_apply_clip(env, clip);
    end_transition(env, *transition, po, fw, fh);
  }
}

void ca_draw_sublayers(Environment& env, GuestAddr layer, const CGAffineTransform& parent, float po, CaClipRect& clip,
                       float fw, float fh, uint32_t depth) {
  if (depth > kMaxStandaloneDepth) return;
  const CaLayerProperties* found = objc_record_peek<CaLayerProperties>(env, layer);
  if (!found) return;
  CaLayerProperties p = *found;
  if (objc_record_peek<CaLayerAnimations>(env, layer)) ca_animation_values(env, layer, p);
  if (p.hidden) return;
  float o = std::clamp(p.opacity, 0.0f, 1.0f) * po;
  if (!(o > 0)) return;
  const CGRect& b = p.bounds;
  CGPoint anchor{b.origin.x + p.anchor_point.x * b.size.width, b.origin.y + p.anchor_point.y * b.size.height};
  CGAffineTransform w = concat(parent, local_map(p.transform, anchor, p.position));
  ca_apply_clip(env, clip);
  if (const CgColorValue* c = plain_color(env, p.background_color); c && c->a > 0)
    draw_color(env, w, b, c->r, c->g, c->b, c->a * o);
  if (p.gradient.present) draw_gradient(env, layer, p, w, o, clip);
  draw_layer_contents(env, layer, p, w, o, clip);
  ca_draw_border(env, w, b, p.border_width, p.border_color, o);
  if (p.masks_to_bounds) clip = narrowed_clip(ca_screen(env), w, b, fw, fh, clip);
  for (const CaSublayerEntry& e : sorted_sublayers(env, layer)) {
    CaClipRect copy = clip;
    ca_draw_sublayers(env, e.layer, w, o, copy, fw, fh, depth + 1);
  }
}

// ---- the frame ----

uint32_t ca_build_quad_program(HostGlFunctions& gl, std::string_view vertex, std::string_view fragment) {
  auto shader = [&](GLenum kind, std::string_view source) {
    GLuint s = gl.CreateShader(kind);
    const char* text = source.data();
    GLint length = GLint(source.size());
    gl.ShaderSource(s, 1, &text, &length);
    gl.CompileShader(s);
    return s;
  };
  GLuint vs = shader(GL_VERTEX_SHADER, vertex), fs = shader(GL_FRAGMENT_SHADER, fragment);
  GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vs);
  gl.AttachShader(program, fs);
  gl.BindAttribLocation(program, 0, "a_pos");
  gl.BindAttribLocation(program, 1, "a_uv");
  gl.LinkProgram(program);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  return program;
}

void ca_compose_frame(Environment& env) {
  uint64_t version = screen_version(env);
  uint64_t requests = compositor_state(env).display_requests;
  HostGlFunctions& gl = require_gl(env);
  CaSavedGlState saved = ca_save_gl_state(gl);
  CompositorState& c = compositor_state(env);
  if (c.quad_program == 0) build_quad_objects(env, gl);
  take_pending_gl_pictures(env, gl);
  ui(env).before_frame(env);
  compositor_state(env).last_compose_time = env_monotonic_seconds(env);
  if (compositor_state(env).view_draw_rect_imp == 0) {
    std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), objc_class_by_name(env, "UIView"),
                                                             objc_intern_selector(env, "drawRect:"));
    if (imp) compositor_state(env).view_draw_rect_imp = *imp;
  }
  HostDrawableSize size = host_drawable_size(*ui(env).host_window(env));
  uint32_t w = size.width, h = size.height;
  {
    const CompositorState& cs = compositor_state(env);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, GLsizei(w), GLsizei(h));
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_DITHER}) gl.Disable(cap);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    gl.UseProgram(cs.quad_program);
    gl.Uniform1i(cs.u_tex_location, 0);
    gl.BindVertexArray(cs.quad_vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, cs.quad_vertex_buffer);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  compositor_state(env).clock_driven = false;
  std::vector<GuestAddr> windows = ui(env).windows(env);
  for (GuestAddr window : windows) ca_composite_layer(env, window, CGAffineTransform{}, 1.0f, CaClipRect{}, float(w), float(h));
  HostGlFunctions& gl2 = require_gl(env);
  if (w != 0 && h != 0) copy_frame(env, gl2, w, h);
  ca_restore_gl_state(gl2, saved);
  ui(env).draw_overlay(env);
  gl_capture_screenshot_frame(env);
  if (HostGlFunctions* g = host_gl(env); g) host_present(*ui(env).host_window(env));
  // What drawing touched (the records the drawing code reads and marks) is part of this picture;
  // a redraw that drawing asked for is the next frame's change.
  if (compositor_state(env).display_requests == requests) version = screen_version(env);
  note_composed(env, version, w, h);
}

bool ca_frame_slot(Environment& env) {
  CompositorState& c = compositor_state(env);
  c.last_compose_time = env_monotonic_seconds(env);
  HostWindow* window = ui(env).host_window(env);
  bool redraw = window && host_take_redraw_request(*window);
  HostDrawableSize size = window ? host_drawable_size(*window) : HostDrawableSize{};
  bool changed = !c.composed_any || c.clock_driven || redraw || screen_version(env) != c.composed_version ||
                 size.width != c.composed_width || size.height != c.composed_height ||
                 ui(env).interface_orientation(env) != c.composed_orientation || ui(env).overlay_needs_redraw(env);
  if (!changed && !gl_screenshot_due(env)) {
    gl_count_skipped_frame(env);
    return false;
  }
  ca_compose_frame(env);
  return true;
}

// ---- textures from outside the tree ----

void ca_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer) {
  auto& map = compositor_state(env).renderbuffer_layers;
  std::erase_if(map, [&](const auto& e) { return e.second == layer; });
  map[renderbuffer] = layer;
}

namespace {

// Whether a view stands still at the origin of its parent with the screen's size, untouched by
// any transform or opacity: a view that covers the screen exactly when its parent does.
bool covers_screen(const UiViewState& s, const CaScreen& screen) {
  const CGAffineTransform& t = s.transform;
  return s.alpha >= 1 && t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0 &&
         s.bounds.origin.x == 0 && s.bounds.origin.y == 0 && s.bounds.size.width == screen.width &&
         s.bounds.size.height == screen.height && s.center.x == screen.width / 2 && s.center.y == screen.height / 2;
}

// Whether the layer has standalone sublayers or a border, which would be drawn over its view.
bool draws_layer_extras(Environment& env, GuestAddr layer) {
  const CaLayerProperties* p = layer ? objc_record_peek<CaLayerProperties>(env, layer) : nullptr;
  return p && (!p->sublayers.empty() || p->border_width > 0);
}

// Whether the frame would show nothing but the OpenGL ES picture of `layer`: it is the last
// thing the walk draws, opaque and covering the whole screen; the one window and every view on
// the way down to it cover the screen with nothing drawn after them; no animation or transition
// runs and no overlay is shown.
bool gl_picture_fills_frame(Environment& env, GuestAddr layer) {
  const std::vector<GuestAddr>& windows = ui(env).windows(env);
  if (windows.size() != 1) return false;
  if (ui(env).overlay_shown(env)) return false;
  if (ui(env).view_animations_running(env) || ca_animations_running(env)) return false;
  const CaLayerState* ls = layer_state(env, layer);
  if (!ls || !ls->opaque) return false;
  const CaScreen screen = ca_screen(env);
  GuestAddr view = windows.front();
  for (uint32_t depth = 0; depth < kUiViewMaxDepth; ++depth) {
    const UiViewState* s = view_record(env, view);
    if (!s || s->hidden || !covers_screen(*s, screen) || draws_layer_extras(env, s->layer)) return false;
    // The last subview drawn is the next step down; views before it are drawn over.
    GuestAddr next = 0;
    for (auto it = s->subviews.rbegin(); it != s->subviews.rend() && !next; ++it) {
      const UiViewState* sub = view_record(env, *it);
      if (sub && !sub->hidden && sub->alpha > 0) next = *it;
    }
    if (s->layer == layer) return next == 0;
    if (!next) return false;
    view = next;
  }
  return false;
}

// The frame of a GL picture that fills it, drawn into the window in one pass and nothing else (no
// clear, no frame copy), then the screenshot and the swap: a blit from `source` (the app's
// framebuffer, or the texture's) in portrait at the window's size; one quad of the layer's
// texture otherwise.
void compose_gl_picture(Environment& env, uint32_t source, const CaEaglTexture& picture, bool window_order) {
  uint64_t version = screen_version(env);
  HostGlFunctions& gl = require_gl(env);
  CaSavedGlState saved = ca_save_gl_state(gl);
  CompositorState& c = compositor_state(env);
  if (c.quad_program == 0) build_quad_objects(env, gl);
  c.last_compose_time = env_monotonic_seconds(env);
  HostDrawableSize size = host_drawable_size(*ui(env).host_window(env));
  uint32_t w = size.width, h = size.height;
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (ui(env).interface_orientation(env) == 1 && picture.width == w && picture.height == h) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, source);
    if (window_order && host_window_takes_row_copies(*ui(env).host_window(env))) {
      // Each row's destination is given top edge first: a one-row region turned over is the same
      // row, and the renderer copies it as it stands (see host_window_takes_row_copies).
      for (GLint y = 0; y < GLint(h); ++y)
        gl.BlitFramebuffer(0, y, GLint(w), y + 1, 0, y + 1, GLint(w), y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      gl.BlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  } else {
    gl.Viewport(0, 0, GLsizei(w), GLsizei(h));
    for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER, GL_BLEND}) gl.Disable(cap);
    gl.UseProgram(c.quad_program);
    gl.Uniform1i(c.u_tex_location, 0);
    gl.BindVertexArray(c.quad_vertex_array);
    gl.BindBuffer(GL_ARRAY_BUFFER, c.quad_vertex_buffer);
    gl.ActiveTexture(GL_TEXTURE0);
    const CaScreen screen = ca_screen(env);
    ca_draw_quad(env, CGAffineTransform{}, CGRect{{0, 0}, {screen.width, screen.height}}, picture.texture,
                 {1, 1, 1, 1}, {0, 1, 1, 0}, true);
  }
  ca_restore_gl_state(gl, saved);
  gl_capture_screenshot_frame(env);
  host_present(*ui(env).host_window(env));
  note_composed(env, version, w, h);
}

}  // namespace

bool ca_present_eagl_renderbuffer(Environment& env, uint32_t rb, uint32_t fb, uint32_t w, uint32_t h,
                                  bool window_order) {
  CompositorState& c = compositor_state(env);
  auto bound = c.renderbuffer_layers.find(rb);
  if (bound == c.renderbuffer_layers.end()) return false;
  GuestAddr layer = bound->second;
  auto it = c.eagl_textures.find(layer);
  bool same = it != c.eagl_textures.end() && it->second.width == w && it->second.height == h &&
              it->second.window_order == window_order;
  HostGlFunctions& gl = require_gl(env);
  CaSavedGlState saved = ca_save_gl_state(gl);
  CaEaglTexture entry = it != c.eagl_textures.end() ? it->second : CaEaglTexture{};
  if (!same) {
    if (entry.texture == 0) {
      GLuint t = 0, f = 0;
      gl.GenTextures(1, &t);
      gl.GenFramebuffers(1, &f);
      c.gl_objects_made += 2;
      entry.texture = t;
      entry.framebuffer = f;
    }
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, entry.texture);
    // The window's byte order when the renderbuffer has it, so the copy is one of rows.
    if (window_order)
      gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(kHostGlBgra), GLsizei(w), GLsizei(h), 0, kHostGlBgra, GL_UNSIGNED_BYTE,
                    nullptr);
    else
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    linear_clamp(gl);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, entry.framebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
  }
  entry.width = w;
  entry.height = h;
  entry.window_order = window_order;
  bool fills = gl_picture_fills_frame(env, layer);
  HostDrawableSize size = host_drawable_size(*ui(env).host_window(env));
  // A picture that fills the portrait frame at the window's size goes straight into the window;
  // its texture takes it only when a later frame draws the layer.
  bool straight = fills && ui(env).interface_orientation(env) == 1 && size.width == w && size.height == h;
  entry.pending_framebuffer = straight ? fb : 0;
  if (!straight) copy_gl_picture(gl, fb, entry);
  c.eagl_textures[layer] = entry;
  ca_restore_gl_state(gl, saved);
  c.last_present_time = env_monotonic_seconds(env);
  note_screen_change(env);
  if (fills)
    compose_gl_picture(env, straight ? fb : entry.framebuffer, entry, straight && window_order);
  else
    ca_compose_frame(env);
  return true;
}

void ca_set_layer_video_frame(Environment& env, GuestAddr view, std::span<const uint8_t> pixels, uint32_t w, uint32_t h,
                              uint32_t mode) {
  HostGlFunctions* gl = host_gl(env);
  if (!gl || uint64_t(pixels.size()) < uint64_t(w) * h * 4) return;
  CompositorState& c = compositor_state(env);
  // The upload runs outside a composition: the app's binding of the active unit is put back.
  GLint previous = 0;
  gl->GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  auto it = c.movie_textures.find(view);
  CaMovieTexture entry = it != c.movie_textures.end() ? it->second : CaMovieTexture{};
  if (it != c.movie_textures.end() && entry.width == w && entry.height == h) {
    gl->BindTexture(GL_TEXTURE_2D, entry.texture);
    gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  } else {
    if (entry.texture == 0) entry.texture = gen_texture(env, *gl);
    gl->BindTexture(GL_TEXTURE_2D, entry.texture);
    gl->TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    linear_clamp(*gl);
  }
  ++c.texture_uploads;
  gl->BindTexture(GL_TEXTURE_2D, GLuint(previous));
  c.movie_textures[view] = {entry.texture, w, h, mode};
  note_screen_change(env);
}

void ca_forget_transition_snapshot(Environment& env, GuestAddr layer) {
  if (auto s = take(compositor_state(env).transition_snapshots, layer)) delete_texture(env, s->texture);
}

void ca_invalidate(Environment& env, GuestAddr object) {
  CompositorState& c = compositor_state(env);
  if (auto m = take(c.movie_textures, object)) {
    delete_texture(env, m->texture);
    note_screen_change(env);
  }
  if (auto t = take(c.content_textures, object)) delete_texture(env, t->texture);
  if (auto p = take(c.pattern_textures, object)) delete_texture(env, p->texture);
  ca_forget_transition_snapshot(env, object);
  c.redraw_layers.erase(object);
  if (auto g = take(c.gradient_textures, object)) delete_texture(env, g->texture);
  std::erase_if(c.renderbuffer_layers, [&](const auto& e) { return e.second == object; });
  if (auto e = take(c.eagl_textures, object)) {
    if (HostGlFunctions* gl = host_gl(env)) {
      GLuint t = e->texture, f = e->framebuffer;
      gl->DeleteTextures(1, &t);
      gl->DeleteFramebuffers(1, &f);
    }
  }
}

}  // namespace vh
