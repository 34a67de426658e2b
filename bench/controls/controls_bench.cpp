// Controls figures. sendActionsForControlEvents: reaching one guest action over the same action
// sent directly (cache hit), +[UIColor colorWithRed:green:blue:alpha:] over [[[NSObject alloc]
// init] autorelease] (both from guest code), and a 20-character label drawn at scale 2.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-controls-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("controls", VH_CONTROLS_BENCH_APP, work);
  const uint32_t n = bench_count<uint32_t>(20'000);
  if (p.call("bench_send_actions", 10) != 10) p.fail("the action did not fire once per event");
  double send = p.per_op("bench_send_actions", n);
  double direct = p.per_op("bench_direct", n);
  report("controls.send_actions_ns", send * 1e9, "ns");
  report("controls.direct_action_send_ns", direct * 1e9, "ns");
  report("controls.send_actions_vs_msgsend", send / direct, "x");
  double color = p.per_op("bench_color", n);
  double object = p.per_op("bench_object", n);
  report("controls.color_constructor_vs_nsobject", color / object, "x");
  double label = p.per_op("bench_label", 200);
  report("controls.label_20_chars_scale2", label * 1e6, "us");
  std::filesystem::remove_all(work);
  return 0;
}
