// More of the CGContext functions: rectangle lists, the conversions between user and device space,
// questions about the current path and its copy, the stroked path, tiled images, transparency
// layers, and text by font name and by glyph positions.
#include "runtime/cg/context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/cg/cgpath.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/font.h"
#include "runtime/cg/geometry.h"
#include "runtime/cg/paint.h"
#include "runtime/cg/path.h"
#include "runtime/core/env_core.h"
#include "runtime/core/run_loop.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {
namespace context_members {

// The most tiles one CGContextDrawTiledImage draws.
constexpr uint64_t kMaxTiles = 1u << 16;

// Reads count rectangles of four 32-bit floats each (x, y, width, height). A null address or a
// zero count gives an empty list, so callers can loop over the result without testing either.
std::vector<CGRect> read_rects(Environment& env, GuestAddr at, uint32_t count) {
  std::vector<CGRect> out;
  if (!at || count == 0) return out;
  const GuestMemory& mem = env_cpu(env).memory();
  // The size is computed in 64 bits: 0x10000000 rectangles come to 4 GB here, where a 32-bit
  // product would wrap to 0 and check nothing.
  mem.check(at, uint64_t(count) * 16);  // the whole array before anything is drawn
  out.resize(count);
  for (uint32_t i = 0; i < count; i++) {
    GuestAddr p = at + 16 * i;
    out[i] = {{mem.read_f32(p), mem.read_f32(p + 4)}, {mem.read_f32(p + 8), mem.read_f32(p + 12)}};
  }
  return out;
}
// Transforms the corners one by one instead of building a new rectangle, because under a rotated
// or skewed matrix the result is a general four-sided shape.
CgSubpath device_rect(const CGAffineTransform& ctm, const CGRect& r) {
  CgSubpath out;
  for (const CGPoint& p : cg_rect_points(r)) out.push_back(cg_affine_apply(ctm, p.x, p.y));
  return out;
}

void CGContextAddRects(Environment& env, GuestAddr ctx, GuestAddr rects, uint32_t count) {
  // The lookup happens here as well as in the loop, so the context is looked up even when the list
  // is empty and the loop body never runs.
  cg_context_state(env, ctx);
  for (const CGRect& r : read_rects(env, rects, count)) {
    CgContextState& st = cg_context_state(env, ctx);
    std::vector<CGPoint> pts = cg_rect_points(r);
    // Starting with a move gives each rectangle its own subpath. A line instead would join it to
    // the rectangle before.
    cg_context_move_to(st, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); i++) cg_context_line_to(st, pts[i].x, pts[i].y);
  }
}
void CGContextFillRects(Environment& env, GuestAddr ctx, GuestAddr rects, uint32_t count) {
  cg_context_state(env, ctx);
  for (const CGRect& r : read_rects(env, rects, count)) cg_fill_rect(env, ctx, r);
}
// The clip becomes its intersection with the union of the rectangles.
void CGContextClipToRects(Environment& env, GuestAddr ctx, GuestAddr rects, uint32_t count) {
  cg_context_state(env, ctx);
  // The rectangles are gathered into one list and clipped once, which gives their union. Clipping
  // to them one after another would leave only the area they all share.
  CgSubpaths polys;
  for (const CGRect& r : read_rects(env, rects, count))
    polys.push_back(device_rect(cg_context_state(env, ctx).gstate().ctm, cg_rect_standardize(r)));
  cg_clip_polylines(env, ctx, polys);
  // Clipping uses up the current path. The old current_point value stays behind, but with the flag
  // cleared CGContextGetPathCurrentPoint answers (0, 0).
  CgContextState& st = cg_context_state(env, ctx);
  st.path.clear();
  st.has_current_point = false;
}

// ---- user and device space ----

