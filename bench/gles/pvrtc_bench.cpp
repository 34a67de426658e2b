#include <cstdint>
#include <cstring>
#include <vector>

#include "../bench_report.h"
#include "runtime/gles/pvrtc.h"

int main() {
  using namespace vh;
  constexpr uint32_t kSide = 1024;
  std::vector<uint8_t> data(gl_pvrtc_data_size(kSide, kSide, false));
  uint32_t seed = 12345;
  for (uint8_t& b : data) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  size_t sink = 0;
  double decode = best_of(5, [&] {
    Clock::time_point t0 = Clock::now();
    auto img = gl_pvrtc_decode(data, kSide, kSide, false);
    sink += img ? (*img)[12345] : 0;
    return seconds_since(t0);
  });
  // The host fill: the same 4 MiB of RGBA written pixel by pixel into a fresh buffer.
  double fill = best_of(5, [&] {
    Clock::time_point t0 = Clock::now();
    std::vector<uint8_t> img(size_t(kSide) * kSide * 4);
    for (size_t p = 0; p < size_t(kSide) * kSide; ++p) {
      uint8_t* px = img.data() + p * 4;
      px[0] = uint8_t(p);
      px[1] = uint8_t(p >> 8);
      px[2] = uint8_t(p >> 16);
      px[3] = 255;
    }
    sink += img[12345];
    return seconds_since(t0);
  });
  report("gles.pvrtc_decode_vs_host_fill", decode / fill, "x");
  return sink == 0xFFFFFFFF ? 1 : 0;
}
