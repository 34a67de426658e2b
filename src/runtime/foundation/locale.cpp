/*
 * Implements the guest-visible NSCalendar, NSDateComponents and NSLocale classes on host state
 * kept beside each guest object. Calendar methods turn an NSDate into Unix seconds, shift those
 * into the calendar zone's wall clock, hand them to the calendar_ functions, and shift any
 * resulting time back to an instant. Calendars and date components own retained references to
 * their zone, locale or calendar objects, so setters, copying, decoding and dealloc have to keep
 * those counts balanced. NSLocale holds no host state: its answers come from constants and fixed
 * tables for US English. The method tables at the end bind selectors to these functions, and one
 * accessor hands the class list to the caller.
 */
#include "runtime/foundation/locale.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/calendar.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/range.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/timezone.h"
#include "runtime/foundation/timezone_ops.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

using Field = NsDateComponentsState::Field;

// ---- NSCalendar and NSDateComponents ----

double unix_seconds_of(Environment& env, GuestAddr date) {
  // NSDate counts from the 2001 reference date while the calendar functions count from the 1970
  // Unix epoch. A date at reference second 0 therefore becomes kReferenceDateUnixSeconds; new_date
  // subtracts the same constant to go back.
  return ns_date_reference_seconds(env, date) + double(kReferenceDateUnixSeconds);
}
// The date comes back autoreleased, so callers may return it to the guest as it is but must retain
// it to keep it.
GuestAddr new_date(Environment& env, double unix_seconds) {
  return objc_autorelease(env, ns_date_new(env, unix_seconds - double(kReferenceDateUnixSeconds)));
}
// Takes over the state without retaining its calendar or time_zone. NSDateComponents_dealloc
// releases both, so a caller must pass them empty or already retained for the new object.
GuestAddr new_components(Environment& env, NsDateComponentsState state) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSDateComponents"));
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), obj, state);
  return objc_autorelease(env, obj);
}
// Null when the object has no components state; callers that read a field or slot test for that
// first.
const NsDateComponentsState* components_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsdatecomponents(objc_runtime(env), obj);
}

// The pointer leads into the runtime's own record, so writes through it change the calendar
// itself.
NsCalendarState* calendar_of(Environment& env, GuestAddr self) {
  return objc_host_object_get_nscalendar(objc_runtime(env), self);
}
// Returned by value, with the default rules standing in for a calendar that has no state.
CalendarWeekRules rules_of(Environment& env, GuestAddr calendar) {
  const NsCalendarState* s = calendar_of(env, calendar);
  return s ? s->rules : CalendarWeekRules{};
}
// The calendar's zone as a state: GMT unless the app set one.
NsTimeZoneState calendar_zone(Environment& env, GuestAddr calendar) {
  // Computation needs the zone's rules rather than its guest object, so a zone set by the app is
  // resolved to a state on each call. With none set the zone is GMT at offset 0, which the two
  // wall-clock functions below pass straight through.
  const NsCalendarState* s = calendar_of(env, calendar);
  if (s && s->time_zone) return ns_time_zone_state_of(env, s->time_zone);
  return NsTimeZoneState{"GMT", kTimeZoneFixed, 0, 0};
}
// Unix seconds moved into the zone's wall clock, and back (the offset found at the wall-clock
// time, then again at the instant that gives, as a parse finds it).
double to_wall_clock(Environment& env, const NsTimeZoneState& zone, double unix_seconds) {
  // GMT needs no shift, so the time zone database is not consulted at all.
  if (zone.kind == kTimeZoneFixed && zone.offset == 0) return unix_seconds;
  // The offset lookup works in reference-date seconds, while the value being shifted stays in Unix
  // seconds.
  double reference = unix_seconds - double(kReferenceDateUnixSeconds);
  return unix_seconds + double(ns_time_zone_seconds_from_gmt(ns_time_zone_database(env), zone, reference));
}
double from_wall_clock(Environment& env, const NsTimeZoneState& zone, double wall) {
  if (zone.kind == kTimeZoneFixed && zone.offset == 0) return wall;
  TimeZoneDatabase& db = ns_time_zone_database(env);
  double reference = wall - double(kReferenceDateUnixSeconds);
  // The first lookup treats the wall time as if it were GMT, which can land on the wrong side of
  // an offset change; the second corrects it. Take a zone going from -18000 to -14400 at 07:00
  // GMT. Wall time 03:30 first finds -18000, giving 08:30 GMT; the lookup there finds -14400, and
  // the answer is 07:30 GMT. One lookup alone would be an hour off.
  int32_t o1 = ns_time_zone_seconds_from_gmt(db, zone, reference);
  return wall - double(ns_time_zone_seconds_from_gmt(db, zone, reference - double(o1)));
}

