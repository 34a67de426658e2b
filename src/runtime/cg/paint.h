// Filling, stroking and clipping: the context functions that paint the current path,
// rectangles, ellipses and line segments, the stroker, shared clip masks, the clip bounding box
// and clearing; and the drawing operations UIKit, the controls and the compositor call.
#pragma once
#include <optional>
#include <span>
#include <vector>

#include "runtime/abi/host_fn.h"
#include "runtime/cg/color.h"
#include "runtime/cg/context.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/raster.h"

namespace vh {

struct Environment;

// Sets the current fill colour; an id that is not a context is ignored.
void cg_set_fill_rgba(Environment& env, GuestAddr ctx, const CgColorValue& rgba);
void cg_set_stroke_rgba(Environment& env, GuestAddr ctx, const CgColorValue& rgba);
// Fills the transformed rectangle in the fill colour (alpha times the state's alpha).
void cg_fill_rect(Environment& env, GuestAddr ctx, const CGRect& rect);
// Intersects the current clip with the rectangle (CGContextClipToRect).
void cg_clip_to_rect(Environment& env, GuestAddr ctx, const CGRect& rect);
// The same in the given colour, its alpha times the state's alpha; likewise below.
void cg_fill_rect_rgba(Environment& env, GuestAddr ctx, const CGRect& rect, const CgColorValue& rgba);
// User-space points, transformed by the CTM, filled as one polyline.
void cg_fill_polygon_rgba(Environment& env, GuestAddr ctx, std::span<const CGPoint> points, const CgColorValue& rgba);
void cg_fill_ellipse_rgba(Environment& env, GuestAddr ctx, const CGRect& rect, const CgColorValue& rgba);
// The CGPath added to the current path, then the whole current path clipped, filled or stroked
// (and taken).
void cg_clip_to_path_object(Environment& env, GuestAddr ctx, GuestAddr path, CgFillRule rule = CgFillRule::NonZero);
void cg_fill_path_object(Environment& env, GuestAddr ctx, GuestAddr path, const std::optional<CgColorValue>& rgba,
                         CgFillRule rule = CgFillRule::NonZero);
// Stroke colour (when given), width and join hold for this stroke only.
void cg_stroke_path_object(Environment& env, GuestAddr ctx, GuestAddr path, const std::optional<CgColorValue>& rgba,
                           float width, uint32_t join);
// Strokes device-space polylines (dashed by the state's pattern) with the state's line width,
// join and miter limit in the stroke colour.
void cg_stroke_polylines(Environment& env, GuestAddr ctx, const CgSubpaths& polylines);
// Intersects the current clip with the polylines' coverage under the fill rule.
void cg_clip_polylines(Environment& env, GuestAddr ctx, const CgSubpaths& polylines,
                       CgFillRule rule = CgFillRule::NonZero);

// The polygons of a stroke: half width hw (device pixels), join 0 miter (beveled past the
// limit, a ratio to the line width), 1 round, 2 bevel.
CgSubpaths cg_stroke_polygons(const CgSubpaths& polylines, float hw, uint32_t join, float miter_limit = 10.0f);
std::span<const HostFunctionEntry> cg_paint_functions();

}  // namespace vh
