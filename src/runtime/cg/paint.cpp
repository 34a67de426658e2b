/*
 * Fills, strokes, clips and clears shapes in a bitmap context. Shapes given in user space are
 * first mapped through the CTM, while the current path is used as it stands, already in device
 * space. A fill hands its polygons, the colour times the context's alpha and an optional pattern
 * to cg_fill_mask_blend; a stroke is first turned into polygons that cover the line and then
 * filled the same way. Clipping renders the shape to a coverage mask and multiplies it into the
 * graphics state's clip. Operations on the current path consume it, so it has to be built again
 * before the next one.
 */
#include "runtime/cg/paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/env_core.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/path.h"
#include "runtime/cg/pattern.h"
#include "runtime/cg/raster.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

CgColorValue times_alpha(CgColorValue c, float alpha) {
  c.a *= alpha;
  return c;
}
// The context's alpha multiplies the colour's own: 0.5 under a context alpha of 0.5 paints at
// 0.25.
CgColorValue fill_paint(const CgContextState& st) { return times_alpha(st.gstate().fill_color, st.gstate().alpha); }
CgColorValue stroke_paint(const CgContextState& st) {
  return times_alpha(st.gstate().stroke_color, st.gstate().alpha);
}

// The whole current path, leaving the context with none.
CgSubpaths take_path(CgContextState& st) {
  CgSubpaths p = std::move(st.path);
  // A moved-from vector has no specified content, so it is cleared explicitly.
  st.path.clear();
  st.has_current_point = false;
  return p;
}

// The normalised rectangle's corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) through the CTM,
// the first repeated when closed.
CgSubpath rect_corners(const CGAffineTransform& ctm, const CGRect& rect, bool closed) {
  CGRect r = cg_rect_standardize(rect);
  float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  CgSubpath p = {cg_affine_apply(ctm, x0, y0), cg_affine_apply(ctm, x1, y0), cg_affine_apply(ctm, x1, y1),
                 cg_affine_apply(ctm, x0, y1)};
  // The stroker only sees neighbouring points, so the repeated corner is what gives it the fourth
  // side and the join at the start.
  if (closed) p.push_back(p[0]);
  return p;
}

CgSubpath ellipse_polygon(const CGAffineTransform& ctm, const CGRect& rect) {
  CgSubpath p = cg_ellipse_points(rect);
  for (CGPoint& q : p) q = cg_affine_apply(ctm, q.x, q.y);
  return p;
}

// The factor by which the transform scales areas; its square root serves as the length scale for
// line widths and dashes. Near 0 the transform has no usable inverse.
float ctm_det(const CGAffineTransform& t) { return t.a * t.d - t.b * t.c; }

