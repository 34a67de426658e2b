// Core Graphics' figures, measured from guest code in one run:
//   cg.bare_host_call_ns               a trivial host function (one word in, one out) from a loop
//   cg.rect_intersection_vs_bare_call  CGRectIntersection: eight words in, a structure out
//   cg.affine_concat_vs_bare_call      CGAffineTransformConcat: twelve words in, a structure out
//   cg.path_build_ns_per_point         a 1,000-point CGPath built by move and line calls
//   cg.fill_rect_vs_plain_writes       CGContextFillRect over a 640 × 960 RGBA context against a
//                                      host loop writing the same 4-byte pixels (1 is as fast)
//   cg.axial_gradient_vs_plain_writes  the same for a full-bitmap axial gradient
//   cg.stroke_1000_vs_plain_writes     the same for a stroked 1,000-segment polyline
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "common/panic.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"
#include "../bench_report.h"

namespace vh {
namespace {

void bench_all(LoadedGuestProgram& p) {
  Environment& env = *p.env;
  auto fn = [&](const char* name) {
    auto it = p.functions.find(std::string("_") + name);
    if (it == p.functions.end()) bench_fail("cg", std::string("the guest program has no ") + name);
    return it->second;
  };
  auto time = [&](const char* name, std::initializer_list<uint32_t> args) {
    GuestAddr target = fn(name);
    auto t0 = Clock::now();
    env_call_guest(env, target, args);
    return seconds_since(t0);
  };
  // Interleaved rounds, the fastest of each: the machines are shared and noisy.
  const uint32_t n = bench_count<uint32_t>(200'000);
  double bare = 1e9, rect = 1e9, concat = 1e9;
  for (int round = 0; round < 5; round++) {
    bare = std::min(bare, time("bench_bare", {n}));
    rect = std::min(rect, time("bench_intersection", {n}));
    concat = std::min(concat, time("bench_concat", {n}));
  }
  report("cg.bare_host_call_ns", bare / n * 1e9, "ns");
  report("cg.rect_intersection_ns", rect / n * 1e9, "ns");
  report("cg.rect_intersection_vs_bare_call", rect / bare, "x");
  report("cg.affine_concat_ns", concat / n * 1e9, "ns");
  report("cg.affine_concat_vs_bare_call", concat / bare, "x");

  const uint32_t paths = 200, points = 1000;
  double path = 1e9;
  for (int round = 0; round < 3; round++) path = std::min(path, time("bench_path", {paths, points}));
  report("cg.path_build_ns_per_point", path / (double(paths) * points) * 1e9, "ns");

  // Plain writes of every pixel of a 640 × 960 bitmap, the colour changing each pass.
  const uint32_t frames = 20;
  std::vector<uint32_t> pixels(640 * 960);
  double plain = 1e9;
  for (int round = 0; round < 3; round++) {
    auto t0 = Clock::now();
    for (uint32_t f = 0; f < frames; f++) {
      uint32_t value = 0xFF204080u + f;
      for (uint32_t& px : pixels) px = value;
      __asm__ volatile("" : : "r"(pixels.data()) : "memory");
    }
    plain = std::min(plain, seconds_since(t0));
  }
  double fill = 1e9, gradient = 1e9, stroke = 1e9;
  for (int round = 0; round < 3; round++) {
    fill = std::min(fill, time("bench_fill", {frames}));
    gradient = std::min(gradient, time("bench_gradient", {frames / 4}) * 4);
    stroke = std::min(stroke, time("bench_stroke", {frames}));
  }
  report("cg.fill_rect_ms", fill / frames * 1e3, "ms");
  report("cg.fill_rect_vs_plain_writes", plain / fill, "x");
  report("cg.axial_gradient_ms", gradient / frames * 1e3, "ms");
  report("cg.axial_gradient_vs_plain_writes", plain / gradient, "x");
  report("cg.stroke_1000_ms", stroke / frames * 1e3, "ms");
  report("cg.stroke_1000_vs_plain_writes", plain / stroke, "x");
}

}  // namespace
}  // namespace vh

int main() {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("vh_bench_cg_" + std::to_string(getpid()));
  int status = 0;
  try {
    auto loaded = vh::bench_load_guest_program(VH_CG_BENCH_APP, work);
    if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("cg", *text);
    vh::bench_all(std::get<vh::LoadedGuestProgram>(loaded));
  } catch (const vh::Panic& p) {
    std::fprintf(stderr, "bench_cg: %s\n", p.message.c_str());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return status;
}
