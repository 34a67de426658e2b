// Content-view figures: the scroll step of the frame tick with 100 animating scroll views whose
// delegates implement scrollViewDidScroll:, a picker's drawRect: with 10,000 rows a component
// against 10 rows, and one displayed-image question of the compositor.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/libc/libc_env.h"
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/scrollview.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-content-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("content", VH_CONTENT_BENCH_APP, work);
  Environment& env = *p.env;

  if (p.call("bench_scroll_setup", 100) != 100) p.fail("the scroll views were not made");
  // Each tick is a moment a little later within the 0.3 s animations, so every view moves.
  double start = env_monotonic_seconds(env), step = 0;
  const int ticks = 500;
  double tick = best_of(3, [&] {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < ticks; i++) ui_scroll_views_animation_tick_at(env, start + 0.01 + (step += 1e-6));
    return seconds_since(t0) / ticks;
  });
  if (p.call("bench_scroll_count", 0) < 100u * ticks) p.fail("the delegates did not see every scroll");
  report("ui.scroll_tick_100_animating_us", tick * 1e6, "us");

  double many = p.per_op("bench_picker_10k", 200), few = p.per_op("bench_picker_10", 200);
  report("ui.picker_draw_10k_vs_10_rows", many / few, "x");

  GuestAddr view = p.call("bench_image_view", 0);
  if (!ui_image_view_displayed_image(env, view)) p.fail("the image view shows nothing");
  const int questions = bench_count<int>(1000000);
  GuestAddr sink = 0;
  double asked = best_of(3, [&] {
    Clock::time_point t0 = Clock::now();
    for (int i = 0; i < questions; i++) sink ^= ui_image_view_displayed_image(env, view);
    return seconds_since(t0) / questions;
  });
  if (sink == 1) std::puts("");
  report("ui.image_view_displayed_image_ns", asked * 1e9, "ns");
  std::filesystem::remove_all(work);
  return 0;
}
