// -[CALayer renderInContext:]: the layer and its sublayers drawn into the app's context in the
// layer's own coordinates, with the context's drawing operations: what the compositor shows of
// each layer (background, gradient, image contents or drawn content, border), each sublayer
// placed by its geometry, opacity taken into the painting alpha, masksToBounds and clipsToBounds
// as clips.
#include "runtime/ca/layer.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "runtime/abi/adapter.h"
#include "runtime/ca/layer_state.h"
#include "runtime/ca/records/layer.h"
#include "runtime/ca/view_source.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/image.h"
#include "runtime/cg/paint.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {
namespace layer_render {

constexpr uint32_t kMaxRenderDepth = 64;
constexpr uint32_t kMaxGradientSide = 512;

CgSubpath device_rect(const CGAffineTransform& ctm, const CGRect& r, bool closed) {
  float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  CgSubpath out = {cg_affine_apply(ctm, x0, y0), cg_affine_apply(ctm, x1, y0), cg_affine_apply(ctm, x1, y1),
                   cg_affine_apply(ctm, x0, y1)};
  if (closed) out.push_back(out.front());
  return out;
}

// The context's state stack back to the given depth, however the drawing code left it.
void restore_to(Environment& env, GuestAddr ctx, size_t depth) {
  CgContextState& st = cg_context_state(env, ctx);
  if (st.gstates.size() > depth) st.gstates.resize(depth);
  while (st.gstates.size() < depth) st.gstates.push_back(st.gstate());
}
size_t save(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  size_t depth = st.gstates.size();
  st.gstates.push_back(st.gstate());
  return depth;
}

// An image drawn upright into the rectangle of the layer's (y-down) coordinates.
void draw_upright(Environment& env, GuestAddr ctx, CGRect r, GuestAddr image) {
  size_t depth = save(env, ctx);
  CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  g.ctm = cg_affine_concat(CGAffineTransform{1, 0, 0, -1, 0, 2 * r.origin.y + r.size.height}, g.ctm);
  cg_draw_image(env, ctx, r, image);
  restore_to(env, ctx, depth);
}

void draw_gradient(Environment& env, GuestAddr ctx, const CaLayerProperties& p) {
  auto side = [](float v) { return uint32_t(std::clamp(v, 1.0f, float(kMaxGradientSide))); };
  uint32_t w = side(p.bounds.size.width), h = side(p.bounds.size.height);
  std::optional<std::vector<uint8_t>> px = ca_gradient_rasterise(env, p.gradient, w, h);
  if (!px) return;
  // The rasteriser's bytes are premultiplied; images hold straight alpha.
  for (size_t i = 0; i + 3 < px->size(); i += 4)
    if (uint8_t a = (*px)[i + 3]; a != 0 && a != 255)
      for (size_t c = 0; c < 3; c++) (*px)[i + c] = uint8_t(std::min(255u, (uint32_t((*px)[i + c]) * 255 + a / 2) / a));
  CgImageState img;
  img.width = w, img.height = h, img.has_alpha = true, img.pixels = std::move(*px);
  GuestAddr image = cg_image_new(env, std::move(img));
  if (!image) return;
  draw_upright(env, ctx, p.bounds, image);
  objc_release(env, image);
}

void draw_border(Environment& env, GuestAddr ctx, const CGRect& b, float width, GuestAddr color) {
  const CgColorValue* c = color ? cg_color_value(env, color) : nullptr;
  if (!c || !(width > 0)) return;
  size_t depth = save(env, ctx);
  CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  g.stroke_color = *c;
  g.line_width = width;
  float half = width / 2;
  CGRect inset{{b.origin.x + half, b.origin.y + half}, {b.size.width - width, b.size.height - width}};
  cg_stroke_polylines(env, ctx, {device_rect(g.ctm, inset, true)});
  restore_to(env, ctx, depth);
}

// What the layer shows of its own: a view's drawRect: or image, a standalone layer's drawInContext:.
void draw_content(Environment& env, GuestAddr layer, GuestAddr ctx, const CGRect& b) {
  const CaLayerState* ls = objc_host_object_get_calayer(objc_runtime(env), layer);
  GuestAddr view = ls ? ls->owner_view : 0;
  GuestAddr contents = ls ? ls->contents : 0;
  const CaViewSource& ui = ca_view_source(env);
  if (view && ui.displayed_image)
    if (GuestAddr shown = ui.displayed_image(env, view); shown && ui.image_lookup)
      if (auto found = ui.image_lookup(env, shown)) contents = found->first;
  if (contents && objc_host_object_get_cgimage(objc_runtime(env), contents)) {
    draw_upright(env, ctx, b, contents);
    return;
  }
  if (!view) {
    objc_send_named(env, layer, "drawInContext:", {ctx});
    return;
  }
  GuestAddr sel = objc_intern_selector(env, "drawRect:");
  std::optional<GuestAddr> imp = objc_cached_method_lookup(objc_runtime(env), env_memory(env).read_u32(view), sel);
  std::optional<GuestAddr> plain = objc_cached_method_lookup(objc_runtime(env), objc_class_by_name(env, "UIView"), sel);
  if (!imp || *imp == 0 || imp == plain || !ui.push_graphics_context) return;
  ui.push_graphics_context(env, ctx);
  objc_send_message(env, view, sel,
                    {std::bit_cast<uint32_t>(b.origin.x), std::bit_cast<uint32_t>(b.origin.y),
                     std::bit_cast<uint32_t>(b.size.width), std::bit_cast<uint32_t>(b.size.height)});
  ui.pop_graphics_context(env, ctx);
}

void render(Environment& env, GuestAddr layer, GuestAddr ctx, uint32_t depth) {
  if (!layer || depth > kMaxRenderDepth) return;
  CaLayerGeometry geo = ca_layer_geometry(env, layer);
  if (geo.hidden || !(geo.opacity > 0)) return;
  size_t saved = save(env, ctx);
  cg_context_state(env, ctx).gstate().alpha *= std::min(geo.opacity, 1.0f);
  const CGRect b = geo.bounds;
  GuestAddr background = objc_send_named(env, layer, "backgroundColor", {});
  if (const CgColorValue* c = background ? cg_color_value(env, background) : nullptr; c && c->a > 0)
    cg_fill_rect_rgba(env, ctx, b, *c);
  CaLayerProperties p;
  if (const CaLayerProperties* r = objc_record_peek<CaLayerProperties>(env, layer)) p = *r;
  if (p.gradient.present == 1) draw_gradient(env, ctx, p);
  {
    size_t inner = save(env, ctx);
    draw_content(env, layer, ctx, b);
    restore_to(env, ctx, inner);
  }
  draw_border(env, ctx, b, p.border_width, p.border_color);

  bool clips = p.masks_to_bounds;
  const CaLayerState* ls = objc_host_object_get_calayer(objc_runtime(env), layer);
  if (ls && ls->owner_view)
    if (const UiViewState* v = objc_host_object_get_uiview(objc_runtime(env), ls->owner_view)) clips |= v->clips_to_bounds;
  if (clips) {
    CgContextState& st = cg_context_state(env, ctx);
    cg_clip_polylines(env, ctx, {device_rect(st.gstate().ctm, b, false)});
  }
  std::vector<GuestAddr> subs = ca_layer_sublayer_list(env, layer);
  for (GuestAddr sub : subs) objc_retain(env, sub);  // drawing code may change the tree
  for (GuestAddr sub : subs) {
    size_t at = save(env, ctx);
    CgGraphicsState& g = cg_context_state(env, ctx).gstate();
    g.ctm = cg_affine_concat(ca_layer_to_superlayer(ca_layer_geometry(env, sub)), g.ctm);
    render(env, sub, ctx, depth + 1);
    restore_to(env, ctx, at);
  }
  for (GuestAddr sub : subs) objc_release(env, sub);
  restore_to(env, ctx, saved);
}

void CALayer_renderInContext(Environment& env, GuestAddr self, GuestAddr, GuestAddr ctx) {
  if (!ctx || !objc_host_object_get_cgcontext(objc_runtime(env), ctx)) return;
  render(env, self, ctx, 0);
}

constexpr HostMethod kLayerRenderMethods[] = {
    {"renderInContext:", host_fn<&CALayer_renderInContext>},
};
constexpr HostCategoryDescriptor kLayerRenderCategories[] = {
    {"CALayer", {}, kLayerRenderMethods},
};

}  // namespace layer_render
}  // namespace

std::span<const HostCategoryDescriptor> ca_layer_render_categories() { return layer_render::kLayerRenderCategories; }

}  // namespace vh
