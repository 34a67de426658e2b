// Modal overlay figures: an alert's picture rebuilt at 640 x 960 (two buttons, a title and a
// two-line message), the overlay drawn from its existing texture (the time of its GL calls; the
// software renderer's work of each frame is finished outside the timing), and the render with
// nothing queued.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/uikit/alert_dialog.h"
#include "runtime/uikit/records/overlay.h"
#include "runtime/uikit/state.h"

int main() {
  using namespace vh;
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_overlay: %s\n", error.c_str());
    return 1;
  }
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-overlay-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("overlay", VH_OVERLAY_BENCH_APP, work);
  Environment& env = *p.env;
  HostWindowOpen opened = host_open_window("overlay bench", 640, 960);
  if (!opened.window) p.fail("no window: " + opened.error);
  HostWindow& window = *opened.window;
  uikit_state(env).host_window = std::move(opened.window);
  for (int i = 0; i < 20; i++) host_poll_events(window);

  ModalOverlayState& s = ui_modal_overlay_state(env);
  // Empty queue first: the render answers before any GL call.
  const int empty_runs = bench_count<int>(1000000);
  double empty = best_of(3, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < empty_runs; i++) ui_dialog_overlay_render(env);
    return seconds_since(t0);
  }) / empty_runs;

  DialogRecord d;
  d.title = "Loading failed";
  d.message = "The file could not be read. Check your connection and try again.";
  d.button_titles = {"Cancel", "Retry"};
  s.dialog_queue.push_back(d);
  const int builds = bench_short() ? 1 : 50;
  double build = best_of(3, [&] {
    auto t0 = Clock::now();
    for (int i = 0; i < builds; i++) ui_overlay_build_image(env, s, false, 1, 640, 960, {});
    return seconds_since(t0);
  }) / builds;

  s.redraw = true;
  ui_dialog_overlay_render(env);  // makes the GL objects and the texture
  HostGlFunctions& gl = *window.gl;
  gl.Finish();
  const int frames = bench_short() ? 2 : 500;
  double draw = best_of(3, [&] {
    double total = 0;
    for (int i = 0; i < frames; i++) {
      auto t0 = Clock::now();
      ui_dialog_overlay_render(env);
      total += seconds_since(t0);
      gl.Finish();
    }
    return total;
  }) / frames;
  if (s.redraw) p.fail("a drawn frame asked for a rebuild");

  report("overlay.build_alert_640x960_ms", build * 1e3, "ms");
  report("overlay.draw_without_rebuild_us", draw * 1e6, "us");
  report("overlay.render_empty_queue_ns", empty * 1e9, "ns");
  std::filesystem::remove_all(work);
  std::_Exit(0);  // the window and its display end with the process
}
