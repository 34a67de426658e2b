// The device's one calendar: the proleptic Gregorian calendar evaluated in GMT, whatever
// identifier, locale or zone the app names. Instants here are Unix seconds (reference seconds
// plus 978307200); the civil-date conversions are those of common/civil.h. Plain host code
// without the Environment, shared by NSCalendar and NSDateComponents (locale.cpp), and the
// time-zone offset that NSTimeZone answers.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/store.h"

namespace vh {

class TimeZoneDatabase;
struct NsTimeZoneState;

// How a calendar counts weeks: the weekday that starts them (1 Sunday ... 7 Saturday) and the
// days of a year's or month's first week that make it week 1.
struct CalendarWeekRules {
  int64_t first_weekday = 1;
  int64_t minimum_days = 1;
};

// A calendar's settings: its week rules, and the zone and locale the app set (retained; 0: GMT,
// the device's one locale).
struct NsCalendarState {
  CalendarWeekRules rules;
  GuestAddr time_zone = 0;
  GuestAddr locale = 0;
};
VH_HOST_STATE_ACCESSORS(NsCalendarState, nscalendar)

// The guest's NSUndefinedDateComponent.
inline constexpr int64_t kDateComponentUndefined = 2147483647;

// The fields of an NSDateComponents, each a sign-extended 32-bit value or undefined, and the
// calendar and zone the app gave it (retained).
struct NsDateComponentsState {
  enum Field : uint8_t {
    Year, Month, Day, Hour, Minute, Second, Weekday, Era, Week, WeekdayOrdinal,
    Quarter, WeekOfMonth, WeekOfYear, YearForWeekOfYear, Count
  };
  std::array<int64_t, Count> field;
  GuestAddr calendar = 0;
  GuestAddr time_zone = 0;
  NsDateComponentsState() { field.fill(kDateComponentUndefined); }
  int64_t get(Field f) const { return field[f]; }
  // The field, or `otherwise` when it is undefined.
  int64_t value_or(Field f, int64_t otherwise) const {
    return field[f] == kDateComponentUndefined ? otherwise : field[f];
  }
};
VH_HOST_STATE_ACCESSORS(NsDateComponentsState, nsdatecomponents)

// The NSCalendarUnit bits the calendar understands; other bits are ignored.
inline constexpr uint32_t kCalendarUnitEra = 2, kCalendarUnitYear = 4, kCalendarUnitMonth = 8, kCalendarUnitDay = 16,
                          kCalendarUnitHour = 32, kCalendarUnitMinute = 64, kCalendarUnitSecond = 128,
                          kCalendarUnitWeek = 256, kCalendarUnitWeekday = 512, kCalendarUnitWeekdayOrdinal = 1024,
                          kCalendarUnitQuarter = 2048, kCalendarUnitWeekOfMonth = 4096,
                          kCalendarUnitWeekOfYear = 8192, kCalendarUnitYearForWeekOfYear = 16384;

// Whole Unix seconds split into a day number (days since 1970-01-01) and the second of the day
// (0-86399); NaN counts as 0 and instants beyond the 64-bit range saturate.
struct CalendarInstant {
  int64_t day = 0;
  int64_t time_of_day = 0;
};
CalendarInstant calendar_split(double unix_seconds);

// The day number of any year, month and day: months outside 1-12 first move whole years
// (month 13 is January of the next year, month 0 December of the previous one), days outside the
// month run into the neighbouring months.
int64_t calendar_day_number(int64_t year, int64_t month, int64_t day);

// The instant moved by whole months, the day clamped to the new month's length (31 January plus
// one month is the last day of February); `seconds` keeps the fraction of a second of the
// input, `whole` does not.
struct MonthShift {
  double seconds = 0;
  double whole = 0;
};
MonthShift ns_calendar_add_months(double unix_seconds, int64_t months);

// components:fromDate: — every field filled whatever the unit flags, weeks counted by the rules.
NsDateComponentsState calendar_components_of(double unix_seconds, const CalendarWeekRules& rules = {});

// A unit's range within a larger one (rangeOfUnit:inUnit:forDate:) at an instant; nothing for a
// pair the calendar does not measure.
struct CalendarRange {
  int64_t location = 0, length = 0;
};
std::optional<CalendarRange> calendar_range_of_unit(uint32_t smaller, uint32_t larger, double unix_seconds,
                                                    const CalendarWeekRules& rules);
// minimumRangeOfUnit: / maximumRangeOfUnit:.
std::optional<CalendarRange> calendar_limit_range_of_unit(uint32_t unit, bool maximum);
// ordinalityOfUnit:inUnit:forDate:, from 1.
std::optional<int64_t> calendar_ordinality(uint32_t smaller, uint32_t larger, double unix_seconds,
                                           const CalendarWeekRules& rules);
// rangeOfUnit:startDate:interval:forDate:: the start of the unit holding the instant (whole
// seconds) and its length in seconds.
std::optional<std::pair<double, double>> calendar_unit_span(uint32_t unit, double unix_seconds,
                                                            const CalendarWeekRules& rules);
// dateFromComponents: as Unix seconds; nullptr stands for an argument without components.
double calendar_unix_seconds_of(const NsDateComponentsState* components);
// dateByAddingComponents:toDate:options: — months first, then the fixed-length units.
double calendar_add_components(double unix_seconds, const NsDateComponentsState* components);
// components:fromDate:toDate:options: — only the flagged units, the rest undefined.
NsDateComponentsState calendar_difference(uint32_t units, double from_unix, double to_unix);

// The zone's offset from GMT at the instant (reference seconds): a fixed zone's own offset; a
// named zone's total offset from the database, 0 when the day lies outside the database's
// years or its day count from 1 January of year 1 leaves the signed 32-bit range.
int32_t ns_time_zone_seconds_from_gmt(TimeZoneDatabase& db, const NsTimeZoneState& zone, double reference_seconds);

}  // namespace vh
