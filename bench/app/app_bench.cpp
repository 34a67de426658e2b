// The application's costs on a private Xvfb display: starting a minimal UIKit app (a whole
// `vornhaven run` process, window included, up to its first run-loop turn, where it exits), and
// one frame tick with a host window and an empty window list, the turn of an idle app.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "../bench_report.h"
#include "core/core_env.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/uikit/frame_tick.h"
#include "runtime/uikit/state.h"

extern char** environ;

namespace vh {
namespace {

// Seconds from spawning the program to its exit with status 0; negative on a failure.
double run_once(const std::string& work) {
  std::string program = VH_APP_BENCH_VORNHAVEN, app = VH_APP_BENCH_APP;
  char* argv[] = {program.data(), const_cast<char*>("run"), app.data(), const_cast<char*>("--work"),
                  const_cast<char*>(work.c_str()), nullptr};
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  double s = seconds_since(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

int run() {
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_app: %s\n", error.c_str());
    return 1;
  }
  test::TempApp app;
  std::string work = (app.root / "work").string();
  if (run_once(work) < 0) {
    std::fprintf(stderr, "bench_app: the minimal app did not start and end cleanly\n");
    return 1;
  }
  report("app.startup_to_first_tick_ms", best_of(5, [&] { return run_once(work); }) * 1e3, "ms");

  test::ImageSpec spec;
  spec.code = {0xE12FFF1E};
  auto made = test::make_env(test::build_image(spec), app);
  if (made.index() != 0) {
    std::fprintf(stderr, "%s\n", std::get<std::string>(made).c_str());
    return 1;
  }
  Environment& env = *std::get<0>(made);
  HostWindowOpen opened = host_open_window("bench", 640, 960);
  if (!opened.window) {
    std::fprintf(stderr, "bench_app: %s\n", opened.error.c_str());
    return 1;
  }
  uikit_state(env).host_window = std::move(opened.window);
  constexpr int ticks = 20000;
  ui_frame_tick(env);
  double tick = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < ticks; ++i) ui_frame_tick(env);
    return seconds_since(t0);
  });
  report("app.idle_frame_tick_us", tick * 1e6 / ticks, "us");
  return 0;
}

}  // namespace
}  // namespace vh

int main() { return vh::run(); }
