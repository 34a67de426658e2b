// Table-view figures: the layout pass over 100,000 rows, a reload of 10,000 delegate heights per
// row against a cache-hit send, and a pass over 500 titled sections.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-tables-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("table_views", VH_TABLE_VIEWS_BENCH_APP, work);
  if (p.call("bench_layout_100k", 1) != 11) p.fail("the 100,000-row table placed other than 11 cells");
  report("ui.table_layout_pass_100k_rows_us", p.per_op("bench_layout_100k", 200) * 1e6, "us");
  if (p.call("bench_reload_10k", 1) != 10000) p.fail("the reload lost rows");
  double reload_per_row = p.per_op("bench_reload_10k", 5) / 10000;
  double send = p.per_op("bench_msgsend", 1000000);
  report("ui.table_reload_10k_heights_vs_msgsend", reload_per_row / send, "x");
  if (p.call("bench_titled_500", 1) < 500) p.fail("the titled sections placed no labels");
  report("ui.table_frame_500_titled_sections_us", p.per_op("bench_titled_500", 20) * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}
