// Drawn-controls figures: a redraw of 60 drawn controls and a page control of 10^7 pages.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-drawn-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("drawn_controls", VH_DRAWN_CONTROLS_BENCH_APP, work);
  if (p.call("bench_redraw_60", 1) != 60) p.fail("not every control drew");
  report("drawn_controls.redraw_60", p.per_op("bench_redraw_60", 50) * 1e6, "us");
  report("drawn_controls.page_control_1e7_pages", p.per_op("bench_many_pages", 200) * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}
