// Image figures, measured in one run:
//   image.png_decode_mb_s          our reader on a 640 × 960 RGBA PNG (MB of decoded pixels a second)
//   image.libpng_decode_mb_s       libpng's simplified reader on the same file
//   image.png_decode_vs_libpng     the ratio (1 is as fast; the target is at least 0.7)
//   image.draw_1to1_ms             cg_draw_image of a 640 × 960 image at its size into a 640 × 960
//                                  premultiplied RGBA context
//   image.draw_1to1_vs_plain_writes  a host loop writing the same pixels against it (target 0.1)
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "../bench_report.h"
#include "common/png.h"
#include "core/core_env.h"
#include "cpu/cpu.h"
#include "runtime/core/env.h"
#include "runtime/cg/context.h"
#include "runtime/cg/draw_image.h"
#include "runtime/cg/image.h"

namespace vh {
namespace {

constexpr uint32_t kW = 640, kH = 960;

// A picture with smooth areas and noise, so the file compresses like an app's artwork.
std::vector<uint8_t> artwork() {
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  uint32_t seed = 12345;
  for (uint32_t y = 0; y < kH; y++)
    for (uint32_t x = 0; x < kW; x++) {
      seed = seed * 1103515245u + 12345u;
      uint8_t* p = px.data() + (size_t(y) * kW + x) * 4;
      bool noisy = ((x / 64) + (y / 64)) % 3 == 0;
      p[0] = uint8_t(noisy ? seed >> 24 : x * 255 / kW);
      p[1] = uint8_t(noisy ? seed >> 16 : y * 255 / kH);
      p[2] = uint8_t((x + y) / 8);
      p[3] = uint8_t(x < 32 ? x * 8 : 255);
    }
  return px;
}

double libpng_decode(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
  auto t0 = Clock::now();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return 1e9;
  image.format = PNG_FORMAT_RGBA;
  out.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) return 1e9;
  return seconds_since(t0);
}

int run() {
  std::vector<uint8_t> pixels = artwork();
  std::vector<uint8_t> file = png_encode(kW, kH, pixels);
  const double mb = double(pixels.size()) / 1e6;

  std::vector<uint8_t> theirs;
  double ours_s = 1e9, theirs_s = 1e9;
  for (int round = 0; round < 7; round++) {
    auto t0 = Clock::now();
    auto decoded = png_decode(file);
    double s = seconds_since(t0);
    if (!std::holds_alternative<CgImageState>(decoded) || std::get<CgImageState>(decoded).pixels != pixels) {
      std::fprintf(stderr, "bench_image: our reader did not give the pixels back\n");
      return 1;
    }
    ours_s = std::min(ours_s, s);
    theirs_s = std::min(theirs_s, libpng_decode(file, theirs));
  }
  if (theirs != pixels) {
    std::fprintf(stderr, "bench_image: libpng did not give the pixels back\n");
    return 1;
  }
  report("image.png_decode_mb_s", mb / ours_s, "MB/s");
  report("image.libpng_decode_mb_s", mb / theirs_s, "MB/s");
  report("image.png_decode_vs_libpng", theirs_s / ours_s, "x");

  test::TempApp app;
  test::ImageSpec spec;
  spec.code = {0xE12FFF1E};
  auto made = test::make_env(test::build_image(spec), app);
  if (made.index() != 0) {
    std::fprintf(stderr, "%s\n", std::get<std::string>(made).c_str());
    return 1;
  }
  Environment& env = *std::get<0>(made);
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // opaque: every pixel is stored
  GuestAddr ctx = cg_bitmap_context_new(env, kW, kH);
  GuestAddr img = cg_image_new(env, CgImageState{pixels, kW, kH, false, false, {}});
  const int frames = 10;
  double draw = best_of(3, [&] {
    auto t0 = Clock::now();
    for (int f = 0; f < frames; f++) cg_draw_image(env, ctx, {{0, 0}, {float(kW), float(kH)}}, img);
    return seconds_since(t0);
  });
  std::vector<uint32_t> plain_px(size_t(kW) * kH);
  double plain = best_of(3, [&] {
    auto t0 = Clock::now();
    for (int f = 0; f < frames; f++) {
      uint32_t value = 0xFF204080u + uint32_t(f);
      for (uint32_t& px : plain_px) px = value;
      __asm__ volatile("" : : "r"(plain_px.data()) : "memory");
    }
    return seconds_since(t0);
  });
  report("image.draw_1to1_ms", draw / frames * 1e3, "ms");
  report("image.draw_1to1_vs_plain_writes", plain / draw, "x");
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
