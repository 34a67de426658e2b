// The LLVM C++ library's figures, measured from guest code: the bench loads the guest program of
// libcxx_loops.cpp, calls each loop with env_call_guest and times the call on the host, next to
// the same work done by the host's own library.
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

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "bench_libcxx: %s\n", text.c_str());
  std::exit(1);
}

// The best of three timed calls of the loop with n iterations, in seconds.
double time_loop(vh::LoadedGuestProgram& p, const std::string& name, uint32_t n) {
  auto it = p.functions.find("_" + name);
  if (it == p.functions.end()) fail("the guest program has no " + name);
  double best = 1e9;
  for (int i = 0; i < 3; i++) {
    auto t0 = vh::Clock::now();
    vh::env_call_guest(*p.env, it->second, {n});
    best = std::min(best, vh::seconds_since(t0));
  }
  return best;
}

template <class F>
double time_host(F&& f) {
  double best = 1e9;
  for (int i = 0; i < 3; i++) {
    auto t0 = vh::Clock::now();
    f();
    best = std::min(best, vh::seconds_since(t0));
  }
  return best;
}

volatile size_t g_host_sink;

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-libcxx-" + std::to_string(getpid()));
  auto loaded = bench_load_guest_program(VH_LIBCXX_BENCH_APP, work);
  if (auto* text = std::get_if<std::string>(&loaded)) fail(*text);
  auto& p = std::get<LoadedGuestProgram>(loaded);
  const uint32_t n = 100'000;
  double guest_push = time_loop(p, "bench_push_back", n);
  double host_push = time_host([&] {
    std::string s;
    for (uint32_t i = 0; i < n; i++) s.push_back('x');
    g_host_sink = g_host_sink + s.size();
  });
  report("libcxx.string_push_back_ns", guest_push / n * 1e9, "ns");
  report("libcxx.string_push_back_vs_host", guest_push / host_push, "x");
  double guest_insert = time_loop(p, "bench_insert_int", n);
  double host_format = time_host([&] {
    char buf[16];
    for (uint32_t i = 0; i < n; i++) g_host_sink = g_host_sink + size_t(std::snprintf(buf, sizeof buf, "%d", int(i)));
  });
  report("libcxx.ostream_insert_int_ns", guest_insert / n * 1e9, "ns");
  report("libcxx.ostream_insert_int_vs_host_snprintf", guest_insert / host_format, "x");
  std::filesystem::remove_all(work);
  return 0;
}
