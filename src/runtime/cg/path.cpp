/*
 * Builds the current path of a context and the point lists it is made from. Each CGContext
 * function fetches the context's state and, for a curve or shape, asks a generator for user-space
 * points; those then go through the CTM into the last subpath or a new one. The user-space current
 * point is kept beside the path because the next curve starts from it, and closing a subpath has
 * to recover it from device space. The glyph outline builder shares the curve formulas but maps
 * first and flattens afterwards. Dashing works on finished polylines and touches no context.
 */
#include "runtime/cg/path.h"

#include <cmath>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/cg/cgpath.h"

namespace vh {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// The largest angle one arc segment may span. A sweep of 1 radian gives 1 / 0.1309 = 7.6, rounded
// up to 8 segments.
constexpr float kArcStep = 0.1308997f;  // π/24

CGPoint quad_at(CGPoint s, CGPoint q, CGPoint e, float t) {
  float m = 1 - t;
  return {m * m * s.x + 2 * m * t * q.x + t * t * e.x, m * m * s.y + 2 * m * t * q.y + t * t * e.y};
}

CGPoint cubic_at(CGPoint s, CGPoint q1, CGPoint q2, CGPoint e, float t) {
  float m = 1 - t;
  return {m * m * m * s.x + 3 * m * m * t * q1.x + 3 * m * t * t * q2.x + t * t * t * e.x,
          m * m * m * s.y + 3 * m * m * t * q1.y + 3 * m * t * t * q2.y + t * t * t * e.y};
}

float vector_length(float x, float y) { return std::sqrt(x * x + y * y); }

// Subtracts (or adds) whole turns until the sweep has the wanted sign; a sweep that a turn no
// longer changes answers NaN.
float reduce_sweep(float sweep, bool clockwise) {
  // A clockwise sweep must end at or below zero: 4.71 becomes 4.71 - 6.28 = -1.57. The equality
  // test ends the loop for infinite or huge values, which would otherwise never change. A NaN
  // input fails the loop condition and is returned as it is.
  while (clockwise ? sweep > 0 : sweep < 0) {
    float next = clockwise ? sweep - kTwoPi : sweep + kTwoPi;
    if (next == sweep) return NAN;
    sweep = next;
  }
  return sweep;
}

CgContextState& context(Environment& env, GuestAddr ctx) { return cg_context_state(env, ctx); }

void CGContextBeginPath(Environment& env, GuestAddr ctx) {
  CgContextState& st = context(env, ctx);
  st.path.clear();
  // The flag must fall with the path, or the next arc would be joined by a line to a point of the
  // old path.
  st.has_current_point = false;
}
void CGContextMoveToPoint(Environment& env, GuestAddr ctx, float x, float y) { cg_context_move_to(context(env, ctx), x, y); }
void CGContextAddLineToPoint(Environment& env, GuestAddr ctx, float x, float y) {
  cg_context_line_to(context(env, ctx), x, y);
}

void CGContextAddLines(Environment& env, GuestAddr ctx, GuestPtr<CGPoint> points, uint32_t count) {
  CgContextState& st = context(env, ctx);
  if (count == 0) return;
  const GuestMemory& mem = env_cpu(env).memory();
  // The product is taken in 64 bits because a count of 0x20000000 times 8 would wrap to 0 in 32
  // bits and pass as an empty range.
  mem.check(points.addr, uint64_t(count) * 8);  // the whole array before any point is added
  for (uint32_t i = 0; i < count; i++) {
    float x = mem.read_f32(points.addr + 8 * i), y = mem.read_f32(points.addr + 8 * i + 4);
    // The array always opens its own subpath, so no line joins it to what the path held before.
    if (i == 0) cg_context_move_to(st, x, y);
    else cg_context_line_to(st, x, y);
  }
}

CgSubpath mapped(const CgContextState& st, const std::vector<CGPoint>& points) {
  CgSubpath sub;
  sub.reserve(points.size());
  for (const CGPoint& p : points) sub.push_back(cg_affine_apply(st.gstate().ctm, p.x, p.y));
  return sub;
}

// A new subpath of user-space points, each mapped; the current point is the given one.
void add_context_subpath(CgContextState& st, const std::vector<CGPoint>& points, CGPoint current) {
  st.path.push_back(mapped(st, points));
  st.has_current_point = true;
  // The caller passes this in user space; it can't be read back from the path, whose points are
  // already mapped.
  st.current_point = current;
}

void CGContextAddRect(Environment& env, GuestAddr ctx, CGRect rect) {
  std::vector<CGPoint> pts = cg_rect_points(rect);
  add_context_subpath(context(env, ctx), pts, pts.front());
}
void CGContextAddEllipseInRect(Environment& env, GuestAddr ctx, CGRect rect) {
  std::vector<CGPoint> pts = cg_ellipse_points(rect);
  add_context_subpath(context(env, ctx), pts, pts.front());
}

void CGContextAddArc(Environment& env, GuestAddr ctx, float x, float y, float radius, float start, float end,
                     uint32_t clockwise) {
  CgContextState& st = context(env, ctx);
  std::vector<CGPoint> pts = cg_arc_points(x, y, radius, start, end, clockwise != 0);
  // An arc continues the open path with a straight line to its first point, and starts a subpath
  // only when there is no current point. The generator returns at least three points, so pts[0]
  // exists.
  if (st.has_current_point) cg_context_line_to(st, pts[0].x, pts[0].y);
  else cg_context_move_to(st, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); i++) cg_context_line_to(st, pts[i].x, pts[i].y);
}

