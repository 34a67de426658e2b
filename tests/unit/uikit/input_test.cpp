// Touch points for each orientation and the repeat arithmetic of local notifications.
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/abi/adapter.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/registry.h"
#include "runtime/uikit/gesture.h"
#include "runtime/uikit/input_state.h"
#include "runtime/uikit/notifications.h"
#include "runtime/uikit/state.h"
#include "runtime/uikit/touch.h"
#include "uikit_fixture.h"

namespace vh {
namespace {

TEST(UiTouchPoint, OrientationsMapToPortrait) {
  struct Case {
    uint32_t orientation;
    float dx, dy, px, py;
  };
  // iPhone: 320 × 480 portrait; (dx, dy) are current-orientation points.
  const Case cases[] = {
      {1, 10, 20, 10, 20},   {0, 10, 20, 10, 20},  {7, 10, 20, 10, 20},
      {2, 10, 20, 310, 460}, {3, 120, 160, 160, 120}, {4, 120, 160, 160, 360},
  };
  for (const Case& c : cases) {
    CGPoint p = ui_touch_portrait_point(c.orientation, 320, 480, c.dx, c.dy);
    EXPECT_EQ(p.x, c.px) << "orientation " << c.orientation;
    EXPECT_EQ(p.y, c.py) << "orientation " << c.orientation;
  }
}

TEST(UiLocalNotificationRepeat, StepsByCalendarUnit) {
  const std::pair<uint32_t, std::optional<double>> cases[] = {
      {4, 31557600}, {8, 2630016},  {16, 86400},      {32, 3600},       {64, 60},         {256, 604800},
      {512, 86400},  {8192, 604800}, {0, std::nullopt}, {2, std::nullopt}, {128, std::nullopt},
      {1024, std::nullopt}, {2048, std::nullopt}, {4096, std::nullopt}, {64 | 32, std::nullopt},
  };
  for (const auto& [unit, step] : cases) EXPECT_EQ(ui_local_notification_repeat_step(unit), step) << unit;
}

TEST(UiLocalNotificationRepeat, NextFireOncePastNow) {
  const double inf = std::numeric_limits<double>::infinity();
  // 150 s late with a minute step: f + 3 × 60, 30 s ahead.
  EXPECT_EQ(ui_local_notification_next_fire(850, 1000, 60), 1030);
  EXPECT_EQ(ui_local_notification_next_fire(1000, 1000, 60), 1060);  // due right now: one step
  EXPECT_EQ(ui_local_notification_next_fire(880, 1000, 60), 1060);   // exactly two steps back: the third passes now
  // Not finite: released, not rescheduled.
  EXPECT_EQ(ui_local_notification_next_fire(-inf, 1000, 60), std::nullopt);
  EXPECT_EQ(ui_local_notification_next_fire(std::nan(""), 1000, 60), std::nullopt);
  // The distant past (about 2000 years back) comes to a time just after now at once.
  std::optional<double> far = ui_local_notification_next_fire(-6.3e10, 1000, 60);
  ASSERT_TRUE(far);
  EXPECT_GT(*far, 1000);
  EXPECT_LE(*far, 1060);
  far = ui_local_notification_next_fire(-1e300, 1000, 60);
  ASSERT_TRUE(far);
  EXPECT_GT(*far, 1000);
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

// What reached -[UIWindow sendEvent:] (the recorder takes the method's place): the phase of each
// event's touch.
std::vector<uint32_t> g_delivered;
void record_delivery(Environment& env, GuestAddr, GuestAddr, GuestAddr event) {
  const UiEventState* e = objc_host_object_get_uievent(objc_runtime(env), event);
  const UiTouchState* t = e && !e->touches.empty() ? objc_host_object_get_uitouch(objc_runtime(env), e->touches[0]) : nullptr;
  g_delivered.push_back(t ? t->phase : 99);
}

class UiTouchRouting : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    env->cpu->set_sp(0x3FFF0004);  // hit testing sends a point and an event: words on the stack
    g_delivered.clear();
    const HostMethod recorder[] = {{"sendEvent:", host_fn<&record_delivery>}};
    objc_add_host_methods(*env, objc_class_by_name(*env, "UIWindow"), "UIWindow", recorder, false);
  }
  void show_window() {
    // A window over the top half of the screen only: touches below it hit nothing.
    window = view("UIWindow", CGRect{{0, 0}, {320, 240}});
    uikit_state(*env).key_window = window;
  }
  const UiTouchState* active() {
    GuestAddr t = ui_input_state(*env).touch.active_touch;
    return t ? objc_host_object_get_uitouch(objc_runtime(*env), t) : nullptr;
  }
  GuestAddr window = 0;
};

TEST_F(UiTouchRouting, StationaryMovesDeliverNothing) {
  show_window();
  ui_host_touch(*env, 0, 0.5f, 0.25f);  // (160, 120)
  ASSERT_TRUE(active());
  ui_host_touch(*env, 1, 0.5f, 0.25f);  // the same point
  EXPECT_EQ(active()->phase, 2u);
  EXPECT_EQ(active()->previous_location.x, 160);
  ui_host_touch(*env, 1, 0.25f, 0.25f);
  EXPECT_EQ(active()->previous_location.x, 160);
  EXPECT_EQ(active()->location.x, 80);
  ui_host_touch(*env, 2, 0.25f, 0.25f);
  EXPECT_EQ(g_delivered, (std::vector<uint32_t>{0, 1, 3}));
  EXPECT_FALSE(ui_input_state(*env).touch.active);
}

TEST_F(UiTouchRouting, NothingHitOrNoKeyWindowDropsTheTouch) {
  ui_host_touch(*env, 0, 0.5f, 0.25f);  // no key window yet
  EXPECT_FALSE(ui_input_state(*env).touch.active);
  show_window();
  ui_host_touch(*env, 0, 0.5f, 0.75f);  // below the window: nothing hit, no touch made
  ui_host_touch(*env, 1, 0.5f, 0.8f);
  ui_host_touch(*env, 2, 0.5f, 0.8f);
  EXPECT_TRUE(g_delivered.empty());
  EXPECT_EQ(ui_input_state(*env).touch.tap_count, 0u);
  // A touch-down while one is active gives up the old touch without a message for it.
  ui_host_touch(*env, 0, 0.5f, 0.25f);
  GuestAddr first = ui_input_state(*env).touch.active_touch;
  ui_host_touch(*env, 0, 0.25f, 0.25f);
  EXPECT_NE(ui_input_state(*env).touch.active_touch, first);
  EXPECT_EQ(active()->tap_count, 2u);
  EXPECT_EQ(g_delivered, (std::vector<uint32_t>{0, 0}));
}

}  // namespace
}  // namespace vh

