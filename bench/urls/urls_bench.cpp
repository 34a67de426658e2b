// URL and user-defaults figures, measured from guest code: the bench loads the guest program of
// urls_loops.m, calls its setup and loop functions with env_call_guest and times the loops on the
// host.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-urls-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("urls", VH_URLS_BENCH_APP, work);
  p.call("setup", 0);
  report("foundation.url_host_vs_empty_method", p.per_op("bench_host", 20'000) / p.per_op("bench_empty", 20'000), "x");
  p.call("fill_defaults", 10);
  const double small = p.per_op("bench_integer", 100'000);
  p.call("fill_defaults", 1'000);
  report("foundation.defaults_synchronize_1000_keys", p.per_op("bench_synchronize", 5) * 1e3, "ms");
  p.call("fill_defaults", 10'000);
  report("foundation.defaults_integer_10000_vs_10_keys", p.per_op("bench_integer", 100'000) / small, "x");
  std::filesystem::remove_all(work);
  return 0;
}
