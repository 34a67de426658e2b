// View figures. The frame tick's layout pass over a window holding 1,000 subviews, none of which
// needs layout (the steady state of a static screen), in microseconds per frame; and -[UIView frame]
// sent from guest code against the same send to a host method that answers a constant rectangle.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/view.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-views-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("views", VH_VIEWS_BENCH_APP, work);
  Environment& env = *p.env;

  const uint32_t n = bench_count<uint32_t>(200'000);
  double frame = p.per_op("bench_view_frame", n);
  double bounds = p.per_op("bench_screen_bounds", n);
  report("views.frame_vs_constant_rect_send", frame / bounds, "x");

  GuestAddr window = objc_alloc_instance(env, objc_class_by_name(env, "UIWindow"));
  ui_view_create_layer(env, window, {{0, 0}, {320, 480}});
  GuestAddr view_class = objc_class_by_name(env, "UIView");
  for (int i = 0; i < 1000; i++) {
    GuestAddr v = objc_alloc_instance(env, view_class);
    ui_view_create_layer(env, v, {{float(i % 32) * 10, float(i / 32) * 10}, {10, 10}});
    ui_view_add_subview(env, window, v);
    objc_release(env, v);
  }
  if (ui_view_state(env, window).subviews.size() != 1000) p.fail("the window did not take its 1,000 subviews");
  ui_view_layout_pass(env, window);  // every view laid out once; from now on none needs it
  const uint32_t frames = bench_count<uint32_t>(2000);
  double per_frame = best_of(3, [&] {
                       auto t0 = Clock::now();
                       for (uint32_t i = 0; i < frames; i++) ui_view_layout_pass(env, window);
                       return seconds_since(t0);
                     }) /
                     frames;
  report("views.layout_pass_1000_views", per_frame * 1e6, "us/frame");
  std::filesystem::remove_all(work);
  return 0;
}
