// The current path of a context and the flattening shared with CGPath objects: arcs, arc-to-point
// corners, quadratic and cubic curves and ellipses become the points they pass through. A
// context's points are stored in device space (mapped by the CTM in force when added); its
// current point stays in user space.
#pragma once
#include <span>
#include <vector>

#include "runtime/abi/host_fn.h"
#include "runtime/cg/context.h"
#include "runtime/cg/geometry.h"

namespace vh {

// Appends the user-space point, mapped by the current CTM, to the last subpath (starting one
// when there is none); the current point becomes (x, y).
void cg_context_line_to(CgContextState& ctx, float x, float y);
// Starts a new subpath holding the mapped point; the current point becomes (x, y).
void cg_context_move_to(CgContextState& ctx, float x, float y);

// The arc around (x, y): P(0) … P(n), n segments (48 for a full turn, at least 2). A sweep the
// reduction cannot bring into one turn (infinite, or too large for 2π to change it) counts as
// a NaN sweep: a full turn.
std::vector<CGPoint> cg_arc_points(float x, float y, float radius, float start, float end, bool clockwise);
// The rounded corner at p1 between the lines from p0 and to p2: [p1] when degenerate, else the
// tangent point and 12 more points of the arc.
std::vector<CGPoint> cg_arc_to_points(CGPoint p0, CGPoint p1, CGPoint p2, float radius);
// 16 points of the quadratic curve after its start.
std::vector<CGPoint> cg_quad_points(CGPoint s, CGPoint q, CGPoint e);
// 20 points of the cubic curve after its start.
std::vector<CGPoint> cg_cubic_points(CGPoint s, CGPoint q1, CGPoint q2, CGPoint e);
// 65 points, closed, in increasing angle from (max x, mid y) of the standardised rect.
std::vector<CGPoint> cg_ellipse_points(const CGRect& rect);
// The closed five-point subpath of the standardised rect, from (min x, min y).
std::vector<CGPoint> cg_rect_points(const CGRect& rect);
// The closing rule on the last subpath: appends a copy of the first point when the last
// differs; answers the first point, or nothing when there is no non-empty last subpath.
const CGPoint* cg_subpaths_close(CgSubpaths& subpaths);
// The pieces of the polylines that the dash pattern (on and off lengths in turn, from the phase,
// anew on each subpath) draws; the polylines themselves when the pattern has no length.
CgSubpaths cg_dash_subpaths(const CgSubpaths& subpaths, const std::vector<float>& pattern, float phase);
// The device point mapped back by the inverse of t (the point itself when t is singular).
CGPoint cg_affine_apply_inverse(const CGAffineTransform& t, CGPoint p);

// Collects a glyph's outline from the font parser as closed polylines in device space; curves
// are flattened after mapping.
class GlyphOutlineBuilder {
 public:
  explicit GlyphOutlineBuilder(const CGAffineTransform& transform) : transform_(transform) {}
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float x1, float y1, float x, float y);
  void cubic_to(float x1, float y1, float x2, float y2, float x, float y);
  void close();
  // The finished contours (the open one is finished first).
  CgSubpaths finish();
  const CgSubpaths& contours() const { return contours_; }

 private:
  void finish_contour();
  CGPoint last() const { return current_.empty() ? CGPoint{0, 0} : current_.back(); }
  CGAffineTransform transform_;
  CgSubpaths contours_;
  CgSubpath current_;
};

// Every subpath of the CGPath, mapped by the CTM, appended to the context's path (the current
// point becomes the last point added).
void cg_add_path_object(Environment& env, GuestAddr ctx, GuestAddr path);

std::span<const HostFunctionEntry> cg_path_functions();

}  // namespace vh
