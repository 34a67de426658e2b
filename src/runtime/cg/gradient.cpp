/*
 * Answers the guest's shadow, blend-mode and gradient calls. The setters write straight into the
 * context's graphics state, while the create functions gather colour stops, give them locations,
 * sort them and attach them to a new guest object. Both draw calls pack their geometry into a
 * CgGradientParameter and reach one painter. For each pixel it maps the centre back to user space,
 * asks the axial or radial solver for the position s, looks up the colour between stops and blends
 * it. The lookup relies on the stops being sorted and not empty.
 */
#include "runtime/cg/gradient.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/context.h"
#include "runtime/foundation/array.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/cg/type_ids.h"

namespace vh {

namespace {

// Hands out a reference, so the setters below change the context's state in place.
CgGraphicsState& gstate(Environment& env, GuestAddr ctx) { return cg_context_state(env, ctx).gstate(); }

float non_negative(float v) { return v > 0 ? v : 0.0f; }  // NaN gives 0

// With no colour given, the shadow is black at one third alpha.
void CGContextSetShadow(Environment& env, GuestAddr ctx, CGSize offset, float blur) {
  gstate(env, ctx).shadow = CgShadow{offset.width, offset.height, non_negative(blur), {0, 0, 0, 1.0f / 3.0f}};
}

// A null colour removes the shadow. An object that is not a colour still sets one, but fully
// transparent.
void CGContextSetShadowWithColor(Environment& env, GuestAddr ctx, CGSize offset, float blur, GuestAddr color) {
  CgGraphicsState& g = gstate(env, ctx);
  if (!color) {
    g.shadow.reset();
    return;
  }
  const CgColorValue* v = cg_color_value(env, color);
  g.shadow = CgShadow{offset.width, offset.height, non_negative(blur), v ? *v : CgColorValue{0, 0, 0, 0}};
}

// Mode 0 needs nothing stored; any other mode ends the emulation with a message.
void CGContextSetBlendMode(Environment& env, GuestAddr ctx, int32_t mode) {
  cg_context_state(env, ctx);
  if (mode != 0)
    env_guest_crash(env, "CGContextSetBlendMode: blend mode " + std::to_string(mode) +
                             " is not implemented yet (only kCGBlendModeNormal)");
}

// The IEEE 754 total order as an unsigned key: -NaN < -inf < … < -0 < +0 < … < +inf < +NaN.
uint32_t total_order_key(float v) {
  uint32_t bits = std::bit_cast<uint32_t>(v);
  // Inverting a negative value reverses its order and clears the top bit, while a positive one
  // gets the top bit set and so sorts above. For example -0 becomes 0x7FFFFFFF and +0 becomes
  // 0x80000000.
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Shared end of both create functions: it overwrites the 0 locations they put in the stops, either
// from the guest's array or by even spacing.
GuestAddr new_gradient(Environment& env, std::vector<CgGradientStop> stops, GuestAddr locations) {
  const GuestMemory& mem = env_cpu(env).memory();
  size_t n = stops.size();
  if (locations && n) {
    // The full n × 4 bytes are checked once, so the loop can read through the host pointer.
    const uint8_t* src = mem.check(locations, uint64_t(n) * 4);
    for (size_t i = 0; i < n; i++) std::memcpy(&stops[i].location, src + 4 * i, 4);
  } else {
    // Three stops get 0, 0.5 and 1. A lone stop gets 0, as n - 1 would make the divisor zero.
    for (size_t i = 0; i < n; i++) stops[i].location = n < 2 ? 0.0f : float(i) / float(n - 1);
  }
  // Stable, so stops sharing a location keep the guest's order, which decides the colour on each
  // side of a hard edge. Plain float comparison would not give NaN a consistent place, and the
  // sort needs one.
  std::stable_sort(stops.begin(), stops.end(), [](const CgGradientStop& a, const CgGradientStop& b) {
    return total_order_key(a.location) < total_order_key(b.location);
  });
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "CGGradient"));
  objc_host_object_insert_cggradient(objc_runtime(env), obj, CgGradientState{std::move(stops)});
  return obj;
}

GuestAddr CGGradientCreateWithColorComponents(Environment& env, GuestAddr space, GuestAddr components,
                                              GuestAddr locations, uint32_t count) {
  uint32_t n = cg_color_space_components(env, space);
  std::vector<CgGradientStop> stops;
  // With a count of zero neither the component pointer nor the kind of colour space matters: the
  // gradient has no stops and paints nothing.
  if (count) {
    if (n != 1 && n != 3)
      env_guest_crash(env, "CGGradientCreateWithColorComponents with a " + std::to_string(n) +
                               "-component color space is not implemented yet");
    // Each stop is its colour components plus alpha: 8 bytes for grey, 16 for RGB. The 64-bit
    // product keeps a large count from wrapping past the memory check.
    uint64_t stride = uint64_t(n + 1) * 4;
    const uint8_t* src = env_cpu(env).memory().check(components, uint64_t(count) * stride);
    stops.resize(count);
    for (uint32_t i = 0; i < count; i++) {
      // Four floats are enough because n is 1 or 3 here, so stride never exceeds 16 bytes.
      float v[4];
      std::memcpy(v, src + i * stride, stride);
      // Grey is spread over r, g and b, with the second float as alpha.
      stops[i] = n == 1 ? CgGradientStop{0, v[0], v[0], v[0], v[1]} : CgGradientStop{0, v[0], v[1], v[2], v[3]};
    }
  }
  return new_gradient(env, std::move(stops), locations);
}

// The space is ignored; an element that is not a CGColor gives a transparent stop.
GuestAddr CGGradientCreateWithColors(Environment& env, GuestAddr, GuestAddr colors, GuestAddr locations) {
  std::vector<CgGradientStop> stops;
  // One stop is made per array element, so a locations array must hold that many floats.
  for (GuestAddr color : ns_array_to_vec(env, colors)) {
    const CgColorValue* v = cg_color_value(env, color);
    CgColorValue c = v ? *v : CgColorValue{0, 0, 0, 0};
    stops.push_back({0, c.r, c.g, c.b, c.a});
  }
  return new_gradient(env, std::move(stops), locations);
}

// An axial gradient has no circles, so both radii are passed as 0.
void CGContextDrawLinearGradient(Environment& env, GuestAddr ctx, GuestAddr gradient, CGPoint start, CGPoint end,
                                 uint32_t options) {
  cg_fill_gradient(env, ctx, gradient, {CgGradientParameter::Kind::Axial, start, end, 0, 0, options});
}
void CGContextDrawRadialGradient(Environment& env, GuestAddr ctx, GuestAddr gradient, CGPoint start, float r0,
                                 CGPoint end, float r1, uint32_t options) {
  cg_fill_gradient(env, ctx, gradient, {CgGradientParameter::Kind::Radial, start, end, r0, r1, options});
}

// The stops hold plain colour values, not guest objects, so there are no references to release
// first.
void CGGradient_dealloc(Environment& env, GuestAddr self, GuestAddr) { objc_free_object(env, self); }

// The ends 0 and 1 themselves need no option bit. Beyond them s is passed on as computed, and
// cg_gradient_color clamps it.
bool extend_allows(uint32_t options, float s) {
  if (s < 0) return options & 1;
  if (s > 1) return options & 2;
  return true;
}

constexpr HostFunctionEntry kGradientFunctions[] = {
    {"_CGGradientGetTypeID", host_fn<&cg_type_id<kCgGradientTypeId>>, HostCallKind::leaf},
    {"_CGContextSetShadow", host_fn<&CGContextSetShadow>},
    {"_CGContextSetShadowWithColor", host_fn<&CGContextSetShadowWithColor>},
    {"_CGContextSetBlendMode", host_fn<&CGContextSetBlendMode>},
    {"_CGGradientCreateWithColorComponents", host_fn<&CGGradientCreateWithColorComponents>},
    {"_CGGradientCreateWithColors", host_fn<&CGGradientCreateWithColors>},
    {"_CGContextDrawLinearGradient", host_fn<&CGContextDrawLinearGradient>},
    {"_CGContextDrawRadialGradient", host_fn<&CGContextDrawRadialGradient>},
    {"_CGGradientRelease", &host_stub_release},
    {"_CGGradientRetain", &host_stub_retain_self},
};

constexpr HostMethod kGradientMethods[] = {
    {"dealloc", host_fn<&CGGradient_dealloc>},
};

constexpr HostClassDescriptor kGradientClasses[] = {
    {"CGGradient", {}, kGradientMethods, "NSObject"},
};

}  // namespace

