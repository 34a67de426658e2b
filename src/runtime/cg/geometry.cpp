/*
 * Implements the app's rectangle, point, size and affine transform calls, and the constants that
 * go with them. The entry points leave their Environment argument unused and compute the answer in
 * place or pass the work to the cg_ helpers near the end, which host code can call directly. Two
 * conventions run through it all: an infinite origin coordinate marks the null rectangle, and a
 * negative width or height is allowed on input, so edges are compared after standardising. Two
 * tables pair the imported symbol names with the functions and with the builders that write
 * constants into guest memory.
 */
#include "runtime/cg/geometry.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"

namespace vh {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Accepts a negative width: x 10 with width -4 has its left edge at 6.
float min_x(const CGRect& r) { return r.size.width < 0 ? r.origin.x + r.size.width : r.origin.x; }
float min_y(const CGRect& r) { return r.size.height < 0 ? r.origin.y + r.size.height : r.origin.y; }
// Of a standardised rectangle.
float max_x(const CGRect& r) { return r.origin.x + r.size.width; }
// With a negative height this would give the lower edge instead, so callers standardise first.
float max_y(const CGRect& r) { return r.origin.y + r.size.height; }

// One infinite coordinate is enough for cg_rect_is_null; the zero size makes width and height
// queries answer 0.
CGRect null_rect() { return {{kInf, kInf}, {0, 0}}; }
// The rectangle without bounds: half the largest float below the origin on each axis, the largest
// float wide and high.
CGRect infinite_rect() { return {{-FLT_MAX / 2, -FLT_MAX / 2}, {FLT_MAX, FLT_MAX}}; }

// The match is exact and on the raw fields, so a rectangle that is merely huge does not count. The
// origin of the infinite rectangle is finite, which keeps it from being taken for the null one.
bool CGRectIsInfinite(Environment&, CGRect r) {
  const CGRect inf = infinite_rect();
  return r.origin.x == inf.origin.x && r.origin.y == inf.origin.y && r.size.width == inf.size.width &&
         r.size.height == inf.size.height;
}

bool CGRectIsNull(Environment&, CGRect r) { return cg_rect_is_null(r); }
float CGRectGetMinX(Environment&, CGRect r) { return min_x(r); }
float CGRectGetMinY(Environment&, CGRect r) { return min_y(r); }
// Needs no standardising: x 10 with width -4 gives 4 + 6 = 10, the true right edge.
float CGRectGetMaxX(Environment&, CGRect r) { return std::fabs(r.size.width) + min_x(r); }
float CGRectGetMaxY(Environment&, CGRect r) { return std::fabs(r.size.height) + min_y(r); }
float CGRectGetMidX(Environment&, CGRect r) { return std::fabs(r.size.width) * 0.5f + min_x(r); }
float CGRectGetMidY(Environment&, CGRect r) { return std::fabs(r.size.height) * 0.5f + min_y(r); }
float CGRectGetWidth(Environment&, CGRect r) { return std::fabs(r.size.width); }
float CGRectGetHeight(Environment&, CGRect r) { return std::fabs(r.size.height); }

// A zero on one axis is enough. A negative size is not empty, since it still covers an area once
// standardised.
bool CGRectIsEmpty(Environment&, CGRect r) {
  return cg_rect_is_null(r) || r.size.width == 0 || r.size.height == 0;
}

bool CGRectEqualToRect(Environment&, CGRect r1, CGRect r2) {
  bool n1 = cg_rect_is_null(r1), n2 = cg_rect_is_null(r2);
  // Null rectangles equal each other whatever their sizes, and equal nothing else.
  if (n1 || n2) return n1 && n2;
  // Compares the area covered, not the raw fields: x 10 with width -4 equals x 6 with width 4.
  CGRect a = cg_rect_standardize(r1), b = cg_rect_standardize(r2);
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

CGRect CGRectStandardize(Environment&, CGRect r) { return cg_rect_is_null(r) ? r : cg_rect_standardize(r); }

CGRect CGRectInset(Environment&, CGRect r, float dx, float dy) {
  CGRect s = cg_rect_standardize(r);
  CGRect out{{s.origin.x + dx, s.origin.y + dy}, {s.size.width - 2.0f * dx, s.size.height - 2.0f * dy}};
  // Width 10 inset by 6 leaves -2 and becomes null, while an inset of 5 leaves width 0 and is kept
  // as an empty rectangle. Without this test the negative size would later be read as a flipped
  // rectangle. Negative insets grow the rectangle.
  if (out.size.width < 0 || out.size.height < 0) return null_rect();
  return out;
}

CGRect CGRectOffset(Environment&, CGRect r, float dx, float dy) {
  CGRect s = cg_rect_standardize(r);
  return {{s.origin.x + dx, s.origin.y + dy}, {std::fabs(r.size.width), std::fabs(r.size.height)}};
}

CGRect CGRectIntegral(Environment&, CGRect r) {
  // Rounding an infinite origin would subtract infinity from infinity and leave a NaN size.
  if (cg_rect_is_null(r)) return r;
  CGRect s = cg_rect_standardize(r);
  float x = std::floor(s.origin.x), y = std::floor(s.origin.y);
  // Rounds the far edge, not the width: x 1.5 with width 2 ends at 3.5, so the result runs from 1
  // to 4 with width 3. Rounding the width alone would stop at 3 and cut off the end.
  return {{x, y}, {std::ceil(max_x(s)) - x, std::ceil(max_y(s)) - y}};
}

CGRect CGRectUnion(Environment&, CGRect r1, CGRect r2) { return cg_rect_union(r1, r2); }
CGRect CGRectIntersection(Environment&, CGRect r1, CGRect r2) { return cg_rect_intersection(r1, r2); }

bool CGRectIntersectsRect(Environment&, CGRect r1, CGRect r2) {
  CGRect a = cg_rect_standardize(r1), b = cg_rect_standardize(r2);
  // The comparisons are strict, so 0..10 and 10..20 do not intersect here, although
  // cg_rect_intersection returns a zero-width rectangle for the same pair.
  return a.origin.x < max_x(b) && b.origin.x < max_x(a) && a.origin.y < max_y(b) && b.origin.y < max_y(a);
}

bool CGRectContainsRect(Environment&, CGRect r1, CGRect r2) {
  // Needed because the edge tests below accept equality: two null rectangles would pass as
  // infinity <= infinity.
  if (cg_rect_is_null(r1) || cg_rect_is_null(r2)) return false;
  CGRect a = cg_rect_standardize(r1), b = cg_rect_standardize(r2);
  return a.origin.x <= b.origin.x && max_x(b) <= max_x(a) && a.origin.y <= b.origin.y && max_y(b) <= max_y(a);
}

bool CGRectContainsPoint(Environment&, CGRect r, CGPoint p) {
  CGRect s = cg_rect_standardize(r);
  // The near edges belong to the rectangle and the far ones do not, so a point on the border
  // shared by two adjacent rectangles is in just one of them. A rectangle of zero width or height
  // contains no point.
  return s.origin.x <= p.x && p.x < max_x(s) && s.origin.y <= p.y && p.y < max_y(s);
}

CGRect CGRectApplyAffineTransform(Environment&, CGRect r, CGAffineTransform t) {
  return cg_rect_apply_affine_transform(r, t);
}

CGPoint CGPointApplyAffineTransform(Environment&, CGPoint p, CGAffineTransform t) { return cg_affine_apply(t, p.x, p.y); }
// A size has no position, so tx and ty are left out. The result may be negative: a quarter turn
// takes 10 by 20 to about -20 by 10.
CGSize CGSizeApplyAffineTransform(Environment&, CGSize s, CGAffineTransform t) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGAffineTransform CGAffineTransformMake(Environment&, float a, float b, float c, float d, float tx, float ty) {
  return {a, b, c, d, tx, ty};
}
CGAffineTransform CGAffineTransformMakeTranslation(Environment&, float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(Environment&, float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
CGAffineTransform CGAffineTransformMakeRotation(Environment&, float angle) { return cg_affine_make_rotation(angle); }

// The new step is applied before t. With t scaling by 2 and a move of 3, x = 1 goes to (1 + 3) * 2
// = 8, not 1 * 2 + 3 = 5.
CGAffineTransform CGAffineTransformTranslate(Environment&, CGAffineTransform t, float tx, float ty) {
  return cg_affine_concat({1, 0, 0, 1, tx, ty}, t);
}
// As the scale comes first, the translation already in t is not scaled: a move of 10 stays 10.
CGAffineTransform CGAffineTransformScale(Environment&, CGAffineTransform t, float sx, float sy) {
  return cg_affine_concat({sx, 0, 0, sy, 0, 0}, t);
}
CGAffineTransform CGAffineTransformRotate(Environment&, CGAffineTransform t, float angle) {
  return cg_affine_concat(cg_affine_make_rotation(angle), t);
}
CGAffineTransform CGAffineTransformConcat(Environment&, CGAffineTransform t1, CGAffineTransform t2) {
  return cg_affine_concat(t1, t2);
}
// A transform whose determinant is zero has no inverse and comes back unchanged.
CGAffineTransform CGAffineTransformInvert(Environment&, CGAffineTransform t) { return cg_affine_invert(t); }
// There is no tolerance, so a transform that reaches the identity only up to rounding, such as a
// full turn, can fail this test.
bool CGAffineTransformIsIdentity(Environment&, CGAffineTransform t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}
bool CGAffineTransformEqualToTransform(Environment&, CGAffineTransform t1, CGAffineTransform t2) {
  return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

// The names carry the leading underscore that C symbols have on Apple platforms.
constexpr HostFunctionEntry kGeometryFunctions[] = {
    {"_CGRectGetMinX", host_fn<&CGRectGetMinX>},
    {"_CGRectGetMinY", host_fn<&CGRectGetMinY>},
    {"_CGRectGetMaxX", host_fn<&CGRectGetMaxX>},
    {"_CGRectGetMaxY", host_fn<&CGRectGetMaxY>},
    {"_CGRectGetMidX", host_fn<&CGRectGetMidX>},
    {"_CGRectGetMidY", host_fn<&CGRectGetMidY>},
    {"_CGRectGetWidth", host_fn<&CGRectGetWidth>},
    {"_CGRectGetHeight", host_fn<&CGRectGetHeight>},
    {"_CGRectIsNull", host_fn<&CGRectIsNull>},
    {"_CGRectIsEmpty", host_fn<&CGRectIsEmpty>},
    {"_CGRectIsInfinite", host_fn<&CGRectIsInfinite>},
    {"_CGRectEqualToRect", host_fn<&CGRectEqualToRect>},
    {"_CGRectStandardize", host_fn<&CGRectStandardize>},
    {"_CGRectInset", host_fn<&CGRectInset>},
    {"_CGRectOffset", host_fn<&CGRectOffset>},
    {"_CGRectIntegral", host_fn<&CGRectIntegral>},
    {"_CGRectUnion", host_fn<&CGRectUnion>},
    {"_CGRectIntersection", host_fn<&CGRectIntersection>},
    {"_CGRectIntersectsRect", host_fn<&CGRectIntersectsRect>},
    {"_CGRectContainsRect", host_fn<&CGRectContainsRect>},
    {"_CGRectContainsPoint", host_fn<&CGRectContainsPoint>},
    {"_CGRectApplyAffineTransform", host_fn<&CGRectApplyAffineTransform>},
    {"_CGPointApplyAffineTransform", host_fn<&CGPointApplyAffineTransform>},
    {"_CGSizeApplyAffineTransform", host_fn<&CGSizeApplyAffineTransform>},
    {"_CGAffineTransformMake", host_fn<&CGAffineTransformMake>},
    {"_CGAffineTransformMakeTranslation", host_fn<&CGAffineTransformMakeTranslation>},
    {"_CGAffineTransformMakeScale", host_fn<&CGAffineTransformMakeScale>},
    {"_CGAffineTransformMakeRotation", host_fn<&CGAffineTransformMakeRotation>},
    {"_CGAffineTransformTranslate", host_fn<&CGAffineTransformTranslate>},
    {"_CGAffineTransformScale", host_fn<&CGAffineTransformScale>},
    {"_CGAffineTransformRotate", host_fn<&CGAffineTransformRotate>},
    {"_CGAffineTransformConcat", host_fn<&CGAffineTransformConcat>},
    {"_CGAffineTransformIsIdentity", host_fn<&CGAffineTransformIsIdentity>},
    {"_CGAffineTransformInvert", host_fn<&CGAffineTransformInvert>},
    {"_CGAffineTransformEqualToTransform", host_fn<&CGAffineTransformEqualToTransform>},
};

// Each constant is built once, when the app's import is first bound.
template <class T>
GuestAddr build_constant(Environment& env, const T& value) {
  // The block is sized by the host's sizeof, so T must not take more room in guest memory than on
  // the host.
  GuestAddr at = mem_static_alloc(env, sizeof(T));
  abi_write_struct(env_cpu(env).memory(), at, value);
  return at;
}
GuestAddr build_point_zero(Environment& env) { return build_constant(env, CGPoint{}); }
GuestAddr build_size_zero(Environment& env) { return build_constant(env, CGSize{}); }
GuestAddr build_rect_zero(Environment& env) { return build_constant(env, CGRect{}); }
GuestAddr build_rect_null(Environment& env) { return build_constant(env, null_rect()); }
GuestAddr build_rect_infinite(Environment& env) { return build_constant(env, infinite_rect()); }
// Relies on the default member values of CGAffineTransform being the identity.
GuestAddr build_identity(Environment& env) { return build_constant(env, CGAffineTransform{}); }

// The app reads these from memory and does not call them, so each entry holds a builder that
// returns the address of the written value.
constexpr DataSymbolEntry kGeometryDataSymbols[] = {
    {"_CGPointZero", &build_point_zero},
    {"_CGSizeZero", &build_size_zero},
    {"_CGRectZero", &build_rect_zero},
    {"_CGRectNull", &build_rect_null},
    {"_CGRectInfinite", &build_rect_infinite},
    {"_CGAffineTransformIdentity", &build_identity},
};

}  // namespace

// Either axis and either sign of infinity will do, and the size is ignored.
bool cg_rect_is_null(const CGRect& r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

CGRect cg_rect_standardize(const CGRect& r) {
  CGRect s = r;
  // The origin must move while the width is still negative: x 10 with width -4 becomes x 6, and
  // only then width 4.
  if (s.size.width < 0) s.origin.x = s.origin.x + s.size.width, s.size.width = -s.size.width;
  if (s.size.height < 0) s.origin.y = s.origin.y + s.size.height, s.size.height = -s.size.height;
  return s;
}

// Points are row vectors, so t1 acts first and t2 second. That is why t1's translation passes
// through t2's a, b, c and d before t2's own is added.
CGAffineTransform cg_affine_concat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  return {t1.a * t2.a + t1.b * t2.c,
          t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,
          t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx,
          t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The angle is in radians; a positive one turns the x axis towards the y axis, so a quarter turn
// takes (1, 0) to about (0, 1).
CGAffineTransform cg_affine_make_rotation(float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c, s, -s, c, 0, 0};
}

CGPoint cg_affine_apply(const CGAffineTransform& t, float x, float y) {
  return {t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

CGRect cg_rect_apply_affine_transform(const CGRect& r, const CGAffineTransform& t) {
  // Zero coefficients times an infinite origin would give NaN, and the null mark would be lost.
  if (cg_rect_is_null(r)) return r;
  CGRect s = cg_rect_standardize(r);
  // The result is the upright box around the moved corners, and all four are needed because a turn
  // can make any of them the extreme. A quarter turn of a 10 by 20 rectangle at the origin gives
  // about x -20, y 0, width 20, height 10.
  const CGPoint corners[4] = {cg_affine_apply(t, s.origin.x, s.origin.y), cg_affine_apply(t, max_x(s), s.origin.y),
                              cg_affine_apply(t, s.origin.x, max_y(s)), cg_affine_apply(t, max_x(s), max_y(s))};
  // A NaN never replaces the running value: the comparisons are false for it.
  float lo_x = FLT_MAX, hi_x = -FLT_MAX, lo_y = FLT_MAX, hi_y = -FLT_MAX;
  for (const CGPoint& p : corners) {
    if (p.x < lo_x) lo_x = p.x;
    if (p.x > hi_x) hi_x = p.x;
  }
  for (const CGPoint& p : corners) {
    if (p.y < lo_y) lo_y = p.y;
    if (p.y > hi_y) hi_y = p.y;
  }
  return {{lo_x, lo_y}, {hi_x - lo_x, hi_y - lo_y}};
}

// Union and intersection keep r1's value on a tie and whenever r2's value is NaN.
CGRect cg_rect_union(const CGRect& r1, const CGRect& r2) {
  // Null adds nothing to a union, so the other rectangle comes back as it was passed, not
  // standardised. An empty rectangle that is not null still stretches the result.
  if (cg_rect_is_null(r1)) return r2;
  if (cg_rect_is_null(r2)) return r1;
  CGRect a = cg_rect_standardize(r1), b = cg_rect_standardize(r2);
  auto lower = [](float v1, float v2) { return std::isnan(v2) || v1 < v2 ? v1 : v2; };
  auto upper = [](float v1, float v2) { return std::isnan(v2) || v1 > v2 ? v1 : v2; };
  float lx = lower(a.origin.x, b.origin.x), ly = lower(a.origin.y, b.origin.y);
  float hx = upper(max_x(a), max_x(b)), hy = upper(max_y(a), max_y(b));
  // The box also covers gaps: 0..10 joined with 20..25 gives 0..25.
  return {{lx, ly}, {hx - lx, hy - ly}};
}

CGRect cg_rect_intersection(const CGRect& r1, const CGRect& r2) {
  if (cg_rect_is_null(r1) || cg_rect_is_null(r2)) return null_rect();
  CGRect a = cg_rect_standardize(r1), b = cg_rect_standardize(r2);
  auto larger = [](float v1, float v2) { return std::isnan(v2) || v1 > v2 ? v1 : v2; };
  auto smaller = [](float v1, float v2) { return std::isnan(v2) || v1 < v2 ? v1 : v2; };
  float lx = larger(a.origin.x, b.origin.x), ly = larger(a.origin.y, b.origin.y);
  float hx = smaller(max_x(a), max_x(b)), hy = smaller(max_y(a), max_y(b));
  // Only a real gap gives null. Rectangles that just touch give a zero width or height, which
  // CGRectIsEmpty reports as empty but CGRectIsNull does not.
  if (lx > hx || ly > hy) return null_rect();
  return {{lx, ly}, {hx - lx, hy - ly}};
}

// The spans view constant arrays with static lifetime, so callers may keep them.
std::span<const HostFunctionEntry> cg_geometry_functions() { return kGeometryFunctions; }
std::span<const DataSymbolEntry> cg_geometry_data_symbols() { return kGeometryDataSymbols; }

CGAffineTransform cg_affine_invert(const CGAffineTransform& t) {
  const float det = t.a * t.d - t.b * t.c;
  if (det == 0) return t;
  // The translation is undone through the inverted coefficients. For scale 2 with tx 6, det is 4,
  // a becomes 0.5 and tx becomes -12 / 4 = -3, so 8 goes back to 8 * 0.5 - 3 = 1.
  return {t.d / det, -t.b / det, -t.c / det, t.a / det, (t.c * t.ty - t.d * t.tx) / det,
          (t.b * t.tx - t.a * t.ty) / det};
}

}  // namespace vh
