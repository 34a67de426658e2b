#include "runtime/ca/compositor.h"

#include <algorithm>
#include <optional>

#include "host/gl_functions.h"
#include "host/window.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/ca/screenshot.h"
#include "runtime/libc/libc_env.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor_internal.h"
#include "runtime/ca/layer.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/ca/view_source.h"

namespace vh {

namespace {

constexpr double kDisplaySlotsPerSecond = 60.0;

constexpr char kQuadVertexShader[] =
    "attribute vec2 a_pos; attribute vec2 a_uv; varying vec2 v_uv; void main() { v_uv = a_uv; gl_Position = "
    "vec4(a_pos, 0.0, 1.0); }";
constexpr char kQuadFragmentShader[] =
    "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex; uniform vec4 u_color; uniform float "
    "u_opaque; void main() { vec4 t = texture2D(u_tex, v_uv); t.a = mix(t.a, 1.0, u_opaque); gl_FragColor = t * "
    "u_color; }";
static_assert(sizeof(kQuadVertexShader) - 1 == 127);
static_assert(sizeof(kQuadFragmentShader) - 1 == 222);

// The count of changes of what the screen shows (the shown records' writes and the notes).
uint64_t screen_version(Environment& env) { return objc_host_objects(objc_runtime(env)).screen_version(); }
void note_screen_change(Environment& env) { objc_host_objects(objc_runtime(env)).note_screen_change(); }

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
  if (const std::optional<CaPixelBox>& part = c.frame_part) {
    // The rest of the copy is the last frame's, as the rest of the window is.
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, part->x0, part->y0, part->x0, part->y0, part->x1 - part->x0,
                         part->y1 - part->y0);
  } else if (existed && c.last_frame_width == w && c.last_frame_height == h) {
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
  c.same_size_frames = c.composed_any && c.composed_width == w && c.composed_height == h ? c.same_size_frames + 1 : 1;
  c.composed_any = true;
  c.composed_version = version;
  c.composed_width = w;
  c.composed_height = h;
  c.composed_orientation = ui(env).interface_orientation(env);
  c.present_pending = false;
  c.confined_change.reset();
}

// The framebuffer box a confined change touches in a w x h frame: its rectangle through the
// orientation, a pixel wider on every side for the filtering of the quads around it, within the
// frame; none when nothing of it is inside.
std::optional<CaPixelBox> confined_box(Environment& env, CGRect rect, uint32_t w, uint32_t h) {
  const CaPixelBox r = ca_layer_scissor_rect(ca_screen(env), CGAffineTransform{}, rect, float(w), float(h));
  auto within = [](int64_t v, uint32_t end) { return int32_t(std::clamp<int64_t>(v, 0, end)); };
  const CaPixelBox b{within(int64_t(r.x0) - 1, w), within(int64_t(r.y0) - 1, h), within(int64_t(r.x1) + 1, w),
                     within(int64_t(r.y1) + 1, h)};
  if (b.x1 <= b.x0 || b.y1 <= b.y0) return std::nullopt;
  return b;
}

void compose(Environment& env, std::optional<CaPixelBox> part);

}  // namespace

const CaViewSource& ui(Environment& env) { return ca_view_source(env); }

// The compositor only reads the view and layer records: its looks count no change of the screen.
const UiViewState* view_record(Environment& env, GuestAddr view) {
  return objc_host_object_read_uiview(objc_runtime(env), view);
}
const CaLayerState* layer_state(Environment& env, GuestAddr layer) {
  return layer ? objc_host_object_read_calayer(objc_runtime(env), layer) : nullptr;
}

CompositorState& compositor_state(Environment& env) { return env_state<CompositorState>(env); }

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

void ca_compose_frame(Environment& env) { compose(env, std::nullopt); }

