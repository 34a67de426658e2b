// UIView animation figures: ui_view_animation_presentation over 1,000 views of which 100 carry
// running animations (microseconds per frame), ca_display_links_tick over 100 links of which one
// is due (microseconds per pass), and -[UIDevice systemVersion] over a cache-hit send to a host
// method answering a constant (both from guest code).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../bench_report.h"
#include "../guest_program.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/ca/display_link.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"

int main() {
  using namespace vh;
  auto work = std::filesystem::temp_directory_path() / ("vh-bench-view-anim-" + std::to_string(getpid()));
  BenchProgram p = bench_open_guest_program("view_anim", VH_VIEW_ANIM_BENCH_APP, work);
  Environment& env = *p.env;

  std::vector<GuestAddr> views;
  for (int i = 0; i < 1000; ++i) {
    GuestAddr v = objc_alloc_instance(env, objc_class_by_name(env, "UIView"));
    ui_view_create_layer(env, v, {{0, 0}, {10, 10}});
    views.push_back(v);
  }
  UiViewAnimationBlock block;
  block.duration = 1000;
  uikit_state(env).animation_blocks.push_back(block);
  for (int i = 0; i < 1000; i += 10) {
    UiViewAnimatedChange center, alpha;
    center.kind = kUiAnimCenter, center.value[0] = 50, center.value[1] = 50;
    alpha.kind = kUiAnimAlpha;
    ui_view_animation_add_property_at(env, views[i], center, 0);
    ui_view_animation_add_property_at(env, views[i], alpha, 0);
  }
  uikit_state(env).animation_blocks.pop_back();
  volatile int drawn = 0;
  double frame = best_of(5, [&] {
    auto t0 = Clock::now();
    for (int k = 0; k < 100; ++k)
      for (GuestAddr v : views) {
        UiViewPresentation out;
        drawn = drawn + ui_view_animation_presentation_at(env, v, out, 1.0 + k);
      }
    return seconds_since(t0) / 100;
  });
  report("ui_view_animation_presentation_1000_views", frame * 1e6, "us");

  GuestAddr target = objc_alloc_instance(env, objc_class_by_name(env, "NSObject"));
  std::vector<GuestAddr> links;
  for (int i = 0; i < 100; ++i) {
    GuestAddr link = objc_alloc_instance(env, objc_class_by_name(env, "CADisplayLink"));
    DisplayLinkState s;
    s.target = objc_retain(env, target);
    s.selector = objc_intern_selector(env, "self");
    objc_host_object_insert_display_link(objc_runtime(env), link, s);
    objc_send_message(env, link, objc_intern_selector(env, "addToRunLoop:forMode:"), {0, 0});
    links.push_back(link);
  }
  constexpr double kPeriod = 1.0 / 60;
  double pass = best_of(5, [&] {
    double total = 0;
    for (int k = 0; k < 200; ++k) {
      double now = 100 + k * 0.001;
      for (size_t i = 0; i < links.size(); ++i)
        objc_host_object_get_display_link(objc_runtime(env), links[i])->last_fire = i == 0 ? now - kPeriod : now;
      auto t0 = Clock::now();
      ca_display_links_tick_at(env, now);
      total += seconds_since(t0);
    }
    return total / 200;
  });
  report("ui_display_links_tick_100_links", pass * 1e6, "us");

  const uint32_t n = bench_count<uint32_t>(50'000);
  if (p.call("bench_system_version", 10) != 10) p.fail("systemVersion answered different objects");
  double version = p.per_op("bench_system_version", n);
  double constant = p.per_op("bench_constant", n);
  report("uidevice_system_version_vs_msgsend", version / constant, "x");
  std::filesystem::remove_all(work);
  return 0;
}
