#include "runtime/cg/pattern.h"

#include <algorithm>
#include <cmath>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/context.h"
#include "runtime/cg/type_ids.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// A cell's tile is at most this many device pixels a side: the host bitmap follows the app's
// steps and matrix only this far.
constexpr uint32_t kMaxTileSide = 2048;

// NULL without callbacks; the cell, matrix, steps and callbacks are kept as given.
GuestAddr CGPatternCreate(Environment& env, GuestAddr info, CGRect bounds, CGAffineTransform matrix, float x_step,
                          float y_step, uint32_t tiling, bool colored, GuestAddr callbacks) {
  if (!callbacks) return 0;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(callbacks, 12);
  CgPatternState s;
  s.info = info, s.draw = mem.read_u32(callbacks + 4), s.release_info = mem.read_u32(callbacks + 8);
  s.bounds = bounds, s.matrix = matrix, s.x_step = x_step, s.y_step = y_step, s.tiling = tiling;
  s.colored = colored;
  GuestAddr p = objc_alloc_instance(env, objc_class_by_name(env, "CGPattern"));
  objc_host_object_insert_cgpattern(objc_runtime(env), p, std::move(s));
  return p;
}

void CGPattern_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (const CgPatternState* s = objc_host_object_get_cgpattern(objc_runtime(env), self))
    if (GuestAddr release = s->release_info) env_call_guest(env, release, {s->info});
  objc_free_object(env, self);
}

// The colour of a pattern paint's components: alpha alone for a coloured pattern, the base
// space's components and alpha for a stencil pattern (gray, RGB or CMYK by their count).
CgColorValue pattern_components(Environment& env, bool colored, uint32_t n, GuestAddr components) {
  if (!components) return {0, 0, 0, 1};
  const GuestMemory& mem = env_cpu(env).memory();
  if (colored || n == 0) return {0, 0, 0, mem.read_f32(components)};
  float c[5] = {0, 0, 0, 0, 1};
  uint32_t count = std::min<uint32_t>(n, 4) + 1;
  mem.check(components, count * 4);
  for (uint32_t i = 0; i < count; i++) c[i] = mem.read_f32(components + 4 * i);
  if (n == 1) return {c[0], c[0], c[0], c[1]};
  if (n == 4) return {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3]), c[4]};
  return {c[0], c[1], c[2], c[3]};
}

template <bool Fill>
void set_pattern(Environment& env, GuestAddr ctx, GuestAddr pattern, GuestAddr components) {
  cg_context_state(env, ctx);
  std::shared_ptr<const CgPatternPaint> paint = cg_pattern_paint(env, pattern);
  // The pattern's callback may have run: the state is looked up again.
  CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  bool colored = !paint || paint->colored;
  CgColorValue c = pattern_components(env, colored, Fill ? g.fill_components : g.stroke_components, components);
  // No paint (an id that is not a pattern, a cell of no area) paints nothing.
  if (!paint) c.a = 0;
  CgGraphicsState& again = cg_context_state(env, ctx).gstate();
  (Fill ? again.fill_color : again.stroke_color) = c;
  (Fill ? again.fill_pattern : again.stroke_pattern) = std::move(paint);
}
void CGContextSetFillPattern(Environment& env, GuestAddr ctx, GuestAddr pattern, GuestAddr components) {
  set_pattern<true>(env, ctx, pattern, components);
}
void CGContextSetStrokePattern(Environment& env, GuestAddr ctx, GuestAddr pattern, GuestAddr components) {
  set_pattern<false>(env, ctx, pattern, components);
}

// A CGColor that paints with the pattern: NULL for an id that is not a pattern.
GuestAddr CGColorCreateWithPattern(Environment& env, GuestAddr space, GuestAddr pattern, GuestAddr components) {
  const CgPatternState* p = objc_host_object_get_cgpattern(objc_runtime(env), pattern);
  if (!p) return 0;
  const CgColorSpaceState* s = objc_host_object_get_cgcolorspace(objc_runtime(env), space);
  CgColorValue value = pattern_components(env, p->colored, s ? s->components : 0, components);
  GuestAddr color = objc_alloc_instance(env, objc_class_by_name(env, "UIColor"));
  objc_host_object_insert_cgcolor_pattern(objc_runtime(env), color, CgColorPatternState{objc_retain(env, pattern), value});
  return color;
}
GuestAddr CGColorGetPattern(Environment& env, GuestAddr color) { return cg_color_pattern(env, color); }

// The cell drawn by the app into a bitmap of w × h device pixels whose CTM maps the cell's
// rectangle (origin, steps) onto it.
std::shared_ptr<const CgPatternTile> draw_tile(Environment& env, const CgPatternState& p, uint32_t w, uint32_t h) {
  auto tile = std::make_shared<CgPatternTile>();
  tile->width = w, tile->height = h;
  GuestAddr ctx = cg_bitmap_context_new(env, w, h);
  if (!ctx) return nullptr;
  float sx = float(w) / p.x_step, sy = float(h) / p.y_step;
  cg_context_state(env, ctx).gstate().ctm = {sx, 0, 0, sy, -p.bounds.origin.x * sx, -p.bounds.origin.y * sy};
  if (p.draw) env_call_guest(env, p.draw, {p.info, ctx});
  if (std::optional<CgPixels> px = cg_bitmap_context_pixels(env, ctx)) tile->rgba = std::move(px->rgba);
  objc_release(env, ctx);
  if (tile->rgba.size() != size_t(w) * h * 4) tile->rgba.assign(size_t(w) * h * 4, 0);
  return tile;
}