namespace {

// One frame: the whole of it, or only `part` (framebuffer pixels) over the last frame the window
// keeps, every draw of the walk and the overlay held to it by the scissor.
void compose(Environment& env, std::optional<CaPixelBox> part) {
  uint64_t version = screen_version(env);
  uint64_t requests = compositor_state(env).display_requests;
  HostGlFunctions& gl = require_gl(env);
  CaSavedGlState saved = ca_save_gl_state(gl);
  CompositorState& c = compositor_state(env);
  c.frame_part = part;
  if (part) ++c.part_frames;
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
    if (part) ca_apply_clip(env, CaClipRect{});  // the part's scissor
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
  compositor_state(env).frame_part.reset();
  ca_screenshot_capture_frame(env);
  if (HostGlFunctions* g = host_gl(env); g) host_present(*ui(env).host_window(env));
  // What drawing touched (the records the drawing code reads and marks) is part of this picture;
  // a redraw that drawing asked for is the next frame's change.
  if (compositor_state(env).display_requests == requests) version = screen_version(env);
  note_composed(env, version, w, h);
}

}  // namespace

void ca_note_confined_change(Environment& env, CGRect rect) {
  CompositorState& c = compositor_state(env);
  const uint64_t version = screen_version(env);
  // Confined only while nothing else changed since the last composed frame (or since the last
  // confined change, which joins it).
  const bool alone = c.composed_any && (version == c.composed_version ||
                                        (c.confined_change && version == c.confined_version));
  if (alone && c.confined_change) {
    const CGRect& r = *c.confined_change;
    float x0 = std::min(r.origin.x, rect.origin.x), y0 = std::min(r.origin.y, rect.origin.y);
    float x1 = std::max(r.origin.x + r.size.width, rect.origin.x + rect.size.width);
    float y1 = std::max(r.origin.y + r.size.height, rect.origin.y + rect.size.height);
    c.confined_change = CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
  } else if (alone) {
    c.confined_change = rect;
  } else {
    c.confined_change.reset();
  }
  note_screen_change(env);
  c.confined_version = screen_version(env);
}

std::optional<CaPixelBox> ca_frame_part(Environment& env) { return compositor_state(env).frame_part; }

bool ca_frame_slot(Environment& env) {
  CompositorState& c = compositor_state(env);
  c.last_compose_time = env_monotonic_seconds(env);
  HostWindow* window = ui(env).host_window(env);
  bool redraw = window && host_take_redraw_request(*window);
  HostDrawableSize size = window ? host_drawable_size(*window) : HostDrawableSize{};
  bool changed = !c.composed_any || c.clock_driven || redraw || screen_version(env) != c.composed_version ||
                 size.width != c.composed_width || size.height != c.composed_height ||
                 ui(env).interface_orientation(env) != c.composed_orientation || ui(env).overlay_needs_redraw(env);
  if (!changed && !ca_screenshot_due(env)) {
    ca_screenshot_count_skipped_frame(env);
    return false;
  }
  // A change confined to a part, alone since the last frame the window still shows whole (no
  // OpenGL ES picture drawn into it, no frame copy handed to a transition), is composed as that
  // part. The window's buffers take a new size at the first swap after it, which keeps nothing:
  // the frame before must be the second at this size.
  std::optional<CaPixelBox> part;
  if (changed && !redraw && !c.clock_driven && c.confined_change && screen_version(env) == c.confined_version &&
      size.width == c.composed_width && size.height == c.composed_height && c.same_size_frames >= 2 &&
      ui(env).interface_orientation(env) == c.composed_orientation && !ui(env).overlay_needs_redraw(env) &&
      c.eagl_textures.empty() && c.last_frame_texture != 0 && c.last_frame_width == size.width &&
      c.last_frame_height == size.height && !env_plain_engine(env) && host_window_keeps_frame(*window))
    part = confined_box(env, *c.confined_change, size.width, size.height);
  compose(env, part);
  return true;
}

// ---- textures from outside the tree ----

void ca_bind_renderbuffer_layer(Environment& env, uint32_t renderbuffer, GuestAddr layer) {
  auto& map = compositor_state(env).renderbuffer_layers;
  std::erase_if(map, [&](const auto& e) { return e.second == layer; });
  map[renderbuffer] = layer;
}