void context_line_through(CgContextState& st, const std::vector<CGPoint>& pts) {
  for (const CGPoint& p : pts) cg_context_line_to(st, p.x, p.y);
}

void CGContextAddArcToPoint(Environment& env, GuestAddr ctx, float x1, float y1, float x2, float y2, float radius) {
  CgContextState& st = context(env, ctx);
  // With no current point p0 equals p1, so the first side has no length and the corner comes back
  // as the single point p1.
  CGPoint p0 = st.has_current_point ? st.current_point : CGPoint{x1, y1};
  context_line_through(st, cg_arc_to_points(p0, {x1, y1}, {x2, y2}, radius));
}
void CGContextAddQuadCurveToPoint(Environment& env, GuestAddr ctx, float cpx, float cpy, float x, float y) {
  CgContextState& st = context(env, ctx);
  // The flag has to be tested first, since beginning a path leaves the old coordinates in
  // current_point. Without a current point the control point serves as the start.
  CGPoint s = st.has_current_point ? st.current_point : CGPoint{cpx, cpy};
  context_line_through(st, cg_quad_points(s, {cpx, cpy}, {x, y}));
}
void CGContextAddCurveToPoint(Environment& env, GuestAddr ctx, float cp1x, float cp1y, float cp2x, float cp2y,
                              float x, float y) {
  CgContextState& st = context(env, ctx);
  CGPoint s = st.has_current_point ? st.current_point : CGPoint{cp1x, cp1y};
  context_line_through(st, cg_cubic_points(s, {cp1x, cp1y}, {cp2x, cp2y}, {x, y}));
}

void CGContextClosePath(Environment& env, GuestAddr ctx) {
  CgContextState& st = context(env, ctx);
  if (const CGPoint* first = cg_subpaths_close(st.path)) {
    // The stored first point is in device space. Under a CTM that scales by 2, a first point
    // stored as (20, 10) makes the current point (10, 5).
    st.current_point = cg_affine_apply_inverse(st.gstate().ctm, *first);
    st.has_current_point = true;
  }
}

void CGContextAddPath(Environment& env, GuestAddr ctx, GuestAddr path) { cg_add_path_object(env, ctx, path); }

}  // namespace

void cg_add_path_object(Environment& env, GuestAddr ctx, GuestAddr path) {
  CgContextState& st = context(env, ctx);
  const CgSubpaths source = cg_path_state(env, path).subpaths;  // a copy: the store may change
  for (const CgSubpath& sub : source) {
    // An empty subpath is kept as an empty one and leaves the current point alone; it has no last
    // point to take.
    if (sub.empty()) st.path.emplace_back();
    else add_context_subpath(st, sub, sub.back());
  }
}

