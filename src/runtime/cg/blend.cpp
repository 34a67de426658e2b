/*
 * Paints shapes into guest bitmaps by blending a colour, weighted by a coverage, into each pixel.
 * A fill first gets its coverage mask, then the target and its pixel layout, paints the shadow if
 * there is one, and ends in either the pattern pass or the solid-colour loop. Bitmap writes go
 * through cg_target_row, which turns device rows, counted from the bottom, into checked host
 * memory. The arithmetic for each pixel kind sits in cg_blend_bytes, which expects a weight above
 * 0 and at most 1 with the colour's alpha already multiplied in.
 */
#include "runtime/cg/blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "runtime/core/env_core.h"
#include "runtime/cg/pattern.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

uint8_t to_byte(float v) {
  float b = v * 255.0f + 0.5f;
  // The negated test also catches NaN, and both limits are handled before the cast, which is
  // undefined for values outside the byte range. An input of 0.5 gives 128.
  if (!(b > 0)) return 0;
  return b >= 255.0f ? 255 : uint8_t(b);
}

// Byte b / 255 for every b, so the inner loops divide nothing.
struct ByteFloats {
  float v[256];
  constexpr ByteFloats() : v() {
    for (int i = 0; i < 256; i++) v[i] = float(i) / 255.0f;
  }
};
constexpr ByteFloats kByte;

// The bytes of a pixel painted at full effective coverage: the colour itself in the layout.
void full_pixel(uint8_t* out, const CgPixelLayout& layout, const CgPaint& paint) {
  // Layouts of one or two bytes leave the rest of the buffer unwritten, so it is cleared first.
  // The weight of 1 takes the branch that never reads the destination.
  std::memset(out, 0, 4);
  cg_blend_bytes(out, layout, paint, 1.0f);
}

// count copies of the pixel's bytes from p on.
void fill_run(uint8_t* p, const uint8_t* pixel, uint32_t bpp, uint32_t count) {
  if (bpp == 1) {
    std::memset(p, pixel[0], count);
  } else if (bpp == 4) {
    uint32_t v;
    // Copying through memcpy puts no alignment demand on the guest row.
    std::memcpy(&v, pixel, 4);
    for (uint32_t i = 0; i < count; i++) std::memcpy(p + 4 * size_t(i), &v, 4);
  } else {
    for (uint32_t i = 0; i < count; i++) std::memcpy(p + 2 * size_t(i), pixel, 2);
  }
}

int64_t sat_round(float v) {
  // NaN becomes 0, and the clamp to 2^40 either way keeps the cast defined and leaves room to add
  // mask origins without overflow.
  if (v != v) return 0;
  return int64_t(std::round(std::clamp(v, -0x1p40f, 0x1p40f)));
}

// Blends at device (x, y) if it lies in the bitmap, reading the clip there.
void blend_at(const GuestMemory& mem, const CgDrawTarget& t, const CgPixelLayout& layout, int64_t x, int64_t y,
              const CgPaint& paint, float coverage) {
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  float k = t.clip ? kByte.v[t.clip->bytes[size_t(y) * t.width + size_t(x)]] : 1.0f;
  float m = std::clamp(coverage * paint.color.a * k, 0.0f, 1.0f);
  // Also drops a NaN weight, which passes through the clamp unchanged.
  if (!(m > 0)) return;
  cg_blend_bytes(cg_target_row(mem, t, layout, uint32_t(x), uint32_t(y), 1), layout, paint, m);
}

// One box pass over `lines` lines of `length` cells (cell i of line l at l × across + i ×
// along): each cell becomes the sum of the cells within j of it, clipped at the line's ends,
// divided by 2j + 1.
void box_sum(const float* src, float* dst, size_t lines, size_t length, size_t across, size_t along, int64_t j) {
  float div = float(2 * j + 1);
  for (size_t l = 0; l < lines; l++) {
    const float* in = src + l * across;
    float* out = dst + l * across;
    for (size_t i = 0; i < length; i++) {
      // The comparison keeps the unsigned subtraction from wrapping near the start of the line.
      size_t lo = i >= size_t(j) ? i - size_t(j) : 0, hi = std::min(i + size_t(j), length - 1);
      float s = 0;
      for (size_t k = lo; k <= hi; k++) s += in[k * along];
      out[i * along] = s / div;
    }
  }
}