// Projects the point onto the axis and divides by the squared length. From (0,0) to (10,0), the
// point (5,7) gives 50 / 100 = 0.5; its distance from the axis does not matter.
bool cg_gradient_axial_parameter(const CgGradientParameter& g, CGPoint p, float& s) {
  float dx = g.end.x - g.start.x, dy = g.end.y - g.start.y;
  float dd = dx * dx + dy * dy;
  // Start and end at the same place, or a NaN in the axis, draws nothing and leaves s unset.
  if (!(dd > 0)) return false;
  s = (dx * (p.x - g.start.x) + dy * (p.y - g.start.y)) / dd;
  return extend_allows(g.options, s);
}

// Finds the circle through p in the family whose centre and radius move linearly from start to
// end. Setting the distance from p to the centre equal to r0 + s·dr gives a·s² - 2b·s + cq = 0.
// With a shared centre, radii 0 and 10 and a point 5 away, a is -100, b is 0 and cq is 25, so the
// roots are -0.5 and 0.5, and 0.5 is used.
bool cg_gradient_radial_parameter(const CgGradientParameter& g, CGPoint p, float& s) {
  float dcx = g.end.x - g.start.x, dcy = g.end.y - g.start.y;
  float r0 = g.start_radius, dr = g.end_radius - g.start_radius;
  float a = dcx * dcx + dcy * dcy - dr * dr;
  float qx = p.x - g.start.x, qy = p.y - g.start.y;
  float cq = qx * qx + qy * qy - r0 * r0;
  float b = r0 * dr + (dcx * qx + dcy * qy);
  // When the centres lie as far apart as the radii differ, the square term vanishes and dividing
  // by a would blow up. The linear equation left gives s directly, unless b vanishes too.
  if (std::fabs(a) < 1e-6f) {
    if (std::fabs(b) < 1e-6f) return false;
    s = cq / (2 * b);
  } else {
    float disc = b * b - a * cq;
    // No real root means that no circle of the family passes through the point.
    if (disc < 0) return false;
    float root = std::sqrt(disc);
    float s1 = (b + root) / a, s2 = (b - root) / a;
    // The larger s wins because later circles cover earlier ones; the smaller is tried only when
    // the larger would need a negative radius. A negative a swaps the size order of s1 and s2,
    // hence max and min.
    s = std::max(s1, s2);
    if (r0 + dr * s < 0) {
      s = std::min(s1, s2);
      if (r0 + dr * s < 0) return false;
    }
  }
  return extend_allows(g.options, s);
}

