#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/ca/compositor.h"
#include "runtime/ca/display_link.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/view.h"
#include "runtime/uikit/view_anim.h"

namespace vh::test {
namespace {

UiViewAnimationEntry entry(uint32_t curve, float repeat = 1, bool autoreverses = false, double duration = 1) {
  UiViewAnimationEntry e;
  e.start = 10;
  e.duration = duration;
  e.curve = curve;
  e.repeat_count = repeat;
  e.autoreverses = autoreverses;
  return e;
}

TEST(ViewAnimationProgress, CurvesDelaysRepeatsAndEndlessCounts) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    UiViewAnimationEntry e;
    double now;
    bool running;
    float progress;
  } cases[] = {
      {"ease-in-out at a quarter", entry(0), 10.25, true, 0.15625f},
      {"ease-in at a quarter", entry(1), 10.25, true, 0.015625f},
      {"ease-out at a quarter", entry(2), 10.25, true, 0.578125f},
      {"linear at a quarter", entry(3), 10.25, true, 0.25f},
      {"an unknown curve eases in and out", entry(9), 10.25, true, 0.15625f},
      {"waiting for its delay", entry(3), 9.5, true, 0},
      {"finished after one cycle", entry(3), 11, false, 0},
      {"repeat 1.5: into the second cycle", entry(3, 1.5f), 11.25, true, 0.25f},
      {"repeat 1.5: ended part-way", entry(3, 1.5f), 11.6, false, 0},
      {"repeat 1.5 autoreversing: back", entry(3, 1.5f, true), 11.25, true, 0.75f},
      {"repeat 1.5 autoreversing: forward again", entry(3, 1.5f, true), 12.25, true, 0.25f},
      {"repeat 1.5 autoreversing: three cycles", entry(3, 1.5f, true), 13, false, 0},
      {"a count below 1 runs one cycle", entry(3, 0), 10.5, true, 0.5f},
      {"endless", entry(3, -1), 1e6 + 10.5, true, 0.5f},
      {"a NaN count runs one cycle", entry(3, kNaN), 10.5, true, 0.5f},
      {"a NaN count then ends", entry(3, kNaN), 11, false, 0},
      {"zero duration at its start", entry(3, 1, false, 0), 10, true, 0},
      {"zero duration a moment later", entry(3, 1, false, 0), 10.001, false, 0},
  };
  for (const Case& c : cases) {
    UiAnimationProgress p = ui_view_animation_progress(c.e, c.now);
    EXPECT_EQ(p.running, c.running) << c.what;
    if (p.running) {
      EXPECT_FLOAT_EQ(p.progress, c.progress) << c.what;
    }
  }
}

class ViewAnimationTest : public UiKitFixture {
 protected:
  // Opens a linear block of the duration with the flag.
  void open(double duration, bool from_current = false, double delay = 0) {
    UiViewAnimationBlock b;
    b.duration = duration;
    b.delay = delay;
    b.curve = 3;
    b.begins_from_current_state = from_current;
    uikit_state(*env).animation_blocks.push_back(b);
  }
  void close() { uikit_state(*env).animation_blocks.pop_back(); }
  // What setCenter: does, at a chosen time.
  void set_center(GuestAddr v, float x, float y, double now) {
    UiViewAnimatedChange c;
    c.kind = kUiAnimCenter;
    c.value[0] = x, c.value[1] = y;
    ui_view_animation_add_property_at(*env, v, c, now);
    ui_view_state(*env, v).center = {x, y};
  }
  std::optional<CGPoint> center_at(GuestAddr v, double now) {
    UiViewPresentation p;
    if (!ui_view_animation_presentation_at(*env, v, p, now)) return std::nullopt;
    return p.center;
  }
  size_t running() { return ui_view_animation_state(*env).running.size(); }
};

TEST_F(ViewAnimationTest, DisabledAndZeroDurationCancelTheRunningAnimation) {
  GuestAddr v = view("UIView", {{0, 0}, {10, 10}});  // centre (5, 5)
  for (int disable = 0; disable < 2; ++disable) {
    open(1);
    set_center(v, 100, 5, 0);
    EXPECT_EQ(running(), 1u);
    if (disable) {
      ui_view_animation_state(*env).disabled = true;
    } else {
      uikit_state(*env).animation_blocks.back().duration = 0;
    }
    set_center(v, 50, 5, 0.5);
    EXPECT_EQ(running(), 0u) << disable;
    EXPECT_FALSE(center_at(v, 0.5)) << disable;
    ui_view_animation_state(*env).disabled = false;
    close();
  }
}

