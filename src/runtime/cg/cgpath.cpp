/*
 * Implements the CGPath functions the app calls, and the host operations behind them, on a
 * CgPathState found from the path's guest address. A guest function looks up the state, reads its
 * optional transform, has the geometry helpers turn the shape into points, maps them and appends
 * them through add_subpath or cg_path_line_to. Curves are therefore flattened on entry, and the
 * queries, comparisons, dashing and stroking work on plain point lists. The current point is
 * stored beside the subpaths, so code that adds or maps points has to update both. Functions that
 * create a path look its state up after the object is made.
 */
#include "runtime/cg/cgpath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "common/text.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"
#include "runtime/cg/type_ids.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

namespace {

// The transform argument of the guest functions: NULL leaves points as they are.
using PathTransform = std::optional<CGAffineTransform>;

// Six consecutive 4-byte floats, 24 bytes, are checked as one range before the first read. They
// are read in the field order a, b, c, d, tx, ty.
PathTransform read_transform(Environment& env, GuestPtr<CGAffineTransform> m) {
  if (!m) return std::nullopt;
  const GuestMemory& mem = env_cpu(env).memory();
  mem.check(m.addr, 24);
  auto f = [&](uint32_t i) { return mem.read_f32(m.addr + 4 * i); };
  return CGAffineTransform{f(0), f(1), f(2), f(3), f(4), f(5)};
}

// The absent transform is passed through as is rather than replaced by an identity matrix, so
// untransformed points keep their exact float values.
CGPoint map(const PathTransform& m, CGPoint p) { return m ? cg_affine_apply(*m, p.x, p.y) : p; }
CGPoint map(const PathTransform& m, float x, float y) { return map(m, CGPoint{x, y}); }

// Takes the list by value so that a caller can move it in; without a transform the same points
// come back unchanged.
std::vector<CGPoint> map_all(const PathTransform& m, std::vector<CGPoint> pts) {
  if (m)
    for (CGPoint& p : pts) p = cg_affine_apply(*m, p.x, p.y);
  return pts;
}

// A new subpath; the current point becomes its last point.
void add_subpath(CgPathState& st, std::vector<CGPoint> pts) {
  // An empty list still appends a subpath but clears the current point; the next cg_path_line_to
  // then fills that empty subpath. The last point has to be read before the list is moved away.
  st.has_current_point = !pts.empty();
  if (!pts.empty()) st.current_point = pts.back();
  st.subpaths.push_back(std::move(pts));
}

// Extends the last subpath point by point, which leaves the current point on the end of the curve.
void line_through(CgPathState& st, const std::vector<CGPoint>& pts) {
  for (const CGPoint& p : pts) cg_path_line_to(st, p.x, p.y);
}

// The arc's points: the first joins the path by a line when there is a current point.
void add_arc_points(CgPathState& st, const std::vector<CGPoint>& pts) {
  // Needs at least one point, since pts[0] is read unconditionally. With a current point at (0, 0)
  // and an arc starting at (5, 0), the line from (0, 0) to (5, 0) becomes part of the same
  // subpath; without one the arc opens a subpath of its own.
  if (st.has_current_point) cg_path_line_to(st, pts[0].x, pts[0].y);
  else add_subpath(st, {pts[0]});
  // Starts at 1 because the first point was added above.
  for (size_t i = 1; i < pts.size(); i++) cg_path_line_to(st, pts[i].x, pts[i].y);
}

// The source must not be the destination's own list: appending while iterating over it could
// reallocate the vector under the loop. Callers pass a copy for that reason.
void append_subpaths(CgPathState& dst, const CgSubpaths& source, const PathTransform& m) {
  for (const CgSubpath& sub : source) add_subpath(dst, map_all(m, sub));
}

GuestAddr CGPathCreateMutable(Environment& env) { return cg_path_new(env); }
GuestAddr CGPathCreateCopy(Environment& env, GuestAddr path) { return cg_path_create_copy(env, path); }

// The transform is read before the path object is allocated, so a bad transform pointer is met
// while there is no new object yet.
GuestAddr CGPathCreateWithRect(Environment& env, CGRect rect, GuestPtr<CGAffineTransform> m) {
  PathTransform t = read_transform(env, m);
  GuestAddr path = cg_path_new(env);
  add_subpath(cg_path_state(env, path), map_all(t, cg_rect_points(rect)));  // ends on (min x, min y)
  return path;
}

// Each move opens a subpath of one point, even straight after another move. Such lone points count
// for the bounding box and for emptiness, but the containment test skips them.
void CGPathMoveToPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float x, float y) {
  CgPathState& st = cg_path_state(env, path);
  add_subpath(st, {map(read_transform(env, m), x, y)});
}