// Each call builds a fresh calendar of the receiving class, so changing the first weekday or zone
// of one result leaves earlier results alone.
GuestAddr NSCalendar_class_currentCalendar(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nscalendar(objc_runtime(env), obj, {});
  return objc_autorelease(env, obj);
}
// Releases what the state holds but leaves the handles in its slots. The caller must replace the
// state or free the object straight afterwards, or the same references could be released twice.
void release_calendar_objects(Environment& env, GuestAddr self) {
  GuestAddr held[2] = {};
  // Both handles are copied out first, so the state pointer is no longer used once releasing
  // starts. Without a state they stay 0 and nothing is released.
  if (NsCalendarState* s = calendar_of(env, self)) held[0] = s->time_zone, held[1] = s->locale;
  for (GuestAddr o : held)
    if (o) objc_release(env, o);
}
// The identifier is ignored, because every calendar here is Gregorian. Releasing first covers a
// calendar that already holds a zone or locale when it is initialised again.
GuestAddr NSCalendar_initWithCalendarIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  release_calendar_objects(env, self);
  objc_host_object_insert_nscalendar(objc_runtime(env), self, {});
  return self;
}
void NSCalendar_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  release_calendar_objects(env, self);
  objc_free_object(env, self);
}
// A copy has the same settings.
GuestAddr NSCalendar_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  // The first word of an Objective-C object is its class, so copying an instance of an app
  // subclass yields that subclass.
  GuestAddr copy = objc_alloc_instance(env, env_memory(env).read_u32(self));
  NsCalendarState s;
  if (const NsCalendarState* mine = calendar_of(env, self)) s = *mine;
  // The copy's dealloc will release both objects, so it needs references of its own. The retains
  // come before the state is attached, so the copy never holds handles it does not own.
  for (GuestAddr o : {s.time_zone, s.locale})
    if (o) objc_retain(env, o);
  objc_host_object_insert_nscalendar(objc_runtime(env), copy, s);
  // Returned owned and not autoreleased, as the Objective-C convention for copy methods requires.
  return copy;
}
// Calendars are equal when they count alike: the same week rules and zone (all are Gregorian).
bool NSCalendar_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (other == self) return true;
  if (!other || !objc_is_kind_of_class_named(env, other, "NSCalendar")) return false;
  // Zones are compared by name, not by object, so two calendars holding separate objects for one
  // zone are equal. The locale plays no part.
  CalendarWeekRules a = rules_of(env, self), b = rules_of(env, other);
  return a.first_weekday == b.first_weekday && a.minimum_days == b.minimum_days &&
         calendar_zone(env, self).name == calendar_zone(env, other).name;
}
uint32_t NSCalendar_hash(Environment& env, GuestAddr self, GuestAddr) {
  CalendarWeekRules r = rules_of(env, self);
  // Uses only the week rules, which isEqual: compares too, so equal calendars hash alike;
  // calendars differing only in zone share a hash. Minimum days stay within 1 to 7, so multiplying
  // by 8 keeps the two values apart: first weekday 2 with minimum days 4 gives 20.
  return uint32_t(r.first_weekday * 8 + r.minimum_days);
}
// The one calendar is Gregorian; weeks start on Sunday and any first week counts until the app
// says otherwise.
GuestAddr NSCalendar_calendarIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "gregorian");
}
uint32_t NSCalendar_firstWeekday(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(rules_of(env, self).first_weekday);
}
uint32_t NSCalendar_minimumDaysInFirstWeek(Environment& env, GuestAddr self, GuestAddr) {
  return uint32_t(rules_of(env, self).minimum_days);
}
// Weekdays outside 1-7 and day counts outside 1-7 are not taken.
void NSCalendar_setFirstWeekday(Environment& env, GuestAddr self, GuestAddr, uint32_t weekday) {
  NsCalendarState* s = calendar_of(env, self);
  // A negative argument from the guest arrives as a very large unsigned number and fails the upper
  // bound, leaving the old setting in place.
  if (s && weekday >= 1 && weekday <= 7) s->rules.first_weekday = weekday;
}
void NSCalendar_setMinimumDaysInFirstWeek(Environment& env, GuestAddr self, GuestAddr, uint32_t days) {
  NsCalendarState* s = calendar_of(env, self);
  if (s && days >= 1 && days <= 7) s->rules.minimum_days = days;
}
GuestAddr NSCalendar_locale(Environment& env, GuestAddr self, GuestAddr) {
  // The fallback is asked for on each call and not stored, so the slot stays empty and a copy of
  // the calendar carries no locale either.
  const NsCalendarState* s = calendar_of(env, self);
  if (s && s->locale) return s->locale;
  return objc_send_class_message(env, "NSLocale", "currentLocale", {}).first;
}
GuestAddr NSCalendar_timeZone(Environment& env, GuestAddr self, GuestAddr) {
  const NsCalendarState* s = calendar_of(env, self);
  if (s && s->time_zone) return s->time_zone;
  return objc_send_class_message(env, "NSTimeZone", "defaultTimeZone", {}).first;
}
// One setter body serves both object slots; the member pointer picks locale or time_zone at
// compile time.
template <GuestAddr NsCalendarState::*Slot>
void NSCalendar_setObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  NsCalendarState* s = calendar_of(env, self);
  if (!s) return;
  // The new value is retained before the old one is released, so setting the object already held
  // cannot free it in between. The slot is switched before the release as well, so code run by
  // that release finds the new value. Null just clears the slot.
  if (value) objc_retain(env, value);
  GuestAddr old = std::exchange(s->*Slot, value);
  if (old) objc_release(env, old);
}
// Keyed coding: the calendar's identifier (always the Gregorian one here); decoding makes the
// Gregorian calendar.
void NSCalendar_encodeWithCoder(Environment& env, GuestAddr, GuestAddr, GuestAddr coder) {
  objc_send_named(env, coder, "encodeObject:forKey:",
                  {ns_string_intern(env, "gregorian"), ns_string_intern(env, "NS.identifier")});
}
// The coder is not read, since the identifier is all that encoding wrote and it has one possible
// value.
GuestAddr NSCalendar_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_host_object_insert_nscalendar(objc_runtime(env), self, {});
  return self;
}
GuestAddr NSCalendar_componentsFromDate(Environment& env, GuestAddr self, GuestAddr, uint32_t, GuestAddr date) {
  // The instant is shifted to local time before it is split into fields. With a zone at -18000,
  // 02:00 GMT on 1 March reads as 21:00 on the last day of February.
  double t = unix_seconds_of(env, date);
  return new_components(env, calendar_components_of(to_wall_clock(env, calendar_zone(env, self), t),
                                                    rules_of(env, self)));
}
GuestAddr NSCalendar_dateFromComponents(Environment& env, GuestAddr self, GuestAddr, GuestAddr components) {
  const NsDateComponentsState* k = components_of(env, components);
  // A zone the components carry comes before the calendar's.
  NsTimeZoneState zone = k && k->time_zone ? ns_time_zone_state_of(env, k->time_zone) : calendar_zone(env, self);
  return new_date(env, from_wall_clock(env, zone, calendar_unix_seconds_of(components_of(env, components))));
}
GuestAddr NSCalendar_dateByAddingComponents(Environment& env, GuestAddr self, GuestAddr, GuestAddr components,
                                            GuestAddr date, uint32_t) {
  // The addition is done on the wall clock, so the local time of day survives an offset change. In
  // a zone moving from -18000 to -14400 overnight, 09:00 plus one day is 09:00 again: 14:00 GMT
  // becomes 13:00 GMT, 23 hours later.
  NsTimeZoneState zone = calendar_zone(env, self);
  double t = to_wall_clock(env, zone, unix_seconds_of(env, date));
  return new_date(env, from_wall_clock(env, zone, calendar_add_components(t, components_of(env, components))));
}
GuestAddr NSCalendar_componentsFromDateToDate(Environment& env, GuestAddr self, GuestAddr, uint32_t units,
                                              GuestAddr from, GuestAddr to, uint32_t) {
  NsTimeZoneState zone = calendar_zone(env, self);
  // Each end is shifted by the offset in force at its own instant. Two 09:00 readings on
  // neighbouring days then lie exactly 24 hours apart, even when the offset changed between them.
  double start = to_wall_clock(env, zone, unix_seconds_of(env, from));
  double end = to_wall_clock(env, zone, unix_seconds_of(env, to));
  return new_components(env, calendar_difference(units, start, end));
}

