// CFTimeZone and CFCalendar on NSTimeZone and NSCalendar (a CFTimeZoneRef is an NSTimeZone, a
// CFCalendarRef an NSCalendar), and CFAbsoluteTime's Gregorian functions: the civil date of an
// absolute time in a zone, and arithmetic in Gregorian units.
//
// The calendar's variadic functions read their component description (one character a unit:
// "yMdHms") from the app's memory and take one argument word per character from the rest of the
// call: an int for ComposeAbsoluteTime and AddComponents, an int pointer for the others.
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "common/civil.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/arg_cursor.h"
#include "runtime/alloc/heap.h"
#include "runtime/core/env.h"
#include "runtime/foundation/calendar.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/timezone.h"
#include "runtime/foundation/timezone_ops.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

using namespace cf_detail;

namespace {

constexpr double kSecondsPerDay = 86400;
// Days from 1970-01-01 to 2001-01-01, the absolute-time epoch.
constexpr int64_t kReferenceDays = kReferenceDateUnixSeconds / 86400;

GuestAddr class_send(Environment& env, std::string_view cls, std::string_view sel,
                     std::initializer_list<uint32_t> args = {}) {
  return objc_send_class_message(env, cls, sel, std::span<const uint32_t>(args.begin(), args.size())).first;
}
// A double-valued message's answer (r0 and r1).
double send_double(Environment& env, GuestAddr obj, std::string_view sel, std::initializer_list<uint32_t> args = {}) {
  auto [lo, hi] = objc_send_message(env, obj, objc_intern_selector(env, sel), args);
  return std::bit_cast<double>(uint64_t(lo) | (uint64_t(hi) << 32));
}
GuestAddr date_at(Environment& env, double at) { return objc_autorelease(env, ns_date_new(env, at)); }
std::pair<uint32_t, uint32_t> double_words(double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  return {uint32_t(bits), uint32_t(bits >> 32)};
}

// ---- time zones

// The zone's offset at an absolute time; NULL is GMT.
int32_t zone_offset(Environment& env, GuestAddr tz, double at) {
  if (!tz) return 0;
  return ns_time_zone_offset_at(ns_time_zone_database(env), ns_time_zone_state_of(env, tz), at);
}

GuestAddr CFTimeZoneCopySystem(Environment& env) { return objc_retain(env, class_send(env, "NSTimeZone", "systemTimeZone")); }
GuestAddr CFTimeZoneCopyDefault(Environment& env) { return objc_retain(env, class_send(env, "NSTimeZone", "defaultTimeZone")); }
void CFTimeZoneSetDefault(Environment& env, GuestAddr tz) {
  if (tz) class_send(env, "NSTimeZone", "setDefaultTimeZone:", {tz});
}
void CFTimeZoneResetSystem(Environment& env) { class_send(env, "NSTimeZone", "resetSystemTimeZone"); }
GuestAddr CFTimeZoneCopyKnownNames(Environment& env) {
  return objc_retain(env, class_send(env, "NSTimeZone", "knownTimeZoneNames"));
}
GuestAddr CFTimeZoneCopyAbbreviationDictionary(Environment& env) {
  return objc_retain(env, class_send(env, "NSTimeZone", "abbreviationDictionary"));
}
void CFTimeZoneSetAbbreviationDictionary(Environment& env, GuestAddr dict) {
  if (dict) class_send(env, "NSTimeZone", "setAbbreviationDictionary:", {dict});
}
GuestAddr CFTimeZoneCreate(Environment& env, GuestAddr, GuestAddr name, GuestAddr data) {
  if (!name) return 0;
  return objc_retain(env, class_send(env, "NSTimeZone", "timeZoneWithName:data:", {name, data}));
}
// Whole minutes within 18 hours of GMT; NULL beyond.
GuestAddr CFTimeZoneCreateWithTimeIntervalFromGMT(Environment& env, GuestAddr, double interval) {
  if (!(std::fabs(interval) <= 18 * 3600.0)) return 0;
  int32_t seconds = int32_t(std::lround(interval / 60) * 60);
  return objc_retain(env, class_send(env, "NSTimeZone", "timeZoneForSecondsFromGMT:", {uint32_t(seconds)}));
}
GuestAddr CFTimeZoneCreateWithName(Environment& env, GuestAddr, GuestAddr name, bool try_abbreviation) {
  if (!name) return 0;
  // An abbreviation the table knows comes before a zone of the same name ("EST").
  GuestAddr zone = try_abbreviation ? class_send(env, "NSTimeZone", "timeZoneWithAbbreviation:", {name}) : 0;
  if (!zone) zone = class_send(env, "NSTimeZone", "timeZoneWithName:", {name});
  return objc_retain(env, zone);
}
GuestAddr CFTimeZoneGetName(Environment& env, GuestAddr tz) {
  return tz ? ns_string_intern(env, ns_time_zone_state_of(env, tz).name) : 0;
}
// The zone file's bytes, one data object per zone name, kept for the Get rule.
struct CfTimeZoneData {
  std::unordered_map<std::string, GuestAddr> by_name;
};
GuestAddr CFTimeZoneGetData(Environment& env, GuestAddr tz) {
  if (!tz) return 0;
  std::string name = ns_time_zone_state_of(env, tz).name;
  auto& known = env_state<CfTimeZoneData>(env).by_name;
  if (auto it = known.find(name); it != known.end()) return it->second;
  GuestAddr data = objc_retain(env, send(env, tz, "data"));
  if (data) objc_make_permanent(env, data);
  env_state<CfTimeZoneData>(env).by_name[name] = data;
  return data;
}
double CFTimeZoneGetSecondsFromGMT(Environment& env, GuestAddr tz, double at) { return zone_offset(env, tz, at); }
GuestAddr CFTimeZoneCopyAbbreviation(Environment& env, GuestAddr tz, double at) {
  if (!tz) return 0;
  return ns_string_from_utf8(env, ns_time_zone_abbreviation_at(ns_time_zone_database(env),
                                                               ns_time_zone_state_of(env, tz), at));
}
bool CFTimeZoneIsDaylightSavingTime(Environment& env, GuestAddr tz, double at) {
  return tz && ns_time_zone_is_daylight_saving_at(ns_time_zone_database(env), ns_time_zone_state_of(env, tz), at);
}
double CFTimeZoneGetDaylightSavingTimeOffset(Environment& env, GuestAddr tz, double at) {
  return tz ? send_double(env, tz, "daylightSavingTimeOffsetForDate:", {date_at(env, at)}) : 0;
}
// 0.0 when the zone has no transition after the time.
double CFTimeZoneGetNextDaylightSavingTimeTransition(Environment& env, GuestAddr tz, double at) {
  GuestAddr next = tz ? send(env, tz, "nextDaylightSavingTimeTransitionAfterDate:", {date_at(env, at)}) : 0;
  return next ? ns_date_reference_seconds(env, next) : 0;
}
GuestAddr CFTimeZoneCopyLocalizedName(Environment& env, GuestAddr tz, uint32_t style, GuestAddr locale) {
  return tz ? objc_retain(env, send(env, tz, "localizedName:locale:", {style, locale})) : 0;
}

// ---- Gregorian dates and units

// CFGregorianDate by value: the year, then month, day, hour and minute as four bytes of one
// word, then the seconds as a double.
struct GregorianDate {
  int32_t year = 0;
  uint32_t packed = 0;
  uint32_t second_lo = 0, second_hi = 0;
  static constexpr bool guest_words = true;
  int month() const { return int8_t(packed); }
  int day() const { return int8_t(packed >> 8); }
  int hour() const { return int8_t(packed >> 16); }
  int minute() const { return int8_t(packed >> 24); }
  double second() const { return std::bit_cast<double>(uint64_t(second_lo) | (uint64_t(second_hi) << 32)); }
  static GregorianDate of(int64_t year, int month, int day, int hour, int minute, double second) {
    auto [lo, hi] = double_words(second);
    return {int32_t(year),
            uint32_t(uint8_t(month)) | uint32_t(uint8_t(day)) << 8 | uint32_t(uint8_t(hour)) << 16 |
                uint32_t(uint8_t(minute)) << 24,
            lo, hi};
  }
};
// CFGregorianUnits by value: years, months, days, hours and minutes, then the seconds.
struct GregorianUnits {
  std::array<int32_t, 5> count{};
  uint32_t second_lo = 0, second_hi = 0;
  static constexpr bool guest_words = true;
  double seconds() const { return std::bit_cast<double>(uint64_t(second_lo) | (uint64_t(second_hi) << 32)); }
  void set_seconds(double s) { std::tie(second_lo, second_hi) = double_words(s); }
};
enum : uint32_t { kUnitsYears = 1, kUnitsMonths = 2, kUnitsDays = 4, kUnitsHours = 8, kUnitsMinutes = 16,
                  kUnitsSeconds = 32 };

// The wall-clock fields of an absolute time in the zone.
struct WallClock {
  int64_t days = 0;  // days since 1970-01-01 of the local date
  CivilDate date;
  int hour = 0, minute = 0;
  double second = 0;
};
WallClock wall_clock(Environment& env, double at, GuestAddr tz) {
  double local = at + zone_offset(env, tz, at);
  WallClock w;
  w.days = floor_to_int64_saturating(local / kSecondsPerDay) + kReferenceDays;
  double in_day = local - double(w.days - kReferenceDays) * kSecondsPerDay;
  if (!(in_day >= 0)) in_day = 0;
  w.date = civil_from_days(w.days);
  w.hour = int(in_day / 3600);
  w.minute = int((in_day - w.hour * 3600.0) / 60);
  w.second = in_day - w.hour * 3600.0 - w.minute * 60.0;
  return w;
}

bool CFGregorianDateIsValid(Environment&, GregorianDate g, uint32_t units) {
  if ((units & kUnitsMonths) && (g.month() < 1 || g.month() > 12)) return false;
  if ((units & kUnitsDays) && (g.day() < 1 || g.day() > 31)) return false;
  if ((units & kUnitsHours) && (g.hour() < 0 || g.hour() > 23)) return false;
  if ((units & kUnitsMinutes) && (g.minute() < 0 || g.minute() > 59)) return false;
  if ((units & kUnitsSeconds) && !(g.second() >= 0 && g.second() < 60)) return false;
  if ((units & kUnitsYears) && (units & kUnitsMonths) && (units & kUnitsDays) &&
      unsigned(g.day()) > days_in_month(g.year, unsigned(g.month())))
    return false;
  return true;
}
// The fields' absolute time in the zone (NULL: GMT): months and days outside their ranges run
// into the neighbouring ones; the zone's offset is the one in force at that wall-clock time.
double gregorian_absolute(Environment& env, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                          double second, GuestAddr tz) {
  int64_t days = calendar_day_number(year, month, day) - kReferenceDays;
  double at = double(days) * kSecondsPerDay + double(hour) * 3600 + double(minute) * 60 + second;
  if (tz) at -= zone_offset(env, tz, at - zone_offset(env, tz, at));
  return at;
}
double CFGregorianDateGetAbsoluteTime(Environment& env, GregorianDate g, GuestAddr tz) {
  return gregorian_absolute(env, g.year, g.month(), g.day(), g.hour(), g.minute(), g.second(), tz);
}
GregorianDate CFAbsoluteTimeGetGregorianDate(Environment& env, double at, GuestAddr tz) {
  WallClock w = wall_clock(env, at, tz);
  return GregorianDate::of(w.date.year, int(w.date.month), int(w.date.day), w.hour, w.minute, w.second);
}
// 1 Monday ... 7 Sunday.
int32_t CFAbsoluteTimeGetDayOfWeek(Environment& env, double at, GuestAddr tz) {
  unsigned sunday_based = weekday_from_days(wall_clock(env, at, tz).days);
  return sunday_based == 0 ? 7 : int32_t(sunday_based);
}
int32_t CFAbsoluteTimeGetDayOfYear(Environment& env, double at, GuestAddr tz) {
  WallClock w = wall_clock(env, at, tz);
  return int32_t(w.days - days_from_civil(w.date.year, 1, 1) + 1);
}
// The ISO 8601 week: weeks start on Monday and week 1 holds the year's first Thursday.
int32_t CFAbsoluteTimeGetWeekOfYear(Environment& env, double at, GuestAddr tz) {
  WallClock w = wall_clock(env, at, tz);
  int64_t monday_based = (weekday_from_days(w.days) + 6) % 7;  // 0 Monday ... 6 Sunday
  int64_t thursday = w.days - monday_based + 3;
  int64_t year = civil_from_days(thursday).year;
  return int32_t((thursday - days_from_civil(year, 1, 1)) / 7 + 1);
}
// Years and months move the local date (the day kept, or the month's last day), then days,
// hours, minutes and seconds add their fixed lengths.
double add_units(Environment& env, double at, GuestAddr tz, const GregorianUnits& u) {
  if (u.count[0] || u.count[1]) {
    WallClock w = wall_clock(env, at, tz);
    int64_t months = int64_t(w.date.month) - 1 + u.count[1];
    int64_t year = w.date.year + u.count[0] + floor_div(months, 12);
    unsigned month = unsigned(floor_mod(months, 12) + 1);
    unsigned day = std::min(w.date.day, days_in_month(year, month));
    at = gregorian_absolute(env, year, month, day, w.hour, w.minute, w.second, tz);
  }
  return at + double(u.count[2]) * kSecondsPerDay + double(u.count[3]) * 3600 + double(u.count[4]) * 60 +
         u.seconds();
}
double CFAbsoluteTimeAddGregorianUnits(Environment& env, double at, GuestAddr tz, GregorianUnits units) {
  return add_units(env, at, tz, units);
}
// at1 as at2 plus units: each flagged unit from the largest takes the most whole steps that do
// not pass at1; the seconds take the rest.
GregorianUnits CFAbsoluteTimeGetDifferenceAsGregorianUnits(Environment& env, double at1, double at2, GuestAddr tz,
                                                           uint32_t flags) {
  static constexpr double kRough[5] = {366 * 86400.0, 31 * 86400.0, 86400.0, 3600.0, 60.0};
  GregorianUnits units;
  if (!std::isfinite(at1) || !std::isfinite(at2)) return units;
  const int32_t step = at2 < at1 ? 1 : -1;
  double reached = at2;
  for (int i = 0; i < 5; ++i) {
    if (!(flags & (1u << i))) continue;
    double guess = std::trunc((at1 - reached) / kRough[i]) - 3 * step;
    units.count[i] = int32_t(std::clamp(guess, -2e9, 2e9));
    double last = reached;
    for (int guard = 0; guard < 64; ++guard) {
      units.count[i] += step;
      double next = add_units(env, at2, tz, units);
      if (step == 1 ? next > at1 : next < at1) break;
      last = next;
    }
    units.count[i] -= step;
    reached = last;
  }
  if (flags & kUnitsSeconds) units.set_seconds(at1 - reached + 0.0);
  return units;
}

// ---- calendars

GuestAddr CFCalendarCopyCurrent(Environment& env) { return objc_retain(env, class_send(env, "NSCalendar", "currentCalendar")); }
GuestAddr CFCalendarCreateWithIdentifier(Environment& env, GuestAddr, GuestAddr identifier) {
  if (!identifier || ns_string_to_utf8(env, identifier) != "gregorian") return 0;
  return send(env, alloc_of(env, "NSCalendar"), "initWithCalendarIdentifier:", {identifier});
}
GuestAddr CFCalendarGetIdentifier(Environment& env, GuestAddr cal) { return cal ? send(env, cal, "calendarIdentifier") : 0; }
GuestAddr CFCalendarCopyLocale(Environment& env, GuestAddr cal) { return cal ? objc_retain(env, send(env, cal, "locale")) : 0; }
void CFCalendarSetLocale(Environment& env, GuestAddr cal, GuestAddr locale) {
  if (cal) send(env, cal, "setLocale:", {locale});
}
GuestAddr CFCalendarCopyTimeZone(Environment& env, GuestAddr cal) {
  return cal ? objc_retain(env, send(env, cal, "timeZone")) : 0;
}
void CFCalendarSetTimeZone(Environment& env, GuestAddr cal, GuestAddr tz) {
  if (cal) send(env, cal, "setTimeZone:", {tz});
}
int32_t CFCalendarGetFirstWeekday(Environment& env, GuestAddr cal) { return int32_t(send(env, cal, "firstWeekday")); }
void CFCalendarSetFirstWeekday(Environment& env, GuestAddr cal, int32_t weekday) {
  send(env, cal, "setFirstWeekday:", {uint32_t(weekday)});
}
int32_t CFCalendarGetMinimumDaysInFirstWeek(Environment& env, GuestAddr cal) {
  return int32_t(send(env, cal, "minimumDaysInFirstWeek"));
}
void CFCalendarSetMinimumDaysInFirstWeek(Environment& env, GuestAddr cal, int32_t days) {
  send(env, cal, "setMinimumDaysInFirstWeek:", {uint32_t(days)});
}

struct UnitRange {
  int32_t location = -1, length = -1;
  static constexpr bool guest_words = true;
};
constexpr uint32_t kNsNotFound = 0x7FFFFFFF;
UnitRange range_answer(std::optional<CalendarRange> r) {
  if (!r) return {};
  return {int32_t(r->location), int32_t(r->length)};
}
UnitRange CFCalendarGetMinimumRangeOfUnit(Environment&, GuestAddr, uint32_t unit) {
  return range_answer(calendar_limit_range_of_unit(unit, false));
}
UnitRange CFCalendarGetMaximumRangeOfUnit(Environment&, GuestAddr, uint32_t unit) {
  return range_answer(calendar_limit_range_of_unit(unit, true));
}
// The message's NSRange through a scratch block; NSNotFound is kCFNotFound.
UnitRange CFCalendarGetRangeOfUnit(Environment& env, GuestAddr cal, uint32_t smaller, uint32_t bigger, double at) {
  GuestAddr scratch = env_heap(env).alloc(8);
  mem(env).write_u32(scratch, kNsNotFound);
  mem(env).write_u32(scratch + 4, kNsNotFound);
  const uint32_t args[] = {smaller, bigger, date_at(env, at)};
  objc_send_message_stret(env, scratch, cal, objc_intern_selector(env, "rangeOfUnit:inUnit:forDate:"), args);
  uint32_t location = mem(env).read_u32(scratch), length = mem(env).read_u32(scratch + 4);
  env_heap(env).free(scratch);
  if (location == kNsNotFound) return {};
  return {int32_t(location), int32_t(length)};
}
int32_t CFCalendarGetOrdinalityOfUnit(Environment& env, GuestAddr cal, uint32_t smaller, uint32_t bigger, double at) {
  uint32_t k = send(env, cal, "ordinalityOfUnit:inUnit:forDate:", {smaller, bigger, date_at(env, at)});
  return k == kNsNotFound ? -1 : int32_t(k);
}
bool CFCalendarGetTimeRangeOfUnit(Environment& env, GuestAddr cal, uint32_t unit, double at, GuestAddr start_out,
                                  GuestAddr interval_out) {
  GuestAddr scratch = env_heap(env).alloc(12);
  mem(env).write_u32(scratch, 0);
  mem(env).write_f64(scratch + 4, 0);
  bool ok = (send(env, cal, "rangeOfUnit:startDate:interval:forDate:", {unit, scratch, scratch + 4, date_at(env, at)}) &
             0xFF) != 0;
  GuestAddr start = mem(env).read_u32(scratch);
  double interval = mem(env).read_f64(scratch + 4);
  env_heap(env).free(scratch);
  if (!ok) return false;
  if (start_out) mem(env).write_f64(start_out, ns_date_reference_seconds(env, start));
  if (interval_out) mem(env).write_f64(interval_out, interval);
  return true;
}

// The unit of a description character and the date-components field it fills.
struct ComponentCode {
  char code;
  NsDateComponentsState::Field field;
  uint32_t unit;
};
constexpr ComponentCode kComponentCodes[] = {
    {'G', NsDateComponentsState::Era, kCalendarUnitEra},
    {'y', NsDateComponentsState::Year, kCalendarUnitYear},
    {'M', NsDateComponentsState::Month, kCalendarUnitMonth},
    {'d', NsDateComponentsState::Day, kCalendarUnitDay},
    {'H', NsDateComponentsState::Hour, kCalendarUnitHour},
    {'m', NsDateComponentsState::Minute, kCalendarUnitMinute},
    {'s', NsDateComponentsState::Second, kCalendarUnitSecond},
    {'w', NsDateComponentsState::WeekOfYear, kCalendarUnitWeekOfYear},
    {'W', NsDateComponentsState::WeekOfMonth, kCalendarUnitWeekOfMonth},
    {'Y', NsDateComponentsState::YearForWeekOfYear, kCalendarUnitYearForWeekOfYear},
    {'E', NsDateComponentsState::Weekday, kCalendarUnitWeekday},
    {'F', NsDateComponentsState::WeekdayOrdinal, kCalendarUnitWeekdayOrdinal},
};
// The codes of the description, each known; nothing for a NULL pointer or an unknown character.
std::optional<std::vector<const ComponentCode*>> component_codes(Environment& env, GuestAddr description) {
  if (!description) return std::nullopt;
  std::vector<const ComponentCode*> codes;
  for (char c : mem(env).read_cstring(description)) {
    const ComponentCode* found = nullptr;
    for (const ComponentCode& k : kComponentCodes)
      if (k.code == c) found = &k;
    if (!found) return std::nullopt;
    codes.push_back(found);
  }
  return codes;
}
// A new autoreleased NSDateComponents holding the values.
GuestAddr components_object(Environment& env, const NsDateComponentsState& state) {
  GuestAddr obj = objc_autorelease(env, send(env, alloc_of(env, "NSDateComponents"), "init"));
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), obj, state);
  return obj;
}
NsDateComponentsState components_with_ints(const std::vector<const ComponentCode*>& codes, GuestVarArgs& args) {
  NsDateComponentsState state;
  for (const ComponentCode* k : codes) state.field[k->field] = args.next_i32();
  return state;
}
// Writes each coded field of the components object through the next pointer of the call.
void store_fields(Environment& env, GuestAddr components, const std::vector<const ComponentCode*>& codes,
                  GuestVarArgs& args) {
  const NsDateComponentsState* s = components ? objc_host_object_get_nsdatecomponents(objc_runtime(env), components)
                                              : nullptr;
  for (const ComponentCode* k : codes) {
    GuestAddr out = args.next_u32();
    int64_t v = s ? s->get(k->field) : kDateComponentUndefined;
    if (out) mem(env).write_u32(out, uint32_t(int32_t(v)));
  }
}
uint32_t component_units(const std::vector<const ComponentCode*>& codes) {
  uint32_t units = 0;
  for (const ComponentCode* k : codes) units |= k->unit;
  return units;
}

