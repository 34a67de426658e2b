// CoreFoundation figures, measured from guest code: the bench loads the guest program of
// cf_loops.m, calls its setup and loop functions with env_call_guest and times them on the host.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "../bench_report.h"
#include "runtime/cf/cf.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-cf-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("cf", VH_CF_BENCH_APP, work);

  p.call("setup_dict", 10'000);
  double cf_get = p.per_op("bench_cf_dict_get", 200'000);
  double objc_get = p.per_op("bench_objc_dict_get", 200'000);
  report("cf.dictionary_get_value_vs_object_for_key", cf_get / objc_get, "x");

  if (p.call("setup_kib_string", 1024) != 1024) p.fail("the 1 KiB string has the wrong length");
  report("cf.string_get_length_1kib_ns", p.per_op("bench_string_length", 200'000) * 1e9, "ns");

  p.call("setup_sort", 10'000);
  double fill = p.per_op("bench_fill", 1);
  double cf_sort = p.per_op("bench_cf_sort", 1) - fill;
  double qsort = p.per_op("bench_qsort", 1) - fill;
  report("cf.array_sort_values_vs_qsort_10k", cf_sort / qsort, "x");

  // The run loop's CF step over 100 listed sources none of which is signalled (no guest call).
  p.call("setup_idle_sources", 100);
  double best = 1e9;
  for (int r = 0; r < 3; r++) {
    auto t0 = Clock::now();
    for (int i = 0; i < 10'000; i++) cf_run_loop_sources_fire(*p.env);
    best = std::min(best, seconds_since(t0) / 10'000);
  }
  report("cf.run_loop_pass_100_idle_sources_us", best * 1e6, "us");
  // A repeating CF timer's firing (through its callout object) against an NSTimer's.
  double cf_fire = p.per_op("bench_cf_timer_fires", 2'000);
  double ns_fire = p.per_op("bench_ns_timer_fires", 2'000);
  report("cf.timer_fire_vs_nstimer_fire", cf_fire / ns_fire, "x");

  if (p.call("setup_http_message", 10) != 10) p.fail("the HTTP message has the wrong header count");
  report("cf.http_serialize_10_headers_us", p.per_op("bench_http_serialize", 20'000) * 1e6, "us");

  std::filesystem::remove_all(work);
  return 0;
}
