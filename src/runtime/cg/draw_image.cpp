#include "runtime/cg/draw_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/core/run_loop.h"
#include "runtime/cg/blend.h"
#include "runtime/cg/context.h"
#include "runtime/cg/image.h"
#include "runtime/cg/raster.h"
#include "runtime/cg/state.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

CgContextState& draw_context(Environment& env, GuestAddr context) {
  CgContextState* st = objc_host_object_get_cgcontext(objc_runtime(env), context);
  if (!st) env_guest_crash(env, "CGContextDrawImage on invalid context");
  return *st;
}

// f32 to i32, saturating; NaN gives 0.
int32_t to_i32(float v) {
  if (v != v) return 0;
  if (v <= -2147483648.0f) return INT32_MIN;
  if (v >= 2147483647.0f) return INT32_MAX;
  return int32_t(v);
}

// A device bound clamped into [0, limit].
uint32_t bound(double v, uint32_t limit) {
  if (!(v > 0)) return 0;
  return v >= double(limit) ? limit : uint32_t(v);
}

uint8_t round_byte(float v) {
  float r = std::round(v);
  if (!(r > 0)) return 0;
  return r >= 255.0f ? 255 : uint8_t(r);
}

struct Sample {
  uint8_t r, g, b, a;
};

Sample unpack(uint32_t t) { return {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24)}; }

Sample bilinear(const CgImageState& img, float sx, float sy) {
  float fx = sx - 0.5f, fy = sy - 0.5f;
  float flx = std::floor(fx), fly = std::floor(fy);
  int32_t ix = to_i32(flx), iy = to_i32(fly);
  float tx = fx - flx, ty = fy - fly;
  Sample s[4] = {unpack(cg_image_texel(img, ix, iy)), unpack(cg_image_texel(img, ix + 1, iy)),
                 unpack(cg_image_texel(img, ix, iy + 1)), unpack(cg_image_texel(img, ix + 1, iy + 1))};
  float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
  float alpha = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; i++) {
    float wa = w[i] * float(s[i].a);
    alpha += wa;
    r += wa * float(s[i].r);
    g += wa * float(s[i].g);
    b += wa * float(s[i].b);
  }
  if (!(alpha > 0)) return {0, 0, 0, round_byte(alpha)};
  return {round_byte(r / alpha), round_byte(g / alpha), round_byte(b / alpha), round_byte(alpha)};
}

// Source-over of the sample with source alpha x into one destination pixel.
void composite(uint8_t* p, const CgPixelLayout& layout, uint32_t alpha_info, const Sample& s, uint32_t x) {
  const uint32_t n = 255 - x;
  switch (layout.kind) {
    case CgPixelKind::Alpha:
      p[0] = uint8_t(x + (n * p[0] + 127) / 255);
      return;
    case CgPixelKind::Gray:
    case CgPixelKind::GrayAlpha: {
      uint32_t luma = (77 * uint32_t(s.r) + 150 * uint32_t(s.g) + 29 * uint32_t(s.b)) >> 8;
      p[0] = uint8_t((x * luma + n * p[0] + 127) / 255);
      if (layout.kind == CgPixelKind::GrayAlpha) p[1] = uint8_t(x + (n * p[1] + 127) / 255);
      return;
    }
    default:
      break;
  }
  const CgChannelOffsets& o = layout.o;
  const uint32_t da = p[o.a];
  const uint8_t c[3] = {s.r, s.g, s.b};
  const uint32_t at[3] = {o.r, o.g, o.b};
  // A straight-alpha destination that is transparent takes the source colour as it is (the
  // general straight rule below gives exactly that); premultiplying it here would darken it.
  if (layout.kind != CgPixelKind::Straight || x == 255) {
    for (int k = 0; k < 3; k++) p[at[k]] = uint8_t((c[k] * x + n * p[at[k]] + 127) / 255);
    bool keeps_alpha = (alpha_info >= 1 && alpha_info <= 4) || alpha_info == 7;
    p[o.a] = keeps_alpha ? uint8_t(x + (n * da + 127) / 255) : 255;
    return;
  }
  uint32_t a = x + (n * da) / 255;
  for (int k = 0; k < 3; k++) {
    uint32_t v = (c[k] * x + (n * da * p[at[k]]) / 255) / a;
    p[at[k]] = uint8_t(std::min<uint32_t>(v, 255));
  }
  p[o.a] = uint8_t(std::min<uint32_t>(a, 255));
}

// The target rectangle in user space and the device box it covers.
struct UserRect {
  float x0, y0, x1, y1, width, height;
};
struct DeviceBox {
  uint32_t col_lo, col_hi, row_lo, row_hi;
};

