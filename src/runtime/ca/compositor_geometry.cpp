/*
 * Does the compositor's arithmetic: affine maps, the turn from portrait points to the oriented
 * screen, pixel boxes, content placement and pixel conversion. A point passes through its
 * transform in apply, is turned and divided by the screen size in ca_orient_normalised, and is
 * scaled to bottom-up pixels in ca_framebuffer_point; ca_layer_scissor_rect sends a rectangle's
 * four corners down that path. Apart from ca_screen, which reads the environment, results depend
 * on the arguments alone. ca_turn_picture turns finished pixels by the same orientation numbers,
 * so its cases must agree with those of ca_orient_normalised.
 */
#include "runtime/ca/compositor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/core/env.h"
#include "runtime/ca/compositor_internal.h"
#include "runtime/ca/view_source.h"

namespace vh {

// The argument order matters because l is applied first: with p a scaling by 2 and l a shift by
// 10, tx becomes 2 · 10 = 20, while the swapped call gives 10.
CGAffineTransform concat(const CGAffineTransform& p, const CGAffineTransform& l) {
  // W(x) = P(l(x))
  return {p.a * l.a + p.c * l.b,           p.b * l.a + p.d * l.b,           p.a * l.c + p.c * l.d,
          p.b * l.c + p.d * l.d,           p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
}
CGPoint apply(const CGAffineTransform& t, CGPoint p) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// l(p) = T(p − m) + offset.
CGAffineTransform local_map(const CGAffineTransform& t, CGPoint m, CGPoint offset) {
  return {t.a, t.b, t.c, t.d, offset.x - (t.a * m.x + t.c * m.y) + t.tx, offset.y - (t.b * m.x + t.d * m.y) + t.ty};
}

// ---- pure geometry ----

CaScreen ca_screen(Environment& env) {
  // The size stays portrait in every orientation, since ca_orient_normalised divides by the
  // portrait sides itself.
  bool ipad = env.ipad;
  return {ipad ? 768.0f : 320.0f, ipad ? 1024.0f : 480.0f, ui(env).interface_orientation(env)};
}

// In the landscapes portrait y becomes the horizontal coordinate, hence the division by H. On a
// 320 × 480 screen the portrait corner (0, 0) lands at (0, 1), bottom left, in orientation 3 and
// at (1, 0), top right, in 4.
CGPoint ca_orient_normalised(const CaScreen& s, CGPoint p) {
  float W = s.width, H = s.height;
  switch (s.orientation) {
    case 2: return {(W - p.x) / W, (H - p.y) / H};
    case 3: return {p.y / H, (W - p.x) / W};
    case 4: return {(H - p.y) / H, p.x / W};
    default: return {p.x / W, p.y / H};
  }
}

CGPoint ca_framebuffer_point(const CaScreen& screen, const CGAffineTransform& t, CGPoint p, float fw, float fh) {
  CGPoint n = ca_orient_normalised(screen, apply(t, p));
  return {n.x * fw, fh * (1 - n.y)};
}

int32_t ca_saturate_i32(float v) {
  if (std::isnan(v)) return 0;
  // Casting an out-of-range float is undefined in C++, so both ends are tested first. 2^31 is
  // exact as a float and the largest int32 is not, hence >= against 2^31.
  if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}

namespace {

#if defined(__SSE2__)
// The register blocks of ca_turn_picture for one landscape (`Right`: orientation 3): blocks of
// 4 × 4, four picture rows of four pixels read and transposed, the picture read row by row.
template <bool Right>
void turn_blocks(const uint32_t* in, size_t w, size_t h, uint32_t* out) {
  auto load = [&](size_t x, size_t r) {
    if (!Right) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in[x * w + r]));
    // Columns w-1-r .. w-4-r of row h-1-x.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&in[(h - 1 - x) * w + (w - 4 - r)]));
    // 0x1B reverses the four lanes, so lane i holds column w-1-r-i.
    return _mm_shuffle_epi32(v, 0x1B);
  };
  for (size_t x = 0; x + 4 <= h; x += 4)
    for (size_t r = 0; r + 4 <= w; r += 4) {
      const __m128i v0 = load(x, r), v1 = load(x + 1, r), v2 = load(x + 2, r), v3 = load(x + 3, r);
      const __m128i a = _mm_unpacklo_epi32(v0, v1), b = _mm_unpacklo_epi32(v2, v3);
      const __m128i c = _mm_unpackhi_epi32(v0, v1), d = _mm_unpackhi_epi32(v2, v3);
      // Lane i of v0 to v3 belongs to out row r + i. The unpacks transpose the block, so the first
      // store holds lane 0 of v0, v1, v2 and v3: pixels x to x + 3 of row r.
      uint32_t* o = &out[r * h + x];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi64(a, b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + h), _mm_unpackhi_epi64(a, b));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * h), _mm_unpacklo_epi64(c, d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 3 * h), _mm_unpackhi_epi64(c, d));
    }
}
#endif

}  // namespace

