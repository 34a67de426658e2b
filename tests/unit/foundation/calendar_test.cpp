// The calendar arithmetic behind NSCalendar and NSDateComponents: instants split before 1970 and
// before year 1, month arithmetic at month ends and leap years, the filled components with their
// weekdays and week numbers, dates from components (with the whole-year month normalisation),
// additions and differences with their unit flags, and the time-zone offset with its zeros.
#include "runtime/foundation/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "common/civil.h"
#include "runtime/foundation/timezone_db.h"
#include "runtime/foundation/timezone_ops.h"

namespace vh {
namespace {

using F = NsDateComponentsState::Field;
// An expected U means the field was left undefined, which is not the same as 0.
constexpr int64_t U = kDateComponentUndefined;

double unix_at(int64_t y, unsigned m, unsigned d, int64_t h = 0, int64_t mi = 0, double s = 0) {
  return double(days_from_civil(y, m, d) * 86400 + h * 3600 + mi * 60) + s;
}

NsDateComponentsState fields(std::initializer_list<std::pair<F, int64_t>> set) {
  NsDateComponentsState c;
  for (auto [f, v] : set) c.field[f] = v;
  return c;
}

// Seconds round down, not towards zero: -0.5 becomes -1, which is day -1 at 86399. Values beyond
// int64_t are held at its limits and NaN counts as 0. The lowest limit needs floor_div and
// floor_mod in its expectation, because / and % would leave a negative time of day.
TEST(Calendar, SplitFloorsWholeSecondsAndSaturates) {
  struct Case {
    double seconds;
    int64_t day, time_of_day;
  } cases[] = {
      {-1, -1, 86399},
      {-0.5, -1, 86399},
      {86399.9, 0, 86399},
      {std::nan(""), 0, 0},
      {1e300, std::numeric_limits<int64_t>::max() / 86400, std::numeric_limits<int64_t>::max() % 86400},
      {-1e300, floor_div(std::numeric_limits<int64_t>::min(), 86400),
       floor_mod(std::numeric_limits<int64_t>::min(), 86400)},
  };
  for (const Case& c : cases) {
    CalendarInstant at = calendar_split(c.seconds);
    EXPECT_EQ(at.day, c.day) << c.seconds;
    EXPECT_EQ(at.time_of_day, c.time_of_day) << c.seconds;
  }
}

// The day is cut back to the length of the target month: 31 January 2012 plus 1 gives 29 February,
// and that plus 12 gives 28 February 2013. Months count across years, so January 2012 minus 13 is
// 2012 * 12 + 0 - 13 = 24131 = 2010 * 12 + 11, December 2010.
TEST(Calendar, AddMonthsClampsTheDayAndKeepsTheFraction) {
  struct Case {
    double from;
    int64_t months;
    double to;
  } cases[] = {
      {unix_at(2012, 1, 31, 12, 34, 56.25), 1, unix_at(2012, 2, 29, 12, 34, 56.25)},
      {unix_at(2013, 1, 31), 1, unix_at(2013, 2, 28)},
      {unix_at(2012, 3, 31), -1, unix_at(2012, 2, 29)},
      {unix_at(2012, 2, 29), 12, unix_at(2013, 2, 28)},
      {unix_at(2012, 12, 31), 1, unix_at(2013, 1, 31)},
      {unix_at(2012, 1, 15), -13, unix_at(2010, 12, 15)},
      {unix_at(1, 1, 1), -1, unix_at(0, 12, 1)},
      {unix_at(2000, 5, 31, 23, 59, 59.5), 0, unix_at(2000, 5, 31, 23, 59, 59.5)},
  };
  for (const Case& c : cases) {
    MonthShift r = ns_calendar_add_months(c.from, c.months);
    EXPECT_EQ(r.seconds, c.to) << c.from << " + " << c.months;
    EXPECT_EQ(r.whole, std::floor(c.to)) << c.from << " + " << c.months;
  }
  // The extremes of the split neither overflow nor lose the instant to a wrap.
  EXPECT_GT(ns_calendar_add_months(1e300, 1).whole, 9e18);
  // int64_t ends near 9.22e18 on both sides, so 9e18 leaves room for the moved month, while a
  // wrapped sum would change sign and fail.
  EXPECT_LT(ns_calendar_add_months(-1e300, -1).whole, -9e18);
}

// Weekdays run from 1 for Sunday to 7 for Saturday. Week 1 holds 1 January and later weeks start
// on Sunday: 2013 began on a Tuesday, two days after a Sunday, so 6 January is in week (5 + 2) / 7
// + 1 = 2. The ordinal ignores the week's start and is (day - 1) / 7 + 1, hence 1 for that same
// day.
TEST(Calendar, ComponentsFillEveryField) {
  struct Case {
    double seconds;
    int64_t year, month, day, hour, minute, second, weekday, week, ordinal;
  } cases[] = {
      {-1, 1969, 12, 31, 23, 59, 59, 4, 53, 5},
      {unix_at(1970, 1, 1), 1970, 1, 1, 0, 0, 0, 5, 1, 1},
      {-719162.0 * 86400, 1, 1, 1, 0, 0, 0, 2, 1, 1},               // 0001-01-01, a Monday
      {(-719162.0 - 366) * 86400, 0, 1, 1, 0, 0, 0, 7, 1, 1},       // year 0 is a leap year
      {(-719162.0 - 366 + 59) * 86400, 0, 2, 29, 0, 0, 0, 3, 10, 5},
      {unix_at(2013, 1, 5), 2013, 1, 5, 0, 0, 0, 7, 1, 1},          // Saturday: still week 1
      {unix_at(2013, 1, 6), 2013, 1, 6, 0, 0, 0, 1, 2, 1},          // Sunday starts week 2
      {unix_at(2012, 1, 1), 2012, 1, 1, 0, 0, 0, 1, 1, 1},          // 1 January on a Sunday
      {unix_at(2012, 1, 8), 2012, 1, 8, 0, 0, 0, 1, 2, 2},
      {unix_at(2024, 12, 31, 13, 14, 15.75), 2024, 12, 31, 13, 14, 15, 3, 53, 5},
      {unix_at(2012, 2, 29), 2012, 2, 29, 0, 0, 0, 4, 9, 5},
      {unix_at(-5, 6, 1), -5, 6, 1, 0, 0, 0, 5, 22, 1},
      {std::nan(""), 1970, 1, 1, 0, 0, 0, 5, 1, 1},
  };
  for (const Case& c : cases) {
    NsDateComponentsState k = calendar_components_of(c.seconds);
    int64_t got[] = {k.get(F::Year), k.get(F::Month), k.get(F::Day), k.get(F::Hour), k.get(F::Minute),
                     k.get(F::Second), k.get(F::Weekday), k.get(F::Week), k.get(F::WeekdayOrdinal), k.get(F::Era)};
    int64_t want[] = {c.year, c.month, c.day, c.hour, c.minute, c.second, c.weekday, c.week, c.ordinal, 1};
    for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << c.seconds << " field " << i;
  }
}

// Fields left out read as 2001-01-01 00:00:00. Months are brought into 1 to 12 by whole years
// before the day is counted: month 14 of 2012 is February 2013, whose day 29 runs over to 1 March.
// Smaller units carry too: 25:00 less a minute plus 61 seconds is 01:00:01 the next day.
TEST(Calendar, DateFromComponentsDefaultsAndNormalisesMonths) {
  struct Case {
    NsDateComponentsState components;
    double seconds;
  } cases[] = {
      {fields({{F::Year, 2012}}), unix_at(2012, 1, 1)},
      {NsDateComponentsState{}, unix_at(2001, 1, 1)},
      {fields({{F::Year, 2012}, {F::Month, 3}, {F::Day, 0}}), unix_at(2012, 2, 29)},
      {fields({{F::Year, 2012}, {F::Month, 13}}), unix_at(2013, 1, 1)},
      {fields({{F::Year, 2012}, {F::Month, 14}, {F::Day, 29}}), unix_at(2013, 3, 1)},
      {fields({{F::Year, 2012}, {F::Month, 15}}), unix_at(2013, 3, 1)},
      {fields({{F::Year, 2012}, {F::Month, 0}}), unix_at(2011, 12, 1)},
      {fields({{F::Year, 2012}, {F::Month, -9}}), unix_at(2011, 3, 1)},
      {fields({{F::Year, 2012}, {F::Month, -10}}), unix_at(2011, 2, 1)},
      {fields({{F::Year, 2012}, {F::Month, -23}}), unix_at(2010, 1, 1)},
      {fields({{F::Year, 2012}, {F::Day, 400}}), unix_at(2013, 2, 3)},
      {fields({{F::Hour, 25}, {F::Minute, -1}, {F::Second, 61}}), unix_at(2001, 1, 2, 1, 0, 1)},
      // Era, weekday, week and weekdayOrdinal play no part.
      {fields({{F::Year, 2012}, {F::Era, 0}, {F::Weekday, 3}, {F::Week, 9}, {F::WeekdayOrdinal, 2}}),
       unix_at(2012, 1, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_unix_seconds_of(&c.components), c.seconds) << c.seconds;
  // An argument without components is year 0, month 0, day 0: 30 November of year -1.
  EXPECT_EQ(calendar_unix_seconds_of(nullptr), unix_at(-1, 11, 30));
  // The extreme 32-bit words in every field stay within 64-bit arithmetic.
  for (int64_t v : {int64_t(std::numeric_limits<int32_t>::min()), int64_t(std::numeric_limits<int32_t>::max() - 1)}) {
    NsDateComponentsState extreme = fields({{F::Year, v}, {F::Month, v}, {F::Day, v}, {F::Hour, v}, {F::Minute, v},
                                            {F::Second, v}, {F::Week, v}});
    EXPECT_TRUE(std::isfinite(calendar_unix_seconds_of(&extreme))) << v;
    // The base lies beyond int64_t on either side, so for each v one of these two calls pushes
    // further out and the other back in.
    EXPECT_TRUE(std::isfinite(calendar_add_components(1e300, &extreme))) << v;
    EXPECT_TRUE(std::isfinite(calendar_add_components(-1e300, &extreme))) << v;
  }
}

// Months move first, with the day clamped, and days and smaller units follow: 31 January plus a
// month is 29 February, and less a day 28 February. Taking the day first would end on 29 February.
// Undefined fields add nothing, and neither do era, weekday and weekdayOrdinal when set.
TEST(Calendar, AddingComponentsMovesMonthsFirst) {
  double jan31 = unix_at(2012, 1, 31, 10, 0, 0.5);
  struct Case {
    NsDateComponentsState components;
    double seconds;
  } cases[] = {
      {fields({{F::Month, 1}, {F::Day, -1}}), unix_at(2012, 2, 28, 10, 0, 0.5)},
      {fields({{F::Year, 1}, {F::Month, -12}, {F::Hour, 1}}), unix_at(2012, 1, 31, 11, 0, 0.5)},
      {fields({{F::Year, 1}, {F::Month, 1}}), unix_at(2013, 2, 28, 10, 0, 0.5)},
      {fields({{F::Week, 1}, {F::Day, 1}, {F::Minute, 1}, {F::Second, 1}}), unix_at(2012, 2, 8, 10, 1, 1.5)},
      {fields({{F::Era, 5}, {F::Weekday, 3}, {F::WeekdayOrdinal, 2}}), jan31},
      {NsDateComponentsState{}, jan31},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_add_components(jan31, &c.components), c.seconds) << c.seconds;
  EXPECT_EQ(calendar_add_components(jan31, nullptr), jan31);
}

// Flagged units are taken from the largest down, each as often as fits without passing the end.
// From 31 January 10:00 to 29 February 09:00 a whole month would land an hour too far, so the
// result is 0 months, 28 days and 23 hours. An unflagged unit leaves its share to smaller ones (24
// months without years), and a remainder below the smallest flagged unit is dropped.
TEST(Calendar, DifferenceTakesOnlyTheFlaggedUnits) {
  constexpr uint32_t Y = kCalendarUnitYear, M = kCalendarUnitMonth, D = kCalendarUnitDay, H = kCalendarUnitHour,
                     MI = kCalendarUnitMinute, S = kCalendarUnitSecond, W = kCalendarUnitWeek, E = kCalendarUnitEra;
  struct Case {
    uint32_t units;
    double from, to;
    // year, month, day, hour, minute, second, era, week
    int64_t want[8];
  } cases[] = {
      {Y | M, unix_at(2012, 1, 31), unix_at(2012, 2, 29), {0, 1, U, U, U, U, U, U}},
      {Y | M | D | H, unix_at(2012, 1, 31, 10), unix_at(2012, 2, 29, 9), {0, 0, 28, 23, U, U, U, U}},
      {M | D | H, unix_at(2012, 2, 29, 9), unix_at(2012, 1, 31, 10), {U, 0, -28, -23, U, U, U, U}},
      {D, 0, 36 * 3600, {U, U, 1, U, U, U, U, U}},
      {D | S, 0, 36 * 3600, {U, U, 1, U, U, 43200, U, U}},
      {H | MI, 0, 90 * 60 + 59.9, {U, U, U, 1, 30, U, U, U}},
      {Y | D, unix_at(2012, 1, 15), unix_at(2013, 2, 20), {1, U, 36, U, U, U, U, U}},
      {Y | M, unix_at(2012, 1, 15), unix_at(2014, 2, 20), {2, 1, U, U, U, U, U, U}},
      {M, unix_at(2012, 1, 15), unix_at(2014, 2, 14), {U, 24, U, U, U, U, U, U}},
      {Y | M, unix_at(2014, 2, 20), unix_at(2012, 1, 15), {-2, -1, U, U, U, U, U, U}},
      {W | D, 0, 15 * 86400, {U, U, 1, U, U, U, U, 2}},
      {E | 0x400, 0, 1, {U, U, U, U, U, U, 1, U}},
      {S, 0, std::nan(""), {U, U, U, U, U, 0, U, U}},
      {S, -1e300, 1e300, {U, U, U, U, U, std::numeric_limits<int64_t>::max(), U, U}},
  };
  for (const Case& c : cases) {
    // The ends saturate as in calendar_split: NaN counts as 0, and the span from -1e300 to 1e300
    // is held at the largest int64_t.
    NsDateComponentsState k = calendar_difference(c.units, c.from, c.to);
    F order[] = {F::Year, F::Month, F::Day, F::Hour, F::Minute, F::Second, F::Era, F::Week};
    for (size_t i = 0; i < std::size(order); ++i)
      EXPECT_EQ(k.get(order[i]), c.want[i]) << "units " << c.units << " from " << c.from << " field " << i;
    EXPECT_EQ(k.get(F::Weekday), U);
    EXPECT_EQ(k.get(F::WeekdayOrdinal), U);
  }
}

TEST(Calendar, TimeZoneOffsetsAndTheirZeros) {
  TimeZoneDatabase db;
  NsTimeZoneState fixed{"GMT+0530", kTimeZoneFixed, 0, 19800};
  // A fixed zone answers its own offset, 5 * 3600 + 30 * 60 = 19800, whatever the instant. This
  // check comes before the skip below, so it also runs on hosts that lack the named zone.
  for (double at : {0.0, -1e300, 1e300, std::nan("")}) EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, fixed, at), 19800);
  auto zone = db.find("America/New_York");
  if (!zone) GTEST_SKIP() << "the host has no America/New_York zone";
  NsTimeZoneState named{"America/New_York", kTimeZoneNamed, *zone, 0};
  double ref = double(kReferenceDateUnixSeconds);
  // The function counts from the 2001 reference date, so the Unix value is shifted by ref. New
  // York is 5 hours behind in January and 4 in July, with daylight saving.
  EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, named, unix_at(2013, 1, 15, 12) - ref), -18000);
  EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, named, unix_at(2013, 7, 15, 12) - ref), -14400);
  // For instants this far out a named zone answers 0 rather than carrying on its usual offset.
  EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, named, unix_at(262143, 1, 1) - ref), 0);
  EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, named, 1e300), 0);
  EXPECT_EQ(ns_time_zone_seconds_from_gmt(db, named, -1e300), 0);
}

}  // namespace
}  // namespace vh
