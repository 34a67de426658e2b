/*
 * Checks the helpers that work out texture upload sizes, host formats, mipmap completeness and
 * paletted data from raw OpenGL ES enum values. The tests share no state: each one feeds literal
 * numbers in and compares the result with a value worked out by hand. The palette tests build on
 * each other's subject, from the width of one entry, through the size of a whole upload, to the
 * expansion of a level into four bytes per pixel.
 */
#include "runtime/gles/tex_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "runtime/gles/state.h"

namespace vh {
namespace {

constexpr uint32_t kRgb = 0x1907, kRgba = 0x1908, kUnsignedByte = 0x1401, kFloat = 0x1406;

// A row of 3 RGB byte pixels is 9 bytes. Alignment 4 pads it to 12, but the last row ends at its
// last pixel, so two rows take 12 + 9 = 21. With alignment 1 they take 18. An empty or negative
// side gives 0.
TEST(TexFormat, DataSizePadsEveryRowButTheLast) {
  uint32_t bpp = gl_tex_bytes_per_pixel(kUnsignedByte, gl_tex_components(kRgb));
  EXPECT_EQ(gl_tex_data_size(3, 2, bpp, 4), 21u);
  EXPECT_EQ(gl_tex_data_size(3, 2, bpp, 1), 18u);
  EXPECT_EQ(gl_tex_data_size(3, 2, bpp, 0), 21u);  // never set: 4
  EXPECT_EQ(gl_tex_data_size(0, 2, bpp, 4), 0u);
  EXPECT_EQ(gl_tex_data_size(3, -1, bpp, 4), 0u);
  // Sizes that wrap in 32 bits stay whole.
  EXPECT_EQ(gl_tex_data_size(65536, 65536, 4, 4), uint64_t(1) << 34);
  EXPECT_EQ(gl_tex_components(0x1903), 0u);                 // GL_RED is not an upload format
  EXPECT_EQ(gl_tex_bytes_per_pixel(0x1400, 4), 0u);         // nor GL_BYTE a type
  // A packed type holds the whole pixel, so the 3 components do not multiply its size. The half
  // float below is per component: 2 x 2 bytes.
  EXPECT_EQ(gl_tex_bytes_per_pixel(0x8363, 3), 2u);         // 5_6_5 whatever the format
  EXPECT_EQ(gl_tex_bytes_per_pixel(0x8D61, 2), 4u);         // half float OES
}

// Float and half-float luminance or alpha is stored on the host in red or red-green textures, and
// the swizzle puts the channels back: alpha reads 0, 0, 0, red. The same luminance format with
// byte data keeps its format and needs no swizzle.
TEST(TexFormat, HostFormatsAndSwizzles) {
  struct Case {
    uint32_t format, type;
    int32_t internal;
    uint32_t host_format, host_internal, host_type;
    bool swizzled;
    std::array<int32_t, 4> swizzle;
  } cases[] = {
      {0x1909, kFloat, 0x1909, 0x1903, 0x822E, kFloat, true, {0x1903, 0x1903, 0x1903, 1}},
      {0x1909, 0x8D61, 0x1909, 0x1903, 0x822D, 0x140B, true, {0x1903, 0x1903, 0x1903, 1}},
      {0x1906, kFloat, 0x1906, 0x1903, 0x822E, kFloat, true, {0, 0, 0, 0x1903}},
      {0x190A, 0x140B, 0x190A, 0x8227, 0x822F, 0x140B, true, {0x1903, 0x1903, 0x1903, 0x1904}},
      {0x1909, kUnsignedByte, 0x1909, 0x1909, 0x1909, kUnsignedByte, false, {}},
      {kRgba, kFloat, kRgba, kRgba, 0x8814, kFloat, false, {}},
      {kRgb, 0x140B, kRgb, kRgb, 0x881B, 0x140B, false, {}},
      {0x80E1, kUnsignedByte, 0x80E1, kRgba, kRgba, kUnsignedByte, false, {}},
      {0x1902, 0x1403, 0x1902, 0x1902, 0x81A5, 0x1403, false, {}},
      {0x1902, 0x1405, 0x1902, 0x1902, 0x81A6, 0x1405, false, {}},
      {0x84F9, 0x84FA, 0x84F9, 0x84F9, 0x88F0, 0x84FA, false, {}},
  };
  for (const Case& c : cases) {
    GlTexHostFormat h = gl_tex_host_format(c.format, c.type, c.internal);
    SCOPED_TRACE(testing::Message() << std::hex << c.format << "/" << c.type);
    EXPECT_EQ(h.format, c.host_format);
    EXPECT_EQ(h.internal_format, c.host_internal);
    EXPECT_EQ(h.type, c.host_type);
    EXPECT_EQ(h.swizzled, c.swizzled);
    // Rows without a swizzle leave the array empty in the table, so it is compared only when one
    // is expected.
    if (c.swizzled) {
      EXPECT_EQ(h.swizzle, c.swizzle);
    }
  }
}

TEST(TexFormat, BgraSwapLeavesAShortTail) {
  // Ten bytes are two whole pixels and two bytes over. Bytes 0 and 2 of each pixel trade places; 9
  // and 10 must stay as they are.
  std::vector<uint8_t> b{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  gl_tex_swap_bgra(b);
  EXPECT_EQ(b, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 9, 10}));
}

TEST(TexFormat, FullChainAndCompleteness) {
  EXPECT_EQ(gl_texture_full_chain(1, 1), 0x1u);
  EXPECT_EQ(gl_texture_full_chain(0, 0), 0x1u);
  // The longer side decides: 256 halves eight times to reach 1, so levels 0 to 8 give nine bits,
  // 0x1FF. Odd sides round down, so 3 goes straight to 1 and needs two levels.
  EXPECT_EQ(gl_texture_full_chain(256, 64), 0x1FFu);
  EXPECT_EQ(gl_texture_full_chain(3, 3), 0x3u);

  GlTextureRecord r;
  r.width = 64, r.height = 32, r.format = kRgba, r.level_mask = 1;
  EXPECT_FALSE(gl_texture_record_complete(r).complete);  // default filter wants mipmaps
  r.level_mask = gl_texture_full_chain(64, 32);
  EXPECT_EQ(r.level_mask, 0x7Fu);
  GlTextureCompleteness c = gl_texture_record_complete(r);
  EXPECT_TRUE(c.complete);
  EXPECT_EQ(c.format, kRgba);
  r.level_mask = 0x3F;  // level 6 missing
  EXPECT_FALSE(gl_texture_record_complete(r).complete);
  r.level_mask = 1;
  // max_level caps the chain that a mipmap filter needs. At 0 the base level is enough, a negative
  // value acts like 0, and at 2 the bits 0 to 2 (0x7) do, although 64 x 32 has seven levels.
  r.max_level = 0;
  EXPECT_TRUE(gl_texture_record_complete(r).complete);
  r.max_level = -5;
  EXPECT_TRUE(gl_texture_record_complete(r).complete);
  r.max_level = 2, r.level_mask = 0x7;
  EXPECT_TRUE(gl_texture_record_complete(r).complete);
  // A cap far past the chain asks for nothing extra here, because GL_NEAREST and GL_LINEAR read
  // level 0 alone. The last filter stays set for the checks below, which therefore fail for want
  // of level 0 or of a width, not of mipmaps.
  r.max_level = 1000, r.level_mask = 1;
  for (uint32_t filter : {0x2600u, 0x2601u}) {
    r.min_filter = filter;
    EXPECT_TRUE(gl_texture_record_complete(r).complete);
  }
  r.level_mask = 2;  // no level 0
  EXPECT_FALSE(gl_texture_record_complete(r).complete);
  r.level_mask = 1, r.width = 0;
  EXPECT_FALSE(gl_texture_record_complete(r).complete);
}

// 2147483648.0f is one more than INT_MAX, and a plain cast of it is undefined in C++, so it has to
// saturate; its negative is exactly INT_MIN. 9729 is GL_LINEAR, an enum passed as a float.
TEST(TexFormat, FloatToIntTruncatesAndSaturates) {
  struct Case {
    float v;
    int32_t want;
  } cases[] = {{2.9f, 2}, {-2.9f, -2}, {NAN, 0}, {3e9f, INT_MAX}, {-3e9f, INT_MIN}, {2147483648.0f, INT_MAX},
               {-2147483648.0f, INT_MIN}, {9729.0f, 9729}};
  for (const Case& c : cases) EXPECT_EQ(gl_float_to_int(c.v), c.want) << c.v;
}

// Entries of two bytes are little-endian: 0x21, 0x43 is 0x4321, whose nibbles 4, 3, 2, 1 are each
// multiplied by 17 to give 68, 51, 34, 17.
TEST(Paletted, EntriesWidenToEightBits) {
  struct Case {
    uint32_t format;
    std::vector<uint8_t> entry;
    std::array<uint8_t, 4> want;
  } cases[] = {
      {0x8B94, {0x01, 0x00}, {0, 0, 0, 255}},        // RGB5_A1 0x0001
      {0x8B99, {0xFE, 0xFF}, {255, 255, 255, 0}},    // RGB5_A1 0xFFFE
      {0x8B92, {0xE0, 0x07}, {0, 255, 0, 255}},      // R5_G6_B5 0x07E0
      {0x8B97, {0x01, 0x08}, {8, 0, 8, 255}},        // R5_G6_B5: 5-bit 1 widens to 8
      {0x8B93, {0x21, 0x43}, {68, 51, 34, 17}},      // RGBA4 0x4321
      {0x8B90, {1, 2, 3}, {1, 2, 3, 255}},
      {0x8B96, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const GlPaletteFormat* f = gl_palette_format(c.format);
    ASSERT_TRUE(f);
    EXPECT_EQ(gl_palette_entry(*f, c.entry.data()), c.want) << std::hex << c.format;
  }
  EXPECT_FALSE(gl_palette_format(0x8D64));  // ETC1
}

TEST(Paletted, SizesAndLevelCounts) {
  const GlPaletteFormat& p4 = *gl_palette_format(0x8B90);
  const GlPaletteFormat& p8 = *gl_palette_format(0x8B96);
  // The palette comes first: 16 x 3 = 48 bytes plus 2 bytes of indices is 50. For 256 colours of 4
  // bytes it is 1024, plus levels of 8, 2 and 1 bytes, 1035.
  EXPECT_EQ(gl_palette_data_size(p4, 2, 2, 1), 50u);
  EXPECT_EQ(gl_palette_data_size(p8, 4, 2, 3), 1035u);
  EXPECT_EQ(gl_palette_level_bytes(p4, 3, 1), 2u);
  // The level argument is zero or negative and stands for 1 - level levels, so -2 means 3. A
  // positive level, or more levels than the size has, gives 0; INT_MIN must be refused too, though
  // negating it would overflow.
  struct Case {
    int32_t level, width, height;
    uint32_t want;
  } cases[] = {{0, 2, 2, 1}, {-2, 4, 2, 3}, {-3, 4, 2, 0}, {1, 4, 4, 0}, {INT_MIN, 4096, 4096, 0},
               {-12, 4096, 1, 13}, {0, 0, 0, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(gl_palette_level_count(c.level, c.width, c.height), c.want) << c.level << " " << c.width;
}

TEST(Paletted, FourBitLevelsStartOnAByteAndUseTheHighNibbleFirst) {
  const GlPaletteFormat& p4 = *gl_palette_format(0x8B91);  // PALETTE4_RGBA8
  std::vector<uint8_t> palette(16 * 4);
  // Red is ten times the entry's index, so each expanded red value tells which index was read.
  for (uint8_t e = 0; e < 16; ++e) palette[e * 4] = uint8_t(e * 10);
  // Level 0 of 3 x 1 pixels: indices 1, 2 | 3, (unused); level 1 (1 x 1) starts at the third byte.
  std::vector<uint8_t> indices{0x12, 0x3F, 0x40};
  std::vector<uint8_t> l0 = gl_palette_expand(p4, palette, indices, 3, 1);
  ASSERT_EQ(l0.size(), 12u);
  EXPECT_EQ(l0[0], 10);
  EXPECT_EQ(l0[4], 20);
  EXPECT_EQ(l0[8], 30);
  // Three 4-bit indices round up to 2 bytes, so the next level begins at 0x40 and its high nibble
  // picks entry 4.
  std::span<const uint8_t> rest(indices.data() + gl_palette_level_bytes(p4, 3, 1), 1);
  EXPECT_EQ(gl_palette_expand(p4, palette, rest, 1, 1)[0], 40);
}

}  // namespace
}  // namespace vh
