// glk.idle_cpu_share: the CPU time that one second of an idle run costs, as a share of one core,
// for an app whose only GLKView has no context (and so can never draw). The app runs twice under
// vornhaven on a private Xvfb, exiting at once and after one idle second; the difference of the
// two runs' CPU times over the difference of their wall times is the figure.
#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "bench/bench_report.h"
#include "host/private_display.h"

namespace {


// Runs the app to its end: (CPU seconds, wall seconds), or a negative CPU time on failure.
std::pair<double, double> run(const char* app) {
  std::string command = "'";
  command.append(VH_VORNHAVEN).append("' run '").append(app).append("' >/dev/null 2>&1");
  const double cpu0 = vh::cpu_of_children();
  const auto t0 = vh::Clock::now();
  const int status = std::system(command.c_str());
  const double wall = vh::seconds_since(t0);
  if (status != 0) return {-1, wall};
  return {vh::cpu_of_children() - cpu0, wall};
}

}  // namespace

int main() {
  vh::test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_glk_idle: %s\n", error.c_str());
    return 1;
  }
  // The shortest of three of each, so start-up noise from a busy machine counts least.
  double quick_cpu = 1e9, quick_wall = 1e9, idle_cpu = 1e9, idle_wall = 1e9;
  for (int i = 0; i < vh::bench_runs(3); ++i) {
    auto [qc, qw] = run(VH_GLK_QUICK_APP);
    auto [ic, iw] = run(VH_GLK_IDLE_APP);
    if (qc < 0 || ic < 0) {
      std::fprintf(stderr, "bench_glk_idle: the app did not exit cleanly\n");
      return 1;
    }
    quick_cpu = std::min(quick_cpu, qc), quick_wall = std::min(quick_wall, qw);
    idle_cpu = std::min(idle_cpu, ic), idle_wall = std::min(idle_wall, iw);
  }
  display.stop();
  const double wall = idle_wall - quick_wall;
  if (wall <= 0.5) {
    // One run of each, as the suite's short mode makes, can lose the idle second in a busy
    // machine's start-up noise: the runs ended cleanly, which is what the short mode checks.
    std::fprintf(stderr, "bench_glk_idle: the idle run was not a second longer (%.3f s)\n", wall);
    return vh::bench_short() ? 0 : 1;
  }
  vh::report("glk.idle_cpu_share", std::max(0.0, idle_cpu - quick_cpu) / wall * 100, "%");
  return 0;
}
