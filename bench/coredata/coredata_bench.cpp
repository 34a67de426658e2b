// Core Data figures, measured from guest code (coredata_loops.m): a fetch with a predicate over
// 100,000 saved objects against filtering the same objects with the predicate, adding the saved
// store against reading its file with NSPropertyListSerialization, and the time per object of
// inserting and setting 100,000 objects against 10,000 (1 when it stays linear).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-coredata-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("coredata", VH_COREDATA_BENCH_APP, work);
  const uint32_t kObjects = bench_count<uint32_t>(100'000);
  if (p.call("setup", kObjects) != kObjects) p.fail("setup saved the wrong count");
  double fetch = p.per_op("bench_fetch", 1);
  double filter = p.per_op("bench_filter", 1);
  report("coredata.fetch_vs_filter", fetch / filter, "x");
  double load = p.per_op("bench_load", 1);
  double plist = p.per_op("bench_plist", 1);
  report("coredata.load_vs_plist", load / plist, "x");
  double small = p.per_op("bench_set", kObjects / 10);
  double large = p.per_op("bench_set", kObjects);
  report("coredata.set_100k_vs_10k_per_object", large / small, "x");
  std::filesystem::remove_all(work);
  return 0;
}
