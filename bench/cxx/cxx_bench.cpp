// The C++ runtime's figures, measured from guest code: the bench loads the guest program of
// cxx_loops.cpp, calls each loop with env_call_guest and times the call on the host.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"
#include "runtime/core/run_loop.h"

namespace {

// The best of three timed calls of the loop with n iterations, in seconds.
double time_loop(vh::LoadedGuestProgram& p, const std::string& name, uint32_t n) {
  auto it = p.functions.find("_" + name);
  if (it == p.functions.end()) vh::bench_fail("cxx", "the guest program has no " + name);
  double best = 1e9;
  for (int i = 0; i < 3; i++) {
    auto t0 = vh::Clock::now();
    vh::env_call_guest(*p.env, it->second, {n});
    best = std::min(best, vh::seconds_since(t0));
  }
  return best;
}

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-cxx-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_CXX_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("cxx", *text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  const uint32_t n = bench_count<uint32_t>(20'000);
  double thrown = time_loop(p, "bench_throw", n), call = time_loop(p, "bench_call", n);
  report("cxx.throw_caught_one_frame_up_ns", thrown / n * 1e9, "ns");
  report("cxx.throw_vs_empty_call", thrown / call, "x");
  const uint32_t pairs = bench_count<uint32_t>(200'000);
  double with_new = time_loop(p, "bench_new", pairs), with_malloc = time_loop(p, "bench_malloc", pairs);
  report("cxx.new_delete_pair_ns", with_new / pairs * 1e9, "ns");
  report("cxx.new_delete_vs_malloc_free", with_new / with_malloc, "x");
  const uint32_t appends = bench_count<uint32_t>(100'000);
  report("cxx.string_append_char_ns", time_loop(p, "bench_append", appends) / appends * 1e9, "ns");
  const uint32_t casts = bench_count<uint32_t>(200'000);
  report("cxx.dynamic_cast_three_levels_ns", time_loop(p, "bench_cast", casts) / casts * 1e9, "ns");
  std::filesystem::remove_all(work);
  return 0;
}
