// The PNG reader over the generated fixtures (tools/png_fixtures), and the writer.
#include "common/png.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/host_file.h"

namespace vh {
namespace {

using Pixel = std::array<int, 4>;

std::variant<CgImageState, std::string> decode_fixture(const std::string& name) {
  auto bytes = host_read_own_file(std::string(VH_PNG_FIXTURES_DIR) + "/reader/" + name);
  if (!bytes) ADD_FAILURE() << "missing fixture " << name;
  return png_decode(bytes ? *bytes : std::vector<uint8_t>{});
}

CgImageState image_of(const std::string& name) {
  auto r = decode_fixture(name);
  if (auto* err = std::get_if<std::string>(&r)) {
    ADD_FAILURE() << name << ": " << *err;
    return {};
  }
  return std::get<CgImageState>(std::move(r));
}

Pixel at(const CgImageState& img, uint32_t x, uint32_t y) {
  const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The pixel pattern of the generator's RGBA images.
Pixel grid(uint32_t x, uint32_t y) { return {int(x * 30 + 10), int(y * 30 + 5), int((x + y) * 15), int(200 + x)}; }

void expect_grid(const std::string& name, uint32_t w, uint32_t h) {
  CgImageState img = image_of(name);
  ASSERT_EQ(img.width, w) << name;
  ASSERT_EQ(img.height, h) << name;
  ASSERT_EQ(img.pixels.size(), size_t(w) * h * 4) << name;
  EXPECT_TRUE(img.has_alpha) << name;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) EXPECT_EQ(at(img, x, y), grid(x, y)) << name << " at " << x << "," << y;
}

TEST(PngReader, ErrorTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"bad_signature.png", "not a PNG file"},
      {"truncated_chunk.png", "truncated PNG chunk"},
      {"short_ihdr.png", "PNG IHDR chunk is too short"},
      {"no_ihdr.png", "PNG without IHDR"},
      {"bad_type.png", "unsupported PNG color type 5 depth 8"},
      {"bad_depth.png", "unsupported PNG color type 0 depth 3"},
      {"too_large.png", "PNG image is too large"},
      {"corrupt_zlib.png", "PNG zlib stream is corrupt"},
      {"bad_filter.png", "PNG filter data is corrupt"},
      {"short_rows.png", "PNG filter data is corrupt"},
      {"width0_bad_filter.png", "PNG filter data is corrupt"},
      {"adam7_truncated.png", "PNG interlaced data is truncated"},
  };
  for (auto [file, text] : cases) {
    auto r = decode_fixture(file);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << file;
    EXPECT_EQ(std::get<std::string>(r), text) << file;
  }
  const uint8_t seven[7] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A};
  EXPECT_EQ(std::get<std::string>(png_decode(seven)), "not a PNG file");
}

// Every filter type, the missing IEND or CRC and the interlaced layouts give the same pixels.
TEST(PngReader, LaxLayoutsAndAdam7) {
  for (const char* name : {"rgba.png", "no_iend.png", "no_crc.png"}) expect_grid(name, 4, 3);
  expect_grid("adam7_1x1.png", 1, 1);
  expect_grid("adam7_5x3.png", 5, 3);
  expect_grid("adam7_8x8.png", 8, 8);
  CgImageState two = image_of("two_ihdr.png");
  ASSERT_EQ(two.width, 1u);
  EXPECT_EQ(at(two, 0, 0), (Pixel{7, 8, 9, 10}));
  // Sixteen mebibytes of inflated zeros behind one pixel.
  CgImageState bomb = image_of("bomb.png");
  ASSERT_EQ(bomb.pixels.size(), 4u);
  EXPECT_EQ(at(bomb, 0, 0), (Pixel{1, 2, 3, 4}));
}

TEST(PngReader, PaletteAfterSplitIdatAndIndexesPastThePalette) {
  CgImageState split = image_of("split_idat.png"), ordinary = image_of("palette_ordinary.png");
  EXPECT_EQ(split.pixels, ordinary.pixels);
  const Pixel entries[8] = {{255, 0, 0, 128}, {0, 255, 0, 0}, {0, 0, 255, 255}, {9, 9, 9, 255},
                            {0, 0, 0, 255},   {0, 0, 0, 255}, {0, 0, 0, 255},   {0, 0, 0, 255}};
  ASSERT_EQ(split.width, 8u);
  for (uint32_t y = 0; y < 2; y++)
    for (uint32_t x = 0; x < 8; x++) EXPECT_EQ(at(split, x, y), entries[(x + y) % 8]) << x << "," << y;
  EXPECT_TRUE(split.has_alpha);
  EXPECT_FALSE(split.is_gray);
}

// The generator's samples: (x × 5 + y × 3 + s × 7 + 1) mod 2^depth.
uint32_t raw_sample(uint32_t x, uint32_t y, uint32_t s, uint32_t depth) {
  return (x * 5 + y * 3 + s * 7 + 1) % (1u << depth);
}
int scaled(uint32_t v, uint32_t depth) {
  return depth == 8 ? int(v) : depth == 16 ? int(v >> 8) : int(v * 255 / ((1u << depth) - 1));
}

