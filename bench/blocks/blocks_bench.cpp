// Block figures, measured from guest code (blocks_loops.m): one sortedArrayUsingComparator: of
// 10,000 numbers against the same number of direct calls of its comparator block from guest code,
// so the figure is what the host sort adds to each comparison.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-blocks-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("blocks", VH_BLOCKS_BENCH_APP, work);

  const uint32_t comparisons = p.call("setup_sort", 10'000);
  if (comparisons == 0) p.fail("the sort made no comparison");
  const double per_sort = p.per_op("bench_sort", 3);
  const double per_call = p.per_op("bench_direct_calls", comparisons);
  report("foundation.sort_comparator_vs_direct_calls", per_sort / (per_call * comparisons), "x");

  std::filesystem::remove_all(work);
  return 0;
}
