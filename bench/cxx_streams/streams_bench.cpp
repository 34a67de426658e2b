// The GNU iostreams' figures, measured from guest code: the bench loads the guest program of
// streams_loops.cpp, calls each loop with env_call_guest and times the call on the host.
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

// The best of three timed calls of the loop with n iterations, in seconds, and its result.
double time_loop(vh::LoadedGuestProgram& p, const std::string& name, uint32_t n, uint32_t* result = nullptr) {
  auto it = p.functions.find("_" + name);
  if (it == p.functions.end()) vh::bench_fail("cxx_streams", "the guest program has no " + name);
  double best = 1e9;
  for (int i = 0; i < vh::bench_runs(3); i++) {
    auto t0 = vh::Clock::now();
    uint32_t r = uint32_t(vh::env_call_guest(*p.env, it->second, {n}));
    best = std::min(best, vh::seconds_since(t0));
    if (result) *result = r;
  }
  return best;
}

volatile unsigned g_host_sink;

double host_snprintf(uint32_t n) {
  double best = 1e9;
  for (int k = 0; k < vh::bench_runs(3); k++) {
    auto t0 = vh::Clock::now();
    char buf[16];
    for (uint32_t i = 0; i < n; i++) g_host_sink = g_host_sink + unsigned(std::snprintf(buf, sizeof buf, "%d", int(i * 7919u)));
    best = std::min(best, vh::seconds_since(t0));
  }
  return best;
}

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-cxx-streams-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_CXX_STREAMS_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) vh::bench_fail("cxx_streams", *text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  const uint32_t numbers = bench_count<uint32_t>(100'000);
  double stream = time_loop(p, "bench_ostringstream_int", numbers);
  report("cxx_streams.ostringstream_int_ns", stream / numbers * 1e9, "ns");
  report("cxx_streams.ostringstream_int_vs_host_snprintf", stream / host_snprintf(numbers), "x");
  const uint32_t bytes = vh::bench_short() ? 1u << 12 : 1u << 20;  // whole blocks of 4096
  uint32_t made = 0, got = 0;
  time_loop(p, "bench_make_file", bytes, &made);
  if (!made) vh::bench_fail("cxx_streams", "the sandbox file could not be written");
  double get = time_loop(p, "bench_get", bytes, &got);
  if (got != bytes) vh::bench_fail("cxx_streams", "get() read " + std::to_string(got) + " bytes of " + std::to_string(bytes));
  double round_trip = time_loop(p, "bench_widen", bytes);
  report("cxx_streams.get_per_byte_ns", get / bytes * 1e9, "ns");
  report("cxx_streams.get_vs_bare_host_call", get / round_trip, "x");
  std::filesystem::remove_all(work);
  return 0;
}
