// UIBezierPath: a CGPath object it owns, plus the drawing properties. Curves and arcs are
// flattened into line segments when they are added, so every query works on stored points.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/path.h"
#include "runtime/cg/context.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/raster.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/uikit/exports.h"
#include "runtime/uikit/bezier_path.h"

namespace vh {

namespace {

UiBezierPathState* peek(Environment& env, GuestAddr obj) {
  return objc_host_object_get_uibezierpath(objc_runtime(env), obj);
}
// The receiver's state, made with a new empty CGPath when it has none.
UiBezierPathState& state(Environment& env, GuestAddr obj) {
  if (UiBezierPathState* s = peek(env, obj)) return *s;
  UiBezierPathState fresh;
  fresh.path = cg_path_new(env);
  return objc_host_object_insert_uibezierpath(objc_runtime(env), obj, std::move(fresh));
}
CgPathState& geometry(Environment& env, GuestAddr obj) { return cg_path_state(env, state(env, obj).path); }

GuestAddr alloc_path(Environment& env, GuestAddr cls) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  state(env, obj);
  return obj;
}

// Angles of the rounded corners, as the 32-bit floats the corners use.
constexpr float kMinusHalfPi = -1.5707964f, kHalfPi = 1.5707964f, kPi = 3.1415927f, kThreeHalvesPi = 4.712389f;

void add_arc(Environment& env, GuestAddr obj, float cx, float cy, float r, float start, float end, bool clockwise) {
  // The app's clockwise runs clockwise on the y-down screen: Core Graphics' other direction.
  cg_path_add_arc(env, state(env, obj).path, cx, cy, r, start, end, !clockwise);
}

void close_subpath(CgPathState& g) {
  if (g.subpaths.empty() || g.subpaths.back().empty()) return;
  CgSubpath& sub = g.subpaths.back();
  CGPoint first = sub.front(), last = sub.back();
  if (sub.size() >= 2 && !(last.x == first.x && last.y == first.y)) sub.push_back(first);
  g.has_current_point = true;
  g.current_point = first;
}

void add_rounded_rect(Environment& env, GuestAddr obj, CGRect rect, uint32_t corners, CGSize radii) {
  CGRect r = cg_rect_standardize(rect);
  float min_x = r.origin.x, min_y = r.origin.y, max_x = min_x + r.size.width, max_y = min_y + r.size.height;
  float radius = std::fmax(radii.width, radii.height);
  radius = std::fmin(radius, r.size.width / 2);
  radius = std::fmin(radius, r.size.height / 2);
  radius = std::fmax(radius, 0.0f);
  float tl = (corners & 1) ? radius : 0, tr = (corners & 2) ? radius : 0;
  float bl = (corners & 4) ? radius : 0, br = (corners & 8) ? radius : 0;
  GuestAddr path = state(env, obj).path;
  cg_path_move_to(env, path, min_x + tl, min_y);
  cg_path_line_to(cg_path_state(env, path), max_x - tr, min_y);
  if (tr > 0) cg_path_add_arc(env, path, max_x - tr, min_y + tr, tr, kMinusHalfPi, 0, false);
  cg_path_line_to(cg_path_state(env, path), max_x, max_y - br);
  if (br > 0) cg_path_add_arc(env, path, max_x - br, max_y - br, br, 0, kHalfPi, false);
  cg_path_line_to(cg_path_state(env, path), min_x + bl, max_y);
  if (bl > 0) cg_path_add_arc(env, path, min_x + bl, max_y - bl, bl, kHalfPi, kPi, false);
  cg_path_line_to(cg_path_state(env, path), min_x, min_y + tl);
  if (tl > 0) cg_path_add_arc(env, path, min_x + tl, min_y + tl, tl, kPi, kThreeHalvesPi, false);
  close_subpath(cg_path_state(env, path));
}

// ---- constructors ----

GuestAddr done(Environment& env, GuestAddr obj) { return objc_autorelease(env, obj); }

GuestAddr UIBezierPath_class_bezierPath(Environment& env, GuestAddr cls, GuestAddr) {
  return done(env, alloc_path(env, cls));
}
GuestAddr UIBezierPath_class_bezierPathWithRect(Environment& env, GuestAddr cls, GuestAddr, CGRect r) {
  GuestAddr obj = alloc_path(env, cls);
  cg_path_add_rect(env, state(env, obj).path, r);
  return done(env, obj);
}
GuestAddr UIBezierPath_class_bezierPathWithOvalInRect(Environment& env, GuestAddr cls, GuestAddr, CGRect r) {
  GuestAddr obj = alloc_path(env, cls);
  cg_path_add_ellipse(env, state(env, obj).path, r);
  return done(env, obj);
}
GuestAddr UIBezierPath_class_bezierPathWithRoundedRect_cornerRadius(Environment& env, GuestAddr cls, GuestAddr, CGRect r,
                                                                    float radius) {
  GuestAddr obj = alloc_path(env, cls);
  add_rounded_rect(env, obj, r, 15, CGSize{radius, radius});
  return done(env, obj);
}
GuestAddr UIBezierPath_class_bezierPathWithRoundedRect_byRoundingCorners(Environment& env, GuestAddr cls, GuestAddr,
                                                                         CGRect r, uint32_t corners, CGSize radii) {
  GuestAddr obj = alloc_path(env, cls);
  add_rounded_rect(env, obj, r, corners, radii);
  return done(env, obj);
}
GuestAddr UIBezierPath_class_bezierPathWithArc(Environment& env, GuestAddr cls, GuestAddr, CGPoint c, float radius,
                                               float start, float end, bool clockwise) {
  GuestAddr obj = alloc_path(env, cls);
  add_arc(env, obj, c.x, c.y, radius, start, end, clockwise);
  return done(env, obj);
}
GuestAddr UIBezierPath_class_bezierPathWithCGPath(Environment& env, GuestAddr cls, GuestAddr, GuestAddr cg) {
  cg_path_state(env, cg);  // anything but a CGPath is the invalid-path error
  GuestAddr obj = alloc_path(env, cls);
  cg_path_append_path(env, state(env, obj).path, cg, CGAffineTransform{});
  return done(env, obj);
}

// ---- building ----

void UIBezierPath_moveToPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  cg_path_move_to(env, state(env, self).path, p.x, p.y);
}
void UIBezierPath_addLineToPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  CgPathState& g = geometry(env, self);
  if (!g.has_current_point) env_guest_crash(env, "-[UIBezierPath addLineToPoint:] with no current point");
  cg_path_line_to(g, p.x, p.y);
}
void UIBezierPath_addArc(Environment& env, GuestAddr self, GuestAddr, CGPoint c, float radius, float start, float end,
                         bool clockwise) {
  add_arc(env, self, c.x, c.y, radius, start, end, clockwise);
}
void UIBezierPath_addQuadCurve(Environment& env, GuestAddr self, GuestAddr, CGPoint e, CGPoint c) {
  CgPathState& g = geometry(env, self);
  CGPoint p0 = g.has_current_point ? g.current_point : c;
  for (int i = 1; i <= 16; i++) {
    float t = float(i) * 0.0625f, u = 1 - t;
    cg_path_line_to(g, e.x * t * t + c.x * 2 * u * t + p0.x * u * u, e.y * t * t + c.y * 2 * u * t + p0.y * u * u);
  }
}
void UIBezierPath_addCurve(Environment& env, GuestAddr self, GuestAddr, CGPoint e, CGPoint c1, CGPoint c2) {
  CgPathState& g = geometry(env, self);
  CGPoint p0 = g.has_current_point ? g.current_point : c1;
  for (int i = 1; i <= 20; i++) {
    float t = float(i) / 20.0f, u = 1 - t;
    cg_path_line_to(g, e.x * t * t * t + c2.x * 3 * u * t * t + c1.x * 3 * u * u * t + p0.x * u * u * u,
                    e.y * t * t * t + c2.y * 3 * u * t * t + c1.y * 3 * u * u * t + p0.y * u * u * u);
  }
}
void UIBezierPath_closePath(Environment& env, GuestAddr self, GuestAddr) { close_subpath(geometry(env, self)); }
void UIBezierPath_removeAllPoints(Environment& env, GuestAddr self, GuestAddr) {
  CgPathState& g = geometry(env, self);
  g.subpaths.clear();
  g.has_current_point = false;
  g.current_point = {};
}
void UIBezierPath_appendPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  GuestAddr path = state(env, self).path;
  // Anything but a UIBezierPath with a path (nil included) has nothing to append.
  const UiBezierPathState* o = peek(env, other);
  if (!o || cg_path_state(env, o->path).subpaths.empty()) return;
  cg_path_append_path(env, path, o->path, CGAffineTransform{});
}
GuestAddr UIBezierPath_CGPath(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).path; }
void UIBezierPath_setCGPath(Environment& env, GuestAddr self, GuestAddr, GuestAddr cg) {
  state(env, self);
  GuestAddr made = cg ? cg_path_create_copy(env, cg) : cg_path_new(env);
  UiBezierPathState& s = state(env, self);
  GuestAddr old = s.path;
  s.path = made;
  objc_release(env, old);
}
void UIBezierPath_applyTransform(Environment& env, GuestAddr self, GuestAddr, CGAffineTransform t) {
  CgPathState& g = geometry(env, self);
  auto map = [&](CGPoint& p) { p = {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty}; };
  for (CgSubpath& sub : g.subpaths)
    for (CGPoint& p : sub) map(p);
  if (g.has_current_point) map(g.current_point);
}

