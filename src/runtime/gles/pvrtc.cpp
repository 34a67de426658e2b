// PVRTC images are grids of 8-byte words stored in an interleaved (Morton) order. Each word holds
// two low-precision colours A and B and a per-pixel weight of B; the colours are bilinearly
// upscaled between word centres, so every output block of word size takes its colours from the
// 2 x 2 group of words whose centres frame it, wrapping around the right and bottom edges.
#include "runtime/gles/pvrtc.h"

#include <algorithm>
#include <cstring>

namespace vh {

namespace {

constexpr uint32_t kMinHeight = 8;

uint32_t load32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

struct Word {
  uint32_t modulation = 0;
  uint32_t colour = 0;
};

uint32_t widen4(uint32_t x) { return (x << 1) | (x >> 3); }

PvrtcColour colour_a(uint32_t c) {
  if (c & 0x8000u)
    return {int32_t((c >> 10) & 31), int32_t((c >> 5) & 31), int32_t(widen4((c >> 1) & 15)), 15};
  uint32_t b = (c >> 1) & 7;
  return {int32_t(widen4((c >> 8) & 15)), int32_t(widen4((c >> 4) & 15)), int32_t((b << 2) | (b >> 1)),
          int32_t(((c >> 12) & 7) << 1)};
}

PvrtcColour colour_b(uint32_t c) {
  if (c & 0x80000000u)
    return {int32_t((c >> 26) & 31), int32_t((c >> 21) & 31), int32_t((c >> 16) & 31), 15};
  return {int32_t(widen4((c >> 24) & 15)), int32_t(widen4((c >> 20) & 15)), int32_t(widen4((c >> 16) & 15)),
          int32_t(((c >> 28) & 7) << 1)};
}

enum class SubMode : uint8_t { none, both, horizontal, vertical };

// The modulation of one 2 x 2 group: 2 * word_w columns by 8 rows. For 4 bits per pixel `code` is
// the weight code (above 10: punch-through); for 2 bits per pixel it is the stored 2-bit value.
struct ModulationGrid {
  uint8_t code[8][16]{};
  SubMode mode[8][16]{};
};

constexpr uint8_t kWeights[4] = {0, 3, 5, 8};
constexpr uint8_t kPunchCodes[4] = {0, 4, 14, 8};

void fill_modulation(ModulationGrid& g, Word w, uint32_t word_w, uint32_t col0, uint32_t row0) {
  bool flag = w.colour & 1;
  uint32_t m = w.modulation;
  if (word_w == 4) {
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 4; ++i) {
        uint32_t v = (m >> (2 * (4 * j + i))) & 3;
        g.code[row0 + j][col0 + i] = flag ? kPunchCodes[v] : kWeights[v];
      }
    return;
  }
  if (!flag) {
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 8; ++i) {
        g.code[row0 + j][col0 + i] = ((m >> (8 * j + i)) & 1) ? 3 : 0;
        g.mode[row0 + j][col0 + i] = SubMode::none;
      }
    return;
  }
  SubMode mode = SubMode::both;
  if (m & 1) {
    mode = (m & (1u << 20)) ? SubMode::vertical : SubMode::horizontal;
    m = (m & ~(1u << 20)) | (((m >> 21) & 1) << 20);
  }
  m = (m & ~1u) | ((m >> 1) & 1);
  uint32_t k = 0;
  for (uint32_t j = 0; j < 4; ++j)
    for (uint32_t i = 0; i < 8; ++i) {
      g.mode[row0 + j][col0 + i] = mode;
      if ((i + j) % 2 == 0) g.code[row0 + j][col0 + i] = uint8_t((m >> (2 * k++)) & 3);
    }
}

// The weight code of grid position (c, r) for 2 bits per pixel, interpolating the unstored ones.
uint32_t weight_2bpp(const ModulationGrid& g, uint32_t c, uint32_t r) {
  SubMode mode = g.mode[r][c];
  if (mode == SubMode::none || (c + r) % 2 == 0) return kWeights[g.code[r][c]];
  uint32_t left = kWeights[g.code[r][c - 1]], right = kWeights[g.code[r][c + 1]];
  uint32_t up = kWeights[g.code[r - 1][c]], down = kWeights[g.code[r + 1][c]];
  switch (mode) {
    case SubMode::horizontal: return (left + right + 1) / 2;
    case SubMode::vertical: return (up + down + 1) / 2;
    default: return (left + right + up + down + 2) / 4;
  }
}

// The number of bits b = 1, 2, 4, ... below n.
uint32_t bits_below(uint32_t n) {
  uint32_t k = 0;
  for (uint64_t b = 1; b < n; b <<= 1) ++k;
  return k;
}

}  // namespace