TEST_F(ViewAnimationTest, TwoChangesInOneBlockKeepOneEntry) {
  for (bool from_current : {false, true}) {
    GuestAddr v = view("UIView", {{0, 0}, {10, 10}});  // centre (5, 5)
    open(1, from_current);
    set_center(v, 105, 5, 0);
    set_center(v, 205, 5, 0.5);  // the first animation is halfway, at 55
    close();
    EXPECT_EQ(running(), 1u);
    // Without the flag the second runs from the first target; with it, from the value on screen.
    float from = from_current ? 55 : 105;
    EXPECT_FLOAT_EQ(center_at(v, 0.5)->x, from) << from_current;
    EXPECT_FLOAT_EQ(center_at(v, 1.0)->x, from + (205 - from) / 2) << from_current;
    EXPECT_FALSE(center_at(v, 1.5)) << from_current;  // ended: the stored value shows
    ui_view_animations_tick_at(*env, 2);
    EXPECT_EQ(running(), 0u);
  }
}

TEST_F(ViewAnimationTest, FramePresentsCentreAndSizeAndADelayShowsTheStartValue) {
  GuestAddr v = view("UIView", {{0, 0}, {10, 20}});
  ui_view_state(*env, v).bounds.origin = {3, 4};
  open(1, false, 2);
  // What setFrame: records, at time 0 (no real clock involved).
  UiViewAnimatedChange c, s;
  c.kind = kUiAnimCenter, c.value[0] = 25, c.value[1] = 30;
  s.kind = kUiAnimBoundsSize, s.value[0] = 30, s.value[1] = 40;
  ui_view_animation_add_property_at(*env, v, c, 0);
  ui_view_animation_add_property_at(*env, v, s, 0);
  close();
  UiViewPresentation during_delay, halfway;
  ASSERT_TRUE(ui_view_animation_presentation_at(*env, v, during_delay, 1));
  EXPECT_FLOAT_EQ(during_delay.center->x, 5);
  EXPECT_FLOAT_EQ(during_delay.bounds_size->width, 10);
  ASSERT_TRUE(ui_view_animation_presentation_at(*env, v, halfway, 2.5));
  EXPECT_FLOAT_EQ(halfway.center->x, 15);
  EXPECT_FLOAT_EQ(halfway.center->y, 20);
  EXPECT_FLOAT_EQ(halfway.bounds_size->width, 20);
  EXPECT_FLOAT_EQ(halfway.bounds_size->height, 30);
  EXPECT_FALSE(halfway.alpha || halfway.transform || halfway.background_color);
}

TEST_F(ViewAnimationTest, DeallocRemovesOnlyThatViewsEntries) {
  GuestAddr a = view("UIView", {{0, 0}, {10, 10}}), b = view("UIView", {{0, 0}, {10, 10}});
  open(1);
  set_center(a, 50, 50, 0);
  set_center(b, 60, 60, 0);
  UiViewAnimatedChange alpha;
  alpha.kind = kUiAnimAlpha;
  ui_view_animation_add_property_at(*env, a, alpha, 0);
  close();
  ASSERT_EQ(running(), 3u);
  objc_release(*env, a);
  ASSERT_EQ(running(), 1u);
  EXPECT_EQ(ui_view_animation_state(*env).running.begin()->second.view, b);
  EXPECT_FLOAT_EQ(center_at(b, 0.5)->x, 32.5f);
}