CGPoint add(CGPoint p, CGPoint q) { return {p.x + q.x, p.y + q.y}; }
CGPoint sub(CGPoint p, CGPoint q) { return {p.x - q.x, p.y - q.y}; }
float length(CGPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// (-v.y, v.x) / |v| × hw.
CGPoint normal(CGPoint v, float len, float hw) { return {-v.y / len * hw, v.x / len * hw}; }

// Every stroke piece winds the same way, so overlaps saturate.
void orient(CgSubpath& poly) {
  // Twice the signed area by the shoelace sum: (0, 0), (1, 0), (1, 1), (0, 1) gives 2 and is
  // reversed. Left with opposite windings, two overlapping pieces would cancel to 0 under the
  // non-zero rule and leave a hole.
  float s = 0;
  for (size_t i = 0, n = poly.size(); i < n; i++) {
    const CGPoint &p = poly[i], &q = poly[(i + 1) % n];
    s += p.x * q.y - q.x * p.y;
  }
  if (s > 0) std::reverse(poly.begin(), poly.end());
}

// Fills the gap at v between the segments u-v and v-w. Join 1 is round, 0 a miter that falls back
// to a bevel, any other value a bevel. Miter and bevel pieces are added on both sides of v, so
// there is no need to work out which side is the outer one.
void add_join(CgSubpaths& out, CGPoint u, CGPoint v, CGPoint w, float hw, uint32_t join, float miter_limit) {
  if (join == 1) {
    CgSubpath gon;
    // A round join is a regular 12-gon of radius hw about v, one corner every 30 degrees; it needs
    // no directions, so it comes before the length test.
    for (int k = 0; k < 12; k++) {
      float th = float(k * 30) * (3.14159265358979f / 180.0f);
      gon.push_back({v.x + hw * std::cos(th), v.y - hw * std::sin(th)});
    }
    out.push_back(std::move(gon));
    return;
  }
  CGPoint din = sub(v, u), dout = sub(w, v);
  float lin = length(din), lout = length(dout);
  // Guards the division by the length in normal().
  if (lin < 1e-6f || lout < 1e-6f) return;
  CGPoint nin = normal(din, lin, hw), nout = normal(dout, lout, hw);
  CGPoint j = add(nin, nout);
  float k = length(j);
  // When the line doubles back, the two normals cancel and k is about 0: the miter has no
  // direction, and the join becomes a bevel.
  if (join == 0 && k > 1e-6f) {
    // The cosine of half the turning angle; the miter's length over the line width is 1 / q. A
    // right-angle turn gives q = 0.707 and a ratio of 1.414, so a limit of 10 keeps the miter and
    // a limit of 1 bevels it.
    float q = (nin.x * j.x + nin.y * j.y) / (hw * k);
    // The miter stands while it is no longer than the limit times the line width.
    if (q > 1.0f / std::max(miter_limit, 1.0f)) {
      // The miter's tip, hw / q away from v along the sum of the normals.
      CGPoint s = {j.x / k * hw / q, j.y / k * hw / q};
      out.push_back({v, add(v, nin), add(v, s), add(v, nout)});
      out.push_back({v, sub(v, nin), sub(v, s), sub(v, nout)});
      return;
    }
  }
  out.push_back({v, add(v, nin), add(v, nout)});
  out.push_back({v, sub(v, nin), sub(v, nout)});
}

bool same_point(CGPoint p, CGPoint q) { return p.x == q.x && p.y == q.y; }

void fill(Environment& env, GuestAddr ctx, CgFillRule rule) {
  CgContextState& st = cg_context_state(env, ctx);
  CgColorValue paint = fill_paint(st);
  // A reference of its own keeps the pattern alive through the call, even if the graphics state's
  // pattern is replaced meanwhile.
  std::shared_ptr<const CgPatternPaint> pattern = st.gstate().fill_pattern;
  cg_fill_mask_blend(env, ctx, take_path(st), paint, rule, pattern.get());
}

void CGContextFillPath(Environment& env, GuestAddr ctx) { fill(env, ctx, CgFillRule::NonZero); }
void CGContextEOFillPath(Environment& env, GuestAddr ctx) { fill(env, ctx, CgFillRule::EvenOdd); }
void CGContextStrokePath(Environment& env, GuestAddr ctx) {
  cg_stroke_polylines(env, ctx, take_path(cg_context_state(env, ctx)));
}
void CGContextClip(Environment& env, GuestAddr ctx) { cg_clip_polylines(env, ctx, take_path(cg_context_state(env, ctx))); }
void CGContextEOClip(Environment& env, GuestAddr ctx) {
  cg_clip_polylines(env, ctx, take_path(cg_context_state(env, ctx)), CgFillRule::EvenOdd);
}

// 0 fill, 1 even-odd fill, 2 stroke, 3 fill and stroke, 4 even-odd fill and stroke; any
// other mode only discards the path.
void CGContextDrawPath(Environment& env, GuestAddr ctx, uint32_t mode) {
  CgContextState& st = cg_context_state(env, ctx);
  // Taken once and shared by both steps: calling the fill and stroke functions in turn would leave
  // the stroke an empty path.
  CgSubpaths path = take_path(st);
  if (mode > 4) return;
  if (mode != 2) {
    CgFillRule rule = (mode == 1 || mode == 4) ? CgFillRule::EvenOdd : CgFillRule::NonZero;
    std::shared_ptr<const CgPatternPaint> pattern = st.gstate().fill_pattern;
    cg_fill_mask_blend(env, ctx, path, fill_paint(st), rule, pattern.get());
  }
  // The stroke comes after the fill so that the line lies on top of it.
  if (mode >= 2) cg_stroke_polylines(env, ctx, path);
}

void CGContextFillRect(Environment& env, GuestAddr ctx, CGRect rect) { cg_fill_rect(env, ctx, rect); }

void CGContextStrokeRect(Environment& env, GuestAddr ctx, CGRect rect) {
  CgContextState& st = cg_context_state(env, ctx);
  cg_stroke_polylines(env, ctx, {rect_corners(st.gstate().ctm, rect, true)});
}
void CGContextStrokeRectWithWidth(Environment& env, GuestAddr ctx, CGRect rect, float width) {
  // The stroker reads the width from the graphics state, so it is lent there and put back
  // afterwards. The state is looked up again for that, so that the restore does not depend on this
  // reference outliving the drawing.
  float& line_width = cg_context_state(env, ctx).gstate().line_width;
  float previous = line_width;
  line_width = width;
  CGContextStrokeRect(env, ctx, rect);
  cg_context_state(env, ctx).gstate().line_width = previous;
}

void CGContextStrokeLineSegments(Environment& env, GuestAddr ctx, GuestAddr points, uint32_t count) {
  CgContextState& st = cg_context_state(env, ctx);
  // Points are taken in pairs, and an odd last one is ignored: 5 points make 2 segments. The
  // current path is neither used nor cleared.
  uint64_t pairs = count / 2;
  if (pairs == 0) return;
  const uint8_t* src = env_cpu(env).memory().check(points, pairs * 16);
  const CgGraphicsState& g = st.gstate();
  CgSubpaths quads;
  quads.reserve(size_t(pairs));
  for (uint64_t i = 0; i < pairs; i++) {
    float v[4];
    std::memcpy(v, src + i * 16, 16);
    CGPoint p{v[0], v[1]}, q{v[2], v[3]};
    CGPoint d = sub(q, p);
    float len = length(d);
    // Written as a negation so that a NaN length is skipped as well.
    if (!(len >= 1e-6f)) continue;
    // The offset is taken in user space and the finished corners go through the CTM, so an uneven
    // scale changes the width with the direction, unlike in cg_stroke_polylines. Joins, dashes and
    // the minimum width do not apply here.
    CGPoint n = {-d.y / len * g.line_width * 0.5f, d.x / len * g.line_width * 0.5f};
    // This corner order turns the same way whatever the segment's direction, so overlapping quads
    // add up without orient().
    CGPoint corners[4] = {add(p, n), add(q, n), sub(q, n), sub(p, n)};
    CgSubpath quad;
    for (const CGPoint& c : corners) quad.push_back(cg_affine_apply(g.ctm, c.x, c.y));
    quads.push_back(std::move(quad));
  }
  std::shared_ptr<const CgPatternPaint> pattern = g.stroke_pattern;
  cg_fill_mask_blend(env, ctx, quads, stroke_paint(st), CgFillRule::NonZero, pattern.get());
}

void CGContextFillEllipseInRect(Environment& env, GuestAddr ctx, CGRect rect) {
  CgContextState& st = cg_context_state(env, ctx);
  std::shared_ptr<const CgPatternPaint> pattern = st.gstate().fill_pattern;
  cg_fill_mask_blend(env, ctx, {ellipse_polygon(st.gstate().ctm, rect)}, fill_paint(st), CgFillRule::NonZero,
                     pattern.get());
}
void CGContextStrokeEllipseInRect(Environment& env, GuestAddr ctx, CGRect rect) {
  CgContextState& st = cg_context_state(env, ctx);
  cg_stroke_polylines(env, ctx, {ellipse_polygon(st.gstate().ctm, rect)});
}
void CGContextClipToRect(Environment& env, GuestAddr ctx, CGRect rect) {
  CgContextState& st = cg_context_state(env, ctx);
  cg_clip_polylines(env, ctx, {rect_corners(st.gstate().ctm, rect, false)});
}

// Finds the clip's bounds in device pixels, the whole bitmap when there is no clip, and returns
// the user-space box around them.
CGRect CGContextGetClipBoundingBox(Environment& env, GuestAddr ctx) {
  const CgContextState& st = cg_context_state(env, ctx);
  const CgClipMask* clip = st.gstate().clip.get();
  float x0 = 0, y0 = 0, x1 = float(st.width), y1 = float(st.height);
  if (clip) {
    uint32_t min_x = UINT32_MAX, max_x = 0, min_y = UINT32_MAX, max_y = 0;
    for (uint32_t y = 0; y < clip->height; y++) {
      const uint8_t* row = clip->bytes.data() + size_t(y) * clip->width;
      for (uint32_t x = 0; x < clip->width; x++) {
        // Any coverage counts, even a faint antialiased edge.
        if (!row[x]) continue;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
    float inf = std::numeric_limits<float>::infinity();
    // No pixel was found, so everything is clipped away: the result is the null rectangle, with
    // its origin at infinity.
    if (min_x == UINT32_MAX) return {{inf, inf}, {0, 0}};
    // One is added to reach the far edge of the last pixel: columns 3 to 7 span 3 to 8.
    x0 = float(min_x), x1 = float(max_x) + 1, y0 = float(min_y), y1 = float(max_y) + 1;
  }
  const CGAffineTransform& ctm = st.gstate().ctm;
  // All four corners are needed, because under a rotation any of them can be the extreme one.
  CGPoint c[4] = {cg_affine_apply_inverse(ctm, {x0, y0}), cg_affine_apply_inverse(ctm, {x1, y0}),
                  cg_affine_apply_inverse(ctm, {x1, y1}), cg_affine_apply_inverse(ctm, {x0, y1})};
  float lx = c[0].x, hx = c[0].x, ly = c[0].y, hy = c[0].y;
  for (const CGPoint& p : c) {
    lx = std::min(lx, p.x);
    hx = std::max(hx, p.x);
    ly = std::min(ly, p.y);
    hy = std::max(hy, p.y);
  }
  return {{lx, ly}, {hx - lx, hy - ly}};
}

// A device column or row bound: saturating, NaN as 0, within [0, limit].
uint32_t pixel_bound(float v, uint32_t limit) {
  // The limits are tested before the cast, since converting an out-of-range float to an integer is
  // undefined. With a limit of 320, -5 gives 0 and 400 gives 320.
  if (!(v > 0)) return 0;
  return v >= float(limit) ? limit : uint32_t(v);
}

// Zeroes the pixels whose centres lie in the rectangle, without antialiasing and without regard to
// colour or alpha. The device bounding box only limits the loop; each centre is mapped back to
// user space, which keeps rotated rectangles exact.
void CGContextClearRect(Environment& env, GuestAddr ctx, CGRect rect) {
  const CgContextState& st = cg_context_state(env, ctx);
  const CGAffineTransform& ctm = st.gstate().ctm;
  float det = ctm_det(ctm);
  if (std::fabs(det) < 1e-12f) return;
  CGRect r = cg_rect_standardize(rect);
  float rx0 = r.origin.x, ry0 = r.origin.y, rx1 = rx0 + r.size.width, ry1 = ry0 + r.size.height;
  CgSubpath corners = rect_corners(ctm, rect, false);
  float lx = corners[0].x, hx = lx, ly = corners[0].y, hy = ly;
  for (const CGPoint& p : corners) {
    lx = std::min(lx, p.x);
    hx = std::max(hx, p.x);
    ly = std::min(ly, p.y);
    hy = std::max(hy, p.y);
  }
  uint32_t cx0 = pixel_bound(std::floor(lx), st.width), cx1 = pixel_bound(std::ceil(hx), st.width);
  uint32_t cy0 = pixel_bound(std::floor(ly), st.height), cy1 = pixel_bound(std::ceil(hy), st.height);
  // Also keeps cx1 - cx0 below from wrapping.
  if (cx0 >= cx1 || cy0 >= cy1) return;
  CgDrawTarget t = cg_draw_target(env, ctx);
  CgPixelLayout layout = cg_pixel_layout(t);
  const GuestMemory& mem = env_cpu(env).memory();
  uint32_t bpp = layout.bytes_per_pixel;
  for (uint32_t y = cy0; y < cy1; y++) {
    uint8_t* px = cg_target_row(mem, t, layout, cx0, y, cx1 - cx0);
    const uint8_t* clip = t.clip ? t.clip->bytes.data() + size_t(y) * t.width : nullptr;
    for (uint32_t x = cx0; x < cx1; x++, px += bpp) {
      CGPoint p = cg_affine_apply_inverse(ctm, {float(x) + 0.5f, float(y) + 0.5f});
      // The far edges are excluded, so rectangles that share an edge do not both claim a centre
      // lying on it.
      if (!(p.x >= rx0 && p.x < rx1 && p.y >= ry0 && p.y < ry1)) continue;
      // Clearing is all or nothing, so a soft clip is cut at about half coverage.
      if (clip && clip[x] < 128) continue;
      std::memset(px, 0, bpp);
    }
  }
}

constexpr HostFunctionEntry kPaintFunctions[] = {
    {"_CGContextFillPath", host_fn<&CGContextFillPath>},
    {"_CGContextEOFillPath", host_fn<&CGContextEOFillPath>},
    {"_CGContextStrokePath", host_fn<&CGContextStrokePath>},
    {"_CGContextDrawPath", host_fn<&CGContextDrawPath>},
    {"_CGContextClip", host_fn<&CGContextClip>},
    {"_CGContextEOClip", host_fn<&CGContextEOClip>},
    {"_CGContextFillRect", host_fn<&CGContextFillRect>},
    {"_CGContextStrokeRect", host_fn<&CGContextStrokeRect>},
    {"_CGContextStrokeRectWithWidth", host_fn<&CGContextStrokeRectWithWidth>},
    {"_CGContextStrokeLineSegments", host_fn<&CGContextStrokeLineSegments>},
    {"_CGContextFillEllipseInRect", host_fn<&CGContextFillEllipseInRect>},
    {"_CGContextStrokeEllipseInRect", host_fn<&CGContextStrokeEllipseInRect>},
    {"_CGContextClipToRect", host_fn<&CGContextClipToRect>},
    {"_CGContextGetClipBoundingBox", host_fn<&CGContextGetClipBoundingBox>},
    {"_CGContextClearRect", host_fn<&CGContextClearRect>},
};

}  // namespace

// Covers each polyline with one quad per segment plus a join at each inner point; open ends stop
// flat at the last point. Points and hw are both in device pixels. The segment (0, 0) to (10, 0)
// with hw 1 has the normal (0, 1) and gives (0, 1), (10, 1), (10, -1), (0, -1). The pieces
// overlap, so the result must be filled with the non-zero rule.
CgSubpaths cg_stroke_polygons(const CgSubpaths& polylines, float hw, uint32_t join, float miter_limit) {
  CgSubpaths out;
  for (const CgSubpath& pts : polylines) {
    size_t t = pts.size();
    if (t < 2) continue;
    for (size_t i = 0; i + 1 < t; i++) {
      CGPoint p = pts[i], q = pts[i + 1];
      CGPoint d = sub(q, p);
      float len = length(d);
      if (!(len >= 1e-6f)) continue;
      CGPoint n = normal(d, len, hw);
      out.push_back({add(p, n), add(q, n), sub(q, n), sub(p, n)});
    }
    // A line whose last point exactly repeats its first is closed and needs a join there too,
    // which the loop over inner points misses. A rectangle's five points get this one and three
    // more.
    if (t > 2 && same_point(pts[0], pts[t - 1])) add_join(out, pts[t - 2], pts[0], pts[1], hw, join, miter_limit);
    for (size_t i = 1; i + 1 < t; i++) add_join(out, pts[i - 1], pts[i], pts[i + 1], hw, join, miter_limit);
  }
  for (CgSubpath& poly : out) orient(poly);
  return out;
}

void cg_stroke_polylines(Environment& env, GuestAddr ctx, const CgSubpaths& polylines) {
  const CgContextState& st = cg_context_state(env, ctx);
  const CgGraphicsState& g = st.gstate();
  // Half the width in device pixels, using one mean scale for all directions. Width 2 under a
  // uniform scale of 2 has determinant 4 and gives hw 2, a line of 4 pixels. The floor of 0.5
  // keeps thin lines, width 0 included, one pixel wide.
  float hw = std::max(0.5f * g.line_width * std::max(std::sqrt(std::fabs(ctm_det(g.ctm))), 1e-6f), 0.5f);
  CgColorValue paint = stroke_paint(st);
  std::shared_ptr<const CgPatternPaint> stroke_pattern = g.stroke_pattern;
  if (g.line_dash.empty()) {
    cg_fill_mask_blend(env, ctx, cg_stroke_polygons(polylines, hw, g.line_join, g.miter_limit), paint,
                       CgFillRule::NonZero, stroke_pattern.get());
    return;
  }
  // The dash lengths are in user space: scaled to device pixels as the line width is.
  float scale = std::sqrt(std::fabs(ctm_det(g.ctm)));
  std::vector<float> pattern = g.line_dash;
  for (float& v : pattern) v *= scale;
  // Dashes are cut before the line is widened, so each one is stroked as a polyline of its own.
  CgSubpaths dashes = cg_dash_subpaths(polylines, pattern, g.line_dash_phase * scale);
  cg_fill_mask_blend(env, ctx, cg_stroke_polygons(dashes, hw, g.line_join, g.miter_limit), paint,
                     CgFillRule::NonZero, stroke_pattern.get());
}

// Builds a new mask instead of changing the old one, which copies of the graphics state may share.
void cg_clip_polylines(Environment& env, GuestAddr ctx, const CgSubpaths& polylines, CgFillRule rule) {
  CgContextState& st = cg_context_state(env, ctx);
  auto clip = std::make_shared<CgClipMask>();
  clip->width = st.width;
  clip->height = st.height;
  // Starts out fully clipped, so an empty path leaves nothing paintable.
  clip->bytes.assign(size_t(st.width) * st.height, 0);
  if (std::optional<CgCoverageMask> mask = cg_mask_of(st.width, st.height, polylines, rule)) {
    // The coverage mask spans only its own part of the bitmap, so each row is copied to its offset
    // there.
    for (uint32_t r = 0; r < mask->height; r++)
      std::memcpy(clip->bytes.data() + size_t(mask->y_origin + r) * st.width + uint32_t(mask->x_origin),
                  mask->coverage.data() + size_t(r) * mask->width, mask->width);
  }
  if (const CgClipMask* old = st.gstate().clip.get()) {
    uint8_t* b = clip->bytes.data();
    // A rounded product in 0..255: 255 with 255 stays 255, 128 with 128 gives 64. Both masks must
    // have the context's size, as they share the index.
    for (size_t i = 0, n = clip->bytes.size(); i < n; i++) b[i] = uint8_t((b[i] * old->bytes[i] + 127) / 255);
  }
  st.gstate().clip = std::move(clip);
}

void cg_set_fill_rgba(Environment& env, GuestAddr ctx, const CgColorValue& rgba) {
  if (CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx)) {
    st->gstate().fill_color = rgba;
    // A pattern left in place would go on painting instead of the new colour.
    st->gstate().fill_pattern.reset();
  }
}

void cg_set_stroke_rgba(Environment& env, GuestAddr ctx, const CgColorValue& rgba) {
  if (CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), ctx)) {
    st->gstate().stroke_color = rgba;
    st->gstate().stroke_pattern.reset();
  }
}