// Whether the source alpha x lands unchanged: an opaque texel under full opacity with no clip
// stores the texel's colour itself (every 4-byte rule gives c' = c and alpha 255 then).
void store_opaque(uint8_t* p, const CgChannelOffsets& o, const uint8_t* texel) {
  if (o.r == 0 && o.g == 1 && o.b == 2) {  // the texel's own byte order
    uint32_t v;
    std::memcpy(&v, texel, 4);
    v |= 0xFF000000u;
    std::memcpy(p, &v, 4);
    return;
  }
  p[o.r] = texel[0];
  p[o.g] = texel[1];
  p[o.b] = texel[2];
  p[o.a] = 255;
}

// Nearest sampling without rotation or shear: the source column depends on the device column
// only and the source row on the device row only, so both are worked out once per draw and per
// row, with the same arithmetic as the per-pixel mapping.
void draw_nearest(const GuestMemory& mem, const CgDrawTarget& target, const CgPixelLayout& layout,
                  const CgImageState& img, const CGAffineTransform& m, float det, UserRect r, DeviceBox box,
                  uint32_t opacity, const CgClipMask* clip) {
  const float iw = float(img.width), ih = float(img.height);
  const float ey0 = float(box.row_lo) + 0.5f - m.ty;
  std::vector<int32_t> columns(box.col_hi - box.col_lo, -1);
  for (uint32_t x = box.col_lo; x < box.col_hi; x++) {
    const float ex = float(x) + 0.5f - m.tx;
    const float u = (m.d * ex - m.c * ey0) / det;
    if (u >= r.x0 && u < r.x1)
      columns[x - box.col_lo] = std::clamp<int32_t>(to_i32((u - r.x0) / r.width * iw), 0, int32_t(img.width) - 1);
  }
  const bool four_bytes = layout.bytes_per_pixel == 4 && layout.kind != CgPixelKind::Gray &&
                          layout.kind != CgPixelKind::GrayAlpha && layout.kind != CgPixelKind::Alpha;
  const bool plain = opacity == 255 && !clip;
  for (uint32_t y = box.row_lo; y < box.row_hi; y++) {
    const float ey = float(y) + 0.5f - m.ty;
    const float ex0 = float(box.col_lo) + 0.5f - m.tx;
    const float v = (m.a * ey - m.b * ex0) / det;
    if (!(v >= r.y0 && v < r.y1)) continue;
    const int32_t sy = std::clamp<int32_t>(to_i32((r.y1 - v) / r.height * ih), 0, int32_t(img.height) - 1);
    const uint8_t* src = img.pixels.data() + size_t(uint32_t(sy)) * img.width * 4;
    uint8_t* row = cg_target_row(mem, target, layout, box.col_lo, y, box.col_hi - box.col_lo);
    const uint8_t* clip_row = clip ? clip->bytes.data() + size_t(y) * clip->width : nullptr;
    for (uint32_t i = 0; i < columns.size(); i++) {
      if (columns[i] < 0) continue;
      const uint8_t* t = src + size_t(uint32_t(columns[i])) * 4;
      uint32_t xa = img.has_alpha ? t[3] : 255;
      uint8_t* p = row + size_t(i) * layout.bytes_per_pixel;
      if (plain && xa == 255 && four_bytes) {
        store_opaque(p, layout.o, t);
        continue;
      }
      if (opacity != 255) xa = (xa * opacity + 127) / 255;
      if (clip_row) xa = (uint32_t(clip_row[box.col_lo + i]) * xa + 127) / 255;
      if (xa == 0) continue;
      composite(p, layout, target.alpha_info, {t[0], t[1], t[2], uint8_t(img.has_alpha ? t[3] : 255)}, xa);
    }
  }
}

void CGContextDrawImage(Environment& env, GuestAddr context, CGRect rect, GuestAddr image) {
  cg_draw_image(env, context, rect, image);
}

constexpr HostFunctionEntry kDrawImageFunctions[] = {
    {"_CGContextDrawImage", host_fn<&CGContextDrawImage>},
};

}  // namespace

uint32_t cg_image_texel(const CgImageState& image, int32_t x, int32_t y) {
  x = std::clamp<int32_t>(x, 0, int32_t(image.width) - 1);
  y = std::clamp<int32_t>(y, 0, int32_t(image.height) - 1);
  const uint8_t* p = image.pixels.data() + (size_t(uint32_t(y)) * image.width + uint32_t(x)) * 4;
  uint32_t a = image.has_alpha ? p[3] : 255;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | a << 24;
}