// ---- queries ----

CGRect UIBezierPath_bounds(Environment& env, GuestAddr self, GuestAddr) {
  const CgPathState& g = geometry(env, self);
  constexpr float inf = std::numeric_limits<float>::infinity();
  float min_x = inf, min_y = inf, max_x = -inf, max_y = -inf;
  bool any = false;
  for (const CgSubpath& sub : g.subpaths)
    for (const CGPoint& p : sub) {
      any = true;
      if (!std::isnan(p.x)) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      if (!std::isnan(p.y)) min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
  if (!any) return {{inf, inf}, {0, 0}};
  return {{min_x, min_y}, {max_x - min_x, max_y - min_y}};
}
CGPoint UIBezierPath_currentPoint(Environment& env, GuestAddr self, GuestAddr) {
  const CgPathState& g = geometry(env, self);
  return g.has_current_point ? g.current_point : CGPoint{};
}
bool UIBezierPath_isEmpty(Environment& env, GuestAddr self, GuestAddr) { return geometry(env, self).subpaths.empty(); }
bool UIBezierPath_containsPoint(Environment& env, GuestAddr self, GuestAddr, CGPoint p) {
  const UiBezierPathState& s = state(env, self);
  return cg_path_contains_point(env, s.path, p.x, p.y, s.uses_even_odd_fill_rule);
}

// ---- drawing ----

CgFillRule fill_rule(const UiBezierPathState& s) {
  return s.uses_even_odd_fill_rule ? CgFillRule::EvenOdd : CgFillRule::NonZero;
}

// Only the normal blend mode is drawn; the check comes before the context test.
void require_normal_blend(Environment& env, uint32_t mode, std::string_view method) {
  if (mode != 0)
    env_guest_crash(env, "-[UIBezierPath " + std::string(method) + "] with blend mode " + std::to_string(int32_t(mode)) +
                             " is not implemented");
}

// Strokes the receiver's path, or its dashes when it has a dash pattern, in the context's stroke
// colour or the one given.
void stroke_path(Environment& env, GuestAddr ctx, const UiBezierPathState& s, const std::optional<CgColorValue>& colour) {
  if (s.line_dash.empty()) {
    cg_stroke_path_object(env, ctx, s.path, colour, s.line_width, s.line_join_style);
    return;
  }
  GuestAddr pieces = cg_path_new(env);
  cg_path_state(env, pieces).subpaths = cg_dash_subpaths(cg_path_state(env, s.path).subpaths, s.line_dash, s.line_dash_phase);
  cg_stroke_path_object(env, ctx, pieces, colour, s.line_width, s.line_join_style);
  objc_release(env, pieces);
}

void UIBezierPath_fill(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiBezierPathState& s = state(env, self);
  cg_fill_path_object(env, ctx, s.path, std::nullopt, fill_rule(s));
}
void UIBezierPath_fillWithBlendMode(Environment& env, GuestAddr self, GuestAddr, uint32_t mode, float alpha) {
  require_normal_blend(env, mode, "fillWithBlendMode:alpha:");
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiBezierPathState& s = state(env, self);
  CgColorValue colour = cg_context_state(env, ctx).gstate().fill_color;
  colour.a *= alpha;
  cg_fill_path_object(env, ctx, s.path, colour, fill_rule(s));
}
void UIBezierPath_stroke(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  stroke_path(env, ctx, state(env, self), std::nullopt);
}
// As stroke, in the context's stroke colour with its alpha multiplied by the argument.
void UIBezierPath_strokeWithBlendMode(Environment& env, GuestAddr self, GuestAddr, uint32_t mode, float alpha) {
  require_normal_blend(env, mode, "strokeWithBlendMode:alpha:");
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  CgColorValue colour = cg_context_state(env, ctx).gstate().stroke_color;
  colour.a *= alpha;
  stroke_path(env, ctx, state(env, self), colour);
}
void UIBezierPath_addClip(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr ctx = ui_graphics_current_context(env);
  if (!ctx) return;
  const UiBezierPathState& s = state(env, self);
  cg_clip_to_path_object(env, ctx, s.path, fill_rule(s));
}

void UIBezierPath_setUsesEvenOddFillRule(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  state(env, self).uses_even_odd_fill_rule = (flag & 0xFF) != 0;
}
bool UIBezierPath_usesEvenOddFillRule(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).uses_even_odd_fill_rule;
}

