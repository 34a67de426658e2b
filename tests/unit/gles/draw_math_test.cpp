// The draw routine's and glReadPixels' arithmetic: vertex counts from indices, the staging layout,
// the pixel layout at its limits, the host's read bands and the conversion into the app's format,
// and the drawable size rounding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/gles/eagl.h"
#include "runtime/gles/gl_entry.h"
#include "runtime/gles/pixels.h"

namespace vh {
namespace {

constexpr uint32_t kFloat = 0x1406, kFixed = 0x140C, kUnsignedByte = 0x1401, kShort = 0x1402;

GlDrawAttribute client(int32_t size, uint32_t type, int32_t stride) {
  GlDrawAttribute d;
  d.attrib.size = size;
  d.attrib.type = type;
  d.attrib.stride = stride;
  d.attrib.pointer = 0x2000;
  return d;
}

TEST(GlesDraw, IndicesReachTheLargestIndexPlusOne) {
  const uint16_t shorts[3] = {0, 7, 3};
  std::vector<uint8_t> bytes(6);
  std::memcpy(bytes.data(), shorts, 6);
  EXPECT_EQ(gl_vertex_count_of_indices(bytes, 2), 8u);
  const uint8_t small[4] = {2, 255, 0, 9};
  EXPECT_EQ(gl_vertex_count_of_indices(small, 1), 256u);
  const uint32_t huge[2] = {5, 0xFFFFFFFFu};
  EXPECT_EQ(gl_vertex_count_of_indices(std::span(reinterpret_cast<const uint8_t*>(huge), 8), 4), 0xFFFFFFFFu)
      << "the count saturates instead of wrapping to 0";
  EXPECT_EQ(gl_vertex_count_of_indices({}, 2), 0u);
}

TEST(GlesDraw, StagingLayout) {
  // Stride 0, three floats, first 2 + count 3 = 5 vertices: 12 + 12 × 4 bytes.
  GlDrawAttribute a = client(3, kFloat, 0);
  EXPECT_EQ(gl_client_array_span(a.attrib, 5), 60u);
  EXPECT_EQ(gl_client_array_span(a.attrib, 0), 0u);
  // Each array starts at a 4-byte boundary; GL_FIXED arrays are staged as packed floats whatever
  // their stride; an explicit stride counts between vertices but not after the last.
  std::vector<GlDrawAttribute> list = {client(3, kUnsignedByte, 0), client(2, kFixed, 20), client(1, kShort, 6)};
  GlStagingLayout l = gl_staging_layout(list, 8);
  ASSERT_EQ(l.offsets.size(), 3u);
  EXPECT_EQ(l.offsets[0], 0u);
  EXPECT_EQ(l.offsets[1], 24u);      // 24 bytes of colour, already aligned
  EXPECT_EQ(l.offsets[2], 24u + 64); // 8 vertices × 2 floats
  EXPECT_EQ(l.length, 24u + 64 + 2 + 6 * 7);
}

TEST(GlesDraw, ClientArraySpanIn64Bits) {
  GlDrawAttribute a = client(4, kFloat, 0x7FFFFFFF);
  EXPECT_EQ(gl_client_array_span(a.attrib, 0xFFFFFFFFull), 16 + 0x7FFFFFFFull * 0xFFFFFFFEull);
}

TEST(GlesReadPixels, Layout) {
  // Width 3 in GL_RGB with pack alignment 4: rows 12 bytes apart, 12 × (height − 1) + 9 in all.
  GlPixelLayout l = gl_pixel_layout(3, 2, 3, 4);
  EXPECT_EQ(l.row, 9u);
  EXPECT_EQ(l.stride, 12u);
  EXPECT_EQ(l.total, 21u);
  // The largest rectangle the app can ask for does not wrap around 32 bits.
  GlPixelLayout big = gl_pixel_layout(0x7FFFFFFF, 0x7FFFFFFF, 4, 8);
  EXPECT_EQ(big.row, 0x7FFFFFFFull * 4);
  EXPECT_EQ(big.stride, 0x7FFFFFFFull * 4 + 4);
  EXPECT_EQ(big.total, big.stride * (0x7FFFFFFFull - 1) + big.row);
  EXPECT_GT(big.total, 0xFFFFFFFFull);
}

TEST(GlesReadPixels, Bands) {
  EXPECT_EQ(gl_read_band_rows(4096 * 4, 1u << 20), kGlReadBandBytes / (4096 * 4));
  EXPECT_EQ(gl_read_band_rows(kGlReadBandBytes * 2, 10), 1u) << "at least one row";
  EXPECT_EQ(gl_read_band_rows(16, 3), 3u) << "never more rows than asked";
}

TEST(GlesReadPixels, FormatsAndConversion) {
  struct Case {
    uint32_t format, type, bpp;
    std::vector<uint8_t> out;
  };
  const uint8_t rgba[8] = {255, 0, 128, 64, 16, 32, 48, 255};
  const Case cases[] = {
      {0x1908, 0x1401, 4, {255, 0, 128, 64, 16, 32, 48, 255}},
      {0x80E1, 0x1401, 4, {128, 0, 255, 64, 48, 32, 16, 255}},  // only within each pixel
      {0x1907, 0x1401, 3, {255, 0, 128, 16, 32, 48}},
      {0x1906, 0x1401, 1, {64, 255}},
      {0x1907, 0x8363, 2, {0x10, 0xF8, 0x06, 0x11}},  // 5-6-5: (31, 0, 16), (2, 8, 6)
      {0x1908, 0x8033, 2, {0x84, 0xF0, 0x3F, 0x12}},  // 4-4-4-4
      {0x1908, 0x8034, 2, {0x20, 0xF8, 0x0D, 0x11}},  // 5-5-5-1
  };
  for (const Case& c : cases) {
    auto f = gl_read_pixel_format(c.format, c.type);
    ASSERT_TRUE(f) << std::hex << c.format << " " << c.type;
    EXPECT_EQ(f->bytes_per_pixel, c.bpp);
    std::vector<uint8_t> out(c.out.size() + 1, 0xEE);
    gl_convert_rgba_row(*f, rgba, std::span(out.data(), c.out.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.out) << std::hex << c.format << " " << c.type;
    EXPECT_EQ(out.back(), 0xEE) << "nothing is written past the row";
  }
  EXPECT_FALSE(gl_read_pixel_format(0x1909, 0x1401));  // GL_LUMINANCE
  EXPECT_FALSE(gl_read_pixel_format(0x1908, 0x1406));  // GL_FLOAT
}

TEST(GlesDrawable, PixelsRoundHalvesAwayFromZeroAndSaturate) {
  EXPECT_EQ(gl_drawable_pixels(320, 2), 640);
  EXPECT_EQ(gl_drawable_pixels(100.25f, 2), 201);  // 200.5
  EXPECT_EQ(gl_drawable_pixels(-100.25f, 2), -201);
  EXPECT_EQ(gl_drawable_pixels(1e30f, 1), 2147483647);
  EXPECT_EQ(gl_drawable_pixels(2147483520.0f, 1), 2147483520);
  EXPECT_EQ(gl_drawable_pixels(0.0f / 0.0f, 1), 0);
}

}  // namespace
}  // namespace vh
