#include "runtime/gles/pvrtc.h"

#include <gtest/gtest.h>

#include <vector>

namespace vh {
namespace {

// Appends one word: the modulation value, then the colour value, little-endian.
void put_word(std::vector<uint8_t>& out, uint32_t modulation, uint32_t colour) {
  for (uint32_t v : {modulation, colour})
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}

std::vector<uint8_t> words(size_t n, uint32_t modulation, uint32_t colour) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) put_word(out, modulation, colour);
  return out;
}

struct Pixel {
  uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel at(const std::vector<uint8_t>& img, uint32_t width, uint32_t x, uint32_t y) {
  const uint8_t* p = img.data() + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

uint8_t widen5(uint32_t c) { return uint8_t((c << 3) + (c >> 2)); }

// A opaque (12, 25, blue 4-bit 10 -> 21) and B opaque (12, 25, 21): the same colour.
constexpr uint32_t kOneColour = 0x8000u | 12u << 10 | 25u << 5 | 10u << 1 | 0x80000000u | 12u << 26 | 25u << 21 | 21u << 16;

TEST(Pvrtc, OneColourWordsFillTheImageAndSmallImagesAreCropped) {
  const Pixel want{widen5(12), widen5(25), widen5(21), 255};
  struct Case {
    uint32_t width, height;
    bool two_bpp;
  } cases[] = {{8, 8, false}, {4, 4, false}, {1, 1, false}, {8, 8, true}, {16, 8, true}, {32, 32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.two_bpp ? " 2bpp" : " 4bpp"));
    uint64_t size = gl_pvrtc_data_size(c.width, c.height, c.two_bpp);
    std::vector<uint8_t> data = words(size / 8, 0xE4E4E4E4u, kOneColour);
    auto img = gl_pvrtc_decode(data, c.width, c.height, c.two_bpp);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->size(), size_t(c.width) * c.height * 4);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) ASSERT_EQ(at(*img, c.width, x, y), want) << x << "," << y;
    data.pop_back();
    EXPECT_FALSE(gl_pvrtc_decode(data, c.width, c.height, c.two_bpp));
  }
  EXPECT_EQ(gl_pvrtc_data_size(4, 4, false), 32u);
  EXPECT_EQ(gl_pvrtc_data_size(8, 8, true), 32u);
  auto empty = gl_pvrtc_decode(words(4, 0, kOneColour), 0, 0, false);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(gl_pvrtc_decode(words(4, 0, 0), kGlMaxTextureSide + 1, 8, false));
}

TEST(Pvrtc, PunchThroughIsTransparentWithTheEvenMix) {
  // A opaque black, B opaque white, the modulation flag set, every pixel's value 2.
  const uint32_t colour = 1u | 0x8000u | 0x80000000u | 31u << 26 | 31u << 21 | 31u << 16;
  auto img = gl_pvrtc_decode(words(4, 0xAAAAAAAAu, colour), 8, 8, false);
  ASSERT_TRUE(img);
  EXPECT_EQ(at(*img, 8, 3, 5), (Pixel{127, 127, 127, 0}));
  // Value 1 with the flag set is weight 4 without punch-through; value 3 is all B.
  img = gl_pvrtc_decode(words(4, 0x55555555u, colour), 8, 8, false);
  EXPECT_EQ(at(*img, 8, 3, 5), (Pixel{127, 127, 127, 255}));
  img = gl_pvrtc_decode(words(4, 0xFFFFFFFFu, colour), 8, 8, false);
  EXPECT_EQ(at(*img, 8, 3, 5), (Pixel{255, 255, 255, 255}));
}

