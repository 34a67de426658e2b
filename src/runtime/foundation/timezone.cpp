/*
 * Implements the guest's NSTimeZone. A zone is a guest object paired with a host-side
 * NsTimeZoneState, which describes either a named zone of the time zone database or a fixed offset
 * from GMT. Factories and initialisers build that state; queries take a copy of it through
 * ns_time_zone_state_of and ask the database functions about an instant given in seconds since the
 * reference date. The Environment holds the database and the system and default zones, and display
 * names come from ICU.
 */
#include "runtime/foundation/timezone.h"

#include <unicode/ucal.h>

#include <cmath>
#include <cstdio>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/calendar.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dictionary.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
#include "runtime/foundation/timezone_db.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsTimeZoneState, nstimezone)

TimeZoneState::TimeZoneState() : database(std::make_unique<TimeZoneDatabase>()) {}
// Defined here, where TimeZoneDatabase is a complete type, because the unique_ptr needs that to
// delete it.
TimeZoneState::~TimeZoneState() = default;

namespace {

TimeZoneState& tz_state(Environment& env) { return env_state<TimeZoneState>(env); }

// A new autoreleased zone of the class holding the state.
GuestAddr new_zone(Environment& env, GuestAddr cls, NsTimeZoneState state) {
  // cls is the class that received the message, so a factory called on a guest subclass makes an
  // instance of that subclass.
  GuestAddr z = objc_alloc_instance(env, cls);
  objc_host_object_insert_nstimezone(objc_runtime(env), z, std::move(state));
  return objc_autorelease(env, z);
}

GuestAddr NSTimeZone_class_systemTimeZone(Environment& env, GuestAddr, GuestAddr) { return ns_time_zone_system(env); }
GuestAddr NSTimeZone_class_localTimeZone(Environment& env, GuestAddr, GuestAddr) { return ns_time_zone_default(env); }
// Nil is ignored, so the default zone cannot be cleared. The new zone is retained before the old
// one is released, which keeps the object alive when the current default is set again.
void NSTimeZone_class_setDefaultTimeZone(Environment& env, GuestAddr, GuestAddr, GuestAddr zone) {
  if (!zone) return;
  objc_retain(env, zone);
  GuestAddr old = std::exchange(tz_state(env).default_zone, zone);
  if (old) objc_release(env, old);
}
// A name the database lookup does not accept gives nil, not a fallback zone.
GuestAddr NSTimeZone_class_timeZoneWithName(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name) {
  auto state = ns_time_zone_state_from_name(ns_time_zone_database(env), ns_string_to_utf8(env, name));
  return state ? new_zone(env, cls, std::move(*state)) : 0;
}
// The name is built from the offset, so two zones made with the same number of seconds compare
// equal in isEqual:. The zone field is 0 because a fixed zone has no database entry; the code here
// reads it after checking for kTimeZoneNamed.
GuestAddr NSTimeZone_class_timeZoneForSecondsFromGMT(Environment& env, GuestAddr cls, GuestAddr, int32_t seconds) {
  return new_zone(env, cls, NsTimeZoneState{ns_time_zone_fixed_offset_name(seconds), kTimeZoneFixed, 0, seconds});
}
// Tries the abbreviation table first and then the spelling of a fixed offset. Text that is neither
// gives nil, even when it is a full zone name that timeZoneWithName: would accept.
GuestAddr NSTimeZone_class_timeZoneWithAbbreviation(Environment& env, GuestAddr cls, GuestAddr, GuestAddr abbr) {
  std::string text = ns_string_to_utf8(env, abbr);
  std::optional<NsTimeZoneState> state;
  if (auto zone = ns_time_zone_abbreviation_zone(text))
    state = ns_time_zone_state_from_name(ns_time_zone_database(env), *zone);
  else if (ns_time_zone_parse_offset_name(text))
    state = ns_time_zone_state_from_name(ns_time_zone_database(env), text);
  return state ? new_zone(env, cls, std::move(*state)) : 0;
}
GuestAddr NSTimeZone_class_knownTimeZoneNames(Environment& env, GuestAddr, GuestAddr) {
  std::vector<GuestAddr> strings;
  for (const std::string& name : ns_time_zone_database(env).names()) strings.push_back(ns_string_from_utf8(env, name));
  GuestAddr array = ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), strings);
  // The array holds its own references, so the ones from creating the strings are given back here;
  // without this each call would leak the whole list.
  for (GuestAddr s : strings) objc_release(env, s);
  return objc_autorelease(env, array);
}