// The check belongs here because cg_path_line_to itself accepts a path without a current point and
// would quietly start a subpath.
void CGPathAddLineToPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float x, float y) {
  CgPathState& st = cg_path_state(env, path);
  if (!st.has_current_point) env_guest_crash(env, "CGPathAddLineToPoint on a path with no current point");
  CGPoint p = map(read_transform(env, m), x, y);
  cg_path_line_to(st, p.x, p.y);
}

// The control and end points are mapped before flattening, while the current point is used as it
// stands, because it is already in path space. Mapping first gives the same curve, since an affine
// map of a Bézier curve is the curve of the mapped points. With no current point the control point
// serves as the start.
void CGPathAddQuadCurveToPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float cpx,
                               float cpy, float x, float y) {
  CgPathState& st = cg_path_state(env, path);
  PathTransform t = read_transform(env, m);
  CGPoint q = map(t, cpx, cpy), e = map(t, x, y);
  line_through(st, cg_quad_points(st.has_current_point ? st.current_point : q, q, e));
}

// Works as the quadratic version does, with the first control point standing in for a missing
// current point.
void CGPathAddCurveToPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float cp1x,
                           float cp1y, float cp2x, float cp2y, float x, float y) {
  CgPathState& st = cg_path_state(env, path);
  PathTransform t = read_transform(env, m);
  CGPoint q1 = map(t, cp1x, cp1y), q2 = map(t, cp2x, cp2y), e = map(t, x, y);
  line_through(st, cg_cubic_points(st.has_current_point ? st.current_point : q1, q1, q2, e));
}

void CGPathAddRect(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, CGRect rect) {
  CgPathState& st = cg_path_state(env, path);
  std::vector<CGPoint> pts = map_all(read_transform(env, m), cg_rect_points(rect));
  add_subpath(st, std::move(pts));
}

// The ellipse is flattened in the caller's coordinates and its points are mapped afterwards, so a
// rotation in the transform turns the ellipse itself and not just its rectangle.
void CGPathAddEllipseInRect(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, CGRect rect) {
  CgPathState& st = cg_path_state(env, path);
  add_subpath(st, map_all(read_transform(env, m), cg_ellipse_points(rect)));
}

// Angles, radius and direction apply before the transform. A scale with unequal factors thus
// yields an elliptical arc, and a mirroring transform reverses the direction seen in path space.
void CGPathAddArc(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float x, float y, float radius,
                  float start, float end, bool clockwise) {
  CgPathState& st = cg_path_state(env, path);
  add_arc_points(st, map_all(read_transform(env, m), cg_arc_points(x, y, radius, start, end, clockwise)));
}

void CGPathAddArcToPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float x1, float y1,
                         float x2, float y2, float radius) {
  CgPathState& st = cg_path_state(env, path);
  if (!st.has_current_point) env_guest_crash(env, "CGPathAddArcToPoint on a path with no current point");
  PathTransform t = read_transform(env, m);
  // The corner is built in the untransformed space, from the current point mapped back.
  CGPoint p0 = t ? cg_affine_apply_inverse(*t, st.current_point) : st.current_point;
  // With a translation by (10, 0) and a current point of (15, 5), the corner is computed from (5,
  // 5) together with the caller's two points, and the results are then moved by 10 again. Using
  // (15, 5) directly would mix the two spaces and bend the tangent.
  line_through(st, map_all(t, cg_arc_to_points(p0, {x1, y1}, {x2, y2}, radius)));
}

void CGPathAddPath(Environment& env, GuestAddr path1, GuestPtr<CGAffineTransform> m, GuestAddr path2) {
  // This lookup is for its check: an invalid path1 stops the call before path2 is looked at.
  cg_path_state(env, path1);
  const CgSubpaths source = cg_path_state(env, path2).subpaths;  // a copy: path2 may be path1
  append_subpaths(cg_path_state(env, path1), source, read_transform(env, m));
}