// NSNotFound for a unit or pair the calendar does not measure.
constexpr uint32_t kNotFound = 0x7FFFFFFF;
// Turns an empty result into location 0x7FFFFFFF with length 0, and narrows the bounds to the
// 32-bit fields the guest reads.
NsRange range_or_not_found(std::optional<CalendarRange> r) {
  if (!r) return {kNotFound, 0};
  return {uint32_t(r->location), uint32_t(r->length)};
}
// Neither limit depends on a date or on the calendar's settings. The flag passed on selects the
// smallest range (false) or the largest (true).
NsRange NSCalendar_minimumRangeOfUnit(Environment&, GuestAddr, GuestAddr, uint32_t unit) {
  return range_or_not_found(calendar_limit_range_of_unit(unit, false));
}
NsRange NSCalendar_maximumRangeOfUnit(Environment&, GuestAddr, GuestAddr, uint32_t unit) {
  return range_or_not_found(calendar_limit_range_of_unit(unit, true));
}
NsRange NSCalendar_rangeOfUnitInUnit(Environment& env, GuestAddr self, GuestAddr, uint32_t smaller, uint32_t larger,
                                     GuestAddr date) {
  // The date is taken in the calendar's zone because the range can depend on which month it falls
  // in. An instant at 02:00 GMT on 1 March is still February at offset -18000, so its month has 28
  // or 29 days and not 31.
  double t = to_wall_clock(env, calendar_zone(env, self), unix_seconds_of(env, date));
  return range_or_not_found(calendar_range_of_unit(smaller, larger, t, rules_of(env, self)));
}
uint32_t NSCalendar_ordinalityOfUnit(Environment& env, GuestAddr self, GuestAddr, uint32_t smaller, uint32_t larger,
                                     GuestAddr date) {
  double t = to_wall_clock(env, calendar_zone(env, self), unix_seconds_of(env, date));
  std::optional<int64_t> k = calendar_ordinality(smaller, larger, t, rules_of(env, self));
  // Uses the same not-found number as the range methods, here as the bare result.
  return k ? uint32_t(*k) : kNotFound;
}
// The start of the unit holding the date and its length, through the app's pointers (either
// may be NULL); NO for a unit the calendar does not measure.
bool NSCalendar_rangeOfUnitStartDateInterval(Environment& env, GuestAddr self, GuestAddr, uint32_t unit,
                                             GuestAddr start_out, GuestAddr interval_out, GuestAddr date) {
  NsTimeZoneState zone = calendar_zone(env, self);
  double t = unix_seconds_of(env, date);
  auto span = calendar_unit_span(unit, to_wall_clock(env, zone, t), rules_of(env, self));
  // Neither output pointer has been written at this point, so after NO the guest's variables keep
  // their old contents.
  if (!span) return false;
  // A start that is not finite has no instant at which to look up an offset, so it is passed on
  // unshifted.
  double start = std::isfinite(span->first) ? from_wall_clock(env, zone, span->first) : span->first;
  // Begins as the wall-clock length and is replaced below when both bounds are finite. On a day
  // when the offset goes from -18000 to -14400, the wall span is 86400 seconds; its ends fall at
  // 05:00 GMT and 04:00 GMT the next day, so the length becomes 82800.
  double length = span->second;
  // A span whose zone changes its offset inside (a daylight-saving day) is as long as its wall
  // clock says, measured between the two instants.
  if (std::isfinite(span->first) && std::isfinite(length))
    length = from_wall_clock(env, zone, span->first + length) - start;
  GuestMemory& mem = env_memory(env);
  if (start_out) mem.write_u32(start_out, new_date(env, start));
  // The guest expects an 8-byte double, stored as two 32-bit words with the low word first. For
  // 86400.0 the words are 0 and 0x40F51800.
  if (interval_out) {
    uint64_t bits;
    std::memcpy(&bits, &length, 8);
    mem.write_u32(interval_out, uint32_t(bits));
    mem.write_u32(interval_out + 4, uint32_t(bits >> 32));
  }
  return true;
}