GuestAddr NSTimeZone_initWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  auto state = ns_time_zone_state_from_name(ns_time_zone_database(env), ns_string_to_utf8(env, name));
  // A failed initialiser frees the allocated object itself and returns nil, so the guest must go
  // on with the returned value and not with the one from alloc.
  if (!state) {
    objc_free_object(env, self);
    return 0;
  }
  objc_host_object_insert_nstimezone(objc_runtime(env), self, std::move(*state));
  return self;
}
GuestAddr NSTimeZone_name(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_time_zone_state_of(env, self).name);
}
// This helper and offset_at take the instant as a number, so the plain methods can pass the
// current time and the ForDate: methods the date's own value.
std::string abbreviation_at(Environment& env, GuestAddr zone, double seconds) {
  return ns_time_zone_abbreviation_at(ns_time_zone_database(env), ns_time_zone_state_of(env, zone), seconds);
}
int32_t offset_at(Environment& env, GuestAddr zone, double seconds) {
  return ns_time_zone_seconds_from_gmt(ns_time_zone_database(env), ns_time_zone_state_of(env, zone), seconds);
}
GuestAddr NSTimeZone_abbreviation(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, abbreviation_at(env, self, ns_date_now_reference_seconds()));
}
GuestAddr NSTimeZone_abbreviationForDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  return ns_string_new_autoreleased(env, abbreviation_at(env, self, ns_date_reference_seconds(env, date)));
}
int32_t NSTimeZone_secondsFromGMT(Environment& env, GuestAddr self, GuestAddr) {
  return offset_at(env, self, ns_date_now_reference_seconds());
}
int32_t NSTimeZone_secondsFromGMTForDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  return offset_at(env, self, ns_date_reference_seconds(env, date));
}
bool NSTimeZone_isDaylightSavingTime(Environment& env, GuestAddr self, GuestAddr) {
  return ns_time_zone_is_daylight_saving_at(ns_time_zone_database(env), ns_time_zone_state_of(env, self),
                                            ns_date_now_reference_seconds());
}
bool NSTimeZone_isDaylightSavingTimeForDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  double seconds = ns_date_reference_seconds(env, date);
  return ns_time_zone_is_daylight_saving_at(ns_time_zone_database(env), ns_time_zone_state_of(env, self), seconds);
}
GuestAddr NSTimeZone_description(Environment& env, GuestAddr self, GuestAddr) {
  NsTimeZoneState s = ns_time_zone_state_of(env, self);
  // The clock is read once so that the abbreviation and the offset describe the same instant, even
  // next to a transition. The offset is printed in seconds: five and a half hours ahead of GMT
  // shows as 19800.
  double now = ns_date_now_reference_seconds();
  TimeZoneDatabase& db = ns_time_zone_database(env);
  std::string text = s.name + " (" + ns_time_zone_abbreviation_at(db, s, now) + ") offset " +
                     std::to_string(ns_time_zone_seconds_from_gmt(db, s, now));
  return ns_string_new_autoreleased(env, text);
}
bool NSTimeZone_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // The class check has to come first: ns_time_zone_state_of answers GMT for an object without
  // zone state, so some unrelated object would otherwise equal a GMT zone. After it, the names
  // alone decide.
  if (!other || !objc_is_kind_of_class_named(env, other, "NSTimeZone")) return false;
  return ns_time_zone_state_of(env, self).name == ns_time_zone_state_of(env, other).name;
}