// The blurred, offset copy of the mask in the shadow colour, painted before the shape.
void shadow_pass(const GuestMemory& mem, const CgDrawTarget& t, const CgPixelLayout& layout, const CgCoverageMask& mask,
                 const CgShadow& shadow, float state_alpha) {
  uint32_t e = cg_shadow_extent(shadow.blur, mask.width, mask.height);
  // The mask is padded by 2e cells on every side to give the blur room to spread. A mask 10 wide
  // with e = 4 gives a buffer 26 wide, with the mask starting at cell 8.
  size_t bw = size_t(mask.width) + 4 * size_t(e), bh = size_t(mask.height) + 4 * size_t(e);
  std::vector<float> buf(bw * bh, 0.0f);
  for (uint32_t r = 0; r < mask.height; r++)
    for (uint32_t c = 0; c < mask.width; c++)
      buf[(r + 2 * e) * bw + c + 2 * e] = kByte.v[mask.coverage[size_t(r) * mask.width + c]];
  if (e > 0) {
    // Three passes of radius j approximate a smooth falloff: e = 4 gives j = 2, a reach of 6
    // cells, inside the 8 of padding. The second call of each pass writes back into buf, so the
    // result ends there.
    int64_t j = std::max<int64_t>((e + 1) / 2, 1);
    std::vector<float> tmp(buf.size());
    for (int pass = 0; pass < 3; pass++) {
      box_sum(buf.data(), tmp.data(), bh, bw, bw, 1, j);  // along the rows
      box_sum(tmp.data(), buf.data(), bw, bh, 1, bw, j);  // along the columns
    }
  }
  // Taking off the padding puts buffer cell 2e on the mask's origin moved by the shadow offset.
  int64_t ox = sat_round(shadow.offset_width) + mask.x_origin - 2 * int64_t(e);
  int64_t oy = sat_round(shadow.offset_height) + mask.y_origin - 2 * int64_t(e);
  CgPaint paint({shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a * state_alpha});
  for (size_t r = 0; r < bh; r++)
    for (size_t c = 0; c < bw; c++) {
      float v = buf[r * bw + c];
      // Faint cells, up to about half a byte step, are skipped, and rounding in the sums may
      // slightly exceed 1, hence the limit. The shadow can reach past the bitmap, so each pixel
      // goes through the bounds test in blend_at.
      if (v > 0.002f) blend_at(mem, t, layout, ox + int64_t(c), oy + int64_t(r), paint, std::min(v, 1.0f));
    }
}

}  // namespace

CgPixelLayout cg_pixel_layout(const CgDrawTarget& t) {
  if (t.components == 0) return {CgPixelKind::Alpha, 1, {}};
  if (t.components == 1) return t.alpha_info == 0 ? CgPixelLayout{CgPixelKind::Gray, 1, {}}
                                                  : CgPixelLayout{CgPixelKind::GrayAlpha, 2, {}};
  uint32_t ai = t.alpha_info;
  // Any other alpha_info value is treated as having no alpha, and the blend then stores 255 in the
  // fourth byte.
  CgPixelKind kind = (ai == 1 || ai == 2 || ai == 7) ? CgPixelKind::Premultiplied
                     : (ai == 3 || ai == 4)          ? CgPixelKind::Straight
                                                     : CgPixelKind::NoAlpha;
  return {kind, 4, cg_channel_offsets(ai, t.little_endian)};
}

