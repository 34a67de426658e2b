// The still phone's gravity by interface orientation, the push schedule of the motion sensors and
// the great-circle distance.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "runtime/offline/devices/devices.h"
#include "runtime/uikit/accelerometer.h"

namespace vh {
namespace {

TEST(DevicesRules, GravityFollowsTheInterfaceOrientation) {
  struct Case {
    uint32_t orientation;
    double x, y, z;
  } cases[] = {{1, 0, -1, 0}, {2, 0, 1, 0}, {3, -1, 0, 0}, {4, 1, 0, 0},
               {5, 0, 0, -1}, {6, 0, 0, 1}, {7, 0, -1, 0}, {0, 0, -1, 0}};
  for (const Case& c : cases) {
    UiGravity v = ui_accelerometer_gravity(c.orientation);
    EXPECT_EQ(v.x, c.x) << c.orientation;
    EXPECT_EQ(v.y, c.y) << c.orientation;
    EXPECT_EQ(v.z, c.z) << c.orientation;
  }
}

TEST(DevicesRules, NextDueIsTheFlooredIntervalAfterNow) {
  EXPECT_DOUBLE_EQ(cm_next_due(0, 10.0), 10.01);
  EXPECT_DOUBLE_EQ(cm_next_due(0.005, 10.0), 10.01);
  EXPECT_DOUBLE_EQ(cm_next_due(-3, 10.0), 10.01);
  EXPECT_DOUBLE_EQ(cm_next_due(std::numeric_limits<double>::quiet_NaN(), 10.0), 10.01);
  EXPECT_DOUBLE_EQ(cm_next_due(0.5, 10.0), 10.5);
}

TEST(DevicesRules, HaversineOnTheEarthSphere) {
  const double degree = 6371000.0 * M_PI / 180.0;
  EXPECT_NEAR(cl_distance_metres(0, 0, 0, 1), degree, 1e-6);
  EXPECT_NEAR(cl_distance_metres(0, 1, 0, 0), degree, 1e-6);
  EXPECT_NEAR(cl_distance_metres(0, 0, 0, 180), 6371000.0 * M_PI, 1e-6);
  EXPECT_EQ(cl_distance_metres(12, 34, 12, 34), 0.0);
}

}  // namespace
}  // namespace vh
