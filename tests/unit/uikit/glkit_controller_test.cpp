// GLKViewController pacing on the test Environment: the frame-rate rounding, the controller step
// driven with explicit tick times, and the run loop's deadline.
#include <gtest/gtest.h>

#include "uikit_fixture.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/records.h"
#include "runtime/gles/glkit.h"
#include "runtime/gles/records/glkit.h"
#include "runtime/uikit/view.h"

namespace vh::test {
namespace {

TEST(GlkFramesPerSecond, SixtyOverTheRoundedDivisor) {
  const int32_t cases[][2] = {{30, 30}, {24, 20}, {40, 30}, {45, 60}, {60, 60}, {100, 60},
                              {0, 1},   {-5, 1},  {1, 1},   {7, 6},   {25, 30}, {INT32_MIN, 1}};
  for (const auto& [preferred, fps] : cases) EXPECT_EQ(glkit_frames_per_second(preferred), fps) << preferred;
}

class GlkControllerTest : public UiKitFixture {
 protected:
  // A controller whose view (a GLKView without a context: its displays draw nothing) is in a
  // window when `shown`.
  GuestAddr controller(bool shown = true) {
    GuestAddr c = objc_send_message(*env, object("GLKViewController"), objc_intern_selector(*env, "init"), {}).first;
    GuestAddr v = view("GLKView", {{0, 0}, {320, 480}});
    if (shown) ui_view_add_subview(*env, view("UIWindow", {{0, 0}, {320, 480}}), v);
    ui_view_controller_set_view(*env, c, v);
    return c;
  }
  GlkViewControllerState& state(GuestAddr c) { return glk_view_controller_record(*env, c); }
  // Ticks every 1/60 s from t0 for `ticks` ticks; answers the frames displayed meanwhile.
  int32_t run(GuestAddr c, double t0, int ticks) {
    const int32_t before = state(c).frames_displayed;
    for (int i = 0; i < ticks; ++i) glkit_step_controllers(*env, t0 + i / 60.0);
    return state(c).frames_displayed - before;
  }
};

TEST_F(GlkControllerTest, RateDecidesWhichTicksDraw) {
  GuestAddr c = controller();
  // 30 per second: the first tick and then every second one.
  EXPECT_EQ(run(c, 10, 60), 30);
  const double t = 20;
  state(c).preferred_frames_per_second = 24;  // runs at 20
  state(c).next_frame_time = t;
  EXPECT_EQ(run(c, t, 60), 20);
  EXPECT_NEAR(state(c).time_since_last_update, 3 / 60.0, 1e-9);
}

TEST_F(GlkControllerTest, LateTicksKeepOrRestartTheCadence) {
  GuestAddr c = controller();
  glkit_step_controllers(*env, 1.0);  // first run: due at once
  EXPECT_EQ(state(c).first_resume_time, 1.0);
  EXPECT_DOUBLE_EQ(state(c).next_frame_time, 1.0 + 1 / 30.0);
  const double due = state(c).next_frame_time;
  glkit_step_controllers(*env, due - 0.0019);  // up to 2 ms early counts as due
  EXPECT_EQ(state(c).frames_displayed, 2);
  glkit_step_controllers(*env, state(c).next_frame_time - 0.0021);
  EXPECT_EQ(state(c).frames_displayed, 2);
  // 10 ms late keeps the cadence; 150 ms late (over three intervals) restarts from the tick.
  const double next = state(c).next_frame_time;
  glkit_step_controllers(*env, next + 0.010);
  EXPECT_DOUBLE_EQ(state(c).next_frame_time, next + 1 / 30.0);
  const double late = state(c).next_frame_time + 0.150;
  glkit_step_controllers(*env, late);
  EXPECT_DOUBLE_EQ(state(c).next_frame_time, late + 1 / 30.0);
  EXPECT_EQ(state(c).frames_displayed, 4);
}

TEST_F(GlkControllerTest, PausedOrWindowlessControllersNeitherRunNorWakeTheRunLoop) {
  GuestAddr hidden = controller(false);
  EXPECT_EQ(run(hidden, 1, 10), 0);
  EXPECT_LT(state(hidden).first_resume_time, 0);  // it never ran
  EXPECT_FALSE(glkit_next_display_deadline(*env));

  GuestAddr shown = controller();
  state(shown).paused = true;
  EXPECT_EQ(run(shown, 1, 10), 0);
  EXPECT_FALSE(glkit_next_display_deadline(*env));
  state(shown).paused = false;
  glkit_step_controllers(*env, 5.0);
  std::optional<double> due = glkit_next_display_deadline(*env);
  ASSERT_TRUE(due);
  EXPECT_DOUBLE_EQ(*due, 5.0 + 1 / 30.0);

  // A view that is not a GLKView: the update time moves on, nothing is displayed.
  GuestAddr plain = view("UIView", {{0, 0}, {10, 10}});
  ui_view_add_subview(*env, view("UIWindow", {{0, 0}, {320, 480}}), plain);
  ui_view_controller_set_view(*env, shown, plain);
  EXPECT_EQ(run(shown, 6, 4), 0);
  EXPECT_NEAR(state(shown).last_update_time, 6 + 2 / 60.0, 1e-9);
}

}  // namespace
}  // namespace vh
