/*
 * Does calendar arithmetic on Unix seconds by way of day numbers and a second of the day. An
 * instant is split with floor division, its day is turned into a civil date, and results are
 * rebuilt from day numbers, so month lengths and leap years come from the civil helpers. Apart
 * from the last function, nothing here takes a time zone: days begin at multiples of 86400 of the
 * value passed in. Week results also depend on the caller's rules, the first weekday and the
 * minimum days of week 1. The functions keep no state between calls.
 */
#include "runtime/foundation/calendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/civil.h"
#include "runtime/foundation/timezone_ops.h"

namespace vh {

namespace {

using F = NsDateComponentsState::Field;

constexpr int64_t kDaySeconds = 86400;

// A day number and second of the day as Unix seconds. The product runs in 128 bits, so the
// saturated extremes of the split round once instead of overflowing.
double unix_of(int64_t day, int64_t time_of_day) {
  return double(__int128(day) * kDaySeconds + time_of_day);
}

// A weekday (0 Sunday ... 6 Saturday) counted from the rules' first weekday.
int64_t relative_weekday(int64_t weekday, const CalendarWeekRules& r) {
  // With first weekday 2 (Monday), Monday gives 0 and Sunday gives floor_mod(-1, 7) = 6. The clamp
  // turns an out-of-range rule into the nearest valid one, so 0 acts as Sunday.
  return floor_mod(weekday - (std::clamp<int64_t>(r.first_weekday, 1, 7) - 1), 7);
}
int64_t minimum_days(const CalendarWeekRules& r) { return std::clamp<int64_t>(r.minimum_days, 1, 7); }

// The week of a period (a year or a month) that holds its day at index d (from 0), the first
// day's weekday counted from the first weekday being first_rel: 0 for the days before week 1.
int64_t week_in_period(int64_t d, int64_t first_rel, const CalendarWeekRules& r) {
  // The first, possibly partial, week has 7 - first_rel days and counts as week 1 when that
  // reaches the minimum. If a month starts on Wednesday and weeks on Monday, first_rel is 2 and
  // that week has 5 days. With a minimum of 4, day index 0 is in week 1 and index 5, the next
  // Monday, in week 2; with a minimum of 6 they are in weeks 0 and 1.
  return (d + first_rel) / 7 + (7 - first_rel >= minimum_days(r) ? 1 : 0);
}

// The year is the one the week belongs to, which near 1 January can differ by one from the date's
// own year.
struct WeekOfYear {
  int64_t week, year;
};
// The week of the year with its year: a day before week 1 is in the last week of the year
// before, and a day of the week that starts the next year's week 1 is in that week.
WeekOfYear week_of_year(int64_t day, const CalendarWeekRules& r) {
  int64_t year = civil_from_days(day).year;
  int64_t jan1 = days_from_civil(year, 1, 1);
  int64_t week = week_in_period(day - jan1, relative_weekday(weekday_from_days(jan1), r), r);
  // With Monday first and a minimum of 4, 1 January 2021 is a Friday and gets week 0. Counted from
  // 1 January 2020 it has index 366 and first_rel 2, so it becomes (366 + 2) / 7 + 1 = week 53 of
  // 2020.
  if (week == 0) {
    int64_t prev = days_from_civil(year - 1, 1, 1);
    return {week_in_period(day - prev, relative_weekday(weekday_from_days(prev), r), r), year - 1};
  }
  int64_t next = days_from_civil(year + 1, 1, 1);
  int64_t next_rel = relative_weekday(weekday_from_days(next), r);
  // next - next_rel is the first day of the week that holds the next 1 January. Under the same
  // rules, 1 January 2025 is a Wednesday, so that week starts on 30 December 2024, which is
  // already in week 1 of 2025.
  if (7 - next_rel >= minimum_days(r) && day >= next - next_rel) return {1, year + 1};
  return {week, year};
}

// Unlike week_of_year, this keeps 0 for days before the month's week 1 and does not carry them
// into the month before.
int64_t week_of_month(int64_t day, const CalendarWeekRules& r) {
  CivilDate c = civil_from_days(day);
  int64_t first = days_from_civil(c.year, c.month, 1);
  return week_in_period(day - first, relative_weekday(weekday_from_days(first), r), r);
}

}  // namespace

CalendarInstant calendar_split(double unix_seconds) {
  // Flooring keeps the second of the day within 0 to 86399 before 1970 too: -1 becomes day -1,
  // second 86399. The fraction is lost here, so a caller that needs it must add it back.
  int64_t s = floor_to_int64_saturating(unix_seconds);
  return {floor_div(s, kDaySeconds), floor_mod(s, kDaySeconds)};
}

// Months are brought into 1-12 first, so month 15 is March of the next year and month -10
// February of the previous one; for months -9 to 14 this is the day the plain month formula
// gives.
int64_t calendar_day_number(int64_t year, int64_t month, int64_t day) {
  year += floor_div(month - 1, 12);
  month = floor_mod(month - 1, 12) + 1;
  // The day is added as an offset from the 1st, so it may lie outside the month: day 0 of March is
  // the last day of February.
  return days_from_civil(year, unsigned(month), 1) + (day - 1);
}

MonthShift ns_calendar_add_months(double unix_seconds, int64_t months) {
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  // Months are counted from year 0 with January as 0, so adding and splitting again carries the
  // year in either direction. For 31 January 2024 plus one month, the total 24289 splits into 2024
  // and February, and the day is cut from 31 to 29.
  int64_t total = 12 * c.year + int64_t(c.month - 1) + months;
  int64_t year = floor_div(total, 12);
  auto month = unsigned(floor_mod(total, 12) + 1);
  unsigned day = std::min(c.day, days_in_month(year, month));
  double whole = unix_of(days_from_civil(year, month, day), at.time_of_day);
  // The first value has the fraction of a second that calendar_split dropped; the second is in
  // whole seconds.
  return {whole + (unix_seconds - std::floor(unix_seconds)), whole};
}

NsDateComponentsState calendar_components_of(double unix_seconds, const CalendarWeekRules& rules) {
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  int64_t new_year = days_from_civil(c.year, 1, 1);
  NsDateComponentsState r;
  r.field[F::Year] = c.year;
  r.field[F::Month] = c.month;
  r.field[F::Day] = c.day;
  r.field[F::Hour] = at.time_of_day / 3600;
  r.field[F::Minute] = at.time_of_day / 60 % 60;
  r.field[F::Second] = at.time_of_day % 60;
  r.field[F::Weekday] = weekday_from_days(at.day) + 1;
  r.field[F::Era] = 1;
  // The old week field keeps the last days of December in the year's last week; the days
  // before a year's week 1 are in the last week of the year before. weekOfYear also follows
  // the week into the next year.
  WeekOfYear woy = week_of_year(at.day, rules);
  // With Monday first and a minimum of 4, 30 December 2024 has Week 53 here, while weekOfYear is 1
  // with year 2025.
  int64_t week = week_in_period(at.day - new_year, relative_weekday(weekday_from_days(new_year), rules), rules);
  r.field[F::Week] = week == 0 ? woy.week : week;
  // Counts which occurrence of its weekday the date is within the month: the 15th gives 14 / 7 + 1
  // = 3.
  r.field[F::WeekdayOrdinal] = (c.day - 1) / 7 + 1;
  r.field[F::Quarter] = (c.month - 1) / 3 + 1;
  r.field[F::WeekOfMonth] = week_of_month(at.day, rules);
  r.field[F::WeekOfYear] = woy.week;
  r.field[F::YearForWeekOfYear] = woy.year;
  return r;
}

double calendar_unix_seconds_of(const NsDateComponentsState* components) {
  // Null components act as year 0, month 0, day 0, which calendar_day_number resolves to 30
  // November of year -1.
  if (!components) return unix_of(calendar_day_number(0, 0, 0), 0);
  const NsDateComponentsState& k = *components;
  // Fields without a value default to midnight on 1 January 2001. Time parts are summed as
  // seconds, so hour 25 runs into the next day. Week and weekday fields are not read.
  int64_t day = calendar_day_number(k.value_or(F::Year, 2001), k.value_or(F::Month, 1), k.value_or(F::Day, 1));
  return double(day * kDaySeconds + 3600 * k.value_or(F::Hour, 0) + 60 * k.value_or(F::Minute, 0) +
                k.value_or(F::Second, 0));
}

double calendar_add_components(double unix_seconds, const NsDateComponentsState* components) {
  if (!components) return unix_seconds;
  const NsDateComponentsState& k = *components;
  int64_t months = 12 * k.value_or(F::Year, 0) + k.value_or(F::Month, 0);
  // Months go first because they may shorten the day. 30 January 2023 plus one month and one day
  // becomes 28 February, then 1 March; adding the day first would end on 28 February.
  if (months != 0) unix_seconds = ns_calendar_add_months(unix_seconds, months).seconds;
  int64_t shift = 3600 * k.value_or(F::Hour, 0) + 60 * k.value_or(F::Minute, 0) + k.value_or(F::Second, 0) +
                  kDaySeconds * (7 * k.value_or(F::Week, 0) + k.value_or(F::Day, 0));
  return unix_seconds + double(shift);
}

NsDateComponentsState calendar_difference(uint32_t units, double from_unix, double to_unix) {
  NsDateComponentsState r;
  if (units & (kCalendarUnitYear | kCalendarUnitMonth)) {
    CivilDate a = civil_from_days(calendar_split(from_unix).day);
    CivilDate b = civil_from_days(calendar_split(to_unix).day);
    // This estimate ignores the day and time, so it can be one month too far in either direction;
    // the two checks below pull it back.
    int64_t k = 12 * (b.year - a.year) + (int64_t(b.month) - int64_t(a.month));
    // One month less when the whole months overshoot the end (31 January plus one month is
    // 29 February, not later than 29 February; 10:00 on 31 January is later than 09:00).
    if (k > 0 && ns_calendar_add_months(from_unix, k).seconds > to_unix) k--;
    // The same correction going backwards: from 15 March to 20 February k starts at -1, but 15
    // February is already past the end, so k becomes 0.
    if (k < 0 && ns_calendar_add_months(from_unix, k).seconds < to_unix) k++;
    // With k = 14, years and months together give 1 and 2. With years alone, k is cut to 12 and
    // the other two months stay in the rest for the smaller units. Division truncates toward zero,
    // so both parts of a negative span are negative or zero.
    if (units & kCalendarUnitYear) {
      r.field[F::Year] = k / 12;
      if (units & kCalendarUnitMonth)
        r.field[F::Month] = k - 12 * r.field[F::Year];
      else
        k = 12 * r.field[F::Year];
    } else {
      r.field[F::Month] = k;
    }
    // Moves the start forward by the months already counted, so they are not counted again as days
    // or seconds.
    from_unix = ns_calendar_add_months(from_unix, k).seconds;
  }
  int64_t rest = trunc_to_int64_saturating(to_unix - from_unix);
  // Each flagged unit takes its whole count out of the rest; an absent unit leaves its share to
  // the next smaller flagged one.
  constexpr struct {
    uint32_t unit;
    F field;
    int64_t seconds;
  } kSteps[] = {{kCalendarUnitWeek, F::Week, 7 * kDaySeconds},
                {kCalendarUnitDay, F::Day, kDaySeconds},
                {kCalendarUnitHour, F::Hour, 3600},
                {kCalendarUnitMinute, F::Minute, 60},
                {kCalendarUnitSecond, F::Second, 1}};
  // The table must run from the largest unit to the smallest. A rest of 90061 seconds gives 1 day,
  // 1 hour, 1 minute and 1 second when those units are flagged, but 25 hours and 61 seconds with
  // hours and seconds alone.
  for (const auto& step : kSteps) {
    if (!(units & step.unit)) continue;
    r.field[step.field] = rest / step.seconds;
    rest %= step.seconds;
  }
  if (units & kCalendarUnitEra) r.field[F::Era] = 1;
  return r;
}

std::optional<CalendarRange> calendar_range_of_unit(uint32_t smaller, uint32_t larger, double unix_seconds,
                                                    const CalendarWeekRules& rules) {
  // A range is its first value and its length, so hours in a day are {0, 24}. The pair must match
  // exactly; one that is not listed gives nullopt.
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  int64_t month_days = days_in_month(c.year, c.month);
  int64_t first = days_from_civil(c.year, c.month, 1), last = first + month_days - 1;
  int64_t year_days = days_from_civil(c.year + 1, 1, 1) - days_from_civil(c.year, 1, 1);
  auto pair = [&](uint32_t s, uint32_t l) { return smaller == s && larger == l; };
  if (pair(kCalendarUnitDay, kCalendarUnitMonth)) return CalendarRange{1, month_days};
  if (pair(kCalendarUnitDay, kCalendarUnitYear)) return CalendarRange{1, year_days};
  if (pair(kCalendarUnitMonth, kCalendarUnitYear)) return CalendarRange{1, 12};
  // Integer division finds the quarter's first month: August gives 7 / 3 * 3 + 1 = 7, so months 7
  // to 9.
  if (pair(kCalendarUnitMonth, kCalendarUnitQuarter)) return CalendarRange{int64_t(c.month - 1) / 3 * 3 + 1, 3};
  if (pair(kCalendarUnitQuarter, kCalendarUnitYear)) return CalendarRange{1, 4};
  if (pair(kCalendarUnitHour, kCalendarUnitDay)) return CalendarRange{0, 24};
  if (pair(kCalendarUnitMinute, kCalendarUnitHour)) return CalendarRange{0, 60};
  if (pair(kCalendarUnitSecond, kCalendarUnitMinute)) return CalendarRange{0, 60};
  if (pair(kCalendarUnitWeekday, kCalendarUnitWeek) || pair(kCalendarUnitWeekday, kCalendarUnitWeekOfMonth) ||
      pair(kCalendarUnitWeekday, kCalendarUnitWeekOfYear))
    return CalendarRange{1, 7};
  // Rounds up to whole sevens: 28 days give 4 and 29 give 5.
  if (pair(kCalendarUnitWeekdayOrdinal, kCalendarUnitMonth)) return CalendarRange{1, (month_days + 6) / 7};
  if (pair(kCalendarUnitWeekOfMonth, kCalendarUnitMonth)) {
    // The range can start at 0. With Monday first and a minimum of 4, January 2021 runs from week
    // 0 to week 4, so {0, 5}.
    int64_t a = week_of_month(first, rules), b = week_of_month(last, rules);
    return CalendarRange{a, b - a + 1};
  }
  if (pair(kCalendarUnitWeek, kCalendarUnitMonth) || pair(kCalendarUnitWeekOfYear, kCalendarUnitMonth)) {
    // Weeks of the year that the month's days fall in; a December running into next year's
    // week 1 counts on from its last week.
    int64_t a = week_of_year(first, rules).week, b = week_of_year(last, rules).week;
    // The first week number exceeds the last when the month crosses a week-year boundary. January
    // 2021 has 53 and 4 and is counted from 1, giving {1, 4}. December 2024 has 48 and 1; a week
    // before its end is week 52, so b becomes 53 and the range {48, 6}.
    if (a > b) {
      if (c.month == 1) a = 1;
      else b = week_of_year(last - 7, rules).week + 1;
    }
    return CalendarRange{a, b - a + 1};
  }
  if (pair(kCalendarUnitWeek, kCalendarUnitYear) || pair(kCalendarUnitWeekOfYear, kCalendarUnitYear) ||
      pair(kCalendarUnitWeekOfYear, kCalendarUnitYearForWeekOfYear)) {
    int64_t dec28 = days_from_civil(c.year, 12, 28);
    int64_t most = 0;
    for (int64_t d = dec28; d < dec28 + 4; d++) {
      WeekOfYear w = week_of_year(d, rules);
      if (w.year == c.year) most = std::max(most, w.week);
    }
    return CalendarRange{1, most};
  }
  return std::nullopt;
}

std::optional<CalendarRange> calendar_limit_range_of_unit(uint32_t unit, bool maximum) {
  // With maximum set, the range is the widest a unit can have; otherwise it is the shortest, such
  // as 28 days for February.
  switch (unit) {
    case kCalendarUnitEra: return CalendarRange{0, 2};
    case kCalendarUnitYear: return CalendarRange{1, maximum ? 144683 : 140742};
    case kCalendarUnitYearForWeekOfYear: return CalendarRange{1, maximum ? 144683 : 140742};
    case kCalendarUnitMonth: return CalendarRange{1, 12};
    case kCalendarUnitQuarter: return CalendarRange{1, 4};
    case kCalendarUnitDay: return CalendarRange{1, maximum ? 31 : 28};
    case kCalendarUnitHour: return CalendarRange{0, 24};
    case kCalendarUnitMinute: return CalendarRange{0, 60};
    case kCalendarUnitSecond: return CalendarRange{0, 60};
    case kCalendarUnitWeekday: return CalendarRange{1, 7};
    case kCalendarUnitWeekdayOrdinal: return CalendarRange{1, maximum ? 5 : 4};
    case kCalendarUnitWeek: case kCalendarUnitWeekOfYear: return CalendarRange{1, maximum ? 53 : 52};
    case kCalendarUnitWeekOfMonth: return CalendarRange{maximum ? 0 : 1, maximum ? 7 : 4};
    default: return std::nullopt;
  }
}

std::optional<int64_t> calendar_ordinality(uint32_t smaller, uint32_t larger, double unix_seconds,
                                           const CalendarWeekRules& rules) {
  // Ordinals count from 1, even for units whose components start at 0: at 00:30 the hour of the
  // day is 1 and the minute of the hour is 31.
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  int64_t jan1 = days_from_civil(c.year, 1, 1), first = days_from_civil(c.year, c.month, 1);
  int64_t weekday_rel = relative_weekday(weekday_from_days(at.day), rules);
  // Weeks for ordinality count from the period's first (partial) week, whatever its length.
  auto week_ordinal = [&](int64_t period_first) {
    // The minimum days are not consulted. With Monday first, 1 January 2021 is (0 + 4) / 7 + 1 =
    // week 1, although week_of_year puts it in week 53 of 2020 with a minimum of 4.
    return (at.day - period_first + relative_weekday(weekday_from_days(period_first), rules)) / 7 + 1;
  };
  auto pair = [&](uint32_t s, uint32_t l) { return smaller == s && larger == l; };
  if (pair(kCalendarUnitDay, kCalendarUnitMonth)) return int64_t(c.day);
  if (pair(kCalendarUnitDay, kCalendarUnitYear)) return at.day - jan1 + 1;
  if (pair(kCalendarUnitDay, kCalendarUnitWeek) || pair(kCalendarUnitWeekday, kCalendarUnitWeek) ||
      pair(kCalendarUnitDay, kCalendarUnitWeekOfMonth) || pair(kCalendarUnitDay, kCalendarUnitWeekOfYear) ||
      pair(kCalendarUnitWeekday, kCalendarUnitWeekOfMonth) || pair(kCalendarUnitWeekday, kCalendarUnitWeekOfYear))
    return weekday_rel + 1;
  if (pair(kCalendarUnitDay, kCalendarUnitEra)) return at.day - days_from_civil(1, 1, 1) + 1;
  if (pair(kCalendarUnitWeekdayOrdinal, kCalendarUnitMonth) || pair(kCalendarUnitWeekday, kCalendarUnitMonth))
    return int64_t(c.day - 1) / 7 + 1;
  if (pair(kCalendarUnitMonth, kCalendarUnitYear)) return int64_t(c.month);
  if (pair(kCalendarUnitMonth, kCalendarUnitQuarter)) return int64_t(c.month - 1) % 3 + 1;
  if (pair(kCalendarUnitQuarter, kCalendarUnitYear)) return int64_t(c.month - 1) / 3 + 1;
  if (pair(kCalendarUnitYear, kCalendarUnitEra)) return c.year;
  if (pair(kCalendarUnitHour, kCalendarUnitDay)) return at.time_of_day / 3600 + 1;
  if (pair(kCalendarUnitMinute, kCalendarUnitHour)) return at.time_of_day / 60 % 60 + 1;
  if (pair(kCalendarUnitMinute, kCalendarUnitDay)) return at.time_of_day / 60 + 1;
  if (pair(kCalendarUnitSecond, kCalendarUnitMinute)) return at.time_of_day % 60 + 1;
  if (pair(kCalendarUnitSecond, kCalendarUnitHour)) return at.time_of_day % 3600 + 1;
  if (pair(kCalendarUnitSecond, kCalendarUnitDay)) return at.time_of_day + 1;
  // Whole days since the 1st count 24 hours each: 03:00 on the 2nd is 24 + 3 + 1 = 28.
  if (pair(kCalendarUnitHour, kCalendarUnitMonth)) return (at.day - first) * 24 + at.time_of_day / 3600 + 1;
  if (pair(kCalendarUnitWeek, kCalendarUnitMonth) || pair(kCalendarUnitWeekOfMonth, kCalendarUnitMonth))
    return week_ordinal(first);
  if (pair(kCalendarUnitWeek, kCalendarUnitYear) || pair(kCalendarUnitWeekOfYear, kCalendarUnitYear))
    return week_ordinal(jan1);
  return std::nullopt;
}

std::optional<std::pair<double, double>> calendar_unit_span(uint32_t unit, double unix_seconds,
                                                            const CalendarWeekRules& rules) {
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  // Turns a first day and an exclusive end day into the span's start in Unix seconds and its
  // length in seconds.
  auto days = [&](int64_t from, int64_t to) {
    return std::pair{unix_of(from, 0), double((to - from) * kDaySeconds)};
  };
  switch (unit) {
    case kCalendarUnitEra: {
      // The era from year 1 has a start but no end; for earlier years both bounds are infinite.
      if (c.year >= 1) return std::pair{unix_of(days_from_civil(1, 1, 1), 0), INFINITY};
      return std::pair{-INFINITY, INFINITY};
    }
    case kCalendarUnitYear: return days(days_from_civil(c.year, 1, 1), days_from_civil(c.year + 1, 1, 1));
    case kCalendarUnitQuarter: {
      unsigned q = (c.month - 1) / 3 * 3 + 1;
      int64_t from = days_from_civil(c.year, q, 1);
      // The end month can be 13, which calendar_day_number carries into the next year: November
      // gives q = 10 and an end on 1 January.
      return days(from, calendar_day_number(c.year, int64_t(q) + 3, 1));
    }
    case kCalendarUnitMonth:
      return days(days_from_civil(c.year, c.month, 1), calendar_day_number(c.year, int64_t(c.month) + 1, 1));
    case kCalendarUnitWeek: case kCalendarUnitWeekOfMonth: case kCalendarUnitWeekOfYear: {
      // Steps back to the nearest first weekday, so a week may start in the previous month or
      // year. The minimum days affect numbering, not these bounds.
      int64_t from = at.day - relative_weekday(weekday_from_days(at.day), rules);
      return days(from, from + 7);
    }
    case kCalendarUnitDay: case kCalendarUnitWeekday: return days(at.day, at.day + 1);
    // The second of the day is never negative, so integer division rounds down to the hour's
    // start: 5000 becomes 3600.
    case kCalendarUnitHour: return std::pair{unix_of(at.day, at.time_of_day / 3600 * 3600), 3600.0};
    case kCalendarUnitMinute: return std::pair{unix_of(at.day, at.time_of_day / 60 * 60), 60.0};
    case kCalendarUnitSecond: return std::pair{unix_of(at.day, at.time_of_day), 1.0};
    default: return std::nullopt;
  }
}

int32_t ns_time_zone_seconds_from_gmt(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  // The reference seconds are moved to the Unix epoch to find the day. For a named zone, a day
  // count that does not fit in 32 bits gives offset 0 without asking the database; other kinds of
  // zone skip this check.
  if (zone.kind == kTimeZoneNamed) {
    int64_t day = calendar_split(reference_seconds + double(kReferenceDateUnixSeconds)).day;
    int64_t ordinal = day + 719163;  // 1 January of year 1 is day 1 of this count
    if (ordinal < std::numeric_limits<int32_t>::min() || ordinal > std::numeric_limits<int32_t>::max()) return 0;
  }
  return ns_time_zone_offset_at(db, zone, reference_seconds);
}

}  // namespace vh