void cg_clip_to_rect(Environment& env, GuestAddr ctx, const CGRect& rect) { CGContextClipToRect(env, ctx, rect); }

void cg_fill_rect(Environment& env, GuestAddr ctx, const CGRect& rect) {
  const CgContextState& st = cg_context_state(env, ctx);
  std::shared_ptr<const CgPatternPaint> pattern = st.gstate().fill_pattern;
  cg_fill_mask_blend(env, ctx, {rect_corners(st.gstate().ctm, rect, false)}, fill_paint(st), CgFillRule::NonZero,
                     pattern.get());
}

// Uses the caller's colour in place of the state's fill colour and pattern; the context's alpha
// still applies.
void cg_fill_rect_rgba(Environment& env, GuestAddr ctx, const CGRect& rect, const CgColorValue& rgba) {
  const CgContextState& st = cg_context_state(env, ctx);
  cg_fill_mask_blend(env, ctx, {rect_corners(st.gstate().ctm, rect, false)}, times_alpha(rgba, st.gstate().alpha));
}

void cg_fill_polygon_rgba(Environment& env, GuestAddr ctx, std::span<const CGPoint> points, const CgColorValue& rgba) {
  const CgContextState& st = cg_context_state(env, ctx);
  CgSubpath poly;
  poly.reserve(points.size());
  // The points come in user space and are mapped here, as the fill expects device pixels.
  for (const CGPoint& p : points) poly.push_back(cg_affine_apply(st.gstate().ctm, p.x, p.y));
  cg_fill_mask_blend(env, ctx, {std::move(poly)}, times_alpha(rgba, st.gstate().alpha));
}