TEST_F(ViewAnimationTest, ClassSettersChangeOnlyTheOpenBlockAndCountBoolsByTheirLowByte) {
  Environment& e = *env;
  GuestAddr cls = objc_class_by_name(e, "UIView");
  auto send = [&](const char* sel, std::initializer_list<uint32_t> args) {
    objc_send_message(e, cls, objc_intern_selector(e, sel), args);
  };
  send("setAnimationRepeatCount:", {std::bit_cast<uint32_t>(5.0f)});  // no block: nothing, no stop
  open(1);
  UiViewAnimationBlock& b = uikit_state(e).animation_blocks.back();
  send("setAnimationRepeatAutoreverses:", {0x100});
  send("setAnimationBeginsFromCurrentState:", {0x101});
  EXPECT_FALSE(b.autoreverses);
  EXPECT_TRUE(b.begins_from_current_state);
  struct {
    float count, stored;
  } counts[] = {{2.5f, 2.5f}, {1e30f, -1}, {INFINITY, -1}, {9e29f, 9e29f}};
  for (auto c : counts) {
    send("setAnimationRepeatCount:", {std::bit_cast<uint32_t>(c.count)});
    EXPECT_EQ(b.repeat_count, c.stored) << c.count;
  }
  send("setAnimationCurve:", {7});
  EXPECT_EQ(b.curve, 7u);  // unchecked; the timing treats it as ease-in-out
  send("setAnimationsEnabled:", {0x200});
  EXPECT_TRUE(ui_view_animation_state(e).disabled);
  close();
}

// A display link made without the class method, so no autorelease pool is needed; its target
// answers the frame message with a host method.
GuestAddr add_link(Environment& e, GuestAddr target, int32_t interval) {
  GuestAddr link = objc_alloc_instance(e, objc_class_by_name(e, "CADisplayLink"));
  DisplayLinkState s;
  s.target = objc_retain(e, target);
  s.selector = objc_intern_selector(e, "self");
  s.frame_interval = interval;
  objc_host_object_insert_display_link(objc_runtime(e), link, s);
  objc_send_message(e, link, objc_intern_selector(e, "addToRunLoop:forMode:"), {0, 0});
  return link;
}

TEST_F(ViewAnimationTest, DisplayLinksFireWithinTheToleranceResetAfterAStallAndHonourTheInterval) {
  Environment& e = *env;
  GuestAddr target = object("NSObject");
  GuestAddr one = add_link(e, target, 1), two = add_link(e, target, 2);
  auto state = [&](GuestAddr l) { return *objc_host_object_get_display_link(objc_runtime(e), l); };
  constexpr double p = 1.0 / 60;

  ca_display_links_tick_at(e, 10);  // the first firing sets the slot to now
  EXPECT_EQ(state(one).timestamp, 10);
  EXPECT_EQ(state(one).last_fire, 10);
  ca_display_links_tick_at(e, 10 + p - 0.0019);  // within 2 ms of the next slot
  EXPECT_EQ(state(one).timestamp, 10 + p - 0.0019);
  EXPECT_DOUBLE_EQ(state(one).last_fire, 10 + p);
  ca_display_links_tick_at(e, 10 + 2 * p - 0.0025);  // too early
  EXPECT_DOUBLE_EQ(state(one).last_fire, 10 + p);
  EXPECT_NEAR(ca_display_links_next_deadline(e).value_or(0), 10 + 2 * p, 1e-9);

  ca_display_links_tick_at(e, 20);  // after a stall: once, and the slot starts again at now
  EXPECT_EQ(state(one).last_fire, 20);
  int fired_one = 0, fired_two = 0;
  for (int k = 1; k <= 60; ++k) {
    double now = 20 + k * p;
    ca_display_links_tick_at(e, now);
    fired_one += state(one).timestamp == now;
    fired_two += state(two).timestamp == now;
  }
  EXPECT_EQ(fired_one, 60);
  EXPECT_EQ(fired_two, 30);

  // A frame 2.5 periods late fires once; the next firing is at the next boundary, and ticks every
  // millisecond over the ten periods after it fire ten times, not once more to catch up.
  double base = state(one).last_fire;
  ca_display_links_tick_at(e, base + 2.5 * p);
  EXPECT_DOUBLE_EQ(state(one).last_fire, base + 2 * p);
  EXPECT_NEAR(ca_display_links_next_deadline(e).value_or(0), base + 3 * p, 1e-9);
  int after_stall = 0;
  for (int ms = 1; ms <= 166; ++ms) {
    double now = base + 2.5 * p + ms * 0.001;
    ca_display_links_tick_at(e, now);
    after_stall += state(one).timestamp == now;
  }
  EXPECT_EQ(after_stall, 10);
}

}  // namespace
}  // namespace vh::test
