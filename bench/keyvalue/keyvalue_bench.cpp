// Key-value figures, measured from guest code: the bench loads the guest program of
// keyvalue_loops.m, calls its setup and loop functions with env_call_guest and times the loops
// on the host.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../guest_program.h"
#include "../bench_report.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-keyvalue-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("keyvalue", VH_KEYVALUE_BENCH_APP, work);

  uint32_t comparisons = p.call("setup_sort", 1'000);
  if (comparisons == 0) p.fail("the sort made no comparison");
  double per_sort = p.per_op("bench_sort", 20);
  double send = p.per_op("bench_compare_send", 200'000);
  report("foundation.sort_compare_vs_msgsend_host", per_sort / comparisons / send, "x");

  p.call("setup_item", 1);
  double kvc = p.per_op("bench_value_for_key", 200'000);
  double getter = p.per_op("bench_getter", 200'000);
  report("foundation.kvc_vs_getter", kvc / getter, "x");

  double full = p.per_op("bench_indexset_full", 50'000);
  double small = p.per_op("bench_indexset_small", 50'000);
  report("foundation.indexset_full_vs_small", full / small, "x");

  std::filesystem::remove_all(work);
  return 0;
}
