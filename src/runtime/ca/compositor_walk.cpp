#include "runtime/ca/compositor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

#include "host/gl_functions.h"
#include "runtime/core/env.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/image.h"
#include "runtime/objc/lifecycle.h"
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

constexpr uint32_t kMaxStandaloneDepth = 32;
constexpr uint32_t kMaxGradientPixels = 512;

// Content scale of drawn pictures: 2 on the iPhone screen, 1 on the iPad.
float screen_scale(const Environment& env) { return env.ipad ? 1.0f : 2.0f; }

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
  // CALayer's own drawInContext: only asks the delegate, which the second test below does.
  GuestAddr draw_sel = objc_intern_selector(env, "drawInContext:");
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), cls, draw_sel);
  bool self_draws = imp && imp != objc_cached_method_lookup(objc_runtime(env), objc_class_by_name(env, "CALayer"), draw_sel);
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

// A one-sided layer whose own transform turns its back to the viewer (a mirroring transform, as a
// half turn about the vertical axis flattens to) draws nothing of its own; its sublayers still draw.
bool shows_back(const CGAffineTransform& t, bool double_sided) { return !double_sided && t.a * t.d - t.b * t.c < 0; }

}  // namespace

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
  const CaLayerProperties* props = v.layer ? objc_record_peek<CaLayerProperties>(env, v.layer) : nullptr;
  const bool back = props && shows_back(v.transform, props->double_sided);
  if (!back) {
    draw_background(env, v, w, o);
    draw_view_contents(env, view, v, w, o);
    props = v.layer ? objc_record_peek<CaLayerProperties>(env, v.layer) : nullptr;
  }
  bool masks = false;
  if (props) {
    float border_width = props->border_width;
    GuestAddr border_color = props->border_color;
    masks = props->masks_to_bounds;
    if (!back) ca_draw_border(env, w, v.bounds, border_width, border_color, o);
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
  if (!shows_back(p.transform, p.double_sided)) {
    if (const CgColorValue* c = plain_color(env, p.background_color); c && c->a > 0)
      draw_color(env, w, b, c->r, c->g, c->b, c->a * o);
    if (p.gradient.present) draw_gradient(env, layer, p, w, o, clip);
    draw_layer_contents(env, layer, p, w, o, clip);
    ca_draw_border(env, w, b, p.border_width, p.border_color, o);
  }
  if (p.masks_to_bounds) clip = narrowed_clip(ca_screen(env), w, b, fw, fh, clip);
  for (const CaSublayerEntry& e : sorted_sublayers(env, layer)) {
    CaClipRect copy = clip;
    ca_draw_sublayers(env, e.layer, w, o, copy, fw, fh, depth + 1);
  }
}

}  // namespace vh
