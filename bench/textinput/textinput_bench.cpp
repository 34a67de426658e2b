// Text-input figures: a keystroke into a long focused field, and the drawing of a long field
// against one ten times shorter.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-textinput-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("textinput", VH_TEXTINPUT_BENCH_APP, work);
  if (p.call("bench_keystroke", 3) != 3) p.fail("the keystrokes did not run");
  report("ui.text_keystroke_10k_chars_us", p.per_op("bench_keystroke", 400) * 1e6, "us");
  p.call("bench_draw_10k", 1);  // the fields are made by their first call
  p.call("bench_draw_100k", 1);
  double short_field = p.per_op("bench_draw_10k", 40);
  double long_field = p.per_op("bench_draw_100k", 4);
  report("ui.text_field_draw_100k_vs_10k", long_field / short_field, "x");
  std::filesystem::remove_all(work);
  return 0;
}