// The pattern is copied; a null pattern or a count of 0 gives a solid line again.
void UIBezierPath_setLineDash(Environment& env, GuestAddr self, GuestAddr, GuestAddr pattern, int32_t count,
                              float phase) {
  std::vector<float> lengths;
  if (pattern && count > 0) {
    const GuestMemory& mem = env_cpu(env).memory();
    mem.check(pattern, uint64_t(count) * 4);
    lengths.reserve(size_t(count));
    for (int32_t i = 0; i < count; i++) lengths.push_back(mem.read_f32(pattern + uint32_t(i) * 4));
  }
  UiBezierPathState& s = state(env, self);
  s.line_dash = std::move(lengths);
  s.line_dash_phase = phase;
}
// Each out-parameter may be null; the pattern buffer must hold as many lengths as the count gives.
void UIBezierPath_getLineDash(Environment& env, GuestAddr self, GuestAddr, GuestAddr pattern, GuestAddr count,
                              GuestAddr phase) {
  const UiBezierPathState s = state(env, self);
  GuestMemory& mem = env_cpu(env).memory();
  if (pattern && !s.line_dash.empty()) {
    mem.check_write(pattern, uint64_t(s.line_dash.size()) * 4);  // the whole pattern before any length
    for (size_t i = 0; i < s.line_dash.size(); i++) mem.write_f32(pattern + uint32_t(i) * 4, s.line_dash[i]);
  }
  if (count) {
    mem.write_u32(count, uint32_t(s.line_dash.size()));
  }
  if (phase) {
    mem.write_f32(phase, s.line_dash_phase);
  }
}