std::array<PvrtcColour, 32> gl_pvrtc_upscale_colours(PvrtcColour p, PvrtcColour q, PvrtcColour r, PvrtcColour s,
                                                     uint32_t word_w) {
  std::array<PvrtcColour, 32> out{};
  const int32_t ww = int32_t(word_w);
  auto lerp = [ww](int32_t P, int32_t Q, int32_t R, int32_t S, int32_t i, int32_t j) {
    return (4 - j) * (ww * P + i * (Q - P)) + j * (ww * R + i * (S - R));
  };
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < ww; ++i) {
      int32_t vr = lerp(p.r, q.r, r.r, s.r, i, j), vg = lerp(p.g, q.g, r.g, s.g, i, j);
      int32_t vb = lerp(p.b, q.b, r.b, s.b, i, j), va = lerp(p.a, q.a, r.a, s.a, i, j);
      PvrtcColour& o = out[size_t(j * ww + i)];
      if (ww == 4) {
        o = {(vr >> 6) + (vr >> 1), (vg >> 6) + (vg >> 1), (vb >> 6) + (vb >> 1), va + (va >> 4)};
      } else {
        o = {(vr >> 7) + (vr >> 2), (vg >> 7) + (vg >> 2), (vb >> 7) + (vb >> 2), (va >> 5) + (va >> 1)};
      }
    }
  return out;
}

uint64_t gl_pvrtc_data_size(uint32_t width, uint32_t height, bool two_bpp) {
  uint64_t word_w = two_bpp ? 8 : 4;
  uint64_t w = std::max<uint64_t>(width, 2 * word_w), h = std::max<uint64_t>(height, kMinHeight);
  return (w / word_w) * (h / 4) * 8;
}

std::optional<std::vector<uint8_t>> gl_pvrtc_decode(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                                                    bool two_bpp) {
  if (width > kGlMaxTextureSide || height > kGlMaxTextureSide) return std::nullopt;
  const uint32_t word_w = two_bpp ? 8 : 4;
  const uint32_t min_w = 2 * word_w;
  const uint32_t wp = std::max(width, min_w), hp = std::max(height, kMinHeight);
  const uint32_t bx = wp / word_w, by = hp / 4;
  if (uint64_t(data.size()) < uint64_t(bx) * by * 8) return std::nullopt;

  const uint32_t k = bits_below(std::min(bx, by));
  const bool x_high = by < bx;
  // A word's place in the data; the interleaving of sides that are not powers of two can point
  // past the words present, and such words read as zero.
  auto word_at = [&](uint32_t x, uint32_t y) {
    uint64_t t = 0;
    for (uint32_t i = 0; i < k; ++i) t |= uint64_t((y >> i) & 1) << (2 * i) | uint64_t((x >> i) & 1) << (2 * i + 1);
    t += uint64_t(x_high ? x >> k : y >> k) << (2 * k);
    Word w;
    if (t * 8 + 8 <= data.size()) {
      w.modulation = load32(data.data() + t * 8);
      w.colour = load32(data.data() + t * 8 + 4);
    }
    return w;
  };

  std::vector<uint8_t> image(size_t(wp) * hp * 4, 0);
  ModulationGrid grid;
  for (uint32_t y = 0; y < by; ++y)
    for (uint32_t x = 0; x < bx; ++x) {
      const uint32_t x1 = (x + 1) % bx, y1 = (y + 1) % by;
      const Word P = word_at(x, y), Q = word_at(x1, y), R = word_at(x, y1), S = word_at(x1, y1);
      fill_modulation(grid, P, word_w, 0, 0);
      fill_modulation(grid, Q, word_w, word_w, 0);
      fill_modulation(grid, R, word_w, 0, 4);
      fill_modulation(grid, S, word_w, word_w, 4);
      const auto A = gl_pvrtc_upscale_colours(colour_a(P.colour), colour_a(Q.colour), colour_a(R.colour),
                                              colour_a(S.colour), word_w);
      const auto B = gl_pvrtc_upscale_colours(colour_b(P.colour), colour_b(Q.colour), colour_b(R.colour),
                                              colour_b(S.colour), word_w);
      for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t row = (4 * y + 2 + j) % hp;
        for (uint32_t i = 0; i < word_w; ++i) {
          const uint32_t c = word_w / 2 + i, r = 2 + j;
          uint32_t code = word_w == 4 ? grid.code[r][c] : weight_2bpp(grid, c, r);
          const bool punch = code > 10;
          const int32_t m = int32_t(punch ? code - 10 : code);
          const PvrtcColour& a = A[j * word_w + i];
          const PvrtcColour& b = B[j * word_w + i];
          auto mix = [m](int32_t ca, int32_t cb) { return uint8_t(std::clamp((ca * (8 - m) + cb * m) / 8, 0, 255)); };
          const uint32_t col = (x * word_w + word_w / 2 + i) % wp;
          uint8_t* px = image.data() + (size_t(row) * wp + col) * 4;
          px[0] = mix(a.r, b.r);
          px[1] = mix(a.g, b.g);
          px[2] = mix(a.b, b.b);
          px[3] = punch ? 0 : mix(a.a, b.a);
        }
      }
    }
  if (width >= min_w && height >= kMinHeight) return image;
  std::vector<uint8_t> crop(size_t(width) * height * 4);
  if (crop.empty()) return crop;
  for (uint32_t row = 0; row < height; ++row)
    std::memcpy(crop.data() + size_t(row) * width * 4, image.data() + size_t(row) * wp * 4, size_t(width) * 4);
  return crop;
}

}  // namespace vh