void cg_blend_bytes(uint8_t* p, const CgPixelLayout& layout, const CgPaint& paint, float m) {
  const CgColorValue& c = paint.color;
  // At full coverage every rule gives the colour itself: the destination need not be read.
  if (m == 1.0f) {
    switch (layout.kind) {
      case CgPixelKind::Alpha:
        p[0] = 255;
        return;
      case CgPixelKind::Gray:
        p[0] = to_byte(paint.gray);
        return;
      case CgPixelKind::GrayAlpha:
        p[0] = to_byte(paint.gray);
        p[1] = 255;
        return;
      default:
        // The three colour kinds share this case because premultiplied and straight bytes are
        // equal when alpha is 1.
        p[layout.o.r] = to_byte(c.r);
        p[layout.o.g] = to_byte(c.g);
        p[layout.o.b] = to_byte(c.b);
        p[layout.o.a] = 255;
        return;
    }
  }
  float n = 1.0f - m;
  switch (layout.kind) {
    case CgPixelKind::Alpha:
      p[0] = to_byte(n * kByte.v[p[0]] + m);
      return;
    case CgPixelKind::Gray:
      p[0] = to_byte(n * kByte.v[p[0]] + m * paint.gray);
      return;
    case CgPixelKind::GrayAlpha:
      p[0] = to_byte(n * kByte.v[p[0]] + m * paint.gray);
      p[1] = to_byte(n * kByte.v[p[1]] + m);
      return;
    case CgPixelKind::Premultiplied: {
      const CgChannelOffsets& o = layout.o;
      // Stored channels already contain their alpha, so the old value is scaled by n alone.
      p[o.r] = to_byte(m * c.r + n * kByte.v[p[o.r]]);
      p[o.g] = to_byte(m * c.g + n * kByte.v[p[o.g]]);
      p[o.b] = to_byte(m * c.b + n * kByte.v[p[o.b]]);
      p[o.a] = to_byte(m + n * kByte.v[p[o.a]]);
      return;
    }
    case CgPixelKind::Straight: {
      const CgChannelOffsets& o = layout.o;
      float da = kByte.v[p[o.a]];
      // Stored channels lack their alpha, so the old colour is weighted by n × da and the sum
      // divided by the new alpha. Since a is at least m, it is above 0. Over a clear pixel with m
      // = 0.5, a red of 1 gives 0.5 / 0.5 = 1, stored as 255 with alpha 128.
      float a = m + n * da;
      float nda = n * da;
      p[o.r] = to_byte((m * c.r + nda * kByte.v[p[o.r]]) / a);
      p[o.g] = to_byte((m * c.g + nda * kByte.v[p[o.g]]) / a);
      p[o.b] = to_byte((m * c.b + nda * kByte.v[p[o.b]]) / a);
      p[o.a] = to_byte(a);
      return;
    }
    case CgPixelKind::NoAlpha: {
      const CgChannelOffsets& o = layout.o;
      p[o.r] = to_byte(m * c.r + n * kByte.v[p[o.r]]);
      p[o.g] = to_byte(m * c.g + n * kByte.v[p[o.g]]);
      p[o.b] = to_byte(m * c.b + n * kByte.v[p[o.b]]);
      p[o.a] = 255;
      return;
    }
  }
}

uint8_t* cg_target_row(const GuestMemory& mem, const CgDrawTarget& t, const CgPixelLayout& layout, uint32_t x,
                       uint32_t y, uint32_t count) {
  // Row 0 is the last in memory: with height 10, y = 0 selects stored row 9. The caller must keep
  // y below the height, or the unsigned subtraction wraps.
  uint64_t at = uint64_t(t.pixels) + uint64_t(t.height - 1 - y) * t.bytes_per_row + uint64_t(x) * layout.bytes_per_pixel;
  uint64_t len = uint64_t(count) * layout.bytes_per_pixel;
  // An address past 32 bits faults like any other range outside guest memory.
  uint64_t addr = std::min<uint64_t>(at, UINT32_MAX);
  // What the address lost to the limit is added to the length, so the checked range still ends at
  // the true end. The one check covers the whole run, and callers then write through the pointer
  // directly.
  return mem.check_write(GuestAddr(addr), len + (at - addr));
}

void cg_blend_pixel(Environment& env, const CgDrawTarget& target, int32_t x, int32_t y, const CgColorValue& color,
                    float coverage) {
  blend_at(env_cpu(env).memory(), target, cg_pixel_layout(target), x, y, CgPaint(color), coverage);
}

uint32_t cg_shadow_extent(float blur, uint32_t w, uint32_t h) {
  float half = std::ceil(blur * 0.5f);
  uint32_t e = half > 0 ? uint32_t(std::min(half, 128.0f)) : 0;  // NaN and negatives give 0
  // Must count the same padded buffer that shadow_pass allocates. For a 5600 × 5600 mask, a blur
  // of 256 starts at 128 and drops to 48, where each side is 5792 cells. At 0 the shadow is an
  // unblurred copy.
  auto cells = [&](uint64_t k) { return (uint64_t(w) + 4 * k) * (uint64_t(h) + 4 * k); };
  while (e > 0 && cells(e) > (uint64_t(1) << 25)) e--;
  return e;
}

