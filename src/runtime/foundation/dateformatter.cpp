#include "runtime/foundation/dateformatter.h"

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dateformatter_engine.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/timezone.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"
#include "runtime/objc/store.h"

namespace vh {

VH_HOST_STATE_ACCESSORS(NsDateFormatterState, nsdateformatter)

namespace {

constexpr uint32_t kBehavior10_4 = 1040;

// The formatter's state; a formatter that never ran init gets the default state first. Valid
// until guest code runs.
NsDateFormatterState& state(Environment& env, GuestAddr self) {
  ObjcRuntime& rt = objc_runtime(env);
  if (NsDateFormatterState* s = objc_host_object_get_nsdateformatter(rt, self)) return *s;
  return objc_host_object_insert_nsdateformatter(rt, self, NsDateFormatterState{});
}

// Stores a retained object in one of the state's slots and releases the previous one.
void replace_object(Environment& env, GuestAddr self, GuestAddr NsDateFormatterState::*slot, GuestAddr value) {
  if (value) objc_retain(env, value);
  GuestAddr old = std::exchange(state(env, self).*slot, value);
  if (old) objc_release(env, old);
}

GuestAddr NSDateFormatter_class_localizedStringFromDate(Environment& env, GuestAddr, GuestAddr, GuestAddr date,
                                                        uint32_t date_style, uint32_t time_style) {
  double seconds = ns_date_reference_seconds(env, date);
  std::string text = ns_format_date(ns_time_zone_database(env), seconds, ns_time_zone_state_of(env, 0),
                                    ns_date_style_pattern(date_style, time_style), "AM", "PM");
  return ns_string_new_autoreleased(env, text);
}

GuestAddr NSDateFormatter_init(Environment& env, GuestAddr self, GuestAddr) {
  state(env, self).formatter_behavior = kBehavior10_4;
  return self;
}
GuestAddr NSDateFormatter_dateFormat(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_date_formatter_effective_pattern(env, self));
}
void NSDateFormatter_setDateFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format) {
  std::optional<std::string> text;
  if (format) text = ns_string_to_utf8(env, format);
  state(env, self).date_format = std::move(text);
}
uint32_t NSDateFormatter_dateStyle(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).date_style; }
void NSDateFormatter_setDateStyle(Environment& env, GuestAddr self, GuestAddr, uint32_t style) {
  NsDateFormatterState& s = state(env, self);
  s.date_style = style;
  s.date_format.reset();
}
uint32_t NSDateFormatter_timeStyle(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).time_style; }
void NSDateFormatter_setTimeStyle(Environment& env, GuestAddr self, GuestAddr, uint32_t style) {
  NsDateFormatterState& s = state(env, self);
  s.time_style = style;
  s.date_format.reset();
}
GuestAddr NSDateFormatter_timeZone(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr zone = state(env, self).time_zone;
  return zone ? zone : ns_time_zone_default(env);
}
void NSDateFormatter_setTimeZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr zone) {
  replace_object(env, self, &NsDateFormatterState::time_zone, zone);
}
GuestAddr NSDateFormatter_locale(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).locale; }
void NSDateFormatter_setLocale(Environment& env, GuestAddr self, GuestAddr, GuestAddr locale) {
  replace_object(env, self, &NsDateFormatterState::locale, locale);
}
GuestAddr NSDateFormatter_calendar(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).calendar; }
void NSDateFormatter_setCalendar(Environment& env, GuestAddr self, GuestAddr, GuestAddr calendar) {
  replace_object(env, self, &NsDateFormatterState::calendar, calendar);
}
bool NSDateFormatter_isLenient(Environment& env, GuestAddr self, GuestAddr) { return state(env, self).lenient; }
void NSDateFormatter_setLenient(Environment& env, GuestAddr self, GuestAddr, bool lenient) {
  state(env, self).lenient = lenient;
}
uint32_t NSDateFormatter_formatterBehavior(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).formatter_behavior;
}
void NSDateFormatter_setFormatterBehavior(Environment& env, GuestAddr self, GuestAddr, uint32_t behavior) {
  state(env, self).formatter_behavior = behavior;
}
GuestAddr NSDateFormatter_AMSymbol(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_date_formatter_am_pm_symbols(env, self).first);
}
void NSDateFormatter_setAMSymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr symbol) {
  std::string text = ns_string_to_utf8(env, symbol);
  state(env, self).am_symbol = std::move(text);
}
GuestAddr NSDateFormatter_PMSymbol(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_date_formatter_am_pm_symbols(env, self).second);
}
void NSDateFormatter_setPMSymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr symbol) {
  std::string text = ns_string_to_utf8(env, symbol);
  state(env, self).pm_symbol = std::move(text);
}
GuestAddr NSDateFormatter_stringFromDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  if (!date) return 0;
  double seconds = ns_date_reference_seconds(env, date);
  NsTimeZoneState zone = ns_time_zone_state_of(env, state(env, self).time_zone);
  auto [am, pm] = ns_date_formatter_am_pm_symbols(env, self);
  std::string pattern = ns_date_formatter_effective_pattern(env, self);
  return ns_string_new_autoreleased(env, ns_format_date(ns_time_zone_database(env), seconds, zone, pattern, am, pm));
}
GuestAddr NSDateFormatter_dateFromString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  if (!string) return 0;
  std::string text = ns_string_to_utf8(env, string);
  NsTimeZoneState zone = ns_time_zone_state_of(env, state(env, self).time_zone);
  auto [am, pm] = ns_date_formatter_am_pm_symbols(env, self);
  std::string pattern = ns_date_formatter_effective_pattern(env, self);
  auto seconds = ns_parse_date(ns_time_zone_database(env), text, zone, pattern, am, pm);
  return seconds ? objc_autorelease(env, ns_date_new(env, *seconds)) : 0;
}
void NSDateFormatter_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr held[3] = {};
  if (NsDateFormatterState* s = objc_host_object_get_nsdateformatter(objc_runtime(env), self))
    held[0] = s->time_zone, held[1] = s->locale, held[2] = s->calendar;
  for (GuestAddr o : held)
    if (o) objc_release(env, o);
  objc_free_object(env, self);
}