const CGAffineTransform& ctm_of(Environment& env, GuestAddr ctx) { return cg_context_state(env, ctx).gstate().ctm; }
// The smallest upright rectangle around the transformed one. All four corners are needed, since a
// rotation can make any of them the extreme: {0, 0, 10, 20} turned by a = 0, b = 1, c = -1, d = 0
// spans x from -20 to 0 and y from 0 to 10, giving {-20, 0, 20, 10}.
CGRect box_of(const CGAffineTransform& t, CGRect r) {
  r = cg_rect_standardize(r);
  float xs[2] = {r.origin.x, r.origin.x + r.size.width}, ys[2] = {r.origin.y, r.origin.y + r.size.height};
  // The limits start inside out, so the first corner replaces all of them. x0 has to be declared
  // first because the other three are derived from it.
  float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (float x : xs)
    for (float y : ys) {
      CGPoint p = cg_affine_apply(t, x, y);
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(Environment& env, GuestAddr ctx) { return ctm_of(env, ctx); }
CGPoint CGContextConvertPointToDeviceSpace(Environment& env, GuestAddr ctx, CGPoint p) {
  return cg_affine_apply(ctm_of(env, ctx), p.x, p.y);
}
CGPoint CGContextConvertPointToUserSpace(Environment& env, GuestAddr ctx, CGPoint p) {
  return cg_affine_apply(cg_affine_invert(ctm_of(env, ctx)), p.x, p.y);
}
// Applies the matrix without tx and ty, since a size is a distance and has no position. With a = d
// = 2 and tx = 100, {3, 4} becomes {6, 8}. Signs are kept: with d = -1 a height of 4 becomes -4,
// whereas box_of never gives a negative size for finite input.
CGSize linear(const CGAffineTransform& t, CGSize s) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
CGSize CGContextConvertSizeToDeviceSpace(Environment& env, GuestAddr ctx, CGSize s) { return linear(ctm_of(env, ctx), s); }
CGSize CGContextConvertSizeToUserSpace(Environment& env, GuestAddr ctx, CGSize s) {
  return linear(cg_affine_invert(ctm_of(env, ctx)), s);
}
CGRect CGContextConvertRectToDeviceSpace(Environment& env, GuestAddr ctx, CGRect r) { return box_of(ctm_of(env, ctx), r); }
// Going to device space and back need not give the first rectangle under a rotation, because each
// way takes a bounding box. At 45 degrees a square of side 10 becomes one of about 14.1, and then
// one of 20.
CGRect CGContextConvertRectToUserSpace(Environment& env, GuestAddr ctx, CGRect r) {
  return box_of(cg_affine_invert(ctm_of(env, ctx)), r);
}

// ---- the current path ----

bool CGContextIsPathEmpty(Environment& env, GuestAddr ctx) { return cg_context_state(env, ctx).path.empty(); }
CGPoint CGContextGetPathCurrentPoint(Environment& env, GuestAddr ctx) {
  const CgContextState& st = cg_context_state(env, ctx);
  return st.has_current_point ? st.current_point : CGPoint{0, 0};
}
// The path in user space (the context keeps it in device space).
CgSubpaths user_path(const CgContextState& st) {
  // The inverse is that of the matrix in force now, not of the one the points were added under. A
  // point added at (10, 10) under the identity reads as (5, 5) once the context is scaled by 2.
  CGAffineTransform back = cg_affine_invert(st.gstate().ctm);
  CgSubpaths out = st.path;
  for (CgSubpath& sub : out)
    for (CGPoint& p : sub) p = cg_affine_apply(back, p.x, p.y);
  return out;
}
// The points are taken back to user space before they are measured. Converting a finished
// device-space box instead would give too large a result under a rotation.
CGRect CGContextGetPathBoundingBox(Environment& env, GuestAddr ctx) {
  CgSubpaths path = user_path(cg_context_state(env, ctx));
  bool any = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const CgSubpath& sub : path)
    for (const CGPoint& p : sub) {
      // The first point sets all four limits. Starting from the zeros above would stretch the box
      // to the origin for a path that lies wholly between 10 and 20.
      if (!any) {
        x0 = x1 = p.x, y0 = y1 = p.y, any = true;
        continue;
      }
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  // An infinite origin with zero size is the null rectangle, which tells an empty path apart from
  // a path of a single point.
  if (!any) return {{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()}, {0, 0}};
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}
// Half the line width in device units, to match the device-space path. The square root of the
// determinant is the matrix's mean scale: width 3 under a scale of 2 has determinant 4 and gives
// 0.5 * 3 * 2 = 3. The result is at least 0.5, so even a zero-width line covers one device pixel
// across.
float stroke_half_width(const CgGraphicsState& g) {
  float det = g.ctm.a * g.ctm.d - g.ctm.b * g.ctm.c;
  return std::max(0.5f * g.line_width * std::max(std::sqrt(std::fabs(det)), 1e-6f), 0.5f);
}
// Modes as CGContextDrawPath takes them: 0 fill, 1 even-odd fill, 2 stroke, 3 fill and stroke, 4
// even-odd fill and stroke.
bool CGContextPathContainsPoint(Environment& env, GuestAddr ctx, CGPoint p, uint32_t mode) {
  const CgContextState& st = cg_context_state(env, ctx);
  const CgGraphicsState& g = st.gstate();
  // The stored path is in device space, so the point is moved there rather than the whole path
  // being moved back.
  CGPoint q = cg_affine_apply(g.ctm, p.x, p.y);
  bool fills = mode == 0 || mode == 1 || mode == 3 || mode == 4;
  // Only a hit returns here. For modes 3 and 4 a miss goes on to the stroke test, so a point in an
  // even-odd hole still counts when the outline covers it.
  if (fills && cg_subpaths_contain_point(st.path, q.x, q.y, mode == 1 || mode == 4)) return true;
  // The stroke is tested with the non-zero rule whatever the mode, because its polygons may
  // overlap and even-odd would turn the overlaps into holes. Modes above 4 contain no point.
  if (mode >= 2 && mode <= 4) return cg_subpaths_contain_point(cg_stroke_polygons(st.path, stroke_half_width(g), g.line_join, g.miter_limit),
                                     q.x, q.y, false);
  return false;
}
GuestAddr CGContextCopyPath(Environment& env, GuestAddr ctx) {
  const CgContextState& st = cg_context_state(env, ctx);
  // What the new path needs is copied out before cg_path_new runs, so st is not used after that
  // call. The points go through the inverse matrix, while current_point is passed on as it is
  // stored.
  CgSubpaths path = user_path(st);
  bool has = st.has_current_point;
  CGPoint current = st.current_point;
  GuestAddr out = cg_path_new(env);
  CgPathState& ps = *objc_host_object_get_cgpath(objc_runtime(env), out);
  ps.subpaths = std::move(path);
  ps.has_current_point = has;
  ps.current_point = current;
  return out;
}
// The path becomes the outline its stroke would cover, with the state's width, join and dashes.
void CGContextReplacePathWithStrokedPath(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  const CgGraphicsState& g = st.gstate();
  CgSubpaths lines = st.path;
  if (!g.line_dash.empty()) {
    // Dash lengths are in user units but the path is in device space, so the pattern and the phase
    // take the same mean scale as the line width. Under a scale of 2 the pattern {4, 2} with phase
    // 1 becomes {8, 4} with phase 2.
    float scale = std::sqrt(std::fabs(g.ctm.a * g.ctm.d - g.ctm.b * g.ctm.c));
    std::vector<float> pattern = g.line_dash;
    for (float& v : pattern) v *= scale;
    lines = cg_dash_subpaths(lines, pattern, g.line_dash_phase * scale);
  }
  // Dashing has to come before this step, so that each dash gets an outline of its own.
  CgSubpaths polys = cg_stroke_polygons(lines, stroke_half_width(g), g.line_join, g.miter_limit);
  // Repeats the first point at the end, so that each outline is a closed ring, including its last
  // edge, when the new path is stroked in turn.
  for (CgSubpath& poly : polys)
    if (!poly.empty()) poly.push_back(poly.front());
  st.path = std::move(polys);
}

// ---- images ----

// The image repeated from the rectangle in both directions over the clip's bounding box.
void CGContextDrawTiledImage(Environment& env, GuestAddr ctx, CGRect rect, GuestAddr image) {
  cg_context_state(env, ctx);
  CGRect r = cg_rect_standardize(rect);
  // Written as negated comparisons so that a NaN width or height is turned away too.
  if (!(r.size.width > 0) || !(r.size.height > 0) || !image) return;
  // The area to cover: the clip's box in user space (the whole bitmap without a clip).
  const CgContextState& st = cg_context_state(env, ctx);
  // The area is the whole bitmap, taken back to user space by the inverse matrix. It is a copy, so
  // st is not needed once drawing starts.
  CGRect area = box_of(cg_affine_invert(st.gstate().ctm), {{0, 0}, {float(st.width), float(st.height)}});
  // Tile numbers count from the rectangle, and may be negative to its left or below it. With x =
  // 10, width = 30 and an area from 0 to 100, i0 = floor(-10 / 30) = -1 and i1 = ceil(90 / 30) =
  // 3, so the tiles -1 to 2 start at -20, 10, 40 and 70 and reach 100.
  double i0 = std::floor((double(area.origin.x) - r.origin.x) / r.size.width);
  double j0 = std::floor((double(area.origin.y) - r.origin.y) / r.size.height);
  double i1 = std::ceil((double(area.origin.x) + area.size.width - r.origin.x) / r.size.width);
  double j1 = std::ceil((double(area.origin.y) + area.size.height - r.origin.y) / r.size.height);
  // 256 by 256 tiles is exactly the limit and is drawn. An empty or NaN range returns quietly, and
  // only too many tiles stops the app.
  if (!(i1 > i0) || !(j1 > j0) || (i1 - i0) * (j1 - j0) > double(kMaxTiles)) {
    if ((i1 - i0) * (j1 - j0) > double(kMaxTiles))
      env_guest_crash(env, "CGContextDrawTiledImage with more than 65536 tiles is not implemented");
    return;
  }
  // Each position is worked out from the tile's number rather than by adding widths up, so
  // rounding errors do not build along a row.
  for (double j = j0; j < j1; j++)
    for (double i = i0; i < i1; i++)
      cg_draw_image(env, ctx,
                    {{float(r.origin.x + i * r.size.width), float(r.origin.y + j * r.size.height)}, r.size}, image);
}

// ---- transparency layers ----

// What is drawn until the layer ends goes onto cleared pixels, which are then composited over the
// pixels from before with the alpha of the state at its start. Only contexts of premultiplied
// colour keep layers: their pixels composite by one rule.
bool premultiplied(const CgContextState& st) {
  // An alpha-only bitmap belongs here too: its single channel is the alpha, so the same formula
  // holds for it.
  return st.alpha_info == kCgAlphaPremultipliedLast || st.alpha_info == kCgAlphaPremultipliedFirst ||
         st.alpha_info == kCgAlphaOnly;
}
// Counts whole rows with their padding. The layer's copy therefore has the same offsets as the
// live pixels.
uint64_t bitmap_bytes(const CgContextState& st) { return uint64_t(st.bytes_per_row) * st.height; }
// Opens a layer in three steps: keep the pixels and the alpha, clear the bitmap, and push a
// graphics state for drawing inside. CGContextEndTransparencyLayer undoes them, and layers nest
// because both lists are stacks.
void begin_layer(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  if (!premultiplied(st))
    env_guest_crash(env, "CGContextBeginTransparencyLayer on a context without premultiplied alpha is not implemented yet");
  GuestSize n = GuestSize(bitmap_bytes(st));
  CgTransparencyLayer layer;
  // Taken before the alpha is reset below. Drawing inside the layer runs at full alpha and the
  // saved value is applied once at the end; otherwise an alpha of 0.5 would count twice and leave
  // 0.25.
  layer.alpha = st.gstate().alpha;
  std::span<uint8_t> pixels = env_memory(env).writable(st.data, n);
  // The copy must come before the fill, as it is the only record of what was drawn so far.
  layer.below.assign(pixels.begin(), pixels.end());
  std::fill(pixels.begin(), pixels.end(), uint8_t(0));
  // The end of the layer pops exactly one state, so saves and restores made inside the layer have
  // to balance for it to be this one.
  st.gstates.push_back(st.gstate());
  st.gstate().alpha = 1;
  st.gstate().shadow.reset();
  st.layers.push_back(std::move(layer));
}
void CGContextBeginTransparencyLayer(Environment& env, GuestAddr ctx, GuestAddr) { begin_layer(env, ctx); }
// The rectangle is not used, so the layer covers the whole bitmap here as well.
void CGContextBeginTransparencyLayerWithRect(Environment& env, GuestAddr ctx, CGRect, GuestAddr) { begin_layer(env, ctx); }
void CGContextEndTransparencyLayer(Environment& env, GuestAddr ctx) {
  CgContextState& st = cg_context_state(env, ctx);
  // An end without a begin changes nothing.
  if (st.layers.empty()) return;
  CgTransparencyLayer layer = std::move(st.layers.back());
  st.layers.pop_back();
  // The size test keeps the bottom graphics state from being popped.
  if (st.gstates.size() >= 2) st.gstates.pop_back();
  uint64_t n = bitmap_bytes(st);
  // The loop below uses one offset for both the live pixels and the saved ones, so the two must be
  // equally long. If they are not, the layer is closed without compositing.
  if (layer.below.size() != n) return;
  std::span<uint8_t> pixels = env_memory(env).writable(st.data, GuestSize(n));
  float a = std::clamp(layer.alpha, 0.0f, 1.0f);
  uint32_t bpp = cg_bytes_per_pixel(st.color_model, st.alpha_info);
  uint32_t alpha_at = bpp == 1 ? 0 : cg_channel_offsets(st).a;
  for (uint32_t y = 0; y < st.height; y++) {
    size_t row = size_t(y) * st.bytes_per_row;
    for (uint32_t x = 0; x < st.width; x++) {
      size_t at = row + size_t(x) * bpp;
      // The layer's alpha after fading, from 0 to 1. It has to be read before the channel loop,
      // which overwrites the alpha byte as well.
      float la = float(pixels[at + alpha_at]) * a / 255.0f;
      for (uint32_t c = 0; c < bpp; c++) {
        // Premultiplied source-over, the same for colour and alpha. A layer pixel with colour and
        // alpha 128, faded by 0.5 over 200, has la = 0.251 and gives 64 + 200 * 0.749 = 213.8,
        // stored as 214.
        float v = float(pixels[at + c]) * a + float(layer.below[at + c]) * (1 - la);
        // Adding 0.5 rounds to the nearest value, and the minimum keeps the result from exceeding
        // what a byte holds.
        pixels[at + c] = uint8_t(std::min(255.0f, v + 0.5f));
      }
    }
  }
}

// ---- text ----

// The font named (as CGFontCreateWithFontName takes it) at the size; the encoding (0 the font's
// own glyph ids, 1 MacRoman) is how CGContextShowText reads its bytes.
void CGContextSelectFont(Environment& env, GuestAddr ctx, GuestAddr name, float size, uint32_t encoding) {
  cg_context_state(env, ctx);
  std::string text = name ? std::string(env_cpu(env).memory().cstr_bytes(name)) : std::string();
  GuestAddr font = cg_font_new_named(env, text);
  cg_set_context_font(env, ctx, font);
  if (font) objc_release(env, font);  // the state holds it now
  // Size and encoding are set whether or not a font was found.
  CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  g.font_size = size;
  g.text_encoding = encoding;
}
// Turns each byte into one glyph id. With encoding 0, or without a face, the byte is itself the
// id, so 0x41 gives glyph 65. Any other encoding reads it as MacRoman and asks the face: 0x8E is
// é, U+00E9, and the result is that character's glyph.
std::vector<uint16_t> glyphs_of_text(Environment& env, GuestAddr ctx, GuestAddr bytes, uint32_t length) {
  std::vector<uint16_t> out;
  if (!bytes || length == 0) return out;
  const uint8_t* in = env_cpu(env).memory().check(bytes, length);
  const CgGraphicsState& g = cg_context_state(env, ctx).gstate();
  const CgFontFace* face = cg_font_face(env, g.font);
  out.reserve(length);
  for (uint32_t i = 0; i < length; i++) {
    if (g.text_encoding == 0 || !face) out.push_back(in[i]);
    else out.push_back(uint16_t(face->glyph_index(uint32_t(ns_mac_roman_to_scalar(in[i])))));
  }
  return out;
}
void CGContextShowText(Environment& env, GuestAddr ctx, GuestAddr bytes, uint32_t length) {
  cg_show_glyphs(env, ctx, glyphs_of_text(env, ctx, bytes, length));
}
void CGContextShowTextAtPoint(Environment& env, GuestAddr ctx, float x, float y, GuestAddr bytes, uint32_t length) {
  CGAffineTransform& m = cg_context_state(env, ctx).gstate().text_matrix;
  // Only the translation is replaced, so a scale or slant set in the text matrix stays in effect.
  m.tx = x, m.ty = y;
  cg_show_glyphs(env, ctx, glyphs_of_text(env, ctx, bytes, length));
}
std::vector<uint16_t> read_glyph_ids(Environment& env, GuestAddr at, uint32_t count) {
  std::vector<uint16_t> ids;
  if (!at || count == 0) return ids;
  const uint8_t* in = env_cpu(env).memory().check(at, uint64_t(count) * 2);
  ids.resize(count);
  // Ids are little-endian 16-bit values: the bytes 34 12 make 0x1234.
  for (uint32_t i = 0; i < count; i++) ids[i] = uint16_t(in[2 * i] | in[2 * i + 1] << 8);
  return ids;
}
std::vector<CGPoint> read_points(Environment& env, GuestAddr at, uint32_t count) {
  std::vector<CGPoint> pts;
  if (!at || count == 0) return pts;
  const GuestMemory& mem = env_cpu(env).memory();
  // Each point is two 32-bit floats, 8 bytes. The size is again computed in 64 bits so that a
  // large count cannot wrap.
  mem.check(at, uint64_t(count) * 8);
  for (uint32_t i = 0; i < count; i++) pts.push_back({mem.read_f32(at + 8 * i), mem.read_f32(at + 8 * i + 4)});
  return pts;
}
// Each glyph at its own position in text space.
void CGContextShowGlyphsAtPositions(Environment& env, GuestAddr ctx, GuestAddr glyphs, GuestAddr positions,
                                    uint32_t count) {
  cg_context_state(env, ctx);
  std::vector<uint16_t> ids = read_glyph_ids(env, glyphs, count);
  std::vector<CGPoint> at = read_points(env, positions, count);
  // A null array reads as an empty list, so if either is missing nothing is drawn.
  for (size_t i = 0; i < ids.size() && i < at.size(); i++) {
    // The position is written anew for each glyph and does not build on where the previous one
    // ended. The matrix is not put back afterwards.
    CGAffineTransform& m = cg_context_state(env, ctx).gstate().text_matrix;
    m.tx = at[i].x, m.ty = at[i].y;
    cg_show_glyphs(env, ctx, std::span<const uint16_t>(&ids[i], 1));
  }
}
// From the text position, each glyph moved on by the advance before it (user-space offsets).
void CGContextShowGlyphsWithAdvances(Environment& env, GuestAddr ctx, GuestAddr glyphs, GuestAddr advances,
                                     uint32_t count) {
  cg_context_state(env, ctx);
  std::vector<uint16_t> ids = read_glyph_ids(env, glyphs, count);
  std::vector<CGPoint> steps = read_points(env, advances, count);
  CGAffineTransform start = cg_context_state(env, ctx).gstate().text_matrix;
  // The pen is tracked apart from the text matrix, so the glyph's own width does not count.
  // Starting at x = 100 with advances 10 and 12, the glyphs stand at 100 and 110 and the pen ends
  // at 122.
  CGPoint pen{start.tx, start.ty};
  for (size_t i = 0; i < ids.size() && i < steps.size(); i++) {
    CGAffineTransform& m = cg_context_state(env, ctx).gstate().text_matrix;
    m.tx = pen.x, m.ty = pen.y;
    cg_show_glyphs(env, ctx, std::span<const uint16_t>(&ids[i], 1));
    pen.x += steps[i].x, pen.y += steps[i].y;
  }
  // Leaves the text position after the last advance, whatever position the last glyph drawn left
  // in the matrix.
  CGAffineTransform& m = cg_context_state(env, ctx).gstate().text_matrix;
  m.tx = pen.x, m.ty = pen.y;
}

// Links the exported symbol names, with their leading underscore, to the functions above. The
// entries marked leaf are short reads of the state with some arithmetic; those that draw, make
// objects or change the state are not marked. A new function needs a row here to be listed.
constexpr HostFunctionEntry kContextMemberFunctions[] = {
    {"_CGContextAddRects", host_fn<&CGContextAddRects>},
    {"_CGContextFillRects", host_fn<&CGContextFillRects>},
    {"_CGContextClipToRects", host_fn<&CGContextClipToRects>},
    {"_CGContextGetUserSpaceToDeviceSpaceTransform", host_fn<&CGContextGetUserSpaceToDeviceSpaceTransform>,
     HostCallKind::leaf},
    {"_CGContextConvertPointToDeviceSpace", host_fn<&CGContextConvertPointToDeviceSpace>, HostCallKind::leaf},
    {"_CGContextConvertPointToUserSpace", host_fn<&CGContextConvertPointToUserSpace>, HostCallKind::leaf},
    {"_CGContextConvertSizeToDeviceSpace", host_fn<&CGContextConvertSizeToDeviceSpace>, HostCallKind::leaf},
    {"_CGContextConvertSizeToUserSpace", host_fn<&CGContextConvertSizeToUserSpace>, HostCallKind::leaf},
    {"_CGContextConvertRectToDeviceSpace", host_fn<&CGContextConvertRectToDeviceSpace>, HostCallKind::leaf},
    {"_CGContextConvertRectToUserSpace", host_fn<&CGContextConvertRectToUserSpace>, HostCallKind::leaf},
    {"_CGContextIsPathEmpty", host_fn<&CGContextIsPathEmpty>, HostCallKind::leaf},
    {"_CGContextGetPathCurrentPoint", host_fn<&CGContextGetPathCurrentPoint>, HostCallKind::leaf},
    {"_CGContextGetPathBoundingBox", host_fn<&CGContextGetPathBoundingBox>},
    {"_CGContextPathContainsPoint", host_fn<&CGContextPathContainsPoint>},
    {"_CGContextCopyPath", host_fn<&CGContextCopyPath>},
    {"_CGContextReplacePathWithStrokedPath", host_fn<&CGContextReplacePathWithStrokedPath>},
    {"_CGContextDrawTiledImage", host_fn<&CGContextDrawTiledImage>},
    {"_CGContextBeginTransparencyLayer", host_fn<&CGContextBeginTransparencyLayer>},
    {"_CGContextBeginTransparencyLayerWithRect", host_fn<&CGContextBeginTransparencyLayerWithRect>},
    {"_CGContextEndTransparencyLayer", host_fn<&CGContextEndTransparencyLayer>},
    {"_CGContextSelectFont", host_fn<&CGContextSelectFont>},
    {"_CGContextShowText", host_fn<&CGContextShowText>},
    {"_CGContextShowTextAtPoint", host_fn<&CGContextShowTextAtPoint>},
    {"_CGContextShowGlyphsAtPositions", host_fn<&CGContextShowGlyphsAtPositions>},
    {"_CGContextShowGlyphsWithAdvances", host_fn<&CGContextShowGlyphsWithAdvances>},
};

}  // namespace context_members
}  // namespace

std::span<const HostFunctionEntry> cg_context_member_functions() { return context_members::kContextMemberFunctions; }

}  // namespace vh