void cg_fill_ellipse_rgba(Environment& env, GuestAddr ctx, const CGRect& rect, const CgColorValue& rgba) {
  const CgContextState& st = cg_context_state(env, ctx);
  cg_fill_mask_blend(env, ctx, {ellipse_polygon(st.gstate().ctm, rect)}, times_alpha(rgba, st.gstate().alpha));
}

// Works through the context's current path, which is empty afterwards.
void cg_clip_to_path_object(Environment& env, GuestAddr ctx, GuestAddr path, CgFillRule rule) {
  cg_add_path_object(env, ctx, path);
  cg_clip_polylines(env, ctx, take_path(cg_context_state(env, ctx)), rule);
}

void cg_fill_path_object(Environment& env, GuestAddr ctx, GuestAddr path, const std::optional<CgColorValue>& rgba,
                         CgFillRule rule) {
  cg_add_path_object(env, ctx, path);
  CgContextState& st = cg_context_state(env, ctx);
  CgColorValue paint = times_alpha(rgba ? *rgba : st.gstate().fill_color, st.gstate().alpha);
  // An explicit colour switches the state's pattern off for this fill.
  std::shared_ptr<const CgPatternPaint> pattern = rgba ? nullptr : st.gstate().fill_pattern;
  cg_fill_mask_blend(env, ctx, take_path(st), paint, rule, pattern.get());
}

void cg_stroke_path_object(Environment& env, GuestAddr ctx, GuestAddr path, const std::optional<CgColorValue>& rgba,
                           float width, uint32_t join) {
  cg_add_path_object(env, ctx, path);
  // The stroke settings are borrowed in the graphics state because CGContextStrokePath reads them
  // there. Only the fields changed below are put back; the miter limit stays the context's own
  // throughout.
  CgGraphicsState saved = cg_context_state(env, ctx).gstate();
  CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  if (rgba) {
    g.stroke_color = *rgba;
    g.stroke_pattern.reset();
  }
  g.line_width = width;
  g.line_join = join;
  g.line_dash.clear();  // the object's own stroke: solid (its owner dashes the path itself)
  CGContextStrokePath(env, ctx);
  // Looked up afresh after the drawing instead of reusing g.
  CgGraphicsState& after = cg_context_state(env, ctx).gstate();
  after.stroke_color = saved.stroke_color;
  after.stroke_pattern = std::move(saved.stroke_pattern);
  after.line_width = saved.line_width;
  after.line_join = saved.line_join;
  after.line_dash = std::move(saved.line_dash);
}

std::span<const HostFunctionEntry> cg_paint_functions() { return kPaintFunctions; }

}  // namespace vh