// ---- NSFormatter ----

// The parsing entry points, answered by the date and number formatters' own methods.
GuestAddr formatter_object_for_string(Environment& env, GuestAddr formatter, GuestAddr string) {
  if (!string) return 0;
  if (objc_is_kind_of_class_named(env, formatter, "NSDateFormatter")) return objc_send_named(env, formatter, "dateFromString:", {string});
  if (objc_is_kind_of_class_named(env, formatter, "NSNumberFormatter"))
    return objc_send_named(env, formatter, "numberFromString:", {string});
  GuestAddr isa = env_cpu(env).memory().read_u32(formatter);
  env_guest_crash(env, "-[" + std::string(objc_class_name(objc_runtime(env), isa)) +
                           " getObjectValue:forString:...] is not implemented for this formatter class yet");
}
bool NSFormatter_getObjectValueErrorDescription(Environment& env, GuestAddr self, GuestAddr, GuestAddr out,
                                                GuestAddr string, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  if (r) {
    if (out) mem.write_u32(out, r);
    return true;
  }
  if (error_out) mem.write_u32(error_out, ns_string_new_autoreleased_of_class(env, objc_class_by_name(env, "NSString"), "Invalid value"));
  return false;
}
bool NSFormatter_getObjectValueRangeError(Environment& env, GuestAddr self, GuestAddr, GuestAddr out, GuestAddr string,
                                          GuestAddr, GuestAddr error_out) {
  GuestAddr r = formatter_object_for_string(env, self, string);
  GuestMemory& mem = env_cpu(env).memory();
  if (r) {
    if (out) mem.write_u32(out, r);
    return true;
  }
  if (error_out) mem.write_u32(error_out, ns_error_new(env, "NSCocoaErrorDomain", 2048, "The value is invalid."));
  return false;
}

// The object's text, as the date and number formatters give it for their own kind of value;
// anything else (and any object for a formatter of another class) has none.
GuestAddr NSFormatter_stringForObjectValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  if (!value) return 0;
  if (objc_is_kind_of_class_named(env, self, "NSDateFormatter") && objc_is_kind_of_class_named(env, value, "NSDate"))
    return objc_send_named(env, self, "stringFromDate:", {value});
  if (objc_is_kind_of_class_named(env, self, "NSNumberFormatter") &&
      objc_is_kind_of_class_named(env, value, "NSNumber"))
    return objc_send_named(env, self, "stringFromNumber:", {value});
  return 0;
}
// The text to edit is the text shown, unless the formatter says otherwise.
GuestAddr NSFormatter_editingStringForObjectValue(Environment& env, GuestAddr self, GuestAddr, GuestAddr value) {
  return objc_send_named(env, self, "stringForObjectValue:", {value});
}
// Every partial text is valid unless a subclass decides; the range form asks the plain form,
// whose replacement text (when it answers NO with one) lands where the range form's caller
// expects it, in place of the partial text.
bool NSFormatter_isPartialStringValidRanges(Environment& env, GuestAddr self, GuestAddr, GuestAddr partial_ptr,
                                            GuestAddr, GuestAddr, uint32_t, uint32_t, GuestAddr error_out) {
  if (!partial_ptr) return true;
  GuestAddr partial = env_memory(env).read_u32(partial_ptr);
  return (objc_send_named(env, self, "isPartialStringValid:newEditingString:errorDescription:",
                          {partial, partial_ptr, error_out}) &
          0xFF) != 0;
}
// A copy is a new formatter of the same class with the same settings.
GuestAddr NSFormatter_copyWithZone(Environment& env, GuestAddr self, GuestAddr, GuestAddr) {
  GuestAddr copy = objc_send_named(env, objc_alloc_instance(env, env_memory(env).read_u32(self)), "init");
  if (!copy) return 0;
  if (const NsDateFormatterState* s = objc_host_object_get_nsdateformatter(objc_runtime(env), self)) {
    NsDateFormatterState twin = *s;
    for (GuestAddr o : {twin.time_zone, twin.locale, twin.calendar})
      if (o) objc_retain(env, o);
    if (NsDateFormatterState* old = objc_host_object_get_nsdateformatter(objc_runtime(env), copy))
      for (GuestAddr o : {old->time_zone, old->locale, old->calendar})
        if (o) objc_release(env, o);
    objc_host_object_insert_nsdateformatter(objc_runtime(env), copy, std::move(twin));
  }
  return copy;
}