namespace {

constexpr HostFunctionEntry kPathFunctions[] = {
    {"_CGContextBeginPath", host_fn<&CGContextBeginPath>},
    {"_CGContextMoveToPoint", host_fn<&CGContextMoveToPoint>},
    {"_CGContextAddLineToPoint", host_fn<&CGContextAddLineToPoint>},
    {"_CGContextAddLines", host_fn<&CGContextAddLines>},
    {"_CGContextAddRect", host_fn<&CGContextAddRect>},
    {"_CGContextAddEllipseInRect", host_fn<&CGContextAddEllipseInRect>},
    {"_CGContextAddArc", host_fn<&CGContextAddArc>},
    {"_CGContextAddArcToPoint", host_fn<&CGContextAddArcToPoint>},
    {"_CGContextAddQuadCurveToPoint", host_fn<&CGContextAddQuadCurveToPoint>},
    {"_CGContextAddCurveToPoint", host_fn<&CGContextAddCurveToPoint>},
    {"_CGContextClosePath", host_fn<&CGContextClosePath>},
    {"_CGContextAddPath", host_fn<&CGContextAddPath>},
};

}  // namespace

void cg_context_line_to(CgContextState& ctx, float x, float y) {
  CGPoint p = cg_affine_apply(ctx.gstate().ctm, x, y);
  if (ctx.path.empty()) ctx.path.emplace_back();
  ctx.path.back().push_back(p);
  ctx.has_current_point = true;
  ctx.current_point = {x, y};
}

void cg_context_move_to(CgContextState& ctx, float x, float y) {
  // A subpath is added even when the last one holds only a moved-to point, so two moves in a row
  // leave a one-point subpath behind.
  ctx.path.push_back({cg_affine_apply(ctx.gstate().ctm, x, y)});
  ctx.has_current_point = true;
  ctx.current_point = {x, y};
}

std::vector<CGPoint> cg_arc_points(float x, float y, float radius, float start, float end, bool clockwise) {
  float sweep = reduce_sweep(end - start, clockwise);
  // The comparisons answer the bound for a NaN sweep: a full turn.
  if (clockwise) sweep = sweep > -kTwoPi ? sweep : -kTwoPi;
  else sweep = sweep < kTwoPi ? sweep : kTwoPi;
  float steps = std::ceil(std::fabs(sweep) / kArcStep);
  uint32_t n = std::isnan(steps) ? 0 : uint32_t(steps);
  // Even a zero sweep yields two segments, here three equal points, and the division by n below
  // never meets zero.
  if (n < 2) n = 2;
  std::vector<CGPoint> pts;
  pts.reserve(n + 1);
  for (uint32_t i = 0; i <= n; i++) {
    // Each angle is computed from i and not from the previous angle, so rounding errors don't add
    // up along the arc.
    float theta = (float(i) * sweep) / float(n) + start;
    pts.push_back({x + radius * std::cos(theta), y + radius * std::sin(theta)});
  }
  return pts;
}

std::vector<CGPoint> cg_arc_to_points(CGPoint p0, CGPoint p1, CGPoint p2, float radius) {
  if (radius <= 0) return {p1};
  float dx = p0.x - p1.x, dy = p0.y - p1.y, ex = p2.x - p1.x, ey = p2.y - p1.y;
  float dl = vector_length(dx, dy), el = vector_length(ex, ey);
  // The directions below are divided by these lengths, so a side of almost no length can't be
  // used.
  if (dl < 1e-6f || el < 1e-6f) return {p1};
  CGPoint t{dx / dl, dy / dl}, u{ex / el, ey / el};
  float dot = t.x * u.x + t.y * u.y;
  // Rounding can carry the dot product of two unit vectors just past 1, where acos would give NaN.
  dot = dot < -1 ? -1.0f : dot > 1 ? 1.0f : dot;
  float theta = std::acos(dot);
  // Near 0 the sides fold back on each other and the tangent distance grows without bound; near π
  // they form a straight line and the bisector has no length to divide by.
  if (std::fabs(theta) < 1e-4f || std::fabs(kPi - theta) < 1e-4f) return {p1};
  // Distance from the corner to both tangent points. For p0 (10, 0), p1 (0, 0), p2 (0, 10) and
  // radius 2, theta is π/2 and dist is 2, giving t1 (2, 0), t2 (0, 2) and, along the bisector,
  // centre (2, 2). The distance isn't limited to the sides' lengths, so a large radius puts the
  // tangent points beyond p0 or p2.
  float dist = radius / std::tan(theta / 2);
  CGPoint t1{p1.x + t.x * dist, p1.y + t.y * dist}, t2{p1.x + u.x * dist, p1.y + u.y * dist};
  float wx = t.x + u.x, wy = t.y + u.y, wl = vector_length(wx, wy);
  float h = radius / std::sin(theta / 2);
  CGPoint c{p1.x + (wx / wl) * h, p1.y + (wy / wl) * h};
  float a1 = std::atan2(t1.y - c.y, t1.x - c.x), a2 = std::atan2(t2.y - c.y, t2.x - c.x);
  // The sign of the cross product picks the turning direction that keeps the arc on the corner's
  // side of the centre. In the example above a1 is -π/2 and a2 comes out as π, which is lowered to
  // -π: a quarter turn, not three quarters.
  if (t.x * u.y > t.y * u.x) {
    while (a2 > a1) a2 -= kTwoPi;
  } else {
    while (a1 > a2) a2 += kTwoPi;
  }
  std::vector<CGPoint> pts{t1};
  pts.reserve(13);
  for (int k = 1; k <= 12; k++) {
    float phi = a1 + float(k) * (a2 - a1) / 12;
    pts.push_back({c.x + radius * std::cos(phi), c.y + radius * std::sin(phi)});
  }
  return pts;
}

