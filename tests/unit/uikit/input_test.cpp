// Touch points for each orientation and the repeat arithmetic of local notifications.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "runtime/uikit/notifications.h"
#include "runtime/uikit/touch.h"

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