GuestAddr NSDateComponents_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), self, {});
  return self;
}
// The guest sees a field's low 32 bits.
template <Field F>
int32_t NSDateComponents_get(Environment& env, GuestAddr self, GuestAddr) {
  const NsDateComponentsState* s = components_of(env, self);
  // A components object without state reads like one whose field is undefined. Going through
  // unsigned types keeps just the low word: a field holding 4294967301 reads as 5.
  return int32_t(uint32_t(uint64_t(s ? s->get(F) : kDateComponentUndefined)));
}
template <Field F>
void NSDateComponents_set(Environment& env, GuestAddr self, GuestAddr, int32_t value) {
  // The value is stored without a range check, so a month of 14 is kept as it is and left to the
  // calendar functions.
  if (auto* s = objc_host_object_get_nsdatecomponents(objc_runtime(env), self)) s->field[F] = value;
}
template <GuestAddr NsDateComponentsState::*Slot>
GuestAddr NSDateComponents_object(Environment& env, GuestAddr self, GuestAddr) {
  // Hands out the stored handle without retaining it; the components object stays the owner.
  const NsDateComponentsState* s = components_of(env, self);
  return s ? s->*Slot : 0;
}
template <GuestAddr NsDateComponentsState::*Slot>
void NSDateComponents_setObject(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  auto* s = objc_host_object_get_nsdatecomponents(objc_runtime(env), self);
  if (!s) return;
  // Same order as in NSCalendar_setObject, and for the same reason: retain the new value, switch
  // the slot, then release the old one.
  if (value) objc_retain(env, value);
  GuestAddr old = std::exchange(s->*Slot, value);
  if (old) objc_release(env, old);
}
void NSDateComponents_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  // The handles are copied out so the state is not touched after the first release, and the object
  // itself is freed last.
  GuestAddr held[2] = {};
  if (const NsDateComponentsState* s = components_of(env, self)) held[0] = s->calendar, held[1] = s->time_zone;
  for (GuestAddr o : held)
    if (o) objc_release(env, o);
  objc_free_object(env, self);
}
GuestAddr NSDateComponents_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr copy = objc_alloc_instance(env, env_memory(env).read_u32(self));
  NsDateComponentsState s;
  if (const NsDateComponentsState* mine = components_of(env, self)) s = *mine;
  // The copy gets its own reference to each object, matching the two releases in
  // NSDateComponents_dealloc.
  for (GuestAddr o : {s.calendar, s.time_zone})
    if (o) objc_retain(env, o);
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), copy, s);
  return copy;
}
// The date of the components in their calendar (the Gregorian one when they have none).
GuestAddr NSDateComponents_date(Environment& env, GuestAddr self, GuestAddr) {
  const NsDateComponentsState* s = components_of(env, self);
  // A fallback calendar is used for this call only and is not stored in the components. Sending
  // dateFromComponents: as a message lets an app subclass of NSCalendar answer, and the built-in
  // method still prefers a zone set on the components.
  GuestAddr calendar = s ? s->calendar : 0;
  if (!calendar) calendar = objc_send_class_message(env, "NSCalendar", "currentCalendar", {}).first;
  return objc_send_named(env, calendar, "dateFromComponents:", {self});
}
// Keyed coding: each defined field under its own key, and the calendar and zone.
constexpr std::string_view kComponentKeys[] = {
    "NS.year", "NS.month", "NS.day", "NS.hour", "NS.minute", "NS.second", "NS.weekday", "NS.era", "NS.week",
    "NS.weekdayOrdinal", "NS.quarter", "NS.weekOfMonth", "NS.weekOfYear", "NS.yearForWOY"};