bool CFCalendarComposeAbsoluteTime(Environment& env, GuestAddr cal, GuestAddr at_out, GuestAddr description,
                                   GuestVarArgs args) {
  auto codes = component_codes(env, description);
  if (!cal || !at_out || !codes) return false;
  NsDateComponentsState state = components_with_ints(*codes, args);
  GuestAddr date = send(env, cal, "dateFromComponents:", {components_object(env, state)});
  if (!date) return false;
  mem(env).write_f64(at_out, ns_date_reference_seconds(env, date));
  return true;
}
bool CFCalendarDecomposeAbsoluteTime(Environment& env, GuestAddr cal, double at, GuestAddr description,
                                     GuestVarArgs args) {
  auto codes = component_codes(env, description);
  if (!cal || !codes) return false;
  GuestAddr components = send(env, cal, "components:fromDate:", {component_units(*codes), date_at(env, at)});
  store_fields(env, components, *codes, args);
  return true;
}
// kCFCalendarComponentsWrap is NSWrapCalendarComponents: the options pass through.
bool CFCalendarAddComponents(Environment& env, GuestAddr cal, GuestAddr at_inout, uint32_t options,
                             GuestAddr description, GuestVarArgs args) {
  auto codes = component_codes(env, description);
  if (!cal || !at_inout || !codes) return false;
  NsDateComponentsState state = components_with_ints(*codes, args);
  GuestAddr from = date_at(env, mem(env).read_f64(at_inout));
  GuestAddr date = send(env, cal, "dateByAddingComponents:toDate:options:", {components_object(env, state), from, options});
  if (!date) return false;
  mem(env).write_f64(at_inout, ns_date_reference_seconds(env, date));
  return true;
}
bool CFCalendarGetComponentDifference(Environment& env, GuestAddr cal, double start, double result, uint32_t options,
                                      GuestAddr description, GuestVarArgs args) {
  auto codes = component_codes(env, description);
  if (!cal || !codes) return false;
  GuestAddr components = send(env, cal, "components:fromDate:toDate:options:",
                              {component_units(*codes), date_at(env, start), date_at(env, result), options});
  store_fields(env, components, *codes, args);
  return true;
}