CgColorValue cg_gradient_color(std::span<const CgGradientStop> stops, float s) {
  float t = std::clamp(s, 0.0f, 1.0f);
  auto color = [](const CgGradientStop& st) { return CgColorValue{st.r, st.g, st.b, st.a}; };
  if (t <= stops[0].location || stops.size() == 1) return color(stops[0]);
  for (size_t k = 1; k < stops.size(); k++) {
    const CgGradientStop &lo = stops[k - 1], &hi = stops[k];
    // Written as a negated test so that a stop whose location is NaN is passed over.
    if (!(t <= hi.location)) continue;
    // Stops at 0.2 and 0.6 with t 0.3 give f = 0.25. The guard avoids dividing by zero or by a NaN
    // gap, taking the upper stop's colour instead.
    float f = hi.location > lo.location ? (t - lo.location) / (hi.location - lo.location) : 1.0f;
    return {lo.r + (hi.r - lo.r) * f, lo.g + (hi.g - lo.g) * f, lo.b + (hi.b - lo.b) * f, lo.a + (hi.a - lo.a) * f};
  }
  return color(stops.back());
}

void cg_fill_gradient(Environment& env, GuestAddr ctx, GuestAddr gradient, const CgGradientParameter& parameter) {
  const CgGradientState* gs = objc_host_object_get_cggradient(objc_runtime(env), gradient);
  if (!gs) return;
  // Painting runs on its own copy, so it holds no reference into the object's record meanwhile.
  std::vector<CgGradientStop> stops = gs->stops;
  cg_fill_gradient_stops(env, ctx, stops, parameter);
}