void cg_draw_image(Environment& env, GuestAddr context, CGRect rect, GuestAddr image) {
  const CgContextState& st = draw_context(env, context);
  const CgGraphicsState& g = st.gstate();
  const CgImageState* img = cg_image_pixels_state(env, image);
  if (!img) return;
  // An image mask paints the fill colour where its alpha says.
  CgImageState tinted;
  if (auto it = env_cg(env).image_settings.find(image); it != env_cg(env).image_settings.end() && it->second.mask) {
    const CgColorValue& f = g.fill_color;
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    tinted.width = img->width, tinted.height = img->height, tinted.has_alpha = true;
    tinted.pixels.resize(img->pixels.size());
    for (size_t i = 0; i + 3 < img->pixels.size(); i += 4) {
      tinted.pixels[i] = byte(f.r), tinted.pixels[i + 1] = byte(f.g), tinted.pixels[i + 2] = byte(f.b);
      tinted.pixels[i + 3] = uint8_t((uint32_t(img->pixels[i + 3]) * byte(f.a) + 127) / 255);
    }
    img = &tinted;
  }
  const CGAffineTransform m = g.ctm;
  const float det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) >= 1e-12f)) return;
  const float rw = std::fabs(rect.size.width), rh = std::fabs(rect.size.height);
  if (rw == 0 || rh == 0 || img->width == 0 || img->height == 0) return;
  const float x0 = rect.origin.x, y0 = rect.origin.y, x1 = x0 + rw, y1 = y0 + rh;

  // The device box of the four corners, inside the bitmap.
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  for (float u : {x0, x1})
    for (float v : {y0, y1}) {
      double dx = m.a * u + m.c * v + m.tx, dy = m.b * u + m.d * v + m.ty;
      min_x = std::min(min_x, dx), max_x = std::max(max_x, dx);
      min_y = std::min(min_y, dy), max_y = std::max(max_y, dy);
    }
  const uint32_t col_lo = bound(std::floor(min_x), st.width), col_hi = bound(std::ceil(max_x), st.width);
  const uint32_t row_lo = bound(std::floor(min_y), st.height), row_hi = bound(std::ceil(max_y), st.height);
  if (col_lo >= col_hi || row_lo >= row_hi) return;

  const float iw = float(img->width), ih = float(img->height);
  const bool nearest = m.b == 0 && m.c == 0 && std::fabs(std::sqrt(m.a * m.a + m.b * m.b) * rw / iw - 1) <= 0.01f &&
                       std::fabs(std::sqrt(m.c * m.c + m.d * m.d) * rh / ih - 1) <= 0.01f;
  const float alpha = g.alpha;
  const uint32_t opacity = alpha > 0 ? uint32_t(std::round(std::min(alpha, 1.0f) * 255.0f)) : 0;
  const CgClipMask* clip = g.clip.get();

  CgDrawTarget target = cg_draw_target(env, context);
  const CgPixelLayout layout = cg_pixel_layout(target);
  const GuestMemory& mem = env_cpu(env).memory();
  if (nearest) {
    draw_nearest(mem, target, layout, *img, m, det, {x0, y0, x1, y1, rw, rh}, {col_lo, col_hi, row_lo, row_hi},
                 opacity, clip);
    return;
  }
  for (uint32_t y = row_lo; y < row_hi; y++) {
    uint8_t* row = cg_target_row(mem, target, layout, col_lo, y, col_hi - col_lo);
    const float py = float(y) + 0.5f;
    for (uint32_t x = col_lo; x < col_hi; x++) {
      const float px = float(x) + 0.5f;
      const float ex = px - m.tx, ey = py - m.ty;
      const float u = (m.d * ex - m.c * ey) / det, v = (m.a * ey - m.b * ex) / det;
      if (!(u >= x0 && u < x1 && v >= y0 && v < y1)) continue;
      const float sx = (u - x0) / rw * iw, sy = (y1 - v) / rh * ih;
      Sample s = bilinear(*img, sx, sy);
      uint32_t xa = s.a;
      if (opacity != 255) xa = (xa * opacity + 127) / 255;
      if (clip) xa = (uint32_t(clip->bytes[size_t(y) * clip->width + x]) * xa + 127) / 255;
      if (xa == 0) continue;
      composite(row + size_t(x - col_lo) * layout.bytes_per_pixel, layout, target.alpha_info, s, xa);
    }
  }
}

void cg_draw_image_with_alpha(Environment& env, GuestAddr context, CGRect rect, GuestAddr image, float alpha) {
  CgGraphicsState& g = draw_context(env, context).gstate();
  const CGAffineTransform saved_ctm = g.ctm;
  const float saved_alpha = g.alpha;
  const float k = 2 * rect.origin.y + rect.size.height;
  CGAffineTransform& m = g.ctm;
  m.tx += k * m.c;
  m.ty += k * m.d;
  m.c = -m.c;
  m.d = -m.d;
  g.alpha = saved_alpha * alpha;
  cg_draw_image(env, context, rect, image);
  CgGraphicsState& after = draw_context(env, context).gstate();
  after.ctm = saved_ctm;
  after.alpha = saved_alpha;
}

std::span<const HostFunctionEntry> cg_draw_image_functions() { return kDrawImageFunctions; }

}  // namespace vh
