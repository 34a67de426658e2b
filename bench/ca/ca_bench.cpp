// Core Animation's figures:
//   ca.layer_position_pair_vs_msgsend_host   setPosition: then position on a standalone layer,
//                                             from guest code, against two sends of -self
//   ca.gradient_rasterise_vs_host_fill       a 512 × 512 two-stop gradient against a host loop
//                                             writing the same bytes pixel by pixel
//   ca.animations_1k_vs_msgsend              the tick and the presentation values of 1,000 layers
//                                             with one running basic animation each, against 1,000
//                                             sends of an empty host method from guest code
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/records.h"
#include "runtime/ca/layer.h"
#include "runtime/ca/quartz_anim.h"
#include "runtime/ca/records/layer.h"

namespace vh {
namespace {

double gradient_ratio() {
  constexpr uint32_t kSide = 512;
  CaGradientState g{1, {0.5f, 0.0f}, {0.5f, 1.0f}, 0, 0, 1};
  std::vector<CaGradientStop> stops = {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 1}};
  std::vector<uint8_t> made;
  double raster = best_of(5, [&] {
    auto t0 = Clock::now();
    made = *ca_gradient_rasterise_stops(stops, g, kSide, kSide);
    return seconds_since(t0);
  });
  // The reference writes the same pixels one by one into a new buffer.
  volatile uint8_t sink = 0;
  double fill = best_of(5, [&] {
    auto t0 = Clock::now();
    std::vector<uint8_t> out(made.size());
    const uint8_t* src = made.data();
    for (size_t i = 0; i < out.size(); i += 4) {
      uint32_t px;
      std::memcpy(&px, src + i, 4);
      std::memcpy(out.data() + i, &px, 4);
    }
    sink = sink + out[out.size() / 2];
    return seconds_since(t0);
  });
  report("ca.gradient_rasterise_ms", raster * 1e3, "ms");
  report("ca.host_fill_ms", fill * 1e3, "ms");
  return raster / fill;
}

// The host time of one frame's animation work for 1,000 animated layers.
double animations_frame_seconds(Environment& env) {
  const uint32_t kLayers = bench_count<uint32_t>(1000);
  std::vector<GuestAddr> layers;
  GuestAddr cls = objc_class_by_name(env, "CALayer");
  double now = ca_media_time(env);
  for (uint32_t i = 0; i < kLayers; i++) {
    GuestAddr l = objc_alloc_instance(env, cls);
    ca_layer_properties(env, l).position = {float(i), 0};
    CaAnimationEntry e;
    e.key_path = CaKeyPath::Position;
    e.values = {std::vector<float>{0, 0}, std::vector<float>{100, 50}};
    e.key_times = {0, 1};
    e.duration = 2;
    e.repeat_count = INFINITY;
    e.begin = now;
    e.started = true;
    ca_layer_animations(env, l).entries.push_back(e);
    env_state<CaAnimationEngineState>(env).animated_layers.push_back(l);
    layers.push_back(l);
  }
  volatile float sink = 0;
  return best_of(5, [&] {
    auto t0 = Clock::now();
    ca_animations_tick(env);
    for (GuestAddr l : layers) {
      CaLayerProperties p = ca_layer_properties(env, l);
      ca_animation_values(env, l, p);
      sink = sink + p.position.x;
    }
    return seconds_since(t0);
  });
}

int run() {
  std::filesystem::path work = std::filesystem::temp_directory_path() / ("vh_bench_ca_" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_CA_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) bench_fail("ca", *text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  Environment& env = *p.env;
  auto fn = [&](const char* name) {
    auto it = p.functions.find(std::string("_") + name);
    if (it == p.functions.end()) bench_fail("ca", std::string("the guest program has no ") + name);
    return it->second;
  };
  auto per_call = [&](const char* name, uint32_t n) {
    double best = 1e9;
    for (int i = 0; i < 5; i++) {
      auto t0 = Clock::now();
      env_call_guest(env, fn(name), {n});
      best = std::min(best, seconds_since(t0));
    }
    return best / n;
  };
  env_call_guest(env, fn("bench_setup"), {});
  const uint32_t n = bench_count<uint32_t>(50'000);
  double empty = per_call("bench_empty_pair", n);
  double pair = per_call("bench_position_pair", n);
  report("ca.msgsend_host_pair_ns", empty * 1e9, "ns");
  report("ca.layer_position_pair_ns", pair * 1e9, "ns");
  report("ca.layer_position_pair_vs_msgsend_host", pair / empty, "x");
  report("ca.gradient_rasterise_vs_host_fill", gradient_ratio(), "x");
  double sends = per_call("bench_empty_one", 1000) * 1000;
  double frame = animations_frame_seconds(env);
  report("ca.msgsend_host_1k_us", sends * 1e6, "us");
  report("ca.animations_1k_us", frame * 1e6, "us");
  report("ca.animations_1k_vs_msgsend", frame / sends, "x");
  std::filesystem::remove_all(work);
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