// Both coder methods index the names by field number, so they must stand in the order of Field.
// This check catches a missing or surplus name but cannot notice two that are swapped.
static_assert(std::size(kComponentKeys) == size_t(Field::Count));
// Works on a local copy of the state because each message to the coder may run guest code, which
// could change or free the components meanwhile.
void NSDateComponents_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  NsDateComponentsState s;
  if (const NsDateComponentsState* mine = components_of(env, self)) s = *mine;
  // Undefined fields are left out so that decoding can tell them from a real zero. Values travel
  // as 32-bit words: -1 is sent as 0xFFFFFFFF and becomes -1 again through the int32_t cast on
  // decoding.
  for (size_t f = 0; f < size_t(Field::Count); ++f)
    if (s.field[f] != kDateComponentUndefined)
      objc_send_named(env, coder, "encodeInt32:forKey:",
                      {uint32_t(s.field[f]), ns_string_new_autoreleased(env, kComponentKeys[f])});
  if (s.calendar)
    objc_send_named(env, coder, "encodeObject:forKey:", {s.calendar, ns_string_intern(env, "NS.calendar")});
  if (s.time_zone)
    objc_send_named(env, coder, "encodeObject:forKey:", {s.time_zone, ns_string_intern(env, "NS.timezone")});
}
GuestAddr NSDateComponents_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // The state is built up locally and attached once at the end, after the last message to the
  // coder.
  NsDateComponentsState s;
  for (size_t f = 0; f < size_t(Field::Count); ++f) {
    GuestAddr key = ns_string_new_autoreleased(env, kComponentKeys[f]);
    // The answer is a BOOL, which fills only the low byte of the returned word, so the rest is
    // masked off. A key that is absent leaves the field at its default, where decoding it
    // regardless would risk turning it into a number.
    if ((objc_send_named(env, coder, "containsValueForKey:", {key}) & 0xFF) != 0)
      s.field[f] = int32_t(objc_send_named(env, coder, "decodeInt32ForKey:", {key}));
  }
  // Walks the two object slots with the keys that encodeWithCoder: uses for them. The decoded
  // object is retained because dealloc will release it; a null result leaves the slot empty.
  for (auto [slot, key] : {std::pair{&NsDateComponentsState::calendar, "NS.calendar"},
                           std::pair{&NsDateComponentsState::time_zone, "NS.timezone"}}) {
    GuestAddr o = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, key)});
    s.*slot = o ? objc_retain(env, o) : 0;
  }
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), self, s);
  return self;
}

// ---- NSLocale ----

