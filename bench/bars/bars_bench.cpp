// Bar figures: a push and pop round trip on a visible navigation controller, a toolbar layout.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-bars-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("bars", VH_BARS_BENCH_APP, work);
  if (p.call("bench_push_pop", 1) != 4) p.fail("the delegate did not see every push and pop");
  if (p.call("bench_toolbar_layout", 1) != 4) p.fail("the toolbar did not lay out four buttons");
  report("bars.navigation_push_pop", p.per_op("bench_push_pop", 2000) * 1e6, "us");
  report("bars.toolbar_layout_5_items", p.per_op("bench_toolbar_layout", 2000) * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}
