// Decoding by content, JPEG through TurboJPEG (files made here by the same library), and the raw
// layout conversion of CGImageCreate.
#include "runtime/cg/image_codec.h"

#include <turbojpeg.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vh {
namespace {

using Pixel = std::array<int, 4>;

Pixel at(const CgImageState& img, uint32_t x, uint32_t y) {
  const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::string error_of(std::span<const uint8_t> bytes) {
  auto r = cg_image_decode(bytes);
  return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(an image)";
}

// An 8 × 8 JPEG of one pixel format at quality 100, every pixel the same.
std::vector<uint8_t> jpeg_of(int format, std::vector<uint8_t> pixel, int subsamp) {
  std::vector<uint8_t> src;
  for (int i = 0; i < 64; i++) src.insert(src.end(), pixel.begin(), pixel.end());
  tjhandle h = tjInitCompress();
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(h, src.data(), 8, 0, 8, format, &buf, &size, subsamp, 100, 0), 0) << tjGetErrorStr2(h);
  std::vector<uint8_t> out(buf, buf + size);
  tjFree(buf);
  tjDestroy(h);
  return out;
}

TEST(ImageDecode, FormatsByContent) {
  EXPECT_EQ(error_of({}), "unrecognised image format");
  const uint8_t ff[] = {0xFF}, soi[] = {0xFF, 0xD8}, png_prefix[] = {0x89, 0x50, 0x4E, 0x47, 1, 2, 3, 4, 5};
  EXPECT_EQ(error_of(ff), "unrecognised image format");
  EXPECT_EQ(error_of(soi).rfind("JPEG: ", 0), 0u) << error_of(soi);
  EXPECT_EQ(error_of(png_prefix), "not a PNG file");
}

TEST(ImageDecode, JpegGrayRgbAndCmyk) {
  auto gray = std::get<CgImageState>(cg_image_decode(jpeg_of(TJPF_GRAY, {77}, TJSAMP_GRAY)));
  EXPECT_TRUE(gray.is_gray);
  EXPECT_FALSE(gray.has_alpha);
  Pixel g = at(gray, 3, 3);
  EXPECT_NEAR(g[0], 77, 1);
  EXPECT_EQ(g[0], g[1]);
  EXPECT_EQ(g[0], g[2]);
  EXPECT_EQ(g[3], 255);

  auto rgb = std::get<CgImageState>(cg_image_decode(jpeg_of(TJPF_RGB, {200, 100, 50}, TJSAMP_444)));
  EXPECT_FALSE(rgb.is_gray);
  Pixel c = at(rgb, 7, 7);
  EXPECT_NEAR(c[0], 200, 2);
  EXPECT_NEAR(c[1], 100, 2);
  EXPECT_NEAR(c[2], 50, 2);
  EXPECT_EQ(c[3], 255);

  // R = 255 − min(255, K + (255 − C)(255 − K) / 255): all zero gives black, ink without black white.
  const std::pair<std::vector<uint8_t>, Pixel> cmyk[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 255}},
      {{255, 255, 255, 0}, {255, 255, 255, 255}},
      {{255, 0, 255, 128}, {127, 0, 127, 255}},
  };
  for (const auto& [in, want] : cmyk) {
    auto img = std::get<CgImageState>(cg_image_decode(jpeg_of(TJPF_CMYK, in, TJSAMP_444)));
    Pixel p = at(img, 4, 4);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(p[k], want[k], 2) << "channel " << k << " of CMYK " << int(in[0]);
  }
}

TEST(ImageDecode, JpegSizeIsCheckedBeforeDecoding) {
  std::vector<uint8_t> file = jpeg_of(TJPF_RGB, {1, 2, 3}, TJSAMP_444);
  // The SOF0 segment: FF C0, length, precision, then height and width (big-endian).
  for (size_t i = 0; i + 9 < file.size(); i++) {
    if (file[i] == 0xFF && file[i + 1] == 0xC0) {
      file[i + 5] = 0x13, file[i + 6] = 0x88;  // 5000
      file[i + 7] = 0x13, file[i + 8] = 0x88;
      break;
    }
  }
  EXPECT_EQ(error_of(file), "JPEG image is too large");
  file.resize(file.size() / 2);
  EXPECT_EQ(error_of(file).rfind("JPEG", 0), 0u);
}