GuestAddr NSLocale_class_currentLocale(Environment& env, GuestAddr cls, GuestAddr) {
  LocaleState& s = env_state<LocaleState>(env);
  // Built on the first call and then shared for as long as the environment's state lasts. Making
  // it permanent keeps guest releases from freeing the object that this state still points to.
  if (!s.current_locale) {
    GuestAddr obj = objc_alloc_instance(env, cls);
    objc_make_permanent(env, obj);
    s.current_locale = obj;
  }
  return s.current_locale;
}
GuestAddr NSLocale_class_preferredLanguages(Environment& env, GuestAddr, GuestAddr) {
  const GuestAddr en = ns_string_new_autoreleased(env, "en");
  // The array is created owned and then autoreleased, since the method's name promises the guest
  // no ownership.
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&en, 1}));
}
void NSLocale_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Asks through a message and not a direct call, so that an app subclass with its own
  // localeIdentifier is encoded with that answer.
  GuestAddr identifier = objc_send_named(env, self, "localeIdentifier");
  objc_send_named(env, coder, "encodeObject:forKey:", {identifier, ns_string_intern(env, "NS.identifier")});
}
GuestAddr NSLocale_localeIdentifier(Environment& env, GuestAddr, GuestAddr) {
  // Must agree with the identifier rows of kLocaleKeys, since the guest can ask for the same fact
  // either way.
  return ns_string_new_autoreleased(env, "en_US");
}

// Each key is accepted only in the spellings listed.
struct LocaleKey {
  std::string_view key;
  std::string_view answer;  // empty: the boolean NO
};
// Several spellings lead to one setting, so a changed answer has to be changed in each of its
// rows. An empty answer is taken as NO, which means this table cannot express an empty string.
constexpr LocaleKey kLocaleKeys[] = {
    {"locale:identifier", "en_US"},
    {"NSLocaleIdentifier", "en_US"},
    {"locale:languageCode", "en"},
    {"NSLocaleLanguageCode", "en"},
    {"kCFLocaleLanguageCodeKey", "en"},
    {"locale:countryCode", "US"},
    {"NSLocaleCountryCode", "US"},
    {"kCFLocaleCountryCodeKey", "US"},
    {"locale:currencyCode", "USD"},
    {"NSLocaleCurrencyCode", "USD"},
    {"currency", "USD"},
    {"locale:currencySymbol", "$"},
    {"NSLocaleCurrencySymbol", "$"},
    {"locale:decimalSeparator", "."},
    {"NSLocaleDecimalSeparator", "."},
    {"decimal", "."},
    {"locale:groupingSeparator", ","},
    {"NSLocaleGroupingSeparator", ","},
    {"grouping", ","},
    {"locale:usesMetricSystem", ""},
    {"NSLocaleUsesMetricSystem", ""},
    {"locale:measurementSystem", "U.S."},
    {"locale:quotationBeginDelimiter", "\u201C"},
    {"locale:quotationEndDelimiter", "\u201D"},
    {"locale:alternateQuotationBeginDelimiter", "\u2018"},
    {"locale:alternateQuotationEndDelimiter", "\u2019"},
};
GuestAddr NSLocale_objectForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  // The key is compared by its text, so any string object with the right characters works. For
  // example "currency" gives "USD", "locale:usesMetricSystem" gives the number NO, and a key not
  // listed gives nil.
  const std::string text = ns_string_to_utf8(env, key);
  // The locale's calendar is the device's one Gregorian calendar.
  if (text == "locale:calendar") return objc_send_class_message(env, "NSCalendar", "currentCalendar", {}).first;
  for (const LocaleKey& row : kLocaleKeys) {
    if (row.key != text) continue;
    if (row.answer.empty()) return ns_number_new_autoreleased(env, NumberValue::of_bool(false));
    return ns_string_new_autoreleased(env, row.answer);
  }
  return 0;
}
GuestAddr NSLocale_displayNameForKeyValue(Environment& env, GuestAddr, GuestAddr, GuestAddr key, GuestAddr value) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"en_US", "English (United States)"},
      {"USD", "US Dollar"},
      {"en", "English"},
      {"US", "United States"},
  };
  ns_string_to_utf8(env, key);  // read for its check only: the key does not choose the name
  const std::string text = ns_string_to_utf8(env, value);
  // Codes must match exactly, including case: "USD" gives "US Dollar". A value without a row comes
  // back as its own text, so "fr_FR" yields "fr_FR" and the guest still has something to show.
  for (const auto& [code, name] : kNames)
    if (code == text) return ns_string_new_autoreleased(env, name);
  return ns_string_new_autoreleased(env, text);
}