namespace {

// The pattern's pass over the coverage: every pixel blended in the pattern's colour there.
void pattern_pass(const GuestMemory& mem, const CgDrawTarget& t, const CgPixelLayout& layout, const CgCoverageMask& mask,
                  const CgPatternPaint& pattern, const CgColorValue& color) {
  uint32_t bpp = layout.bytes_per_pixel;
  for (uint32_t r = 0; r < mask.height; r++) {
    // The cast relies on the mask lying inside the bitmap, with no negative origin; unlike
    // blend_at, this loop has no bounds test per pixel.
    uint32_t y = uint32_t(mask.y_origin) + r;
    const uint8_t* cov = mask.coverage.data() + size_t(r) * mask.width;
    const uint8_t* clip = t.clip ? t.clip->bytes.data() + size_t(y) * t.width + uint32_t(mask.x_origin) : nullptr;
    uint8_t* px = cg_target_row(mem, t, layout, uint32_t(mask.x_origin), y, mask.width);
    for (uint32_t c = 0; c < mask.width; c++, px += bpp) {
      // Tested before color_at so that the pattern is not evaluated for pixels that stay
      // unchanged.
      if (cov[c] == 0 || (clip && clip[c] == 0)) continue;
      CgColorValue here = pattern.color_at(uint32_t(mask.x_origin) + c, y, color);
      float m = std::clamp(kByte.v[cov[c]] * here.a * (clip ? kByte.v[clip[c]] : 1.0f), 0.0f, 1.0f);
      if (m > 0) cg_blend_bytes(px, layout, CgPaint(here), m);
    }
  }
}

}  // namespace

void cg_fill_mask_blend(Environment& env, GuestAddr context, const CgSubpaths& polylines, const CgColorValue& color,
                        CgFillRule rule, const CgPatternPaint* pattern) {
  std::optional<CgCoverageMask> mask = cg_path_coverage_mask(env, context, polylines, rule);
  // Without a mask nothing is painted, the shadow included.
  if (!mask) return;
  CgDrawTarget t = cg_draw_target(env, context);
  const GuestMemory& mem = env_cpu(env).memory();
  CgPixelLayout layout = cg_pixel_layout(t);
  const CgGraphicsState& g = cg_context_state(env, context).gstate();
  // The shadow goes first so that the shape covers it; it is built from the mask alone, so a
  // pattern does not alter it.
  if (g.shadow && g.shadow->color.a > 0) shadow_pass(mem, t, layout, *mask, *g.shadow, g.alpha);
  if (pattern) {
    pattern_pass(mem, t, layout, *mask, *pattern, color);
    return;
  }

  CgPaint paint(color);
  uint8_t full[4];
  full_pixel(full, layout, paint);
  uint32_t bpp = layout.bytes_per_pixel;
  float alpha = color.a;
  bool opaque = alpha >= 1.0f;  // then m = 1 wherever the coverage is 255 (no clip)
  for (uint32_t r = 0; r < mask->height; r++) {
    uint32_t y = uint32_t(mask->y_origin) + r;
    const uint8_t* cov = mask->coverage.data() + size_t(r) * mask->width;
    // Clip rows are indexed by y directly, whereas cg_target_row flips y for the pixels, so the
    // two pointers must be worked out separately.
    const uint8_t* clip = t.clip ? t.clip->bytes.data() + size_t(y) * t.width + uint32_t(mask->x_origin) : nullptr;
    uint8_t* px = cg_target_row(mem, t, layout, uint32_t(mask->x_origin), y, mask->width);
    for (uint32_t c = 0; c < mask->width; c++, px += bpp) {
      uint8_t b = cov[c];
      if (b == 0) continue;
      if (b == 255 && opaque && !clip) {
        // A run of full coverage: the colour's bytes, stored without reading.
        uint32_t e = c + 1;
        while (e < mask->width && cov[e] == 255) e++;
        fill_run(px, full, bpp, e - c);
        // Moves to the last pixel of the run, and the loop's own step does the rest. For coverage
        // 255, 255, 255, 0 from c = 0, e is 3, px moves on two pixels and c becomes 2, then both
        // step to the fourth pixel.
        px += size_t(e - 1 - c) * bpp;
        c = e - 1;
        continue;
      }
      float k = 1.0f;
      if (clip) {
        if (clip[c] == 0) continue;
        k = kByte.v[clip[c]];
      }
      // Coverage 128, alpha 0.5 and a clip byte of 255 give about 0.25. A colour with alpha 0
      // gives 0 and leaves the pixel alone.
      float m = std::clamp(kByte.v[b] * alpha * k, 0.0f, 1.0f);
      if (m > 0) {
        cg_blend_bytes(px, layout, paint, m);
      }
    }
  }
}

}  // namespace vh