template <class T, T UiBezierPathState::*F>
T property_get(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).*F;
}
template <class T, T UiBezierPathState::*F>
void property_set(Environment& env, GuestAddr self, GuestAddr, T v) {
  state(env, self).*F = v;
}

// ---- copy and end ----

GuestAddr UIBezierPath_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  UiBezierPathState s = state(env, self);
  s.path = cg_path_create_copy(env, s.path);
  GuestAddr copy = objc_alloc_instance(env, env_cpu(env).memory().read_u32(self));
  objc_host_object_insert_uibezierpath(objc_runtime(env), copy, s);
  return copy;
}
// The same shape traced backwards: the subpaths in the other order, each from its end to its
// start; the current point is where the reversed path ends.
GuestAddr UIBezierPath_bezierPathByReversingPath(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr copy = UIBezierPath_copyWithZone(env, self, 0, 0);
  CgPathState& g = geometry(env, copy);
  std::reverse(g.subpaths.begin(), g.subpaths.end());
  for (CgSubpath& sub : g.subpaths) std::reverse(sub.begin(), sub.end());
  while (!g.subpaths.empty() && g.subpaths.back().empty()) g.subpaths.pop_back();
  g.has_current_point = !g.subpaths.empty();
  g.current_point = g.has_current_point ? g.subpaths.back().back() : CGPoint{};
  return objc_autorelease(env, copy);
}