// The instance methods are leaves: what they read from the app's own subclasses (a date's
// seconds, a string's text) comes before anything they change. The class methods that allocate
// from the receiving class stay on the ordinary path, since an app subclass's construction is
// guest code.
constexpr HostMethod kCalendarClassMethods[] = {
    {"currentCalendar", host_fn<&NSCalendar_class_currentCalendar>},
    {"autoupdatingCurrentCalendar", host_fn<&NSCalendar_class_currentCalendar>},
};
// Each colon in a selector stands for one guest argument after self and the selector, so a row and
// its function's parameters must agree. For example components:fromDate:toDate:options: brings
// four: the units, both dates and the options.
constexpr HostMethod kCalendarMethods[] = {
    {"initWithCalendarIdentifier:", host_fn<&NSCalendar_initWithCalendarIdentifier>, HostCallKind::leaf},
    {"components:fromDate:", host_fn<&NSCalendar_componentsFromDate>, HostCallKind::leaf},
    {"dateFromComponents:", host_fn<&NSCalendar_dateFromComponents>, HostCallKind::leaf},
    {"dateByAddingComponents:toDate:options:", host_fn<&NSCalendar_dateByAddingComponents>, HostCallKind::leaf},
    {"components:fromDate:toDate:options:", host_fn<&NSCalendar_componentsFromDateToDate>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&NSCalendar_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSCalendar_initWithCoder>},
    {"calendarIdentifier", host_fn<&NSCalendar_calendarIdentifier>},
    {"firstWeekday", host_fn<&NSCalendar_firstWeekday>},
    {"setFirstWeekday:", host_fn<&NSCalendar_setFirstWeekday>, HostCallKind::leaf},
    {"minimumDaysInFirstWeek", host_fn<&NSCalendar_minimumDaysInFirstWeek>},
    {"setMinimumDaysInFirstWeek:", host_fn<&NSCalendar_setMinimumDaysInFirstWeek>, HostCallKind::leaf},
    {"locale", host_fn<&NSCalendar_locale>},
    {"setLocale:", host_fn<&NSCalendar_setObject<&NsCalendarState::locale>>},
    {"timeZone", host_fn<&NSCalendar_timeZone>},
    {"setTimeZone:", host_fn<&NSCalendar_setObject<&NsCalendarState::time_zone>>},
    {"minimumRangeOfUnit:", host_fn<&NSCalendar_minimumRangeOfUnit>, HostCallKind::leaf},
    {"maximumRangeOfUnit:", host_fn<&NSCalendar_maximumRangeOfUnit>, HostCallKind::leaf},
    {"rangeOfUnit:inUnit:forDate:", host_fn<&NSCalendar_rangeOfUnitInUnit>, HostCallKind::leaf},
    {"ordinalityOfUnit:inUnit:forDate:", host_fn<&NSCalendar_ordinalityOfUnit>, HostCallKind::leaf},
    {"rangeOfUnit:startDate:interval:forDate:", host_fn<&NSCalendar_rangeOfUnitStartDateInterval>},
    {"copyWithZone:", host_fn<&NSCalendar_copyWithZone>},
    {"isEqual:", host_fn<&NSCalendar_isEqual>},
    {"hash", host_fn<&NSCalendar_hash>, HostCallKind::leaf},
    {"dealloc", host_fn<&NSCalendar_dealloc>},
};
// Field accessors are instances of two templates, and the getter and setter rows of a property
// must name the same Field. A new field needs its rows here and its name in kComponentKeys, or the
// guest cannot reach it and the size check fails.
constexpr HostMethod kDateComponentsMethods[] = {
    {"init", host_fn<&NSDateComponents_init>, HostCallKind::leaf},
    {"year", host_fn<&NSDateComponents_get<Field::Year>>, HostCallKind::leaf},
    {"month", host_fn<&NSDateComponents_get<Field::Month>>, HostCallKind::leaf},
    {"day", host_fn<&NSDateComponents_get<Field::Day>>, HostCallKind::leaf},
    {"hour", host_fn<&NSDateComponents_get<Field::Hour>>, HostCallKind::leaf},
    {"minute", host_fn<&NSDateComponents_get<Field::Minute>>, HostCallKind::leaf},
    {"second", host_fn<&NSDateComponents_get<Field::Second>>, HostCallKind::leaf},
    {"weekday", host_fn<&NSDateComponents_get<Field::Weekday>>, HostCallKind::leaf},
    {"era", host_fn<&NSDateComponents_get<Field::Era>>, HostCallKind::leaf},
    {"week", host_fn<&NSDateComponents_get<Field::Week>>, HostCallKind::leaf},
    {"weekdayOrdinal", host_fn<&NSDateComponents_get<Field::WeekdayOrdinal>>, HostCallKind::leaf},
    {"setYear:", host_fn<&NSDateComponents_set<Field::Year>>, HostCallKind::leaf},
    {"setMonth:", host_fn<&NSDateComponents_set<Field::Month>>, HostCallKind::leaf},
    {"setDay:", host_fn<&NSDateComponents_set<Field::Day>>, HostCallKind::leaf},
    {"setHour:", host_fn<&NSDateComponents_set<Field::Hour>>, HostCallKind::leaf},
    {"setMinute:", host_fn<&NSDateComponents_set<Field::Minute>>, HostCallKind::leaf},
    {"setSecond:", host_fn<&NSDateComponents_set<Field::Second>>, HostCallKind::leaf},
    {"setWeekday:", host_fn<&NSDateComponents_set<Field::Weekday>>, HostCallKind::leaf},
    {"setEra:", host_fn<&NSDateComponents_set<Field::Era>>, HostCallKind::leaf},
    {"setWeek:", host_fn<&NSDateComponents_set<Field::Week>>, HostCallKind::leaf},
    {"setWeekdayOrdinal:", host_fn<&NSDateComponents_set<Field::WeekdayOrdinal>>, HostCallKind::leaf},
    {"quarter", host_fn<&NSDateComponents_get<Field::Quarter>>, HostCallKind::leaf},
    {"setQuarter:", host_fn<&NSDateComponents_set<Field::Quarter>>, HostCallKind::leaf},
    {"weekOfMonth", host_fn<&NSDateComponents_get<Field::WeekOfMonth>>, HostCallKind::leaf},
    {"setWeekOfMonth:", host_fn<&NSDateComponents_set<Field::WeekOfMonth>>, HostCallKind::leaf},
    {"weekOfYear", host_fn<&NSDateComponents_get<Field::WeekOfYear>>, HostCallKind::leaf},
    {"setWeekOfYear:", host_fn<&NSDateComponents_set<Field::WeekOfYear>>, HostCallKind::leaf},
    {"yearForWeekOfYear", host_fn<&NSDateComponents_get<Field::YearForWeekOfYear>>, HostCallKind::leaf},
    {"setYearForWeekOfYear:", host_fn<&NSDateComponents_set<Field::YearForWeekOfYear>>, HostCallKind::leaf},
    {"calendar", host_fn<&NSDateComponents_object<&NsDateComponentsState::calendar>>, HostCallKind::leaf},
    {"setCalendar:", host_fn<&NSDateComponents_setObject<&NsDateComponentsState::calendar>>},
    {"timeZone", host_fn<&NSDateComponents_object<&NsDateComponentsState::time_zone>>, HostCallKind::leaf},
    {"setTimeZone:", host_fn<&NSDateComponents_setObject<&NsDateComponentsState::time_zone>>},
    {"date", host_fn<&NSDateComponents_date>},
    {"copyWithZone:", host_fn<&NSDateComponents_copyWithZone>},
    {"encodeWithCoder:", host_fn<&NSDateComponents_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSDateComponents_initWithCoder>},
    {"dealloc", host_fn<&NSDateComponents_dealloc>},
};
GuestAddr NSLocale_class_localeWithLocaleIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  // Sends alloc and the initialiser as messages to the receiving class, so an app subclass runs
  // its own versions. An initialiser that returns nil gives nil here, with no autorelease sent.
  GuestAddr locale = objc_send_named(env, objc_send_named(env, self, "alloc"), "initWithLocaleIdentifier:", {identifier});
  return locale ? objc_send_named(env, locale, "autorelease") : 0;
}
// The first three selectors share one function and therefore return the same shared object.
constexpr HostMethod kLocaleClassMethods[] = {
    {"currentLocale", host_fn<&NSLocale_class_currentLocale>},
    {"systemLocale", host_fn<&NSLocale_class_currentLocale>},
    {"autoupdatingCurrentLocale", host_fn<&NSLocale_class_currentLocale>},
    {"preferredLanguages", host_fn<&NSLocale_class_preferredLanguages>},
    {"localeWithLocaleIdentifier:", host_fn<&NSLocale_class_localeWithLocaleIdentifier>},
};
// There is no dealloc row because a locale holds no references of its own; the initialiser returns
// the receiver and drops the identifier it was given.
constexpr HostMethod kLocaleMethods[] = {
    {"initWithLocaleIdentifier:", &host_stub_return_self, HostCallKind::leaf},
    {"localeIdentifier", host_fn<&NSLocale_localeIdentifier>, HostCallKind::leaf},
    {"objectForKey:", host_fn<&NSLocale_objectForKey>, HostCallKind::leaf},
    {"displayNameForKey:value:", host_fn<&NSLocale_displayNameForKeyValue>, HostCallKind::leaf},
    {"encodeWithCoder:", host_fn<&NSLocale_encodeWithCoder>},
    // Every locale answers as the device's one, as initWithLocaleIdentifier: does.
    {"initWithCoder:", &host_stub_return_self},
    // Immutable: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
};
// NSFormatter itself is registered with the date formatter.
constexpr HostClassDescriptor kLocaleClasses[] = {
    {"NSCalendar", kCalendarClassMethods, kCalendarMethods, "NSObject"},
    {"NSDateComponents", {}, kDateComponentsMethods, "NSObject"},
    {"NSLocale", kLocaleClassMethods, kLocaleMethods, "NSObject"},
};

}  // namespace

// The span points at a constant table with static storage, so it stays valid for the whole run and
// the caller has nothing to free.
std::span<const HostClassDescriptor> foundation_locale_classes() { return kLocaleClasses; }

}  // namespace vh
