// Scroll-view release targets, drag velocities, the ease-out curve and the animation tick driven
// with a fixed clock.
#include <cmath>
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "runtime/uikit/content_state.h"
#include "runtime/uikit/imageview.h"
#include "runtime/uikit/records/scroll_view.h"
#include "runtime/uikit/scrollview.h"
#include "uikit_fixture.h"

namespace vh::test {
namespace {

TEST(ScrollRelease, TargetsAndDurations) {
  const UiScrollLimits wide = ui_scroll_limits({320, 480}, {1280, 2000}, {});
  const struct {
    CGPoint offset, velocity;
    bool paging;
    CGPoint target;
    double duration;
    bool decelerates;
  } cases[] = {
      {{0, 100}, {0, 1000}, false, {0, 450}, 0.6, true},       // 350 points further
      {{0, 1500}, {0, 1000}, false, {0, 1520}, 0.6, true},     // clamped at the bottom
      {{0, 100}, {1, 1}, false, {0.35f, 100.35f}, 0, false},   // too little to move
      {{170, 0}, {0, 0}, true, {320, 0}, 0.3, true},           // nearest page
      {{150, 0}, {300, 0}, true, {320, 0}, 0.3, true},         // 150 + 30 = 180
      {{150, 0}, {0, 0}, true, {0, 0}, 0.3, true},
      {{160, 0}, {0, 0}, true, {320, 0}, 0.3, true},           // a half goes away from zero
      {{320, 0}, {0, 0}, true, {320, 0}, 0.3, true},           // pages even where it stands
      {{1200, 0}, {5000, 0}, true, {960, 0}, 0.3, true},       // clamped to the last page
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    const auto& c = cases[i];
    UiScrollRelease r = ui_scroll_release_target(c.offset, c.velocity, {320, 480}, c.paging, wide);
    EXPECT_FLOAT_EQ(r.target.x, c.target.x) << "case " << i;
    EXPECT_FLOAT_EQ(r.target.y, c.target.y) << "case " << i;
    EXPECT_EQ(r.decelerates, c.decelerates) << "case " << i;
    if (c.decelerates) {
      EXPECT_DOUBLE_EQ(r.duration, c.duration) << "case " << i;
    }
  }
  // Zero-sized bounds keep the offset on that axis.
  UiScrollRelease r = ui_scroll_release_target({33, 44}, {0, 0}, {0, 0}, true, ui_scroll_limits({}, {100, 100}, {}));
  EXPECT_FLOAT_EQ(r.target.x, 33);
  EXPECT_FLOAT_EQ(r.target.y, 44);
}

TEST(ScrollLimits, InsetsShortContentAndNaN) {
  UiScrollLimits l = ui_scroll_limits({100, 100}, {50, 300}, {10, 5, 20, 0});
  EXPECT_FLOAT_EQ(l.min.x, -5);
  EXPECT_FLOAT_EQ(l.max.x, -5);  // short content: the maximum is the minimum
  EXPECT_FLOAT_EQ(l.min.y, -10);
  EXPECT_FLOAT_EQ(l.max.y, 220);
  const float nan = std::nanf("");
  UiScrollLimits n = ui_scroll_limits({nan, 100}, {200, nan}, {nan, nan, nan, nan});
  EXPECT_FLOAT_EQ(n.min.x, 0);
  EXPECT_FLOAT_EQ(n.max.x, 200);
  EXPECT_FLOAT_EQ(n.min.y, 0);
  EXPECT_FLOAT_EQ(n.max.y, 0);
}

TEST(ScrollDrag, VelocityAndEaseOut) {
  // Two moves in the same millisecond count 1 ms.
  CGPoint v = ui_scroll_drag_velocity({10, 20}, {10, 10}, 5.0, 5.0);
  EXPECT_FLOAT_EQ(v.x, 0);
  EXPECT_FLOAT_EQ(v.y, -10000);
  v = ui_scroll_drag_velocity({0, 0}, {5, 0}, 1.1, 1.0);
  EXPECT_NEAR(v.x, 50, 1e-3);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(0), 0);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(0.5), 0.875f);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(1), 1);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(7), 1);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(-1), 0);
  EXPECT_FLOAT_EQ(ui_scroll_ease_out(std::nan("")), 1);
}

using ScrollTickTest = UiKitFixture;