void ca_forget_gl_objects(Environment& env, std::span<const uint32_t> framebuffers,
                          std::span<const uint32_t> renderbuffers) {
  CompositorState& c = compositor_state(env);
  auto among = [](std::span<const uint32_t> list, uint32_t name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  std::erase_if(c.renderbuffer_layers, [&](const auto& e) { return among(renderbuffers, e.first); });
  bool pending = false;
  for (const auto& [layer, e] : c.eagl_textures) pending |= e.pending_framebuffer != 0 && among(framebuffers, e.pending_framebuffer);
  if (!pending) return;
  HostGlFunctions& gl = require_gl(env);
  CaSavedGlState saved = ca_save_gl_state(gl);
  for (auto& [layer, e] : c.eagl_textures) {
    if (e.pending_framebuffer == 0 || !among(framebuffers, e.pending_framebuffer)) continue;
    copy_gl_picture(gl, e.pending_framebuffer, e);
    e.pending_framebuffer = 0;
  }
  ca_restore_gl_state(gl, saved);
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

// A picture in the window's byte order that meets the turned window pixel for pixel
// (`orientation` 2, 3 or 4): read, turned on the host into the window's rows top first, and
// blitted turned over into the window. The software renderer copies the read, the upload and
// that blit as memory, where it draws a turned quad pixel by pixel at several times the cost;
// strips of 32 columns keep each part in the cache between its read, turn and upload.
void draw_turned_picture(Environment& env, HostGlFunctions& gl, const CaEaglTexture& picture, uint32_t orientation,
                         uint32_t w, uint32_t h) {
  CompositorState& c = compositor_state(env);
  CaTurnedFrame& t = c.turned_frame;
  if (t.texture == 0) {
    GLuint names[2] = {};
    gl.GenFramebuffers(2, names);
    t.read_framebuffer = names[0];
    t.framebuffer = names[1];
    t.texture = gen_texture(env, gl);
    c.gl_objects_made += 2;
  }
  const uint32_t pw = picture.width, ph = picture.height;
  // Strips of picture columns (rows when upside down), each turned while it is in the cache and
  // uploaded as whole rows of the window's picture.
  const uint32_t strip = 32;
  t.picture.resize(size_t(strip) * std::max(pw, ph));
  t.rows.resize(t.picture.size());
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, t.texture);
  if (t.width != w || t.height != h) {
    gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(kHostGlBgra), GLsizei(w), GLsizei(h), 0, kHostGlBgra, GL_UNSIGNED_BYTE,
                  nullptr);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    t.width = w;
    t.height = h;
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.read_framebuffer);
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
  GLint pack = 4;
  gl.GetIntegerv(GL_PACK_ALIGNMENT, &pack);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);  // put back with the rest of the saved state
  const bool by_rows = orientation == 2;
  const uint32_t length = by_rows ? ph : pw;
  for (uint32_t at = 0; at < length; at += strip) {
    const uint32_t n = std::min(strip, length - at);
    const uint32_t sw = by_rows ? pw : n, sh = by_rows ? n : ph;
    gl.ReadPixels(by_rows ? 0 : GLint(at), by_rows ? GLint(at) : 0, GLsizei(sw), GLsizei(sh), kHostGlBgra,
                  GL_UNSIGNED_BYTE, t.picture.data());
    ca_turn_picture({t.picture.data(), size_t(sw) * sh}, sw, sh, orientation, {t.rows.data(), size_t(sw) * sh});
    // The window's rows these are: the strip's own (2), its columns (4), or its columns counted
    // from the right (3).
    const uint32_t row = orientation == 3 ? pw - at - n : at;
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, GLint(row), GLsizei(w), GLsizei(n), kHostGlBgra, GL_UNSIGNED_BYTE,
                     t.rows.data());
  }
  gl.PixelStorei(GL_PACK_ALIGNMENT, pack);
  // The picture stays the renderbuffer's alone: its texture is not held by the framebuffer.
  gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  ++c.texture_uploads;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
  gl.BlitFramebuffer(0, 0, GLint(w), GLint(h), 0, GLint(h), GLint(w), 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Whether a picture of pw × ph pixels meets a window of w × h turned by `orientation` pixel for
// pixel (upside down or a landscape; upright is a plain blit).
bool meets_turned_window(uint32_t orientation, uint32_t pw, uint32_t ph, uint32_t w, uint32_t h) {
  if (orientation == 2) return pw == w && ph == h;
  return (orientation == 3 || orientation == 4) && pw == h && ph == w;
}

// The frame of a GL picture that fills it, drawn into the window in one pass and nothing else (no
// clear, no frame copy), then the screenshot and the swap: a blit from `source` (the app's
// framebuffer, or the texture's) in portrait at the window's size; the picture turned on the host
// when `turn_on_host` and it meets the turned window pixel for pixel; one quad of the layer's
// texture otherwise.
void compose_gl_picture(Environment& env, uint32_t source, const CaEaglTexture& picture, bool window_order,
                        bool turn_on_host) {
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
  } else if (const uint32_t orientation = ui(env).interface_orientation(env);
             turn_on_host && meets_turned_window(orientation, picture.width, picture.height, w, h)) {
    draw_turned_picture(env, gl, picture, orientation, w, h);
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
  ca_screenshot_capture_frame(env);
  host_present(*ui(env).host_window(env));
  note_composed(env, version, w, h);
}

}  // namespace

