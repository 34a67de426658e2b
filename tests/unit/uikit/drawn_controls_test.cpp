// The switch's reading of its archived state and the spinners' per-frame display requests.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "common/archive_read.h"
#include "runtime/uikit/activity.h"
#include "runtime/uikit/switch.h"
#include "uikit_fixture.h"

namespace vh::test {
namespace {

TEST(SwitchArchive, EveryKindOfValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::optional<ArchiveValue> value;
    bool on;
  } cases[] = {
      {std::nullopt, false},
      {ArchiveValue::of_integer(0), false},
      {ArchiveValue::of_integer(2), true},
      {ArchiveValue::of_integer(-1), true},
      {ArchiveValue::of_bool(true), true},
      {ArchiveValue::of_bool(false), false},
      {ArchiveValue::of_real(0.5), false},
      {ArchiveValue::of_real(-0.999), false},
      {ArchiveValue::of_real(1.0), true},
      {ArchiveValue::of_real(-1.0), true},
      {ArchiveValue::of_real(1e300), true},
      {ArchiveValue::of_real(-inf), true},
      {ArchiveValue::of_real(std::nan("")), false},
      {ArchiveValue::of_string("1"), false},
      {ArchiveValue::nil(), false},
  };
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(ui_switch_on_from_archive(cases[i].value), cases[i].on) << "case " << i;
}

using SpinnerTest = UiKitFixture;

TEST_F(SpinnerTest, NibStateAndMarkDirty) {
  GuestAddr stopped = view("UIActivityIndicatorView", {{0, 0}, {20, 20}});
  GuestAddr spinning = view("UIActivityIndicatorView", {{0, 0}, {20, 20}});
  GuestAddr shown = view("UIActivityIndicatorView", {{0, 0}, {20, 20}});
  ui_activity_indicator_state(*env, stopped, 1, false, true);
  ui_activity_indicator_state(*env, spinning, 7, true, true);
  ui_activity_indicator_state(*env, shown, 2, false, false);
  EXPECT_TRUE(ui_view_state(*env, stopped).hidden);
  EXPECT_FALSE(ui_view_state(*env, spinning).hidden);
  EXPECT_FALSE(ui_view_state(*env, shown).hidden);
  EXPECT_FALSE(ui_activity_indicator_hides_when_stopped(*env, shown));
  for (GuestAddr v : {stopped, spinning, shown}) ui_view_state(*env, v).needs_display = false;
  ui_activity_indicators_mark_dirty(*env);
  for (GuestAddr v : {stopped, spinning, shown}) EXPECT_TRUE(ui_view_state(*env, v).needs_display);
}

}  // namespace
}  // namespace vh::test