// A drag released at speed decelerates over the ticks to its target and leaves the list.
TEST_F(ScrollTickTest, DragReleaseAndTicks) {
  GuestAddr s = view("UIScrollView", {{0, 0}, {320, 480}});
  ui_ext_scroll_view(*env, s).content_size = {320, 2000};
  ui_scroll_view_touch_began_at(*env, s, {100, 300}, 10.0);
  EXPECT_FALSE(ui_scroll_view_touch_moved_at(*env, s, {100, 293}, 10.01));  // under 8 points
  EXPECT_TRUE(ui_scroll_view_touch_moved_at(*env, s, {100, 200}, 10.1));    // the whole 100
  EXPECT_FLOAT_EQ(ui_scroll_view_offset(*env, s).y, 100);
  EXPECT_NEAR(ui_ext_scroll_view(*env, s).velocity.y, 1000, 0.01);
  EXPECT_TRUE(ui_scroll_view_touch_ended_at(*env, s, 10.1));
  const UiScrollViewState& r = ui_ext_scroll_view(*env, s);
  ASSERT_TRUE(r.offset_animation);
  EXPECT_NEAR(r.offset_animation->to.y, 450, 0.01);
  EXPECT_DOUBLE_EQ(r.offset_animation->duration, 0.6);
  EXPECT_TRUE(r.decelerating);
  ASSERT_EQ(ui_content_views_state(*env).animating_scroll_views.size(), 1u);
  ui_scroll_views_animation_tick_at(*env, 10.4);  // t = 0.5: e = 0.875
  EXPECT_NEAR(ui_scroll_view_offset(*env, s).y, 100 + 350 * 0.875, 0.01);
  EXPECT_EQ(ui_content_views_state(*env).animating_scroll_views.size(), 1u);
  ui_scroll_views_animation_tick_at(*env, 11.0);
  EXPECT_FLOAT_EQ(ui_scroll_view_offset(*env, s).y, 450);
  EXPECT_TRUE(ui_content_views_state(*env).animating_scroll_views.empty());
  EXPECT_FALSE(ui_ext_scroll_view(*env, s).decelerating);
}

// Rubber-banding: beyond an edge the content follows at half speed, or stops without bouncing.
TEST_F(ScrollTickTest, RubberBandAndShortContent) {
  GuestAddr s = view("UIScrollView", {{0, 0}, {320, 480}});
  ui_ext_scroll_view(*env, s).content_size = {320, 1000};
  ui_scroll_view_touch_began_at(*env, s, {100, 100}, 1.0);
  EXPECT_FALSE(ui_scroll_view_touch_moved_at(*env, s, {150, 100}, 1.1));  // not wider: no horizontal drag
  EXPECT_TRUE(ui_scroll_view_touch_moved_at(*env, s, {100, 200}, 1.2));
  EXPECT_FLOAT_EQ(ui_scroll_view_offset(*env, s).y, -50);
  ui_scroll_view_touch_ended_at(*env, s, 5.0);
  ui_ext_scroll_view(*env, s).bounces = false;
  ui_scroll_view_set_offset(*env, s, 0, 0);
  ui_scroll_view_touch_began_at(*env, s, {100, 100}, 6.0);
  EXPECT_TRUE(ui_scroll_view_touch_moved_at(*env, s, {100, 200}, 6.1));
  EXPECT_FLOAT_EQ(ui_scroll_view_offset(*env, s).y, 0);
  ui_scroll_view_touch_ended_at(*env, s, 6.2);
  // Short content without bouncing: no axis can scroll.
  ui_ext_scroll_view(*env, s).content_size = {100, 100};
  ui_scroll_view_touch_began_at(*env, s, {100, 100}, 7.0);
  EXPECT_FALSE(ui_scroll_view_touch_moved_at(*env, s, {100, 300}, 7.1));
  ui_scroll_view_touch_ended_at(*env, s, 7.2);
  ui_scroll_views_animation_tick_at(*env, 8.0);  // the first release's deceleration, stopped by a touch
  EXPECT_TRUE(ui_content_views_state(*env).animating_scroll_views.empty());
}

}  // namespace
}  // namespace vh::test

namespace vh::test {
namespace {

TEST(ImageAnimation, FrameIndex) {
  const struct {
    double t, duration;
    uint64_t n;
    int32_t repeat;
    std::optional<uint64_t> frame;
  } cases[] = {
      {0.0, 0, 4, 0, 0},                     // duration 0: 30 images a second
      {1.0 / 30 + 1e-9, 0, 4, 0, 1},
      {3.5 / 30, 0, 4, 0, 3},
      {4.0 / 30 + 1e-9, 0, 4, 0, 0},         // the cycle lasts 4/30 s
      {0.49, 1.0, 2, 2, 0},
      {0.5, 1.0, 2, 2, 1},
      {1.25, 1.0, 2, 2, 0},                  // the second cycle
      {1.99, 1.0, 2, 2, 1},
      {2.0, 1.0, 2, 2, std::nullopt},        // the end of repeat 2
      {-5.0, 1.0, 2, 0, 0},                  // before the start counts as 0
      {1e300, 1.0, 3, 0, UINT64_MAX % 3},    // saturating
      {1.0, 1.0, 0, 0, std::nullopt},        // no images
      {100.05, -1.0, 2, -3, 1},              // negative repeat: for ever
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    const auto& c = cases[i];
    EXPECT_EQ(ui_image_animation_frame(c.t, c.duration, c.n, c.repeat), c.frame) << "case " << i;
  }
}

}  // namespace
}  // namespace vh::test