// The abbreviations' dictionary: the fixed table until the app sets its own (held here, one
// reference).
struct TimeZoneAbbreviations {
  GuestAddr dictionary = 0;
};
// A dictionary set by the app is returned as it is, still owned by the state. Otherwise a new
// autoreleased one is built from the fixed table on each call and not kept.
GuestAddr NSTimeZone_class_abbreviationDictionary(Environment& env, GuestAddr, GuestAddr) {
  if (GuestAddr set = env_state<TimeZoneAbbreviations>(env).dictionary) return set;
  std::vector<NsPair> pairs;
  for (auto [abbr, zone] : ns_time_zone_abbreviations())
    pairs.emplace_back(ns_string_new_autoreleased(env, abbr), ns_string_new_autoreleased(env, zone));
  return objc_autorelease(env, ns_dictionary_from_pairs(env, pairs));
}
// Keeps a copy, so later changes to a mutable dictionary in the app do not show here. The copy's
// reference is the one held. Passing nil stores 0, which brings the fixed table back.
void NSTimeZone_class_setAbbreviationDictionary(Environment& env, GuestAddr, GuestAddr, GuestAddr dictionary) {
  GuestAddr copy = dictionary ? objc_send_named(env, dictionary, "copy") : 0;
  GuestAddr old = std::exchange(env_state<TimeZoneAbbreviations>(env).dictionary, copy);
  if (old) objc_release(env, old);
}
GuestAddr NSTimeZone_class_timeZoneDataVersion(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_time_zone_database(env).version());
}
// The zone of the name; the data (a zone file) is not read, the database's file of that name
// answers for it.
GuestAddr NSTimeZone_class_timeZoneWithNameData(Environment& env, GuestAddr cls, GuestAddr sel, GuestAddr name,
                                                GuestAddr) {
  return NSTimeZone_class_timeZoneWithName(env, cls, sel, name);
}

// localTimeZone and defaultTimeZone share one function and so give the same object.
// resetSystemTimeZone has nothing to do, since the system zone is a constant GMT.
constexpr HostMethod kTimezoneClassMethods[] = {
    {"abbreviationDictionary", host_fn<&NSTimeZone_class_abbreviationDictionary>},
    {"setAbbreviationDictionary:", host_fn<&NSTimeZone_class_setAbbreviationDictionary>},
    {"timeZoneDataVersion", host_fn<&NSTimeZone_class_timeZoneDataVersion>},
    {"timeZoneWithName:data:", host_fn<&NSTimeZone_class_timeZoneWithNameData>},
    {"systemTimeZone", host_fn<&NSTimeZone_class_systemTimeZone>},
    {"localTimeZone", host_fn<&NSTimeZone_class_localTimeZone>},
    {"defaultTimeZone", host_fn<&NSTimeZone_class_localTimeZone>},
    {"setDefaultTimeZone:", host_fn<&NSTimeZone_class_setDefaultTimeZone>},
    {"resetSystemTimeZone", &host_stub_return_void},
    {"timeZoneWithName:", host_fn<&NSTimeZone_class_timeZoneWithName>},
    {"timeZoneForSecondsFromGMT:", host_fn<&NSTimeZone_class_timeZoneForSecondsFromGMT>},
    {"timeZoneWithAbbreviation:", host_fn<&NSTimeZone_class_timeZoneWithAbbreviation>},
    {"knownTimeZoneNames", host_fn<&NSTimeZone_class_knownTimeZoneNames>},
};

// Asks both objects for their name by message, so a guest subclass that overrides name is compared
// by its own answer, whereas isEqual: reads the host state.
bool NSTimeZone_isEqualToTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  return ns_string_to_utf8(env, objc_send_named(env, self, "name")) == ns_string_to_utf8(env, objc_send_named(env, other, "name"));
}