namespace vh {
namespace {

class UiGestureRules : public test::UiKitFixture {
 protected:
  void SetUp() override {
    UiKitFixture::SetUp();
    env->cpu->set_sp(0x3FFF0004);
    target = view("UIView", CGRect{{0, 0}, {320, 480}});
    touch = object("UITouch");
    objc_host_object_insert_uitouch(objc_runtime(*env), touch, UiTouchState{{100, 100}, {100, 100}, 0, 0, target, 0, 1});
  }
  GuestAddr recognizer(const char* cls) {
    GuestAddr r = object(cls);
    ui_gesture_record(*env, r);
    objc_send_message(*env, target, objc_intern_selector(*env, "addGestureRecognizer:"), {r});
    return r;
  }
  uint8_t phase(uint32_t p, float x, float y, double t) {
    objc_host_object_get_uitouch(objc_runtime(*env), touch)->location = {x, y};
    return ui_gesture_handle_touch(*env, touch, p, 0, 0, t);
  }
  GuestAddr target = 0, touch = 0;
};

TEST_F(UiGestureRules, PanVelocityOverAtLeastAMillisecond) {
  GuestAddr pan = recognizer("UIPanGestureRecognizer");
  EXPECT_EQ(phase(0, 100, 100, 1.0), 0);
  EXPECT_EQ(phase(1, 120, 100, 1.0005), 1);  // past 10 points: began, the view's touch cancelled
  const GestureRecognizerState& s = ui_gesture_record(*env, pan);
  EXPECT_EQ(s.state, 1u);
  EXPECT_FLOAT_EQ(s.velocity.x, 20000);
  EXPECT_FLOAT_EQ(s.velocity.y, 0);
  EXPECT_EQ(phase(1, 130, 90, 1.1005), 2);  // after the cancel the view gets nothing
  EXPECT_FLOAT_EQ(ui_gesture_record(*env, pan).velocity.x, 100);
  EXPECT_FLOAT_EQ(ui_gesture_record(*env, pan).translation.y, -10);
  EXPECT_EQ(phase(3, 130, 90, 1.2), 2);
  EXPECT_EQ(ui_gesture_record(*env, pan).state, 0u);  // ended, then reset to possible
}

TEST_F(UiGestureRules, TapSequenceLimits) {
  GuestAddr tap = recognizer("UITapGestureRecognizer");
  ui_gesture_record(*env, tap).number_of_taps_required = 2;
  // A second touch-down 46 points away starts counting again.
  phase(0, 100, 100, 1.0);
  phase(3, 100, 100, 1.05);
  EXPECT_EQ(ui_gesture_record(*env, tap).taps_counted, 1u);
  phase(0, 146, 100, 1.1);
  EXPECT_EQ(ui_gesture_record(*env, tap).taps_counted, 0u);
  phase(3, 146, 100, 1.15);
  // Within 45 points and 0.35 s of the last tap: recognized on the second end.
  phase(0, 150, 110, 1.3);
  EXPECT_EQ(phase(3, 150, 110, 1.35), 1);
  EXPECT_EQ(ui_gesture_record(*env, tap).taps_counted, 0u);  // reset after the recognized end
}

}  // namespace
}  // namespace vh