// Keyed coding: the points as one data block (the number of subpaths, then each one's number of
// points and its x, y pairs, as little-endian 32-bit words) with the drawing properties.
void put_word(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(w >> (8 * i)));
}
GuestAddr coder_key(Environment& env, std::string_view key) { return ns_string_intern(env, key); }
void UIBezierPath_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  const UiBezierPathState s = state(env, self);
  const CgPathState& g = cg_path_state(env, s.path);
  std::vector<uint8_t> bytes;
  put_word(bytes, uint32_t(g.subpaths.size()));
  for (const CgSubpath& sub : g.subpaths) {
    put_word(bytes, uint32_t(sub.size()));
    for (const CGPoint& p : sub) {
      put_word(bytes, std::bit_cast<uint32_t>(p.x));
      put_word(bytes, std::bit_cast<uint32_t>(p.y));
    }
  }
  std::vector<uint8_t> dash;
  for (float d : s.line_dash) put_word(dash, std::bit_cast<uint32_t>(d));
  GuestAddr nsdata = objc_class_by_name(env, "NSData");
  GuestAddr points = objc_autorelease(env, ns_data_new_with_bytes(env, nsdata, bytes));
  GuestAddr dashes = objc_autorelease(env, ns_data_new_with_bytes(env, nsdata, dash));
  objc_send_named(env, coder, "encodeObject:forKey:", {points, coder_key(env, "UIBezierPathPoints")});
  objc_send_named(env, coder, "encodeObject:forKey:", {dashes, coder_key(env, "UIBezierPathLineDash")});
  const std::pair<std::string_view, float> floats[] = {{"UIBezierPathLineWidth", s.line_width},
                                                        {"UIBezierPathMiterLimit", s.miter_limit},
                                                        {"UIBezierPathFlatness", s.flatness},
                                                        {"UIBezierPathLineDashPhase", s.line_dash_phase}};
  for (const auto& [key, v] : floats)
    objc_send_named(env, coder, "encodeFloat:forKey:", {std::bit_cast<uint32_t>(v), coder_key(env, key)});
  const std::pair<std::string_view, uint32_t> ints[] = {{"UIBezierPathLineCapStyle", s.line_cap_style},
                                                         {"UIBezierPathLineJoinStyle", s.line_join_style},
                                                         {"UIBezierPathUsesEvenOddFillRule", s.uses_even_odd_fill_rule}};
  for (const auto& [key, v] : ints) objc_send_named(env, coder, "encodeInt:forKey:", {v, coder_key(env, key)});
}