GuestAddr NSTimeZone_initWithNameData(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr name, GuestAddr) {
  return NSTimeZone_initWithName(env, self, sel, name);
}
// The zone file's bytes; a fixed zone has none.
GuestAddr NSTimeZone_data(Environment& env, GuestAddr self, GuestAddr) {
  NsTimeZoneState s = ns_time_zone_state_of(env, self);
  std::optional<std::string> bytes;
  // bytes stays empty for a fixed zone or when the database has no file to give; the guest then
  // receives an NSData of length 0, not nil. The view points into bytes, which must therefore live
  // until the data object is made.
  if (s.kind == kTimeZoneNamed) bytes = ns_time_zone_database(env).file_bytes(s.zone);
  std::span<const uint8_t> view;
  if (bytes) view = std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  return objc_autorelease(env, ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), view));
}
// What daylight saving adds at the instant: the offset less the standard offset of the nearest
// half year out of daylight saving (none for a zone that is not in daylight saving then).
double dst_offset_at(Environment& env, GuestAddr self, double seconds) {
  NsTimeZoneState s = ns_time_zone_state_of(env, self);
  TimeZoneDatabase& db = ns_time_zone_database(env);
  if (!ns_time_zone_is_daylight_saving_at(db, s, seconds)) return 0;
  int32_t now = ns_time_zone_offset_at(db, s, seconds);
  // Tries half a year back, half a year ahead and then a full year back, and takes the first
  // instant outside daylight saving. The order matters when the standard offset itself has
  // changed, since the earlier match wins.
  for (double shift : {-182.0 * 86400, 182.0 * 86400, -365.0 * 86400})
    if (!ns_time_zone_is_daylight_saving_at(db, s, seconds + shift))
      return double(now - ns_time_zone_offset_at(db, s, seconds + shift));
  // All three probes were in daylight saving too, so there is no standard offset to subtract and
  // one hour is assumed.
  return 3600;
}
double NSTimeZone_daylightSavingTimeOffset(Environment& env, GuestAddr self, GuestAddr) {
  return dst_offset_at(env, self, ns_date_now_reference_seconds());
}
double NSTimeZone_daylightSavingTimeOffsetForDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  return dst_offset_at(env, self, ns_date_reference_seconds(env, date));
}
GuestAddr next_transition_after(Environment& env, GuestAddr self, double seconds) {
  NsTimeZoneState s = ns_time_zone_state_of(env, self);
  // Fixed zones have no transitions. The finite and size checks protect the cast to int64_t below,
  // which is undefined for NaN, infinity and values out of range; 1e13 seconds is still more than
  // 300,000 years either way.
  if (s.kind != kTimeZoneNamed || !std::isfinite(seconds) || std::fabs(seconds) > 1e13) return 0;
  // The database counts Unix seconds and dates count from the reference date, so the constant is
  // added here and taken off the result. floor is used because a cast alone rounds towards zero:
  // -0.5 has to become -1, the second that contains the instant.
  auto next = ns_time_zone_database(env).next_transition(s.zone, int64_t(std::floor(seconds)) +
                                                                    kReferenceDateUnixSeconds);
  // No later transition is reported as nil.
  if (!next) return 0;
  return objc_autorelease(env, ns_date_new(env, double(*next - kReferenceDateUnixSeconds)));
}
GuestAddr NSTimeZone_nextDaylightSavingTimeTransition(Environment& env, GuestAddr self, GuestAddr) {
  return next_transition_after(env, self, ns_date_now_reference_seconds());
}
GuestAddr NSTimeZone_nextDaylightSavingTimeTransitionAfterDate(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr date) {
  return next_transition_after(env, self, ns_date_reference_seconds(env, date));
}
// The zone's English names (NSTimeZoneNameStyle: standard, short standard, daylight saving,
// short daylight saving), from ICU's en_US names.
GuestAddr NSTimeZone_localizedNameLocale(Environment& env, GuestAddr self, GuestAddr, uint32_t style, GuestAddr) {
  NsTimeZoneState s = ns_time_zone_state_of(env, self);
  std::string name = ns_time_zone_localized_name(s, style);
  // The text is empty for a style above 3 and when ICU fails; the guest sees nil in both cases.
  return name.empty() ? 0 : ns_string_new_autoreleased(env, name);
}
// Keyed coding: the zone's name; a name no zone has decodes as GMT.
void NSTimeZone_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  // Name and key must stay in step with initWithCoder:. The offset is not written, so a fixed zone
  // is restored by parsing its name.
  GuestAddr name = ns_string_new_autoreleased(env, ns_time_zone_state_of(env, self).name);
  objc_send_named(env, coder, "encodeObject:forKey:", {name, ns_string_intern(env, "NS.name")});
}
// Unlike initWithName: this does not fail: a missing name leaves the state empty just as an
// unknown one does, and both end as a fixed GMT zone, so an archive still decodes to a usable
// object.
GuestAddr NSTimeZone_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr name = objc_send_named(env, coder, "decodeObjectForKey:", {ns_string_intern(env, "NS.name")});
  std::optional<NsTimeZoneState> state;
  if (name) state = ns_time_zone_state_from_name(ns_time_zone_database(env), ns_string_to_utf8(env, name));
  objc_host_object_insert_nstimezone(objc_runtime(env), self,
                                     state ? std::move(*state) : NsTimeZoneState{"GMT", kTimeZoneFixed, 0, 0});
  return self;
}

