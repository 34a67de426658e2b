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

// One word decoded: its two colours and, per pixel, the weight code (4 bits per pixel; above 10
// is punch-through) or the stored 2-bit value (2 bits per pixel), with the word's sub-mode.
struct WordBlock {
  PvrtcColour a, b;
  uint8_t code[4][8]{};
  SubMode mode = SubMode::none;
};

constexpr uint8_t kWeights[4] = {0, 3, 5, 8};
constexpr uint8_t kPunchCodes[4] = {0, 4, 14, 8};

WordBlock decode_word(Word w, uint32_t word_w) {
  WordBlock d;
  d.a = colour_a(w.colour);
  d.b = colour_b(w.colour);
  const bool flag = w.colour & 1;
  uint32_t m = w.modulation;
  if (word_w == 4) {
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 4; ++i) {
        uint32_t v = (m >> (2 * (4 * j + i))) & 3;
        d.code[j][i] = flag ? kPunchCodes[v] : kWeights[v];
      }
    return d;
  }
  if (!flag) {
    for (uint32_t j = 0; j < 4; ++j)
      for (uint32_t i = 0; i < 8; ++i) d.code[j][i] = ((m >> (8 * j + i)) & 1) ? 3 : 0;
    return d;
  }
  d.mode = SubMode::both;
  if (m & 1) {
    d.mode = (m & (1u << 20)) ? SubMode::vertical : SubMode::horizontal;
    m = (m & ~(1u << 20)) | (((m >> 21) & 1) << 20);
  }
  m = (m & ~1u) | ((m >> 1) & 1);
  uint32_t k = 0;
  for (uint32_t j = 0; j < 4; ++j)
    for (uint32_t i = j % 2; i < 8; i += 2) d.code[j][i] = uint8_t((m >> (2 * k++)) & 3);
  return d;
}

// The 2-bit modulation of one 2 x 2 group: 16 columns by 8 rows, each quadrant's sub-mode.
struct ModulationGrid {
  uint8_t code[8][16]{};
  SubMode mode[2][2]{};  // [row half][column half]
};

void fill_grid(ModulationGrid& g, const WordBlock& p, const WordBlock& q, const WordBlock& r, const WordBlock& s) {
  for (uint32_t j = 0; j < 4; ++j) {
    std::memcpy(&g.code[j][0], p.code[j], 8);
    std::memcpy(&g.code[j][8], q.code[j], 8);
    std::memcpy(&g.code[j + 4][0], r.code[j], 8);
    std::memcpy(&g.code[j + 4][8], s.code[j], 8);
  }
  g.mode[0][0] = p.mode;
  g.mode[0][1] = q.mode;
  g.mode[1][0] = r.mode;
  g.mode[1][1] = s.mode;
}

// The weight of grid position (c, r) for 2 bits per pixel, interpolating the unstored ones.
uint32_t weight_2bpp(const ModulationGrid& g, uint32_t c, uint32_t r) {
  SubMode mode = g.mode[r / 4][c / 8];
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

// The bilinear step: per channel, row j starts at (4 - j) * WW * P + j * WW * R and each column
// adds (4 - j) * (Q - P) + j * (S - R); the sums are 4 * WW times the interpolated channel.
template <int32_t WW>
void upscale(const PvrtcColour& p, const PvrtcColour& q, const PvrtcColour& r, const PvrtcColour& s,
             PvrtcColour* out) {
  constexpr int32_t rgb_hi = WW == 4 ? 6 : 7, rgb_lo = WW == 4 ? 1 : 2;
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t u = 4 - j;
    int32_t vr = u * WW * p.r + j * WW * r.r, dr = u * (q.r - p.r) + j * (s.r - r.r);
    int32_t vg = u * WW * p.g + j * WW * r.g, dg = u * (q.g - p.g) + j * (s.g - r.g);
    int32_t vb = u * WW * p.b + j * WW * r.b, db = u * (q.b - p.b) + j * (s.b - r.b);
    int32_t va = u * WW * p.a + j * WW * r.a, da = u * (q.a - p.a) + j * (s.a - r.a);
    for (int32_t i = 0; i < WW; ++i) {
      PvrtcColour& o = out[j * WW + i];
      o.r = (vr >> rgb_hi) + (vr >> rgb_lo);
      o.g = (vg >> rgb_hi) + (vg >> rgb_lo);
      o.b = (vb >> rgb_hi) + (vb >> rgb_lo);
      o.a = WW == 4 ? va + (va >> 4) : (va >> 5) + (va >> 1);
      vr += dr, vg += dg, vb += db, va += da;
    }
  }
}

}  // namespace