// The centre pixel of word (x, y) takes colour A of that word alone; giving each stored word its
// own red shows where the decoder looked for each word.
TEST(Pvrtc, WordsAreReadInInterleavedOrder) {
  struct Case {
    uint32_t width;
    std::vector<std::pair<uint32_t, uint32_t>> order;  // (x, y) of the stored words in turn
  } cases[] = {
      {8, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {16, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    for (uint32_t t = 0; t < c.order.size(); ++t) put_word(data, 0, 0x8000u | (t + 1) << 10);
    auto img = gl_pvrtc_decode(data, c.width, 8, false);
    ASSERT_TRUE(img);
    for (uint32_t t = 0; t < c.order.size(); ++t) {
      auto [x, y] = c.order[t];
      EXPECT_EQ(at(*img, c.width, 4 * x + 2, 4 * y + 2).r, widen5(t + 1)) << "word " << t;
    }
  }
}

TEST(Pvrtc, TheTopLeftPixelComesFromTheGroupWrappingAroundTheEdges) {
  // 16 x 16 (4 x 4 words): only word (0, 0), stored first, is red. The group anchored at (3, 3)
  // wraps to it as S and writes pixel (0, 0) at the middle of its block: a quarter of the red.
  std::vector<uint8_t> data;
  put_word(data, 0, 0x8000u | 31u << 10);
  for (int i = 1; i < 16; ++i) put_word(data, 0, 0x8000u);
  auto img = gl_pvrtc_decode(data, 16, 16, false);
  ASSERT_TRUE(img);
  EXPECT_EQ(at(*img, 16, 0, 0).r, (124 >> 6) + (124 >> 1));
  EXPECT_EQ(at(*img, 16, 2, 2).r, 255);
  EXPECT_EQ(at(*img, 16, 8, 8).r, 0);
  EXPECT_EQ(at(*img, 16, 15, 15).r, 31 >> 1);  // the same group, one step before S
}

TEST(Pvrtc, TwoBitInterpolatedSubModes) {
  // 16 x 8 at 2 bits per pixel, four equal words: A opaque black, B opaque white, the flag set.
  // Rows 0-1 of each word store value 3 (weight 8), rows 2-3 value 0.
  const uint32_t colour = 1u | 0x8000u | 0x80000000u | 31u << 26 | 31u << 21 | 31u << 16;
  struct Case {
    const char* mode;
    uint32_t modulation;
    uint8_t at_5_2, at_4_5;  // an interpolated pixel next to the weight-0 rows, one next to both
  } cases[] = {
      {"both", 0x0000FFFEu, 63, 191},
      {"horizontal", 0x0000FFFFu, 0, 255},
      {"vertical", 0x0010FFFFu, 127, 127},
  };
  for (const Case& c : cases) {
    auto img = gl_pvrtc_decode(words(4, c.modulation, colour), 16, 8, true);
    ASSERT_TRUE(img);
    EXPECT_EQ(at(*img, 16, 5, 2).r, c.at_5_2) << c.mode;
    EXPECT_EQ(at(*img, 16, 4, 5).r, c.at_4_5) << c.mode;
    EXPECT_EQ(at(*img, 16, 4, 2).r, 0) << c.mode;    // stored, weight 0
    EXPECT_EQ(at(*img, 16, 5, 5).r, 255) << c.mode;  // stored, weight 8
  }
}

TEST(Pvrtc, UpscaleInterpolatesFromPTowardsQAndR) {
  PvrtcColour zero{}, red{31, 0, 0, 15};
  auto out = gl_pvrtc_upscale_colours(red, zero, zero, zero, 4);
  EXPECT_EQ(out[0].r, 255);
  EXPECT_EQ(out[0].a, 255);
  EXPECT_EQ(out[2].r, (248 >> 6) + (248 >> 1));       // half way towards Q
  EXPECT_EQ(out[2 * 4].r, (248 >> 6) + (248 >> 1));   // half way towards R
  auto out2 = gl_pvrtc_upscale_colours(zero, red, zero, zero, 8);
  EXPECT_EQ(out2[0].r, 0);
  EXPECT_EQ(out2[4].r, (496 >> 7) + (496 >> 2));
}

}  // namespace
}  // namespace vh