// Reads what encodeWithCoder: wrote; a points block that ends early or claims more points than it
// holds gives the subpaths read whole before it.
GuestAddr UIBezierPath_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  auto object = [&](std::string_view key) {
    return objc_send_named(env, coder, "decodeObjectForKey:", {coder_key(env, key)});
  };
  auto number = [&](std::string_view key, float fallback) {
    if (!(objc_send_named(env, coder, "containsValueForKey:", {coder_key(env, key)}) & 0xFF)) return fallback;
    return std::bit_cast<float>(
        objc_send_message(env, coder, objc_intern_selector(env, "decodeFloatForKey:"), {coder_key(env, key)}).first);
  };
  auto integer = [&](std::string_view key) {
    return objc_send_named(env, coder, "decodeIntForKey:", {coder_key(env, key)});
  };
  GuestAddr points_obj = object("UIBezierPathPoints");
  GuestAddr dash_obj = object("UIBezierPathLineDash");
  const std::vector<uint8_t> points = points_obj ? ns_data_bytes(env, points_obj) : std::vector<uint8_t>{};
  const std::vector<uint8_t> dash = dash_obj ? ns_data_bytes(env, dash_obj) : std::vector<uint8_t>{};
  const float line_width = number("UIBezierPathLineWidth", 1.0f), miter = number("UIBezierPathMiterLimit", 10.0f);
  const float flatness = number("UIBezierPathFlatness", 0.6f), phase = number("UIBezierPathLineDashPhase", 0.0f);
  const uint32_t cap = integer("UIBezierPathLineCapStyle"), join = integer("UIBezierPathLineJoinStyle");
  const bool even_odd = integer("UIBezierPathUsesEvenOddFillRule") != 0;
  // Taken after the sends, which may run guest code.
  UiBezierPathState& kept = state(env, self);
  kept.line_width = line_width;
  kept.miter_limit = miter;
  kept.flatness = flatness;
  kept.line_dash_phase = phase;
  kept.line_cap_style = cap;
  kept.line_join_style = join;
  kept.uses_even_odd_fill_rule = even_odd;
  auto word = [](const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
  };
  kept.line_dash.clear();
  for (size_t at = 0; at + 4 <= dash.size(); at += 4) kept.line_dash.push_back(std::bit_cast<float>(word(dash, at)));
  CgPathState& g = cg_path_state(env, kept.path);
  g.subpaths.clear();
  size_t at = 4;
  const uint32_t count = points.size() >= 4 ? word(points, 0) : 0;
  for (uint32_t i = 0; i < count && at + 4 <= points.size(); i++) {
    const uint32_t n = word(points, at);
    if (n > (points.size() - at - 4) / 8) break;
    at += 4;
    CgSubpath sub;
    sub.reserve(n);
    for (uint32_t k = 0; k < n; k++, at += 8)
      sub.push_back({std::bit_cast<float>(word(points, at)), std::bit_cast<float>(word(points, at + 4))});
    g.subpaths.push_back(std::move(sub));
  }
  while (!g.subpaths.empty() && g.subpaths.back().empty()) g.subpaths.pop_back();
  g.has_current_point = !g.subpaths.empty();
  g.current_point = g.has_current_point ? g.subpaths.back().back() : CGPoint{};
  return self;
}

void UIBezierPath_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  if (UiBezierPathState* s = peek(env, self)) {
    GuestAddr path = s->path;
    s->path = 0;
    objc_release(env, path);
  }
  objc_free_object(env, self);
}

constexpr HostMethod kQuartzBezierClassMethods[] = {
    {"bezierPath", host_fn<&UIBezierPath_class_bezierPath>},
    {"bezierPathWithRect:", host_fn<&UIBezierPath_class_bezierPathWithRect>},
    {"bezierPathWithOvalInRect:", host_fn<&UIBezierPath_class_bezierPathWithOvalInRect>},
    {"bezierPathWithRoundedRect:cornerRadius:", host_fn<&UIBezierPath_class_bezierPathWithRoundedRect_cornerRadius>},
    {"bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:",
     host_fn<&UIBezierPath_class_bezierPathWithRoundedRect_byRoundingCorners>},
    {"bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:", host_fn<&UIBezierPath_class_bezierPathWithArc>},
    {"bezierPathWithCGPath:", host_fn<&UIBezierPath_class_bezierPathWithCGPath>},
};

