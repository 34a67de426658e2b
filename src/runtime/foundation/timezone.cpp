#include "runtime/foundation/timezone.h"

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/calendar.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/string.h"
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
TimeZoneState::~TimeZoneState() = default;

namespace {

TimeZoneState& tz_state(Environment& env) { return env_state<TimeZoneState>(env); }

// A new autoreleased zone of the class holding the state.
GuestAddr new_zone(Environment& env, GuestAddr cls, NsTimeZoneState state) {
  GuestAddr z = objc_alloc_instance(env, cls);
  objc_host_object_insert_nstimezone(objc_runtime(env), z, std::move(state));
  return objc_autorelease(env, z);
}

GuestAddr NSTimeZone_class_systemTimeZone(Environment& env, GuestAddr, GuestAddr) { return ns_time_zone_system(env); }
GuestAddr NSTimeZone_class_localTimeZone(Environment& env, GuestAddr, GuestAddr) { return ns_time_zone_default(env); }
void NSTimeZone_class_setDefaultTimeZone(Environment& env, GuestAddr, GuestAddr, GuestAddr zone) {
  if (!zone) return;
  objc_retain(env, zone);
  GuestAddr old = std::exchange(tz_state(env).default_zone, zone);
  if (old) objc_release(env, old);
}
GuestAddr NSTimeZone_class_timeZoneWithName(Environment& env, GuestAddr cls, GuestAddr, GuestAddr name) {
  auto state = ns_time_zone_state_from_name(ns_time_zone_database(env), ns_string_to_utf8(env, name));
  return state ? new_zone(env, cls, std::move(*state)) : 0;
}
GuestAddr NSTimeZone_class_timeZoneForSecondsFromGMT(Environment& env, GuestAddr cls, GuestAddr, int32_t seconds) {
  return new_zone(env, cls, NsTimeZoneState{ns_time_zone_fixed_offset_name(seconds), kTimeZoneFixed, 0, seconds});
}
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
  for (GuestAddr s : strings) objc_release(env, s);
  return objc_autorelease(env, array);
}

GuestAddr NSTimeZone_initWithName(Environment& env, GuestAddr self, GuestAddr, GuestAddr name) {
  auto state = ns_time_zone_state_from_name(ns_time_zone_database(env), ns_string_to_utf8(env, name));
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
  double now = ns_date_now_reference_seconds();
  TimeZoneDatabase& db = ns_time_zone_database(env);
  std::string text = s.name + " (" + ns_time_zone_abbreviation_at(db, s, now) + ") offset " +
                     std::to_string(ns_time_zone_seconds_from_gmt(db, s, now));
  return ns_string_new_autoreleased(env, text);
}
bool NSTimeZone_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other || !objc_is_kind_of_class_named(env, other, "NSTimeZone")) return false;
  return ns_time_zone_state_of(env, self).name == ns_time_zone_state_of(env, other).name;
}

constexpr HostMethod kTimezoneClassMethods[] = {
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

bool NSTimeZone_isEqualToTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  if (!other) return false;
  return ns_string_to_utf8(env, objc_send_named(env, self, "name")) == ns_string_to_utf8(env, objc_send_named(env, other, "name"));
}

constexpr HostMethod kTimezoneInstanceMethods[] = {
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
    GuestAddr z = objc_retain(env, ns_time_zone_system(env));
    tz_state(env).default_zone = z;
  }
  return tz_state(env).default_zone;
}

NsTimeZoneState ns_time_zone_state_of(Environment& env, GuestAddr zone) {
  if (!zone) zone = ns_time_zone_default(env);
  if (NsTimeZoneState* s = objc_host_object_get_nstimezone(objc_runtime(env), zone)) return *s;
  return NsTimeZoneState{"GMT", kTimeZoneFixed, 0, 0};
}

std::span<const HostClassDescriptor> foundation_timezone_classes() { return kTimezoneClasses; }

}  // namespace vh
