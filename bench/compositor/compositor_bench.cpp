// Compositor figures. One composed frame of a 50-view window that does not change (47 coloured
// views, an unchanged drawRect: view, an image, the window), in milliseconds, and the same frame
// against a bare clear and present of the window, as a ratio. Both include the buffer swap and a
// glFinish, so the GL work is counted where it runs.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "host/gl_functions.h"
#include "host/private_display.h"
#include "host/window.h"
#include "runtime/ca/compositor.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"

int main() {
  using namespace vh;
  test::PrivateDisplay display;
  if (std::string error = display.start(); !error.empty()) {
    std::fprintf(stderr, "bench_compositor: %s\n", error.c_str());
    return 1;
  }
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-compositor-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("compositor", VH_COMPOSITOR_BENCH_APP, work);
  Environment& env = *p.env;
  HostWindowOpen opened = host_open_window("compositor bench", 640, 960);
  if (!opened.window) p.fail("no window: " + opened.error);
  HostWindow& window = *opened.window;
  uikit_state(env).host_window = std::move(opened.window);
  for (int i = 0; i < 20; i++) host_poll_events(window);

  GuestAddr root = p.call("bench_make_window", 50);
  uikit_state(env).windows = {root};
  uint32_t views = 1;
  for (GuestAddr v : ui_view_state(env, root).subviews) views += v ? 1 : 0;
  if (views != 50) p.fail("the window holds " + std::to_string(views) + " views, not 50");
  ca_compose_frame(env);  // the first frame makes the textures; later ones only draw
  const CompositorState& c = compositor_state(env);
  uint64_t made = c.gl_objects_made, uploads = c.texture_uploads;

  HostGlFunctions& gl = *window.gl;
  const int frames = bench_short() ? 2 : 200;
  double compose = best_of(3, [&] {
                     auto t0 = Clock::now();
                     for (int i = 0; i < frames; i++) {
                       ca_compose_frame(env);
                       gl.Finish();
                     }
                     return seconds_since(t0);
                   }) /
                   frames;
  if (c.gl_objects_made != made || c.texture_uploads != uploads) p.fail("an unchanged frame made GL objects");
  double bare = best_of(3, [&] {
                  auto t0 = Clock::now();
                  for (int i = 0; i < frames; i++) {
                    gl.ClearColor(0, 0, 0, 1);
                    gl.Clear(GL_COLOR_BUFFER_BIT);
                    host_present(window);
                    gl.Finish();
                  }
                  return seconds_since(t0);
                }) /
                frames;
  report("ca.compose_frame_ms", compose * 1e3, "ms");
  report("ca.compose_vs_clear_present", compose / bare, "x");
  std::filesystem::remove_all(work);
  std::_Exit(0);  // the window and its display end with the process
}
