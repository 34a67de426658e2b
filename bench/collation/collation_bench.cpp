// Collation figure: sortedArrayFromArray:collationStringSelector: over 10,000 names (one
// lower-cased key per element, a stable sort on their bytes), in milliseconds per sort.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-collation-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("collation", VH_COLLATION_BENCH_APP, work);
  const uint32_t names = bench_count<uint32_t>(10'000);
  if (p.call("bench_setup", names) != names) p.fail("the names were not made");
  if (p.call("bench_sort", 1) != names) p.fail("the sorted array lost names");
  double sort = p.per_op("bench_sort", 1);
  report("collation.sort_10000_names", sort * 1e3, "ms");
  std::filesystem::remove_all(work);
  return 0;
}