void ca_turn_picture(std::span<const uint32_t> in, uint32_t width, uint32_t height, uint32_t orientation,
                     std::span<uint32_t> out) {
  const size_t w = width, h = height;
  if (orientation < 2 || orientation > 4 || in.size() < w * h || out.size() < w * h) return;
  // Changing from bottom row first to top row first already flips the picture, so a half turn
  // leaves the rows in place and only reverses each one.
  if (orientation == 2) {
    // The window's top row is the picture's bottom one, right to left.
    for (size_t r = 0; r < h; ++r) std::reverse_copy(&in[r * w], &in[r * w] + w, &out[r * w]);
    return;
  }
  // Out row r (h pixels wide) is picture column r (4), or column w-1-r read from the top down
  // (3): out(x, r) = in(row x, column r), or in(row h-1-x, column w-1-r).
  const bool right = orientation == 3;
  // The 3 × 2 picture 0 1 2 / 3 4 5 comes out as the rows 0 3, 1 4, 2 5 for orientation 4, and as
  // 5 2, 4 1, 3 0 for 3.
  auto at = [&](size_t x, size_t r) { return right ? in[(h - 1 - x) * w + (w - 1 - r)] : in[x * w + r]; };
  // What the register blocks leave: the last columns (out rows) and rows (out columns) short of 4.
  size_t r0 = 0, x0 = 0;
#if defined(__SSE2__)
  if (right) turn_blocks<true>(in.data(), w, h, out.data());
  else turn_blocks<false>(in.data(), w, h, out.data());
  r0 = w & ~size_t(3);
  x0 = h & ~size_t(3);
#endif
  // With w = 6 and h = 5 the blocks fill rows 0 to 3 up to column 3, so those rows start at column
  // 4 and rows 4 and 5 start at 0. Without SSE2 r0 is 0 and this loop writes everything.
  for (size_t r = 0; r < w; ++r)
    for (size_t x = r < r0 ? x0 : 0; x < h; ++x) out[r * h + x] = at(x, r);
}

CaPixelBox ca_layer_scissor_rect(const CaScreen& screen, const CGAffineTransform& t, CGRect r, float fw, float fh) {
  // The box starts inside out. An axis whose four coordinates are all NaN keeps it that way, and
  // ca_apply_clip turns such a box into an empty scissor.
  float max_f = std::numeric_limits<float>::max();
  float min_x = max_f, min_y = max_f, max_x = -max_f, max_y = -max_f;
  const CGPoint corners[4] = {{r.origin.x, r.origin.y},
                              {r.origin.x + r.size.width, r.origin.y},
                              {r.origin.x, r.origin.y + r.size.height},
                              {r.origin.x + r.size.width, r.origin.y + r.size.height}};
  for (CGPoint c : corners) {
    CGPoint q = ca_framebuffer_point(screen, t, c, fw, fh);
    if (!std::isnan(q.x)) {
      min_x = std::min(min_x, q.x);
      max_x = std::max(max_x, q.x);
    }
    if (!std::isnan(q.y)) {
      min_y = std::min(min_y, q.y);
      max_y = std::max(max_y, q.y);
    }
  }
  return {ca_saturate_i32(std::floor(min_x)), ca_saturate_i32(std::floor(min_y)), ca_saturate_i32(std::ceil(max_x)),
          ca_saturate_i32(std::ceil(max_y))};
}

CGRect ca_content_rect(uint32_t mode, CGRect b, float cw, float ch) {
  float bx = b.origin.x, by = b.origin.y, w = b.size.width, h = b.size.height;
  switch (mode) {
    case 1:
    case 2: {
      // Empty content has no aspect ratio to keep, and the divisions below would be by zero.
      if (cw == 0 || ch == 0) return b;
      // For 100 × 50 content in 200 × 200 bounds, mode 1 takes k = 2 and gives 200 × 100 at y
      // offset 50; mode 2 takes k = 4 and gives 400 × 200 at x offset -100, overhanging the
      // bounds.
      float k = mode == 1 ? std::fmin(w / cw, h / ch) : std::fmax(w / cw, h / ch);
      float sw = cw * k, sh = ch * k;
      return {{bx + (w - sw) / 2, by + (h - sh) / 2}, {sw, sh}};
    }
    case 4: return {{bx + (w - cw) / 2, by + (h - ch) / 2}, {cw, ch}};
    case 5: return {{bx + (w - cw) / 2, by}, {cw, ch}};
    case 6: return {{bx + (w - cw) / 2, by + h - ch}, {cw, ch}};
    case 7: return {{bx, by + (h - ch) / 2}, {cw, ch}};
    case 8: return {{bx + w - cw, by + (h - ch) / 2}, {cw, ch}};
    case 9: return {{bx, by}, {cw, ch}};
    case 10: return {{bx + w - cw, by}, {cw, ch}};
    case 11: return {{bx, by + h - ch}, {cw, ch}};
    case 12: return {{bx + w - cw, by + h - ch}, {cw, ch}};
    default: return b;
  }
}

std::vector<uint8_t> ca_premultiply_pixels(std::span<const uint8_t> px, bool has_alpha) {
  size_t n = px.size() / 4;
  std::vector<uint8_t> out(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* s = &px[i * 4];
    uint32_t a = has_alpha ? s[3] : 255;
    uint8_t* d = &out[i * 4];
    // Adding 127 rounds to the nearest value, and an alpha of 255 returns the colour unchanged.
    for (int k = 0; k < 3; ++k) d[k] = uint8_t((uint32_t(s[k]) * a + 127) / 255);
    d[3] = uint8_t(a);
  }
  return out;
}

bool ca_z_less(float a, float b) {
  // IEEE total order: the bits as a signed integer, with negative values' magnitude bits flipped.
  auto key = [](float f) {
    // -0 becomes -1 and +0 stays 0. NaNs get a place too, so the order stays valid for sorting
    // whatever the input.
    int32_t i = std::bit_cast<int32_t>(f);
    return i < 0 ? int32_t(i ^ 0x7FFFFFFF) : i;
  };
  return key(a) < key(b);
}

uint32_t ca_drawable_pixels(float points, float scale) {
  // Rounding up comes before the range test, so 0.3 points at scale 1 still give one pixel, while
  // zero or negative sizes give 0.
  float f = std::ceil(points * scale);
  if (!std::isfinite(f) || f < 1 || f > 4096) return 0;
  return uint32_t(f);
}

}  // namespace vh