std::vector<CGPoint> cg_quad_points(CGPoint s, CGPoint q, CGPoint e) {
  std::vector<CGPoint> pts;
  pts.reserve(16);
  // The step is exactly 1/16, so the last t is exactly 1 and a finite curve ends on e itself.
  for (int i = 1; i <= 16; i++) pts.push_back(quad_at(s, q, e, float(i) * 0.0625f));
  return pts;
}

std::vector<CGPoint> cg_cubic_points(CGPoint s, CGPoint q1, CGPoint q2, CGPoint e) {
  std::vector<CGPoint> pts;
  pts.reserve(20);
  for (int i = 1; i <= 20; i++) pts.push_back(cubic_at(s, q1, q2, e, float(i) / 20));
  return pts;
}

std::vector<CGPoint> cg_ellipse_points(const CGRect& rect) {
  CGRect r = cg_rect_standardize(rect);
  float rx = r.size.width * 0.5f, ry = r.size.height * 0.5f;
  float cx = r.origin.x + rx, cy = r.origin.y + ry;
  std::vector<CGPoint> pts;
  pts.reserve(65);
  for (int i = 0; i < 64; i++) {
    float theta = (float(i) * kTwoPi) / 64;
    pts.push_back({cx + rx * std::cos(theta), cy + ry * std::sin(theta)});
  }
  // Copied, not computed at a full turn, because the sine of the rounded 2π isn't exactly 0 and
  // the closing rule compares coordinates exactly.
  pts.push_back(pts.front());
  return pts;
}

std::vector<CGPoint> cg_rect_points(const CGRect& rect) {
  CGRect r = cg_rect_standardize(rect);
  float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

const CGPoint* cg_subpaths_close(CgSubpaths& subpaths) {
  if (subpaths.empty() || subpaths.back().empty()) return nullptr;
  CgSubpath& sub = subpaths.back();
  const CGPoint first = sub.front(), last = sub.back();
  if (sub.size() > 1 && (last.x != first.x || last.y != first.y)) sub.push_back(first);
  // Taken after the append, which may move the points in memory. The pointer holds only until the
  // subpaths next change.
  return &sub.front();
}

CGPoint cg_affine_apply_inverse(const CGAffineTransform& t, CGPoint p) {
  float det = t.a * t.d - t.b * t.c;
  if (std::fabs(det) < 1e-12f) return p;
  return {(t.d * (p.x - t.tx) - t.c * (p.y - t.ty)) / det, (t.a * (p.y - t.ty) - t.b * (p.x - t.tx)) / det};
}

void GlyphOutlineBuilder::move_to(float x, float y) {
  // A new contour ends the open one, so outlines that never call close still come out closed.
  finish_contour();
  current_.push_back(cg_affine_apply(transform_, x, y));
}

void GlyphOutlineBuilder::line_to(float x, float y) { current_.push_back(cg_affine_apply(transform_, x, y)); }

void GlyphOutlineBuilder::quad_to(float x1, float y1, float x, float y) {
  // The start is already mapped, so the control points are mapped too before the curve is
  // evaluated; an affine map carries a Bézier curve to the curve of its mapped points. With no
  // open contour the start is device (0, 0).
  CGPoint s = last(), q = cg_affine_apply(transform_, x1, y1), e = cg_affine_apply(transform_, x, y);
  for (int j = 1; j <= 8; j++) current_.push_back(quad_at(s, q, e, float(j) / 8));
}

void GlyphOutlineBuilder::cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
  CGPoint s = last(), q1 = cg_affine_apply(transform_, x1, y1), q2 = cg_affine_apply(transform_, x2, y2);
  CGPoint e = cg_affine_apply(transform_, x, y);
  for (int j = 1; j <= 12; j++) current_.push_back(cubic_at(s, q1, q2, e, float(j) / 12));
}