std::array<PvrtcColour, 32> gl_pvrtc_upscale_colours(PvrtcColour p, PvrtcColour q, PvrtcColour r, PvrtcColour s,
                                                     uint32_t word_w) {
  std::array<PvrtcColour, 32> out{};
  if (word_w == 4) upscale<4>(p, q, r, s, out.data());
  else upscale<8>(p, q, r, s, out.data());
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
  // Each group needs two rows of words, y and y + 1: the decoded rows roll down the image, so every
  // word is decoded once per row it serves.
  std::vector<WordBlock> top(bx), bottom(bx);
  auto decode_row = [&](std::vector<WordBlock>& row, uint32_t y) {
    for (uint32_t x = 0; x < bx; ++x) row[x] = decode_word(word_at(x, y), word_w);
  };
  decode_row(top, 0);
  ModulationGrid grid;
  for (uint32_t y = 0; y < by; ++y) {
    decode_row(bottom, (y + 1) % by);
    for (uint32_t x = 0; x < bx; ++x) {
      const uint32_t x1 = (x + 1) % bx;
      const WordBlock &P = top[x], &Q = top[x1], &R = bottom[x], &S = bottom[x1];
      PvrtcColour A[32], B[32];
      if (word_w == 4) {
        upscale<4>(P.a, Q.a, R.a, S.a, A);
        upscale<4>(P.b, Q.b, R.b, S.b, B);
      } else {
        upscale<8>(P.a, Q.a, R.a, S.a, A);
        upscale<8>(P.b, Q.b, R.b, S.b, B);
      }
      if (word_w == 8) fill_grid(grid, P, Q, R, S);
      const uint32_t col0 = (x * word_w + word_w / 2) % wp;
      for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t row = (4 * y + 2 + j) % hp;
        const uint32_t r = 2 + j;
        uint8_t* line = image.data() + size_t(row) * wp * 4;
        for (uint32_t i = 0; i < word_w; ++i) {
          const uint32_t c = word_w / 2 + i;
          uint32_t code;
          if (word_w == 4) {
            const WordBlock& w = r < 4 ? (c < 4 ? P : Q) : (c < 4 ? R : S);
            code = w.code[r % 4][c % 4];
          } else {
            code = weight_2bpp(grid, c, r);
          }
          const bool punch = code > 10;
          const int32_t m = int32_t(punch ? code - 10 : code);
          const PvrtcColour& a = A[j * word_w + i];
          const PvrtcColour& b = B[j * word_w + i];
          // Upscaled channels lie in 0..255 and m in 0..8, so the mix needs no clamp.
          auto mix = [m](int32_t ca, int32_t cb) { return uint8_t(uint32_t(ca * (8 - m) + cb * m) >> 3); };
          uint32_t col = col0 + i;
          if (col >= wp) col -= wp;
          uint8_t* px = line + size_t(col) * 4;
          px[0] = mix(a.r, b.r);
          px[1] = mix(a.g, b.g);
          px[2] = mix(a.b, b.b);
          px[3] = punch ? 0 : mix(a.a, b.a);
        }
      }
    }
    std::swap(top, bottom);
  }
  if (width >= min_w && height >= kMinHeight) return image;
  std::vector<uint8_t> crop(size_t(width) * height * 4);
  if (crop.empty()) return crop;
  for (uint32_t row = 0; row < height; ++row)
    std::memcpy(crop.data() + size_t(row) * width * 4, image.data() + size_t(row) * wp * 4, size_t(width) * 4);
  return crop;
}

}  // namespace vh