// Closing puts the current point back on the start of the subpath, so a following line or curve
// continues from there. When there is nothing to close, the null result leaves the current point
// as it was.
void CGPathCloseSubpath(Environment& env, GuestAddr path) {
  CgPathState& st = cg_path_state(env, path);
  if (const CGPoint* first = cg_subpaths_close(st.subpaths)) {
    st.current_point = *first;
    st.has_current_point = true;
  }
}

// The transform is applied to the tested point and not to the path, so the stored points stay
// untouched. The bare lookup makes an invalid path stop the call before the transform is read.
bool CGPathContainsPoint(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, CGPoint point,
                         uint32_t eo_fill) {
  cg_path_state(env, path);
  CGPoint p = map(read_transform(env, m), point);
  return cg_path_contains_point(env, path, p.x, p.y, eo_fill != 0);
}

// NULL counts as empty instead of being an invalid path. A path with a single move is not empty,
// because the move has stored a subpath.
bool CGPathIsEmpty(Environment& env, GuestAddr path) {
  return !path || cg_path_state(env, path).subpaths.empty();
}

CGRect CGPathGetBoundingBox(Environment& env, GuestAddr path) {
  const CgPathState& st = cg_path_state(env, path);
  // The first point sets all four limits, since starting from zero would wrongly pull the origin
  // into the box. For (1, 2), (4, -1) and (3, 6) the limits end as x 1 to 4 and y -1 to 6, giving
  // origin (1, -1) and size 3 by 7.
  bool any = false;
  float lx = 0, ly = 0, hx = 0, hy = 0;
  // A NaN never replaces a running value; a running NaN gives way to the next number.
  auto lower = [](float& run, float v) {
    if (std::isnan(run) || v < run) run = v;
  };
  auto upper = [](float& run, float v) {
    if (std::isnan(run) || v > run) run = v;
  };
  for (const CgSubpath& sub : st.subpaths)
    for (const CGPoint& p : sub) {
      if (!any) {
        lx = hx = p.x, ly = hy = p.y, any = true;
        continue;
      }
      lower(lx, p.x), lower(ly, p.y), upper(hx, p.x), upper(hy, p.y);
    }
  // With no points the answer is the null rectangle, an infinite origin with zero size, which
  // differs from the zero-size box of a single point.
  if (!any) return {{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}, {0, 0}};
  return {{lx, ly}, {hx - lx, hy - ly}};
}

// Without a current point the result is (0, 0), which a caller can't tell from a path that really
// ends at the origin.
CGPoint CGPathGetCurrentPoint(Environment& env, GuestAddr path) {
  const CgPathState& st = cg_path_state(env, path);
  return st.has_current_point ? st.current_point : CGPoint{0, 0};
}

// An exact comparison without tolerance. A point with a NaN coordinate is not even the same as
// itself, so it can't mark a subpath as closed.
bool same(const CGPoint& a, const CGPoint& b) { return a.x == b.x && a.y == b.y; }

// Point and rectangle arrays of the app: count elements of `size` bytes each, read only when
// they lie in readable memory.
template <class T, size_t Words>
std::vector<T> read_array(Environment& env, GuestAddr at, uint32_t count) {
  // A null address or a zero count gives an empty list without touching guest memory.
  std::vector<T> out;
  if (!at || count == 0) return out;
  const GuestMemory& mem = env_cpu(env).memory();
  // The size is computed in 64 bits because the product can exceed the guest's 32: 0x20000000
  // points of 8 bytes make 0x100000000, which would wrap to 0 and let the range check pass for
  // nothing.
  uint64_t bytes = uint64_t(count) * Words * 4;
  if (bytes > 0xFFFFFFFFu) env_guest_crash(env, "CGPath function with an array of " + std::to_string(count) + " elements");
  mem.check(at, GuestSize(bytes));
  out.resize(count);
  for (uint32_t i = 0; i < count; i++) {
    float w[Words];
    // The index counts 4-byte words. For the y of point 3, with two words per element, it is (3 *
    // 2 + 1) * 4 = 28 bytes past the start.
    for (size_t k = 0; k < Words; k++) w[k] = mem.read_f32(at + (i * Words + uint32_t(k)) * 4);
    // Relies on T being exactly Words floats in memory order without padding. A new element type
    // must keep to that, or the copy writes past it or leaves part of it unset.
    std::memcpy(&out[i], w, sizeof w);
  }
  return out;
}

