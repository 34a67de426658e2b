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

}  // namespace

CalendarInstant calendar_split(double unix_seconds) {
  int64_t s = floor_to_int64_saturating(unix_seconds);
  return {floor_div(s, kDaySeconds), floor_mod(s, kDaySeconds)};
}

// Months are brought into 1-12 first, so month 15 is March of the next year and month -10
// February of the previous one; for months -9 to 14 this is the day the plain month formula
// gives.
int64_t calendar_day_number(int64_t year, int64_t month, int64_t day) {
  year += floor_div(month - 1, 12);
  month = floor_mod(month - 1, 12) + 1;
  return days_from_civil(year, unsigned(month), 1) + (day - 1);
}

MonthShift ns_calendar_add_months(double unix_seconds, int64_t months) {
  CalendarInstant at = calendar_split(unix_seconds);
  CivilDate c = civil_from_days(at.day);
  int64_t total = 12 * c.year + int64_t(c.month - 1) + months;
  int64_t year = floor_div(total, 12);
  auto month = unsigned(floor_mod(total, 12) + 1);
  unsigned day = std::min(c.day, days_in_month(year, month));
  double whole = unix_of(days_from_civil(year, month, day), at.time_of_day);
  return {whole + (unix_seconds - std::floor(unix_seconds)), whole};
}

NsDateComponentsState calendar_components_of(double unix_seconds) {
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
  r.field[F::Week] = (at.day - new_year + weekday_from_days(new_year)) / 7 + 1;
  r.field[F::WeekdayOrdinal] = (c.day - 1) / 7 + 1;
  return r;
}

double calendar_unix_seconds_of(const NsDateComponentsState* components) {
  if (!components) return unix_of(calendar_day_number(0, 0, 0), 0);
  const NsDateComponentsState& k = *components;
  int64_t day = calendar_day_number(k.value_or(F::Year, 2001), k.value_or(F::Month, 1), k.value_or(F::Day, 1));
  return double(day * kDaySeconds + 3600 * k.value_or(F::Hour, 0) + 60 * k.value_or(F::Minute, 0) +
                k.value_or(F::Second, 0));
}

double calendar_add_components(double unix_seconds, const NsDateComponentsState* components) {
  if (!components) return unix_seconds;
  const NsDateComponentsState& k = *components;
  int64_t months = 12 * k.value_or(F::Year, 0) + k.value_or(F::Month, 0);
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
    int64_t k = 12 * (b.year - a.year) + (int64_t(b.month) - int64_t(a.month));
    // One month less when the whole months overshoot the end (31 January plus one month is
    // 29 February, not later than 29 February; 10:00 on 31 January is later than 09:00).
    if (k > 0 && ns_calendar_add_months(from_unix, k).seconds > to_unix) k--;
    if (k < 0 && ns_calendar_add_months(from_unix, k).seconds < to_unix) k++;
    if (units & kCalendarUnitYear) {
      r.field[F::Year] = k / 12;
      if (units & kCalendarUnitMonth)
        r.field[F::Month] = k - 12 * r.field[F::Year];
      else
        k = 12 * r.field[F::Year];
    } else {
      r.field[F::Month] = k;
    }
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
  for (const auto& step : kSteps) {
    if (!(units & step.unit)) continue;
    r.field[step.field] = rest / step.seconds;
    rest %= step.seconds;
  }
  if (units & kCalendarUnitEra) r.field[F::Era] = 1;
  return r;
}

int32_t ns_time_zone_seconds_from_gmt(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds) {
  if (zone.kind == kTimeZoneNamed) {
    int64_t day = calendar_split(reference_seconds + double(kReferenceDateUnixSeconds)).day;
    int64_t ordinal = day + 719163;  // 1 January of year 1 is day 1 of this count
    if (ordinal < std::numeric_limits<int32_t>::min() || ordinal > std::numeric_limits<int32_t>::max()) return 0;
  }
  return ns_time_zone_offset_at(db, zone, reference_seconds);
}

}  // namespace vh