constexpr HostFunctionEntry kPatternFunctions[] = {
    {"_CGPatternGetTypeID", host_fn<&cg_type_id<kCgPatternTypeId>>, HostCallKind::leaf},
    {"_CGPatternCreate", host_fn<&CGPatternCreate>},
    {"_CGPatternRetain", &host_stub_retain_self},
    {"_CGPatternRelease", &host_stub_release},
    {"_CGContextSetFillPattern", host_fn<&CGContextSetFillPattern>},
    {"_CGContextSetStrokePattern", host_fn<&CGContextSetStrokePattern>},
    {"_CGColorCreateWithPattern", host_fn<&CGColorCreateWithPattern>},
    {"_CGColorGetPattern", host_fn<&CGColorGetPattern>, HostCallKind::leaf},
};

constexpr HostMethod kPatternMethods[] = {
    {"dealloc", host_fn<&CGPattern_dealloc>},
};
constexpr HostClassDescriptor kPatternClasses[] = {
    {"CGPattern", {}, kPatternMethods, "NSObject"},
};

}  // namespace

CgColorValue CgPatternPaint::color_at(uint32_t x, uint32_t y, const CgColorValue& paint) const {
  CGPoint p = cg_affine_apply(device_to_pattern, float(x) + 0.5f, float(y) + 0.5f);
  float u = (p.x - x0) / x_step, v = (p.y - y0) / y_step;
  u -= std::floor(u);
  v -= std::floor(v);
  uint32_t w = tile->width, h = tile->height;
  // NaN and the rounding of u or v to 1 land on the last column or row.
  uint32_t col = u >= 0 && u < 1 ? std::min(uint32_t(u * float(w)), w - 1) : w - 1;
  uint32_t row = v >= 0 && v < 1 ? std::min(uint32_t(v * float(h)), h - 1) : h - 1;
  const uint8_t* px = tile->rgba.data() + (size_t(h - 1 - row) * w + col) * 4;
  float a = float(px[3]) / 255.0f;
  if (!colored || px[3] == 0) return {paint.r, paint.g, paint.b, paint.a * a};
  return {float(px[0]) / float(px[3]), float(px[1]) / float(px[3]), float(px[2]) / float(px[3]), paint.a * a};
}

std::shared_ptr<const CgPatternPaint> cg_pattern_paint(Environment& env, GuestAddr pattern) {
  const CgPatternState* found = objc_host_object_get_cgpattern(objc_runtime(env), pattern);
  if (!found) return nullptr;
  CgPatternState p = *found;
  // Steps of no size (or none at all) abut the cells at the cell's own size.
  if (!(p.x_step > 0) || !std::isfinite(p.x_step)) p.x_step = p.bounds.size.width;
  if (!(p.y_step > 0) || !std::isfinite(p.y_step)) p.y_step = p.bounds.size.height;
  if (!(p.x_step > 0) || !(p.y_step > 0) || !std::isfinite(p.x_step) || !std::isfinite(p.y_step)) return nullptr;
  const CGAffineTransform& m = p.matrix;
  float det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) >= 1e-12f)) return nullptr;
  // The cell's device size along the matrix's axes, rounded up (a hair under a whole pixel stays).
  auto side = [](float cells) {
    float v = std::ceil(cells - 1e-3f);
    return !(v >= 1) ? 1u : v >= float(kMaxTileSide) ? kMaxTileSide : uint32_t(v);
  };
  uint32_t w = side(p.x_step * std::hypot(m.a, m.b)), h = side(p.y_step * std::hypot(m.c, m.d));
  auto key = std::make_pair(w, h);
  std::shared_ptr<const CgPatternTile> tile;
  bool cache = !env_plain_engine(env);
  if (auto it = p.tiles.find(key); cache && it != p.tiles.end()) tile = it->second;
  if (!tile) {
    tile = draw_tile(env, p, w, h);
    if (!tile) return nullptr;
    if (CgPatternState* again = objc_host_object_get_cgpattern(objc_runtime(env), pattern); again && cache)
      again->tiles[key] = tile;
  }
  auto paint = std::make_shared<CgPatternPaint>();
  paint->tile = std::move(tile);
  paint->device_to_pattern = cg_affine_invert(m);
  paint->x0 = p.bounds.origin.x, paint->y0 = p.bounds.origin.y;
  paint->x_step = p.x_step, paint->y_step = p.y_step;
  paint->colored = p.colored;
  return paint;
}

GuestAddr cg_color_pattern(Environment& env, GuestAddr color) {
  const CgColorPatternState* s = objc_host_object_get_cgcolor_pattern(objc_runtime(env), color);
  return s ? s->pattern : 0;
}

const CgColorValue* cg_color_pattern_value(Environment& env, GuestAddr color) {
  const CgColorPatternState* s = objc_host_object_get_cgcolor_pattern(objc_runtime(env), color);
  return s ? &s->value : nullptr;
}

void cg_color_pattern_release(Environment& env, GuestAddr color) {
  if (GuestAddr pattern = cg_color_pattern(env, color)) objc_release(env, pattern);
}

std::span<const HostFunctionEntry> cg_pattern_functions() { return kPatternFunctions; }
std::span<const HostClassDescriptor> cg_pattern_classes() { return kPatternClasses; }

}  // namespace vh