void CGPathAddLines(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, GuestAddr points, uint32_t count) {
  CgPathState& st = cg_path_state(env, path);
  std::vector<CGPoint> pts = map_all(read_transform(env, m), read_array<CGPoint, 2>(env, points, count));
  // Leaving early keeps the path and its current point as they were; add_subpath with an empty
  // list would clear the current point.
  if (pts.empty()) return;
  CgPathState& again = cg_path_state(env, path);
  (void)st;
  // The first point is a move, not a line, so the list is not joined to what the path held before.
  add_subpath(again, {pts.front()});
  for (size_t i = 1; i < pts.size(); i++) cg_path_line_to(again, pts[i].x, pts[i].y);
}

// Every rectangle becomes a subpath of its own, and the current point ends on the last one. An
// empty array changes nothing.
void CGPathAddRects(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, GuestAddr rects, uint32_t count) {
  cg_path_state(env, path);
  PathTransform t = read_transform(env, m);
  for (const CGRect& r : read_array<CGRect, 4>(env, rects, count))
    add_subpath(cg_path_state(env, path), map_all(t, cg_rect_points(r)));
}

// The arc from the start angle through delta radians: counter-clockwise (in the path's own
// coordinates) for a positive delta.
void CGPathAddRelativeArc(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float x, float y,
                          float radius, float start, float delta) {
  CgPathState& st = cg_path_state(env, path);
  // The sign of delta picks the direction and the end angle follows from it: a start of 0 with a
  // delta of -1.5 runs clockwise to -1.5. The end angle alone would not say which way round to go.
  add_arc_points(st, map_all(read_transform(env, m), cg_arc_points(x, y, radius, start, start + delta, delta < 0)));
}

// Differs from CGPathAddEllipseInRect in making the path itself; the caller owns the result.
GuestAddr CGPathCreateWithEllipseInRect(Environment& env, CGRect rect, GuestPtr<CGAffineTransform> m) {
  PathTransform t = read_transform(env, m);
  GuestAddr path = cg_path_new(env);
  add_subpath(cg_path_state(env, path), map_all(t, cg_ellipse_points(rect)));
  return path;
}

// Transforms the points of a fresh copy, so the source keeps its own. NULL gives NULL.
GuestAddr copy_transformed(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m) {
  if (!path) return 0;
  PathTransform t = read_transform(env, m);
  GuestAddr copy = cg_path_create_copy(env, path);
  CgPathState& st = cg_path_state(env, copy);
  for (CgSubpath& sub : st.subpaths) sub = map_all(t, std::move(sub));
  // The current point is mapped separately because it is stored apart from the subpaths; skipping
  // it would make the next line or curve start from a place in the old space.
  if (st.has_current_point) st.current_point = map(t, st.current_point);
  return copy;
}
GuestAddr CGPathCreateCopyByTransformingPath(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m) {
  return copy_transformed(env, path, m);
}

// Compares structure, not shape: the same square begun at another corner, or with its lines split
// differently, is unequal. The current point takes no part. Two NULL paths are equal through the
// first test.
bool CGPathEqualToPath(Environment& env, GuestAddr a, GuestAddr b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const CgSubpaths& x = cg_path_state(env, a).subpaths;
  const CgSubpaths& y = cg_path_state(env, b).subpaths;
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); i++)
    if (x[i].size() != y[i].size() || !std::equal(x[i].begin(), x[i].end(), y[i].begin(), same)) return false;
  return true;
}

// One closed subpath of four axis-aligned sides.
bool CGPathIsRect(Environment& env, GuestAddr path, GuestAddr rect_out) {
  if (!path) return false;
  const CgPathState& st = cg_path_state(env, path);
  if (st.subpaths.size() != 1) return false;
  const CgSubpath& p = st.subpaths.front();
  // Four corners plus the repeated first one: an open outline of four points is not accepted.
  if (p.size() != 5 || !same(p[0], p[4])) return false;
  // Either the first side is horizontal and the sides alternate from there, or it is vertical. For
  // (0,0), (4,0), (4,3), (0,3), (0,0) the horizontal case holds: y 0 = 0, x 4 = 4, y 3 = 3, x 0 =
  // 0.
  bool h_first = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  bool v_first = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!h_first && !v_first) return false;
  if (rect_out) {
    // Corners 0 and 2 are opposite, so their difference is the size, negative when the outline
    // starts at a far corner. From (4, 3) to (0, 0) it is -4 by -3, which standardizing turns into
    // origin (0, 0) and size 4 by 3.
    CGRect r = cg_rect_standardize({p[0], {p[2].x - p[0].x, p[2].y - p[0].y}});
    const GuestMemory& mem = env_memory(env);
    mem.write_f32(rect_out, r.origin.x), mem.write_f32(rect_out + 4, r.origin.y);
    mem.write_f32(rect_out + 8, r.size.width), mem.write_f32(rect_out + 12, r.size.height);
  }
  return true;
}

