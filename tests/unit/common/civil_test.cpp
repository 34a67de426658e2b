#include "common/civil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vh {
namespace {

TEST(Civil, KnownDays) {
  struct Case {
    int64_t days, year;
    unsigned month, day, weekday;
  } cases[] = {
      {0, 1970, 1, 1, 4},          {-1, 1969, 12, 31, 3},      {11323, 2001, 1, 1, 1},
      {-719468, 0, 3, 1, 3},       {-719469, 0, 2, 29, 2},     {11016, 2000, 2, 29, 2},
      {-1112, 1966, 12, 16, 5},    {2932896, 9999, 12, 31, 5}, {-96465292, -262143, 1, 1, 4},
  };
  for (const Case& c : cases) {
    CivilDate d = civil_from_days(c.days);
    EXPECT_EQ(d.year, c.year) << c.days;
    EXPECT_EQ(d.month, c.month) << c.days;
    EXPECT_EQ(d.day, c.day) << c.days;
    EXPECT_EQ(weekday_from_days(c.days), c.weekday) << c.days;
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days);
  }
}

TEST(Civil, RoundTripsAtTheEndsOfThe64BitRange) {
  constexpr int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
  for (int64_t days : {lo, lo + 1, lo + 146097, hi - 146097, hi - 1, hi}) {
    CivilDate d = civil_from_days(days);
    EXPECT_GE(d.month, 1u);
    EXPECT_LE(d.month, 12u);
    EXPECT_GE(d.day, 1u);
    EXPECT_LE(d.day, days_in_month(d.year, d.month));
    EXPECT_EQ(days_from_civil(d.year, d.month, d.day), days) << days;
    EXPECT_LT(weekday_from_days(days), 7u);
  }
  // Consecutive days at the top end stay consecutive.
  CivilDate a = civil_from_days(hi - 1), b = civil_from_days(hi);
  EXPECT_TRUE(b.day == a.day + 1 || b.day == 1);
}

TEST(Civil, FloorsDoublesSaturating) {
  EXPECT_EQ(floor_to_int64_saturating(std::nan("")), 0);
  EXPECT_EQ(floor_to_int64_saturating(-0.5), -1);
  EXPECT_EQ(floor_to_int64_saturating(2.999), 2);
  EXPECT_EQ(floor_to_int64_saturating(1e300), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(floor_to_int64_saturating(-1e300), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(floor_to_int64_saturating(9223372036854775808.0), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(floor_to_int64_saturating(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(floor_div(-1, 86400), -1);
  EXPECT_EQ(floor_mod(-1, 86400), 86399);
  EXPECT_EQ(floor_mod(INT64_MIN, 86400), 86400 + INT64_MIN % 86400);
}

}  // namespace
}  // namespace vh