// Every method that only builds or reads host records answers as a leaf call.
constexpr HostMethod kQuartzBezierInstanceMethods[] = {
    {"moveToPoint:", host_fn<&UIBezierPath_moveToPoint>, HostCallKind::leaf},
    {"addLineToPoint:", host_fn<&UIBezierPath_addLineToPoint>, HostCallKind::leaf},
    {"addArcWithCenter:radius:startAngle:endAngle:clockwise:", host_fn<&UIBezierPath_addArc>, HostCallKind::leaf},
    {"addCurveToPoint:controlPoint1:controlPoint2:", host_fn<&UIBezierPath_addCurve>, HostCallKind::leaf},
    {"addQuadCurveToPoint:controlPoint:", host_fn<&UIBezierPath_addQuadCurve>, HostCallKind::leaf},
    {"closePath", host_fn<&UIBezierPath_closePath>, HostCallKind::leaf},
    {"removeAllPoints", host_fn<&UIBezierPath_removeAllPoints>, HostCallKind::leaf},
    {"appendPath:", host_fn<&UIBezierPath_appendPath>, HostCallKind::leaf},
    {"CGPath", host_fn<&UIBezierPath_CGPath>, HostCallKind::leaf},
    {"setCGPath:", host_fn<&UIBezierPath_setCGPath>},
    {"applyTransform:", host_fn<&UIBezierPath_applyTransform>, HostCallKind::leaf},
    {"bounds", host_fn<&UIBezierPath_bounds>, HostCallKind::leaf},
    {"currentPoint", host_fn<&UIBezierPath_currentPoint>, HostCallKind::leaf},
    {"isEmpty", host_fn<&UIBezierPath_isEmpty>, HostCallKind::leaf},
    {"containsPoint:", host_fn<&UIBezierPath_containsPoint>, HostCallKind::leaf},
    {"fill", host_fn<&UIBezierPath_fill>},
    {"fillWithBlendMode:alpha:", host_fn<&UIBezierPath_fillWithBlendMode>},
    {"stroke", host_fn<&UIBezierPath_stroke>},
    {"addClip", host_fn<&UIBezierPath_addClip>},
    {"strokeWithBlendMode:alpha:", host_fn<&UIBezierPath_strokeWithBlendMode>},
    {"usesEvenOddFillRule", host_fn<&UIBezierPath_usesEvenOddFillRule>, HostCallKind::leaf},
    {"setUsesEvenOddFillRule:", host_fn<&UIBezierPath_setUsesEvenOddFillRule>, HostCallKind::leaf},
    {"setLineDash:count:phase:", host_fn<&UIBezierPath_setLineDash>, HostCallKind::leaf},
    {"getLineDash:count:phase:", host_fn<&UIBezierPath_getLineDash>, HostCallKind::leaf},
    {"lineWidth", host_fn<&property_get<float, &UiBezierPathState::line_width>>, HostCallKind::leaf},
    {"setLineWidth:", host_fn<&property_set<float, &UiBezierPathState::line_width>>, HostCallKind::leaf},
    {"lineCapStyle", host_fn<&property_get<uint32_t, &UiBezierPathState::line_cap_style>>, HostCallKind::leaf},
    {"setLineCapStyle:", host_fn<&property_set<uint32_t, &UiBezierPathState::line_cap_style>>, HostCallKind::leaf},
    {"lineJoinStyle", host_fn<&property_get<uint32_t, &UiBezierPathState::line_join_style>>, HostCallKind::leaf},
    {"setLineJoinStyle:", host_fn<&property_set<uint32_t, &UiBezierPathState::line_join_style>>, HostCallKind::leaf},
    {"miterLimit", host_fn<&property_get<float, &UiBezierPathState::miter_limit>>, HostCallKind::leaf},
    {"setMiterLimit:", host_fn<&property_set<float, &UiBezierPathState::miter_limit>>, HostCallKind::leaf},
    {"flatness", host_fn<&property_get<float, &UiBezierPathState::flatness>>, HostCallKind::leaf},
    {"setFlatness:", host_fn<&property_set<float, &UiBezierPathState::flatness>>, HostCallKind::leaf},
    {"copyWithZone:", host_fn<&UIBezierPath_copyWithZone>},
    {"bezierPathByReversingPath", host_fn<&UIBezierPath_bezierPathByReversingPath>},
    {"encodeWithCoder:", host_fn<&UIBezierPath_encodeWithCoder>},
    {"initWithCoder:", host_fn<&UIBezierPath_initWithCoder>},
    {"dealloc", host_fn<&UIBezierPath_dealloc>},
};

constexpr HostClassDescriptor kQuartzBezierClasses[] = {
    {"UIBezierPath", kQuartzBezierClassMethods, kQuartzBezierInstanceMethods, "NSObject"},
};

}  // namespace

std::span<const HostClassDescriptor> uikit_bezier_path_classes() { return kQuartzBezierClasses; }

}  // namespace vh