// The outline a stroke of the path covers, as closed polygons to fill (lines keep their butt
// ends, as the renderer draws them).
GuestAddr CGPathCreateCopyByStrokingPath(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float width,
                                         int32_t, int32_t join, float miter_limit) {
  if (!path) return 0;
  PathTransform t = read_transform(env, m);
  // The helper takes half the width, the distance to either side of the line. The join is clamped
  // while still signed, because a negative value converted to unsigned would become a huge one.
  // The transform is applied to the finished outline, so it scales the stroke's width as well as
  // the path.
  CgSubpaths polygons = cg_stroke_polygons(cg_path_state(env, path).subpaths, width / 2, uint32_t(std::clamp(join, 0, 2)),
                                           miter_limit);
  GuestAddr out = cg_path_new(env);
  for (CgSubpath& poly : polygons) {
    // Repeating the first point is how this module marks a subpath as closed; an empty polygon has
    // no first point to repeat.
    if (!poly.empty()) poly.push_back(poly.front());
    add_subpath(cg_path_state(env, out), map_all(t, std::move(poly)));
  }
  return out;
}

GuestAddr CGPathCreateCopyByDashingPath(Environment& env, GuestAddr path, GuestPtr<CGAffineTransform> m, float phase,
                                        GuestAddr lengths, uint32_t count) {
  if (!path) return 0;
  PathTransform t = read_transform(env, m);
  std::vector<float> pattern;
  for (const std::array<float, 1>& v : read_array<std::array<float, 1>, 1>(env, lengths, count)) {
    if (!(v[0] >= 0)) return cg_path_create_copy(env, path);  // a negative or NaN length dashes nothing
    pattern.push_back(v[0]);
  }
  // With no lengths the subpaths are taken whole, and they still go through the transform below.
  CgSubpaths pieces = pattern.empty() ? cg_path_state(env, path).subpaths
                                      : cg_dash_subpaths(cg_path_state(env, path).subpaths, pattern, phase);
  GuestAddr out = cg_path_new(env);
  for (CgSubpath& piece : pieces) add_subpath(cg_path_state(env, out), map_all(t, std::move(piece)));
  return out;
}

// The path's elements to the app's function, as it keeps them: a move to each subpath's first
// point, lines to the others, and a close for a closed subpath (curves were flattened when added).
void CGPathApply(Environment& env, GuestAddr path, GuestAddr info, GuestAddr function) {
  if (!path || !function) return;
  const CgSubpaths subpaths = cg_path_state(env, path).subpaths;  // the function may change the path
  // One 16-byte guest block serves all the calls: the type at 0, the pointer to the points at 4
  // and room for a single point at 8. A later element overwrites it and it is freed at the end, so
  // the app's function has to copy what it wants to keep. If the allocation fails, the function is
  // not called at all.
  GuestAddr element = env_heap(env).alloc(16);
  if (!element) return;
  GuestAddr point = element + 8;
  const GuestMemory& mem = env_memory(env);
  // The types used are 0 for a move, 1 for a line and 4 for a close, which carries no point and so
  // gets a null pointer.
  auto send = [&](uint32_t type, const CGPoint* p) {
    mem.write_u32(element, type);
    mem.write_u32(element + 4, p ? point : 0);
    if (p) mem.write_f32(point, p->x), mem.write_f32(point + 4, p->y);
    env_call_guest(env, function, {info, element});
  };
  for (const CgSubpath& sub : subpaths) {
    if (sub.empty()) continue;
    // Two equal points are a zero-length line rather than a closed shape, hence more than two. For
    // (0,0), (4,0), (4,3), (0,0) the calls are a move, two lines and a close; the repeated last
    // point is left out, as the close already draws that side.
    bool closed = sub.size() > 2 && same(sub.front(), sub.back());
    size_t last = closed ? sub.size() - 1 : sub.size();
    send(0, &sub[0]);
    for (size_t i = 1; i < last; i++) send(1, &sub[i]);
    if (closed) send(4, nullptr);
  }
  env_heap(env).free(element);
}