void GlyphOutlineBuilder::close() { finish_contour(); }

CgSubpaths GlyphOutlineBuilder::finish() {
  finish_contour();
  // The contours are moved out, so this is to be called once, after the last segment.
  return std::move(contours_);
}

void GlyphOutlineBuilder::finish_contour() {
  if (current_.size() >= 2) {
    CGPoint first = current_.front(), end = current_.back();
    if (end.x != first.x || end.y != first.y) current_.push_back(first);
    contours_.push_back(std::move(current_));
  }
  // Drops a contour of fewer than two points, and puts the vector that was moved from back into a
  // known empty state.
  current_.clear();
}

std::span<const HostFunctionEntry> cg_path_functions() { return kPathFunctions; }

// The pieces of the polylines that the dash pattern draws: the pattern's lengths are on and off in
// turn, repeating along each subpath from the phase, and each subpath starts the pattern anew.
CgSubpaths cg_dash_subpaths(const CgSubpaths& subpaths, const std::vector<float>& pattern, float phase) {
  float period = 0;
  for (float len : pattern) period += len;
  // Written as a negation so that a NaN total is caught as well. An empty pattern also returns
  // here, which keeps the modulo by its size below valid.
  if (!(period > 0)) return subpaths;
  CgSubpaths out;
  for (const CgSubpath& sub : subpaths) {
    size_t at = 0;
    // First the distance into the pattern; a phase of -1 with period 6 becomes 5. With pattern {4,
    // 2} and phase 5, the loop takes off 4 and stops in entry 1, the gap, at 1, so 1 of the gap
    // remains.
    float left = std::fmod(phase, period);
    if (left < 0) left += period;
    while (left >= pattern[at]) left -= pattern[at], at = (at + 1) % pattern.size();
    left = pattern[at] - left;  // what remains of the current dash or gap
    CgSubpath piece;
    if (at % 2 == 0 && !sub.empty()) piece.push_back(sub.front());
    for (size_t i = 1; i < sub.size(); i++) {
      CGPoint a = sub[i - 1], b = sub[i];
      float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy), done = 0;
      // Cuts the segment at each pattern boundary inside it. Pattern {4, 2} from phase 0 on a line
      // from (0, 0) to (10, 0) cuts at 4 and 6, giving the pieces 0 to 4 and 6 to 10. A boundary
      // exactly at b is left to the next segment. A segment of no length never enters, so len is
      // not zero in the division.
      while (len - done > left) {
        done += left;
        CGPoint p{a.x + dx * done / len, a.y + dy * done / len};
        if (at % 2 == 0) {
          piece.push_back(p);
          out.push_back(std::move(piece));
          piece.clear();
        } else {
          piece.push_back(p);
        }
        at = (at + 1) % pattern.size();
        left = pattern[at];
      }
      // The rest of the dash or gap carries over to the next segment, so the pattern runs on
      // around corners.
      left -= len - done;
      // A corner inside a dash stays in the piece as a vertex, so the dash bends there instead of
      // being split.
      if (at % 2 == 0) piece.push_back(b);
    }
    // A dash still open at the end of the subpath is kept, while a lone point is dropped.
    if (piece.size() >= 2) out.push_back(std::move(piece));
  }
  return out;
}


}  // namespace vh