void cg_fill_gradient_stops(Environment& env, GuestAddr ctx, std::span<const CgGradientStop> stops,
                            const CgGradientParameter& parameter) {
  CgDrawTarget t = cg_draw_target(env, ctx);
  // The empty check has to come before the loop, since cg_gradient_color reads stops[0]
  // unconditionally.
  if (stops.empty() || t.width == 0 || t.height == 0) return;
  const CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  const CGAffineTransform m = g.ctm;
  float alpha = g.alpha;
  float det = m.a * m.d - m.b * m.c;
  // A transform that flattens the plane has no inverse, so pixels cannot be mapped back to user
  // space.
  if (std::fabs(det) < 1e-12f) return;
  const GuestMemory& mem = env_cpu(env).memory();
  CgPixelLayout layout = cg_pixel_layout(t);
  bool radial = parameter.kind == CgGradientParameter::Kind::Radial;
  uint32_t bpp = layout.bytes_per_pixel;
  for (uint32_t y = 0; y < t.height; y++) {
    uint8_t* px = cg_target_row(mem, t, layout, 0, y, t.width);
    // The clip mask holds one byte per pixel, in rows of the target's width: 0 hides a pixel and
    // 255 shows it in full.
    const uint8_t* clip = t.clip ? t.clip->bytes.data() + size_t(y) * t.width : nullptr;
    float dy = float(y) + 0.5f - m.ty;
    for (uint32_t x = 0; x < t.width; x++, px += bpp) {
      // Skipping is harmless to px, because the loop header advances it on each pass.
      if (clip && clip[x] == 0) continue;
      float dx = float(x) + 0.5f - m.tx;
      // Applies the inverse of the transform to the pixel centre, with the translation already
      // taken off. With a 2, d -2, b and c 0, tx 0 and ty 100, pixel (10,20) gives dx 10.5, dy
      // -79.5 and det -4, so the point is (5.25, 39.75).
      CGPoint p = {(m.d * dx - m.c * dy) / det, (m.a * dy - m.b * dx) / det};
      float s;
      if (!(radial ? cg_gradient_radial_parameter(parameter, p, s) : cg_gradient_axial_parameter(parameter, p, s)))
        continue;
      CgColorValue c = cg_gradient_color(stops, s);
      // The context's global alpha scales the gradient's own alpha, so half of each leaves a
      // quarter.
      c.a *= alpha;
      float k = clip ? float(clip[x]) / 255.0f : 1.0f;
      float cover = std::clamp(1.0f * c.a * k, 0.0f, 1.0f);
      if (cover > 0) cg_blend_bytes(px, layout, CgPaint(c), cover);
    }
  }
}

std::span<const HostFunctionEntry> cg_gradient_functions() { return kGradientFunctions; }
std::span<const HostClassDescriptor> cg_gradient_classes() { return kGradientClasses; }

}  // namespace vh