// The mutable and immutable variants share one function, since a path has a single kind of state
// here and can be changed whichever way it was made.
constexpr HostFunctionEntry kCgpathFunctions[] = {
    {"_CGPathAddLines", host_fn<&CGPathAddLines>},
    {"_CGPathAddRects", host_fn<&CGPathAddRects>},
    {"_CGPathAddRelativeArc", host_fn<&CGPathAddRelativeArc>},
    {"_CGPathCreateWithEllipseInRect", host_fn<&CGPathCreateWithEllipseInRect>},
    {"_CGPathCreateCopyByTransformingPath", host_fn<&CGPathCreateCopyByTransformingPath>},
    {"_CGPathCreateMutableCopyByTransformingPath", host_fn<&CGPathCreateCopyByTransformingPath>},
    {"_CGPathCreateCopyByStrokingPath", host_fn<&CGPathCreateCopyByStrokingPath>},
    {"_CGPathCreateCopyByDashingPath", host_fn<&CGPathCreateCopyByDashingPath>},
    {"_CGPathEqualToPath", host_fn<&CGPathEqualToPath>},
    {"_CGPathIsRect", host_fn<&CGPathIsRect>},
    {"_CGPathApply", host_fn<&CGPathApply>},
    {"_CGPathGetTypeID", host_fn<&cg_type_id<kCgPathTypeId>>, HostCallKind::leaf},
    {"_CGPathCreateMutable", host_fn<&CGPathCreateMutable>},
    {"_CGPathCreateCopy", host_fn<&CGPathCreateCopy>},
    {"_CGPathCreateMutableCopy", host_fn<&CGPathCreateCopy>},
    {"_CGPathCreateWithRect", host_fn<&CGPathCreateWithRect>},
    {"_CGPathMoveToPoint", host_fn<&CGPathMoveToPoint>},
    {"_CGPathAddLineToPoint", host_fn<&CGPathAddLineToPoint>},
    {"_CGPathAddQuadCurveToPoint", host_fn<&CGPathAddQuadCurveToPoint>},
    {"_CGPathAddCurveToPoint", host_fn<&CGPathAddCurveToPoint>},
    {"_CGPathAddRect", host_fn<&CGPathAddRect>},
    {"_CGPathAddEllipseInRect", host_fn<&CGPathAddEllipseInRect>},
    {"_CGPathAddArc", host_fn<&CGPathAddArc>},
    {"_CGPathAddArcToPoint", host_fn<&CGPathAddArcToPoint>},
    {"_CGPathAddPath", host_fn<&CGPathAddPath>},
    {"_CGPathCloseSubpath", host_fn<&CGPathCloseSubpath>},
    {"_CGPathContainsPoint", host_fn<&CGPathContainsPoint>},
    {"_CGPathIsEmpty", host_fn<&CGPathIsEmpty>},
    {"_CGPathGetBoundingBox", host_fn<&CGPathGetBoundingBox>},
    // Curves are kept flattened, as points on the curve: the box of the points is the box of the
    // path itself, without control points.
    {"_CGPathGetPathBoundingBox", host_fn<&CGPathGetBoundingBox>},
    {"_CGPathGetCurrentPoint", host_fn<&CGPathGetCurrentPoint>},
    {"_CGPathRetain", &host_stub_retain_self},
    {"_CGPathRelease", &host_stub_release},
};

// The class brings no methods of its own and inherits the rest from NSObject. Its record holds
// plain values and no references to guest objects, so there is nothing to release in a dealloc.
constexpr HostClassDescriptor kCgpathClasses[] = {
    {"CGPath", {}, {}, "NSObject"},
};

}  // namespace

CgPathState& cg_path_state(Environment& env, GuestAddr path) {
  CgPathState* st = objc_host_object_get_cgpath(objc_runtime(env), path);
  if (!st) env_guest_crash(env, "CGPath function on invalid path " + hex_text(path));
  return *st;
}