// copyWithZone: can hand back the same object retained, because no method here changes a zone's
// state once its initialiser has stored it.
constexpr HostMethod kTimezoneInstanceMethods[] = {
    {"initWithName:data:", host_fn<&NSTimeZone_initWithNameData>},
    {"data", host_fn<&NSTimeZone_data>},
    {"daylightSavingTimeOffset", host_fn<&NSTimeZone_daylightSavingTimeOffset>},
    {"daylightSavingTimeOffsetForDate:", host_fn<&NSTimeZone_daylightSavingTimeOffsetForDate>},
    {"nextDaylightSavingTimeTransition", host_fn<&NSTimeZone_nextDaylightSavingTimeTransition>},
    {"nextDaylightSavingTimeTransitionAfterDate:", host_fn<&NSTimeZone_nextDaylightSavingTimeTransitionAfterDate>},
    {"localizedName:locale:", host_fn<&NSTimeZone_localizedNameLocale>},
    {"encodeWithCoder:", host_fn<&NSTimeZone_encodeWithCoder>},
    {"initWithCoder:", host_fn<&NSTimeZone_initWithCoder>},
    {"initWithName:", host_fn<&NSTimeZone_initWithName>},
    {"name", host_fn<&NSTimeZone_name>},
    {"abbreviation", host_fn<&NSTimeZone_abbreviation>},
    {"abbreviationForDate:", host_fn<&NSTimeZone_abbreviationForDate>},
    {"secondsFromGMT", host_fn<&NSTimeZone_secondsFromGMT>},
    {"secondsFromGMTForDate:", host_fn<&NSTimeZone_secondsFromGMTForDate>},
    {"isDaylightSavingTime", host_fn<&NSTimeZone_isDaylightSavingTime>},
    {"isDaylightSavingTimeForDate:", host_fn<&NSTimeZone_isDaylightSavingTimeForDate>},
    {"description", host_fn<&NSTimeZone_description>},
    {"isEqual:", host_fn<&NSTimeZone_isEqual>},
    {"copyWithZone:", &host_stub_retain_self},
    {"isEqualToTimeZone:", host_fn<&NSTimeZone_isEqualToTimeZone>},
};

constexpr HostClassDescriptor kTimezoneClasses[] = {
    {"NSTimeZone", kTimezoneClassMethods, kTimezoneInstanceMethods, "NSObject"},
};

}  // namespace

TimeZoneDatabase& ns_time_zone_database(Environment& env) { return *tz_state(env).database; }

