#include "runtime/foundation/locale.h"

#include <string>
#include <string_view>

#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/calendar.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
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
  return ns_date_reference_seconds(env, date) + double(kReferenceDateUnixSeconds);
}
GuestAddr new_date(Environment& env, double unix_seconds) {
  return objc_autorelease(env, ns_date_new(env, unix_seconds - double(kReferenceDateUnixSeconds)));
}
GuestAddr new_components(Environment& env, NsDateComponentsState state) {
  GuestAddr obj = objc_alloc_instance(env, objc_class_by_name(env, "NSDateComponents"));
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), obj, state);
  return objc_autorelease(env, obj);
}
const NsDateComponentsState* components_of(Environment& env, GuestAddr obj) {
  return objc_host_object_get_nsdatecomponents(objc_runtime(env), obj);
}

GuestAddr NSCalendar_class_currentCalendar(Environment& env, GuestAddr cls, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nscalendar(objc_runtime(env), obj, {});
  return objc_autorelease(env, obj);
}
GuestAddr NSCalendar_initWithCalendarIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_host_object_insert_nscalendar(objc_runtime(env), self, {});
  return self;
}
// The one calendar's settings: Gregorian, weeks from Sunday with any first week counted, the
// device's locale and time zone.
GuestAddr NSCalendar_calendarIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_intern(env, "gregorian");
}
uint32_t NSCalendar_firstWeekday(Environment&, GuestAddr, GuestAddr) { return 1; }
uint32_t NSCalendar_minimumDaysInFirstWeek(Environment&, GuestAddr, GuestAddr) { return 1; }
GuestAddr NSCalendar_locale(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_class_message(env, "NSLocale", "currentLocale", {}).first;
}
GuestAddr NSCalendar_timeZone(Environment& env, GuestAddr, GuestAddr) {
  return objc_send_class_message(env, "NSTimeZone", "defaultTimeZone", {}).first;
}
// Keyed coding: the calendar's identifier (always the Gregorian one here); decoding makes the
// Gregorian calendar.
void NSCalendar_encodeWithCoder(Environment& env, GuestAddr, GuestAddr, GuestAddr coder) {
  objc_send_named(env, coder, "encodeObject:forKey:",
                  {ns_string_intern(env, "gregorian"), ns_string_intern(env, "NS.identifier")});
}
GuestAddr NSCalendar_initWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  objc_host_object_insert_nscalendar(objc_runtime(env), self, {});
  return self;
}
GuestAddr NSCalendar_componentsFromDate(Environment& env, GuestAddr, GuestAddr, uint32_t, GuestAddr date) {
  return new_components(env, calendar_components_of(unix_seconds_of(env, date)));
}
GuestAddr NSCalendar_dateFromComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components) {
  return new_date(env, calendar_unix_seconds_of(components_of(env, components)));
}
GuestAddr NSCalendar_dateByAddingComponents(Environment& env, GuestAddr, GuestAddr, GuestAddr components,
                                            GuestAddr date, uint32_t) {
  double t = unix_seconds_of(env, date);
  return new_date(env, calendar_add_components(t, components_of(env, components)));
}
GuestAddr NSCalendar_componentsFromDateToDate(Environment& env, GuestAddr, GuestAddr, uint32_t units, GuestAddr from,
                                              GuestAddr to, uint32_t) {
  double start = unix_seconds_of(env, from), end = unix_seconds_of(env, to);
  return new_components(env, calendar_difference(units, start, end));
}

GuestAddr NSDateComponents_init(Environment& env, GuestAddr self, GuestAddr) {
  objc_host_object_insert_nsdatecomponents(objc_runtime(env), self, {});
  return self;
}
// The guest sees a field's low 32 bits.
template <Field F>
int32_t NSDateComponents_get(Environment& env, GuestAddr self, GuestAddr) {
  const NsDateComponentsState* s = components_of(env, self);
  return int32_t(uint32_t(uint64_t(s ? s->get(F) : kDateComponentUndefined)));
}
template <Field F>
void NSDateComponents_set(Environment& env, GuestAddr self, GuestAddr, int32_t value) {
  if (auto* s = objc_host_object_get_nsdatecomponents(objc_runtime(env), self)) s->field[F] = value;
}

// ---- NSLocale ----

GuestAddr NSLocale_class_currentLocale(Environment& env, GuestAddr cls, GuestAddr) {
  LocaleState& s = env_state<LocaleState>(env);
  if (!s.current_locale) {
    GuestAddr obj = objc_alloc_instance(env, cls);
    objc_make_permanent(env, obj);
    s.current_locale = obj;
  }
  return s.current_locale;
}
GuestAddr NSLocale_class_preferredLanguages(Environment& env, GuestAddr, GuestAddr) {
  const GuestAddr en = ns_string_new_autoreleased(env, "en");
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), {&en, 1}));
}
void NSLocale_encodeWithCoder(Environment& env, GuestAddr self, GuestAddr, GuestAddr coder) {
  GuestAddr identifier = objc_send_named(env, self, "localeIdentifier");
  objc_send_named(env, coder, "encodeObject:forKey:", {identifier, ns_string_intern(env, "NS.identifier")});
}
GuestAddr NSLocale_localeIdentifier(Environment& env, GuestAddr, GuestAddr) {
  return ns_string_new_autoreleased(env, "en_US");
}

// Each key is accepted only in the spellings listed.
struct LocaleKey {
  std::string_view key;
  std::string_view answer;  // empty: the boolean NO
};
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
};
GuestAddr NSLocale_objectForKey(Environment& env, GuestAddr, GuestAddr, GuestAddr key) {
  const std::string text = ns_string_to_utf8(env, key);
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
    {"minimumDaysInFirstWeek", host_fn<&NSCalendar_minimumDaysInFirstWeek>},
    {"locale", host_fn<&NSCalendar_locale>},
    {"timeZone", host_fn<&NSCalendar_timeZone>},
    // The calendar has no settings to change: its copy is itself, retained.
    {"copyWithZone:", &host_stub_retain_self},
};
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
};
GuestAddr NSLocale_class_localeWithLocaleIdentifier(Environment& env, GuestAddr self, GuestAddr, GuestAddr identifier) {
  GuestAddr locale = objc_send_named(env, objc_send_named(env, self, "alloc"), "initWithLocaleIdentifier:", {identifier});
  return locale ? objc_send_named(env, locale, "autorelease") : 0;
}
constexpr HostMethod kLocaleClassMethods[] = {
    {"currentLocale", host_fn<&NSLocale_class_currentLocale>},
    {"systemLocale", host_fn<&NSLocale_class_currentLocale>},
    {"autoupdatingCurrentLocale", host_fn<&NSLocale_class_currentLocale>},
    {"preferredLanguages", host_fn<&NSLocale_class_preferredLanguages>},
    {"localeWithLocaleIdentifier:", host_fn<&NSLocale_class_localeWithLocaleIdentifier>},
};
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

std::span<const HostClassDescriptor> foundation_locale_classes() { return kLocaleClasses; }

}  // namespace vh