// The record is inserted right after allocation because an instance without one is an invalid path
// to cg_path_state.
GuestAddr cg_path_new(Environment& env) {
  GuestAddr path = objc_alloc_instance(env, objc_class_by_name(env, "CGPath"));
  objc_host_object_insert_cgpath(objc_runtime(env), path, CgPathState{});
  return path;
}

// The state is copied by value before the new object is made, so an invalid source stops the call
// with nothing allocated. The second insert puts the copy in place of the empty state cg_path_new
// gave it.
GuestAddr cg_path_create_copy(Environment& env, GuestAddr path) {
  CgPathState copy = cg_path_state(env, path);
  GuestAddr made = cg_path_new(env);
  objc_host_object_insert_cgpath(objc_runtime(env), made, std::move(copy));
  return made;
}

void cg_path_move_to(Environment& env, GuestAddr path, float x, float y) {
  add_subpath(cg_path_state(env, path), {{x, y}});
}

void cg_path_line_to(CgPathState& path, float x, float y) {
  // A path without subpaths gets an empty one, and the point then becomes its first. In that case
  // the line acts as a move.
  if (path.subpaths.empty()) path.subpaths.emplace_back();
  path.subpaths.back().push_back({x, y});
  path.has_current_point = true;
  path.current_point = {x, y};
}

void cg_path_add_rect(Environment& env, GuestAddr path, const CGRect& rect) {
  add_subpath(cg_path_state(env, path), cg_rect_points(rect));
}

void cg_path_add_ellipse(Environment& env, GuestAddr path, const CGRect& rect) {
  add_subpath(cg_path_state(env, path), cg_ellipse_points(rect));
}

void cg_path_add_arc(Environment& env, GuestAddr path, float x, float y, float radius, float start, float end,
                     bool clockwise) {
  add_arc_points(cg_path_state(env, path), cg_arc_points(x, y, radius, start, end, clockwise));
}

void cg_path_append_path(Environment& env, GuestAddr destination, GuestAddr source,
                         const CGAffineTransform& transform) {
  // Checks the destination first; the state is looked up again for the append, after the source's
  // subpaths have been copied.
  cg_path_state(env, destination);
  const CgSubpaths subpaths = cg_path_state(env, source).subpaths;
  append_subpaths(cg_path_state(env, destination), subpaths, transform);
}

void cg_path_elements(Environment& env, GuestAddr path, std::vector<CGPoint> points) {
  add_subpath(cg_path_state(env, path), std::move(points));
}

// Follows a ray from the point towards larger x and counts the edges it crosses. In the square
// (0,0), (4,0), (4,4), (0,4), the point (2, 2) crosses only the side at x = 4, giving a winding of
// 1: inside. For (5, 2) nothing lies to the right, so it is outside.
bool cg_subpaths_contain_point(const CgSubpaths& subpaths, float x, float y, bool even_odd) {
  int winding = 0;
  bool odd = false;
  for (const CgSubpath& sub : subpaths) {
    size_t n = sub.size();
    // A lone point from a move has no edges.
    if (n < 2) continue;
    for (size_t k = 1; k <= n; k++) {
      const CGPoint& a = sub[k - 1];
      // For a subpath that already repeats its first point, this extra edge has no height and is
      // skipped below, so closing it twice does no harm.
      const CGPoint& b = sub[k % n];  // the last edge runs back to the first point
      // Only edges with one end at or below y and the other above it count. A corner lying exactly
      // on the ray is thus counted once where the outline passes through it, and horizontal edges
      // drop out, which keeps the division below from dividing by zero.
      if ((y >= a.y) == (y >= b.y)) continue;
      float xc = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
      if (x < xc) {
        // Rising and falling edges cancel in the winding number, while the parity just flips.
        winding += a.y < b.y ? 1 : -1;
        odd = !odd;
      }
    }
  }
  // Inside two nested squares drawn in the same direction the winding is 2 and the parity even:
  // filled by the non-zero rule, a hole by even-odd.
  return even_odd ? odd : winding != 0;
}

bool cg_path_contains_point(Environment& env, GuestAddr path, float x, float y, bool even_odd) {
  return cg_subpaths_contain_point(cg_path_state(env, path).subpaths, x, y, even_odd);
}

std::span<const HostFunctionEntry> cg_cgpath_functions() { return kCgpathFunctions; }
std::span<const HostClassDescriptor> cg_cgpath_classes() { return kCgpathClasses; }

}  // namespace vh