constexpr HostFunctionEntry kTimeFunctions[] = {
    {"_CFTimeZoneGetTypeID", host_fn<&cf_type_id<kCfTimeZoneTypeId>>, HostCallKind::leaf},
    {"_CFTimeZoneCopySystem", host_fn<&CFTimeZoneCopySystem>},
    {"_CFTimeZoneCopyDefault", host_fn<&CFTimeZoneCopyDefault>},
    {"_CFTimeZoneSetDefault", host_fn<&CFTimeZoneSetDefault>},
    {"_CFTimeZoneResetSystem", host_fn<&CFTimeZoneResetSystem>},
    {"_CFTimeZoneCopyKnownNames", host_fn<&CFTimeZoneCopyKnownNames>},
    {"_CFTimeZoneCopyAbbreviationDictionary", host_fn<&CFTimeZoneCopyAbbreviationDictionary>},
    {"_CFTimeZoneSetAbbreviationDictionary", host_fn<&CFTimeZoneSetAbbreviationDictionary>},
    {"_CFTimeZoneCreate", host_fn<&CFTimeZoneCreate>},
    {"_CFTimeZoneCreateWithTimeIntervalFromGMT", host_fn<&CFTimeZoneCreateWithTimeIntervalFromGMT>},
    {"_CFTimeZoneCreateWithName", host_fn<&CFTimeZoneCreateWithName>},
    {"_CFTimeZoneGetName", host_fn<&CFTimeZoneGetName>},
    {"_CFTimeZoneGetData", host_fn<&CFTimeZoneGetData>},
    {"_CFTimeZoneGetSecondsFromGMT", host_fn<&CFTimeZoneGetSecondsFromGMT>},
    {"_CFTimeZoneCopyAbbreviation", host_fn<&CFTimeZoneCopyAbbreviation>},
    {"_CFTimeZoneIsDaylightSavingTime", host_fn<&CFTimeZoneIsDaylightSavingTime>},
    {"_CFTimeZoneGetDaylightSavingTimeOffset", host_fn<&CFTimeZoneGetDaylightSavingTimeOffset>},
    {"_CFTimeZoneGetNextDaylightSavingTimeTransition", host_fn<&CFTimeZoneGetNextDaylightSavingTimeTransition>},
    {"_CFTimeZoneCopyLocalizedName", host_fn<&CFTimeZoneCopyLocalizedName>},
    {"_CFGregorianDateIsValid", host_fn<&CFGregorianDateIsValid>},
    {"_CFGregorianDateGetAbsoluteTime", host_fn<&CFGregorianDateGetAbsoluteTime>},
    {"_CFAbsoluteTimeGetGregorianDate", host_fn<&CFAbsoluteTimeGetGregorianDate>},
    {"_CFAbsoluteTimeGetDayOfWeek", host_fn<&CFAbsoluteTimeGetDayOfWeek>},
    {"_CFAbsoluteTimeGetDayOfYear", host_fn<&CFAbsoluteTimeGetDayOfYear>},
    {"_CFAbsoluteTimeGetWeekOfYear", host_fn<&CFAbsoluteTimeGetWeekOfYear>},
    {"_CFAbsoluteTimeAddGregorianUnits", host_fn<&CFAbsoluteTimeAddGregorianUnits>},
    {"_CFAbsoluteTimeGetDifferenceAsGregorianUnits", host_fn<&CFAbsoluteTimeGetDifferenceAsGregorianUnits>},
    {"_CFCalendarGetTypeID", host_fn<&cf_type_id<kCfCalendarTypeId>>, HostCallKind::leaf},
    {"_CFCalendarCopyCurrent", host_fn<&CFCalendarCopyCurrent>},
    {"_CFCalendarCreateWithIdentifier", host_fn<&CFCalendarCreateWithIdentifier>},
    {"_CFCalendarGetIdentifier", host_fn<&CFCalendarGetIdentifier>},
    {"_CFCalendarCopyLocale", host_fn<&CFCalendarCopyLocale>},
    {"_CFCalendarSetLocale", host_fn<&CFCalendarSetLocale>},
    {"_CFCalendarCopyTimeZone", host_fn<&CFCalendarCopyTimeZone>},
    {"_CFCalendarSetTimeZone", host_fn<&CFCalendarSetTimeZone>},
    {"_CFCalendarGetFirstWeekday", host_fn<&CFCalendarGetFirstWeekday>},
    {"_CFCalendarSetFirstWeekday", host_fn<&CFCalendarSetFirstWeekday>},
    {"_CFCalendarGetMinimumDaysInFirstWeek", host_fn<&CFCalendarGetMinimumDaysInFirstWeek>},
    {"_CFCalendarSetMinimumDaysInFirstWeek", host_fn<&CFCalendarSetMinimumDaysInFirstWeek>},
    {"_CFCalendarGetMinimumRangeOfUnit", host_fn<&CFCalendarGetMinimumRangeOfUnit>, HostCallKind::leaf},
    {"_CFCalendarGetMaximumRangeOfUnit", host_fn<&CFCalendarGetMaximumRangeOfUnit>, HostCallKind::leaf},
    {"_CFCalendarGetRangeOfUnit", host_fn<&CFCalendarGetRangeOfUnit>},
    {"_CFCalendarGetOrdinalityOfUnit", host_fn<&CFCalendarGetOrdinalityOfUnit>},
    {"_CFCalendarGetTimeRangeOfUnit", host_fn<&CFCalendarGetTimeRangeOfUnit>},
    {"_CFCalendarComposeAbsoluteTime", host_fn<&CFCalendarComposeAbsoluteTime>},
    {"_CFCalendarDecomposeAbsoluteTime", host_fn<&CFCalendarDecomposeAbsoluteTime>},
    {"_CFCalendarAddComponents", host_fn<&CFCalendarAddComponents>},
    {"_CFCalendarGetComponentDifference", host_fn<&CFCalendarGetComponentDifference>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_time_functions() { return kTimeFunctions; }

}  // namespace vh
