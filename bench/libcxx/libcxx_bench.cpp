// The LLVM C++ library's figures, measured from guest code: the bench loads the guest program of
// libcxx_loops.cpp, calls each loop with env_call_guest and times the call on the host, next to
// the same work done by the host's own library.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/core/env.h"

namespace {

volatile size_t g_host_sink;

// The best of three runs of f's n operations, in seconds per operation.
template <class F>
double host_per_op(uint32_t n, F&& f) {
  return vh::best_of(3, [&] {
           auto t0 = vh::Clock::now();
           f();
           return vh::seconds_since(t0);
         }) /
         n;
}

}  // namespace

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-libcxx-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("libcxx", VH_LIBCXX_BENCH_APP, work);
  const uint32_t n = bench_count<uint32_t>(100'000);
  double guest_push = p.per_op("bench_push_back", n);
  double host_push = host_per_op(n, [&] {
    std::string s;
    for (uint32_t i = 0; i < n; i++) s.push_back('x');
    g_host_sink = g_host_sink + s.size();
  });
  report("libcxx.string_push_back_ns", guest_push * 1e9, "ns");
  report("libcxx.string_push_back_vs_host", guest_push / host_push, "x");
  double guest_insert = p.per_op("bench_insert_int", n);
  double host_format = host_per_op(n, [&] {
    char buf[16];
    for (uint32_t i = 0; i < n; i++) g_host_sink = g_host_sink + size_t(std::snprintf(buf, sizeof buf, "%d", int(i)));
  });
  report("libcxx.ostream_insert_int_ns", guest_insert * 1e9, "ns");
  report("libcxx.ostream_insert_int_vs_host_snprintf", guest_insert / host_format, "x");
  std::filesystem::remove_all(work);
  return 0;
}