constexpr HostMethod kFormatterMethods[] = {
    {"getObjectValue:forString:errorDescription:", host_fn<&NSFormatter_getObjectValueErrorDescription>},
    {"getObjectValue:forString:range:error:", host_fn<&NSFormatter_getObjectValueRangeError>},
    {"stringForObjectValue:", host_fn<&NSFormatter_stringForObjectValue>},
    {"editingStringForObjectValue:", host_fn<&NSFormatter_editingStringForObjectValue>},
    // Formatters write plain text: no attributed text unless a subclass makes one.
    {"attributedStringForObjectValue:withDefaultAttributes:", &host_stub_return_zero},
    {"isPartialStringValid:newEditingString:errorDescription:", &host_stub_return_yes},
    {"isPartialStringValid:proposedSelectedRange:originalString:originalSelectedRange:errorDescription:",
     host_fn<&NSFormatter_isPartialStringValidRanges>},
    {"copyWithZone:", host_fn<&NSFormatter_copyWithZone>},
    // The base class keeps nothing of its own to archive; the settings of the date and number
    // formatters are not archived.
    {"encodeWithCoder:", &host_stub_nothing},
    {"initWithCoder:", &host_stub_return_self},
};

constexpr HostMethod kDateformatterClassMethods[] = {
    {"localizedStringFromDate:dateStyle:timeStyle:", host_fn<&NSDateFormatter_class_localizedStringFromDate>},
};

constexpr HostMethod kDateformatterInstanceMethods[] = {
    {"init", host_fn<&NSDateFormatter_init>},
    {"dateFormat", host_fn<&NSDateFormatter_dateFormat>},
    {"setDateFormat:", host_fn<&NSDateFormatter_setDateFormat>},
    {"dateStyle", host_fn<&NSDateFormatter_dateStyle>},
    {"setDateStyle:", host_fn<&NSDateFormatter_setDateStyle>},
    {"timeStyle", host_fn<&NSDateFormatter_timeStyle>},
    {"setTimeStyle:", host_fn<&NSDateFormatter_setTimeStyle>},
    {"timeZone", host_fn<&NSDateFormatter_timeZone>},
    {"setTimeZone:", host_fn<&NSDateFormatter_setTimeZone>},
    {"locale", host_fn<&NSDateFormatter_locale>},
    {"setLocale:", host_fn<&NSDateFormatter_setLocale>},
    {"calendar", host_fn<&NSDateFormatter_calendar>},
    {"setCalendar:", host_fn<&NSDateFormatter_setCalendar>},
    {"isLenient", host_fn<&NSDateFormatter_isLenient>},
    {"setLenient:", host_fn<&NSDateFormatter_setLenient>},
    {"formatterBehavior", host_fn<&NSDateFormatter_formatterBehavior>},
    {"setFormatterBehavior:", host_fn<&NSDateFormatter_setFormatterBehavior>},
    {"AMSymbol", host_fn<&NSDateFormatter_AMSymbol>},
    {"setAMSymbol:", host_fn<&NSDateFormatter_setAMSymbol>},
    {"PMSymbol", host_fn<&NSDateFormatter_PMSymbol>},
    {"setPMSymbol:", host_fn<&NSDateFormatter_setPMSymbol>},
    {"stringFromDate:", host_fn<&NSDateFormatter_stringFromDate>},
    {"dateFromString:", host_fn<&NSDateFormatter_dateFromString>},
    {"dealloc", host_fn<&NSDateFormatter_dealloc>},
};

constexpr HostClassDescriptor kDateformatterClasses[] = {
    {"NSFormatter", {}, kFormatterMethods, "NSObject"},
    {"NSDateFormatter", kDateformatterClassMethods, kDateformatterInstanceMethods, "NSFormatter"},
};

}  // namespace

std::string ns_date_formatter_effective_pattern(Environment& env, GuestAddr formatter) {
  NsDateFormatterState& s = state(env, formatter);
  return s.date_format ? *s.date_format : ns_date_style_pattern(s.date_style, s.time_style);
}

std::pair<std::string, std::string> ns_date_formatter_am_pm_symbols(Environment& env, GuestAddr formatter) {
  NsDateFormatterState& s = state(env, formatter);
  return {s.am_symbol.value_or("AM"), s.pm_symbol.value_or("PM")};
}

std::span<const HostClassDescriptor> foundation_formatter_classes() { return kDateformatterClasses; }

}  // namespace vh