uint64_t ca_display_slot(double seconds) { return seconds > 0 ? uint64_t(seconds * kDisplaySlotsPerSecond) : 0; }

std::optional<double> ca_present_due(Environment& env, uint32_t renderbuffer, double began) {
  const CompositorState& c = compositor_state(env);
  auto bound = c.renderbuffer_layers.find(renderbuffer);
  auto last = c.present_slots.find(bound == c.renderbuffer_layers.end() ? GuestAddr(0) : bound->second);
  const uint64_t slot = ca_display_slot(began);
  if (last == c.present_slots.end() || last->second < slot) return std::nullopt;
  return double(last->second + 1) / kDisplaySlotsPerSecond;
}

bool ca_present_eagl_renderbuffer(Environment& env, uint32_t rb, uint32_t fb, uint32_t w, uint32_t h,
                                  bool window_order, uint32_t picture_texture) {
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
  // A picture that fills the portrait frame at the window's size goes straight into the window,
  // and one that fills it otherwise (turned, or at another size) is drawn from the texture over
  // the renderbuffer's own storage when it has one; the layer's texture takes the picture only
  // when a later frame draws the layer.
  bool straight = fills && ui(env).interface_orientation(env) == 1 && size.width == w && size.height == h;
  bool drawn_in_place = fills && !straight && picture_texture != 0;
  entry.pending_framebuffer = straight || drawn_in_place ? fb : 0;
  if (!entry.pending_framebuffer) copy_gl_picture(gl, fb, entry);
  c.eagl_textures[layer] = entry;
  if (drawn_in_place) {
    // Sampled as the layer's texture is (unit 0's binding is put back with the rest); a picture
    // that meets the window pixel for pixel, turned, takes the nearest texel, which is the one
    // filtering gives there, for a fraction of the renderer's work.
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, picture_texture);
    linear_clamp(gl);
    if (size.width == h && size.height == w) {
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
  }
  ca_restore_gl_state(gl, saved);
  c.last_present_time = env_monotonic_seconds(env);
  const uint64_t slot = ca_display_slot(c.last_present_time);
  c.present_slots[layer] = slot;
  note_screen_change(env);
  if (fills) {
    CaEaglTexture shown = entry;
    if (drawn_in_place) shown.texture = picture_texture;
    compose_gl_picture(env, straight ? fb : entry.framebuffer, shown, straight && window_order, drawn_in_place);
  } else if (c.present_composed_slot == slot && c.present_composed_layer != layer) {
    // Another layer's present composed this slot's frame: this picture shows in the next one.
    c.present_pending = true;
    return true;
  } else {
    ca_compose_frame(env);
  }
  c.present_composed_slot = slot;
  c.present_composed_layer = layer;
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
  if (object) c.present_slots.erase(object);
  if (auto e = take(c.eagl_textures, object)) {
    if (HostGlFunctions* gl = host_gl(env)) {
      GLuint t = e->texture, f = e->framebuffer;
      gl->DeleteTextures(1, &t);
      gl->DeleteFramebuffers(1, &f);
    }
  }
}

}  // namespace vh