std::string ns_time_zone_localized_name(const NsTimeZoneState& zone, uint32_t style) {
  // style indexes the four entries of kTypes below, so larger values have to be turned away first.
  if (style > 3) return {};
  std::string id = zone.kind == kTimeZoneNamed ? zone.name : ns_time_zone_fixed_offset_name(zone.offset);
  // A zero offset keeps the plain name from ns_time_zone_fixed_offset_name; other fixed offsets
  // are spelled anew for ICU.
  if (zone.kind != kTimeZoneNamed && zone.offset != 0) {
    // ICU's custom ids spell the offset with a colon: GMT+05:30.
    int32_t abs = zone.offset < 0 ? -zone.offset : zone.offset;
    char buf[32];
    // The sign is written separately, so the divisions work on the absolute value. For -12600
    // seconds, 12600 / 3600 is 3 and 12600 / 60 % 60 is 30, giving GMT-03:30. Seconds beyond a
    // full minute are dropped.
    std::snprintf(buf, sizeof buf, "GMT%c%02d:%02d", zone.offset < 0 ? '-' : '+', abs / 3600, abs / 60 % 60);
    id = buf;
  }
  // Widens byte by byte, which is correct for ASCII only; zone ids are ASCII.
  std::u16string uid(id.begin(), id.end());
  UErrorCode e = U_ZERO_ERROR;
  // The calendar serves just to carry the zone into the display name call. The name and the output
  // are both in en_US, whatever locale the guest passed.
  UCalendar* cal = ucal_open(reinterpret_cast<const UChar*>(uid.data()), int32_t(uid.size()), "en_US",
                             UCAL_GREGORIAN, &e);
  if (U_FAILURE(e)) return {};
  static constexpr UCalendarDisplayNameType kTypes[] = {UCAL_STANDARD, UCAL_SHORT_STANDARD, UCAL_DST, UCAL_SHORT_DST};
  UChar buf[128];
  int32_t n = ucal_getTimeZoneDisplayName(cal, kTypes[style], "en_US", buf, 128, &e);
  // Closed before the error check, so the calendar is also freed when the name lookup failed.
  ucal_close(cal);
  // ICU returns the length the text needs, which can exceed the buffer, so n is checked before it
  // is used as a size. Exactly 128 units is fine: the terminator is then missing, but the length
  // is passed explicitly.
  if (U_FAILURE(e) || n <= 0 || n > 128) return {};
  return ns_text_from_units(std::u16string_view(reinterpret_cast<const char16_t*>(buf), size_t(n)));
}

// Made on first request and then kept. It is GMT whatever zone the host machine is set to, and
// being permanent it survives unbalanced releases by the guest.
GuestAddr ns_time_zone_system(Environment& env) {
  TimeZoneState& s = tz_state(env);
  if (!s.system_zone) {
    GuestAddr z = objc_alloc_instance(env, objc_class_by_name(env, "NSTimeZone"));
    objc_host_object_insert_nstimezone(objc_runtime(env), z, NsTimeZoneState{"GMT", kTimeZoneFixed, 0, 0});
    objc_make_permanent(env, z);
    tz_state(env).system_zone = z;
  }
  return tz_state(env).system_zone;
}

GuestAddr ns_time_zone_default(Environment& env) {
  if (!tz_state(env).default_zone) {
    // Takes a reference of its own even though the system zone is permanent, so that
    // setDefaultTimeZone: can release the old default without asking which zone it was.
    GuestAddr z = objc_retain(env, ns_time_zone_system(env));
    tz_state(env).default_zone = z;
  }
  return tz_state(env).default_zone;
}

// Returns a copy, so callers can keep using it while they run code that changes the object store.
// Address 0 stands for the default zone, and an object without zone state reads as GMT, so callers
// get a usable state in each case.
NsTimeZoneState ns_time_zone_state_of(Environment& env, GuestAddr zone) {
  if (!zone) zone = ns_time_zone_default(env);
  if (NsTimeZoneState* s = objc_host_object_get_nstimezone(objc_runtime(env), zone)) return *s;
  return NsTimeZoneState{"GMT", kTimeZoneFixed, 0, 0};
}

std::span<const HostClassDescriptor> foundation_timezone_classes() { return kTimezoneClasses; }

}  // namespace vh