TEST(PngReader, EveryDepthAndColourType) {
  for (uint32_t ct : {0u, 2u, 3u, 4u, 6u}) {
    for (uint32_t depth : {1u, 2u, 4u, 8u, 16u}) {
      std::string name = "depth_" + std::to_string(ct) + "_" + std::to_string(depth) + ".png";
      CgImageState img = image_of(name);
      ASSERT_EQ(img.width, 5u) << name;
      ASSERT_EQ(img.height, 3u) << name;
      EXPECT_EQ(img.has_alpha, ct == 4 || ct == 6) << name;
      EXPECT_EQ(img.is_gray, ct == 0 || ct == 4) << name;
      for (uint32_t y = 0; y < 3; y++) {
        for (uint32_t x = 0; x < 5; x++) {
          auto s = [&](uint32_t k) { return raw_sample(x, y, k, depth); };
          auto sc = [&](uint32_t k) { return scaled(s(k), depth); };
          Pixel want;
          switch (ct) {
            case 0: want = {sc(0), sc(0), sc(0), 255}; break;
            case 2: want = {sc(0), sc(1), sc(2), 255}; break;
            case 3: {
              uint32_t i = s(0);  // the palette is (i, 255 - i, i ^ 0x55) for 256 entries
              want = i < 256 ? Pixel{int(i), int(255 - i), int(i ^ 0x55), 255} : Pixel{0, 0, 0, 255};
              break;
            }
            case 4: want = {sc(0), sc(0), sc(0), sc(1)}; break;
            default: want = {sc(0), sc(1), sc(2), sc(3)}; break;
          }
          EXPECT_EQ(at(img, x, y), want) << name << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(PngReader, TransparencyKeysAndEmptyImages) {
  CgImageState gray = image_of("gray16_trns.png");
  EXPECT_EQ(at(gray, 0, 0), (Pixel{0x12, 0x12, 0x12, 0}));
  EXPECT_EQ(at(gray, 1, 0), (Pixel{0x12, 0x12, 0x12, 255}));
  EXPECT_TRUE(gray.has_alpha);
  CgImageState rgb = image_of("rgb_trns.png");
  EXPECT_EQ(at(rgb, 0, 0), (Pixel{1, 2, 3, 0}));
  EXPECT_EQ(at(rgb, 1, 0), (Pixel{1, 2, 4, 255}));
  for (auto [name, w, h] : {std::tuple{"width0.png", 0u, 3u}, std::tuple{"height0.png", 7u, 0u}}) {
    CgImageState img = image_of(name);
    EXPECT_EQ(img.width, w) << name;
    EXPECT_EQ(img.height, h) << name;
    EXPECT_TRUE(img.pixels.empty()) << name;
  }
}

TEST(PngReader, CgbiSwapsAndUnpremultiplies) {
  EXPECT_EQ(at(image_of("cgbi.png"), 0, 0), (Pixel{255, 64, 128, 128}));
  // A chunk that only starts like CgBI is skipped, so the zlib data reads as ordinary RGBA.
  EXPECT_EQ(at(image_of("cgbx.png"), 0, 0), (Pixel{64, 32, 128, 128}));
}

TEST(PngReader, UnpremultiplyRule) {
  struct Case {
    Pixel in, out;
  };
  const Case cases[] = {
      {{1, 0, 1, 1}, {255, 0, 255, 1}},
      {{64, 200, 0, 128}, {128, 255, 0, 128}},
      {{7, 8, 9, 0}, {7, 8, 9, 0}},
      {{7, 8, 9, 255}, {7, 8, 9, 255}},
      {{100, 50, 3, 254}, {100, 50, 3, 254}},
  };
  for (const Case& c : cases) {
    uint8_t px[4] = {uint8_t(c.in[0]), uint8_t(c.in[1]), uint8_t(c.in[2]), uint8_t(c.in[3])};
    image_unpremultiply(px);
    EXPECT_EQ((Pixel{px[0], px[1], px[2], px[3]}), c.out);
  }
}

TEST(PngReader, PaethTiesAndShortData) {
  // Row 0 holds c = 1 and b = 3; row 1 (Paeth) first becomes a = 0 (255 + b 1). |a − c| = |a + b − 2c| = 1
  // < |b − c| = 2 picks b, so the stored 10 becomes 13.
  const uint8_t data[] = {0, 1, 3, 4, 255, 10};
  auto rows = png_unfilter(data, 2, 1, 2);
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<uint8_t>{1, 3, 0, 13}));
  EXPECT_FALSE(png_unfilter(std::span(data, 5), 2, 1, 2));
  const uint8_t empty_rows[] = {0, 2};
  EXPECT_TRUE(png_unfilter(empty_rows, 2, 1, 0));
  EXPECT_FALSE(png_unfilter(std::span(empty_rows, 1), 2, 1, 0));
}

TEST(PngWriter, OnePixelRoundTrip) {
  const uint8_t px[4] = {10, 20, 30, 40};
  std::vector<uint8_t> file = png_encode(1, 1, px);
  ASSERT_GT(file.size(), 8u + 25 + 12 + 12);
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
  const uint8_t header[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(header), std::end(header), file.begin() + 8));
  EXPECT_EQ(std::string(file.begin() + 33 + 4, file.begin() + 33 + 8), "IDAT");
  const uint8_t iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  EXPECT_TRUE(std::equal(std::begin(iend), std::end(iend), file.end() - 12));
  CgImageState back = std::get<CgImageState>(png_decode(file));
  EXPECT_EQ(back.pixels, std::vector<uint8_t>(px, px + 4));
}

}  // namespace
}  // namespace vh