TEST(ImageDecode, JpegEncoderRoundTrip) {
  CgImageState img{std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, false, false, {}};
  auto file = std::get<std::vector<uint8_t>>(cg_jpeg_encode(img, 1));
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file.back(), 0xD9);
  auto back = std::get<CgImageState>(cg_image_decode(file));
  EXPECT_EQ(back.width, 4u);
  EXPECT_NEAR(at(back, 1, 1)[0], 255, 3);
}

CgImageState from_pixels(std::vector<uint8_t> bytes, CgRawLayout layout) {
  auto r = cg_image_from_pixels(bytes, layout);
  if (auto* text = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << *text;
    return {};
  }
  return std::get<CgImageState>(std::move(r));
}

TEST(ImageFromPixels, Layouts) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t bpp, components, info;
    Pixel want;
    bool has_alpha, is_gray;
  };
  const Case cases[] = {
      {"alpha only", {9}, 8, 0, 7, {0, 0, 0, 9}, true, false},
      {"gray", {9}, 8, 1, 0, {9, 9, 9, 255}, false, true},
      {"gray alpha last", {9, 100}, 16, 1, 3, {9, 9, 9, 100}, true, true},
      {"gray alpha first", {100, 9}, 16, 1, 4, {9, 9, 9, 100}, true, true},
      {"gray skip alpha", {9, 100}, 16, 1, 5, {9, 9, 9, 255}, false, true},
      {"rgb 24", {1, 2, 3}, 24, 3, 0, {1, 2, 3, 255}, false, false},
      {"rgba last", {1, 2, 3, 4}, 32, 3, 3, {1, 2, 3, 4}, true, false},
      {"argb first", {4, 1, 2, 3}, 32, 3, 4, {1, 2, 3, 4}, true, false},
      {"skip first", {4, 1, 2, 3}, 32, 3, 6, {1, 2, 3, 255}, false, false},
      {"alpha info 9 ignores alpha", {1, 2, 3, 4}, 32, 3, 9, {1, 2, 3, 255}, false, false},
      {"premultiplied last", {64, 32, 0, 128}, 32, 3, 1, {128, 64, 0, 128}, true, false},
      // 0x2002: bytes B, G, R, A in memory read reversed as A, R, G, B, then un-premultiplied.
      {"0x2002", {0, 0, 64, 128}, 32, 3, 0x2002, {128, 0, 0, 128}, true, false},
      {"16-bit little-endian gray alpha", {100, 9}, 16, 1, 0x1003, {9, 9, 9, 100}, true, true},
  };
  for (const Case& c : cases) {
    uint32_t bpp = c.bpp / 8;
    CgImageState img = from_pixels(c.bytes, {1, 1, 8, c.bpp, bpp, c.components, c.info});
    ASSERT_EQ(img.pixels.size(), 4u) << c.name;
    EXPECT_EQ(at(img, 0, 0), c.want) << c.name;
    EXPECT_EQ(img.has_alpha, c.has_alpha) << c.name;
    EXPECT_EQ(img.is_gray, c.is_gray) << c.name;
  }
}

TEST(ImageFromPixels, PastTheEndAndFatalTexts) {
  // Two rows of 2 pixels with 10 bytes per row: the second row's second pixel ends at byte 18.
  CgImageState img = from_pixels(std::vector<uint8_t>(17, 200), {2, 2, 8, 32, 10, 3, 3});
  EXPECT_EQ(at(img, 0, 1), (Pixel{200, 200, 200, 200}));
  EXPECT_EQ(at(img, 1, 1), (Pixel{0, 0, 0, 0}));
  // Unsupported, but no pixel lies inside the data: a transparent image.
  CgImageState empty = from_pixels({}, {3, 2, 8, 16, 6, 3, 0});
  EXPECT_EQ(empty.pixels, std::vector<uint8_t>(24, 0));
  EXPECT_TRUE(from_pixels({}, {0, 5, 8, 32, 0, 3, 0}).pixels.empty());

  auto text = [](std::vector<uint8_t> bytes, CgRawLayout layout) {
    auto r = cg_image_from_pixels(bytes, layout);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : "(an image)";
  };
  EXPECT_EQ(text({0, 0}, {1, 1, 16, 16, 2, 1, 0}), "CGImageCreate with 16 bits per component is not implemented yet");
  EXPECT_EQ(text({0, 0}, {1, 1, 8, 16, 2, 3, 0}),
            "CGImageCreate with 3 color components at 16 bits per pixel is not implemented yet");
  EXPECT_EQ(text({0, 0, 0, 0}, {1, 1, 8, 32, 4, 4, 0}),
            "CGImageCreate with 4 color components at 32 bits per pixel is not implemented yet");
}

}  // namespace
}  // namespace vh
