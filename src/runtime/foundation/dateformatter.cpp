#include "runtime/foundation/dateformatter.h"

#include <unicode/udatpg.h>

#include <cmath>

#include "common/civil.h"
#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/core/env.h"
#include "runtime/core/env_core.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dateformatter_engine.h"
#include "runtime/foundation/array.h"
#include "runtime/foundation/error.h"
#include "runtime/foundation/number_format.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_text.h"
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

// The class-wide default behaviour (+setDefaultFormatterBehavior:), for formatters made later.
struct DateFormatterDefaults {
  uint32_t behavior = kBehavior10_4;
};

// 1950-01-01 and 1582-10-15, 00:00 GMT, as reference seconds.
double reference_seconds_of_day(int64_t year, unsigned month, unsigned day) {
  return double(days_from_civil(year, month, day) * 86400 - kReferenceDateUnixSeconds);
}

// The formatter's state; a formatter that never ran init gets the default state first. Valid
// until guest code runs.
NsDateFormatterState& state(Environment& env, GuestAddr self) {
  ObjcRuntime& rt = objc_runtime(env);
  if (NsDateFormatterState* s = objc_host_object_get_nsdateformatter(rt, self)) return *s;
  NsDateFormatterState fresh;
  fresh.keeps_names = !env_plain_engine(env);
  return objc_host_object_insert_nsdateformatter(rt, self, std::move(fresh));
}
// The state whose names or symbols a setter changes: the prepared names go.
NsDateFormatterState& renaming(Environment& env, GuestAddr self) {
  NsDateFormatterState& s = state(env, self);
  s.parse_names.reset();
  return s;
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
  state(env, self).formatter_behavior = env_state<DateFormatterDefaults>(env).behavior;
  return self;
}
GuestAddr NSDateFormatter_dateFormat(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_date_formatter_effective_pattern(env, self));
}
void NSDateFormatter_setDateFormat(Environment& env, GuestAddr self, GuestAddr, GuestAddr format) {
  std::optional<std::string> text;
  if (format) text = ns_string_to_utf8(env, format);
  if (text && !ns_formatter_format_fits(*text)) return;  // refused: the format stays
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
  if (!ns_formatter_symbol_fits(text)) return;
  renaming(env, self).am_symbol = std::move(text);
}
GuestAddr NSDateFormatter_PMSymbol(Environment& env, GuestAddr self, GuestAddr) {
  return ns_string_new_autoreleased(env, ns_date_formatter_am_pm_symbols(env, self).second);
}
void NSDateFormatter_setPMSymbol(Environment& env, GuestAddr self, GuestAddr, GuestAddr symbol) {
  std::string text = ns_string_to_utf8(env, symbol);
  if (!ns_formatter_symbol_fits(text)) return;
  renaming(env, self).pm_symbol = std::move(text);
}
// The names the formatter writes and reads: the app's lists and AM/PM symbols over the English.
const DateNames& names_of(const NsDateFormatterState& s, DateNames& scratch) {
  const DateNames& base = s.names ? *s.names : ns_date_english_names();
  if (!s.am_symbol && !s.pm_symbol) return base;
  scratch = base;
  if (s.am_symbol) scratch.am = *s.am_symbol;
  if (s.pm_symbol) scratch.pm = *s.pm_symbol;
  return scratch;
}

// The formatter's pattern with its tokens: the kept ones while the pattern stays (the plain
// engine makes them for every text).
std::shared_ptr<const DateTokenizedPattern> tokens_of(Environment& env, GuestAddr self) {
  NsDateFormatterState& s = state(env, self);
  std::string style;
  if (!s.date_format) style = ns_date_style_pattern(s.date_style, s.time_style);
  std::string_view pattern = s.date_format ? std::string_view(*s.date_format) : std::string_view(style);
  if (s.tokens && s.tokens->pattern == pattern) return s.tokens;
  auto made = std::make_shared<const DateTokenizedPattern>(
      DateTokenizedPattern{std::string(pattern), ns_date_pattern_tokens(pattern)});
  if (s.keeps_names) s.tokens = made;
  return made;
}

// The civil day of reference seconds in a zone.
int64_t local_day(TimeZoneDatabase& db, const NsTimeZoneState& zone, double seconds) {
  double local = seconds + double(kReferenceDateUnixSeconds) + double(ns_time_zone_offset_at(db, zone, seconds));
  return int64_t(std::floor(local / 86400.0));
}

GuestAddr NSDateFormatter_stringFromDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  if (!date) return 0;
  double seconds = ns_date_reference_seconds(env, date);
  NsTimeZoneState zone = ns_time_zone_state_of(env, state(env, self).time_zone);
  NsDateFormatterState& s = state(env, self);
  DateNames scratch;
  const DateNames& names = names_of(s, scratch);
  TimeZoneDatabase& db = ns_time_zone_database(env);
  // Relative formatting names yesterday, today and tomorrow in place of the date style's part.
  if (s.relative_date_formatting && !s.date_format && s.date_style >= 1 && s.date_style <= 4 &&
      std::isfinite(seconds)) {
    int64_t days = local_day(db, zone, seconds) - local_day(db, zone, ns_date_now_reference_seconds());
    if (days >= -1 && days <= 1) {
      static constexpr std::string_view kRelative[] = {"Yesterday", "Today", "Tomorrow"};
      std::string text(kRelative[days + 1]);
      std::string time_pattern = ns_date_style_pattern(0, s.time_style);
      if (!time_pattern.empty()) text += " " + ns_format_date(db, seconds, zone, time_pattern, names);
      return ns_string_new_autoreleased(env, text);
    }
  }
  std::shared_ptr<const DateTokenizedPattern> pattern = tokens_of(env, self);
  return ns_string_new_autoreleased(env, ns_format_date(db, seconds, zone, pattern->tokens, names));
}
GuestAddr NSDateFormatter_dateFromString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  if (!string) return 0;
  std::string text = ns_string_to_utf8(env, string);
  GuestAddr default_date = state(env, self).default_date;
  std::optional<double> default_seconds;
  if (default_date) default_seconds = ns_date_reference_seconds(env, default_date);
  NsTimeZoneState zone = ns_time_zone_state_of(env, state(env, self).time_zone);
  NsDateFormatterState& s = state(env, self);
  TimeZoneDatabase& db = ns_time_zone_database(env);
  DateParseDefaults defaults;
  auto civil_in_zone = [&](double seconds) {
    double local = seconds + double(kReferenceDateUnixSeconds) + double(ns_time_zone_offset_at(db, zone, seconds));
    int64_t whole = int64_t(std::floor(local));
    int64_t day = floor_div(whole, 86400), rest = floor_mod(whole, 86400);
    return std::pair{civil_from_days(day), rest};
  };
  if (default_seconds && std::isfinite(*default_seconds) && std::fabs(*default_seconds) < 1e15) {
    auto [c, rest] = civil_in_zone(*default_seconds);
    defaults.year = c.year, defaults.month = c.month, defaults.day = c.day;
    defaults.hour = rest / 3600, defaults.minute = rest / 60 % 60, defaults.second = rest % 60;
  }
  if (s.two_digit_start && std::isfinite(*s.two_digit_start) && std::fabs(*s.two_digit_start) < 1e15)
    defaults.two_digit_start_year = civil_in_zone(*s.two_digit_start).first.year;
  std::shared_ptr<const DateParseNames> names = s.parse_names;
  if (!names) {
    DateNames scratch;
    names = std::make_shared<const DateParseNames>(ns_date_parse_names(names_of(s, scratch)));
    if (s.keeps_names) s.parse_names = names;
  }
  std::shared_ptr<const DateTokenizedPattern> pattern = tokens_of(env, self);
  auto seconds = ns_parse_date(db, text, zone, pattern->tokens, *names, defaults);
  return seconds ? objc_autorelease(env, ns_date_new(env, *seconds)) : 0;
}

// The name lists: an NSArray of strings each, the English list until the app sets one (nil
// sets the English list back). A list of more names than any calendar has, or with a name
// too long for a symbol, is refused and the list stays.
constexpr size_t kDateNameListLimit = 64;
template <std::vector<std::string> DateNames::*List>
GuestAddr NSDateFormatter_names(Environment& env, GuestAddr self, GuestAddr) {
  const NsDateFormatterState& s = state(env, self);
  const std::vector<std::string>& list = (s.names ? *s.names : ns_date_english_names()).*List;
  std::vector<GuestAddr> ids;
  for (const std::string& name : list) ids.push_back(ns_string_new_autoreleased(env, name));
  return objc_autorelease(env, ns_array_new_with_objects(env, objc_class_by_name(env, "NSArray"), ids));
}
template <std::vector<std::string> DateNames::*List>
void NSDateFormatter_setNames(Environment& env, GuestAddr self, GuestAddr, GuestAddr array) {
  std::vector<std::string> list = ns_date_english_names().*List;
  if (array) {
    list.clear();
    std::vector<GuestAddr> names = ns_array_to_vec(env, array);
    if (names.size() > kDateNameListLimit) return;
    for (GuestAddr name : names) {
      list.push_back(ns_string_to_utf8(env, name));
      if (!ns_formatter_symbol_fits(list.back())) return;
    }
  }
  NsDateFormatterState& s = renaming(env, self);
  auto names = std::make_shared<DateNames>(s.names ? *s.names : ns_date_english_names());
  (*names).*List = std::move(list);
  s.names = std::move(names);
}

// Dates kept as seconds: the start of the two-digit century and the Gregorian start.
template <std::optional<double> NsDateFormatterState::*Field, int64_t Y, unsigned M, unsigned D>
GuestAddr NSDateFormatter_keptDate(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<double> v = state(env, self).*Field;
  return objc_autorelease(env, ns_date_new(env, v ? *v : reference_seconds_of_day(Y, M, D)));
}
template <std::optional<double> NsDateFormatterState::*Field>
void NSDateFormatter_setKeptDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  std::optional<double> v;
  if (date) v = ns_date_reference_seconds(env, date);
  state(env, self).*Field = v;
}
GuestAddr NSDateFormatter_defaultDate(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).default_date;
}
void NSDateFormatter_setDefaultDate(Environment& env, GuestAddr self, GuestAddr, GuestAddr date) {
  replace_object(env, self, &NsDateFormatterState::default_date, date);
}
template <bool NsDateFormatterState::*Field>
bool NSDateFormatter_flag(Environment& env, GuestAddr self, GuestAddr) {
  return state(env, self).*Field;
}
template <bool NsDateFormatterState::*Field>
void NSDateFormatter_setFlag(Environment& env, GuestAddr self, GuestAddr, uint32_t flag) {
  state(env, self).*Field = (flag & 0xFF) != 0;
}

uint32_t NSDateFormatter_class_defaultFormatterBehavior(Environment& env, GuestAddr, GuestAddr) {
  return env_state<DateFormatterDefaults>(env).behavior;
}
void NSDateFormatter_class_setDefaultFormatterBehavior(Environment& env, GuestAddr, GuestAddr, uint32_t behavior) {
  // NSDateFormatterBehaviorDefault (0) stands for the device's one behaviour.
  env_state<DateFormatterDefaults>(env).behavior = behavior ? behavior : kBehavior10_4;
}

// The en_US pattern that best fits a template of fields (the order and the literals are the
// locale's); nil for a nil template. Options are reserved and the locale is the device's.
GuestAddr NSDateFormatter_class_dateFormatFromTemplate(Environment& env, GuestAddr, GuestAddr, GuestAddr tmpl,
                                                       uint32_t, GuestAddr) {
  if (!tmpl) return 0;
  std::string skeleton = ns_string_to_utf8(env, tmpl);
  std::string pattern = ns_date_format_from_template(skeleton);
  return ns_string_new_autoreleased(env, pattern);
}

void NSDateFormatter_dealloc(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr held[4] = {};
  if (NsDateFormatterState* s = objc_host_object_get_nsdateformatter(objc_runtime(env), self))
    held[0] = s->time_zone, held[1] = s->locale, held[2] = s->calendar, held[3] = s->default_date;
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
    for (GuestAddr o : {twin.time_zone, twin.locale, twin.calendar, twin.default_date})
      if (o) objc_retain(env, o);
    if (NsDateFormatterState* old = objc_host_object_get_nsdateformatter(objc_runtime(env), copy))
      for (GuestAddr o : {old->time_zone, old->locale, old->calendar, old->default_date})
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
    {"dateFormatFromTemplate:options:locale:", host_fn<&NSDateFormatter_class_dateFormatFromTemplate>},
    {"defaultFormatterBehavior", host_fn<&NSDateFormatter_class_defaultFormatterBehavior>},
    {"setDefaultFormatterBehavior:", host_fn<&NSDateFormatter_class_setDefaultFormatterBehavior>},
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
    {"monthSymbols", host_fn<&NSDateFormatter_names<&DateNames::months>>},
    {"setMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::months>>},
    {"shortMonthSymbols", host_fn<&NSDateFormatter_names<&DateNames::short_months>>},
    {"setShortMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_months>>},
    {"veryShortMonthSymbols", host_fn<&NSDateFormatter_names<&DateNames::very_short_months>>},
    {"setVeryShortMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::very_short_months>>},
    {"standaloneMonthSymbols", host_fn<&NSDateFormatter_names<&DateNames::standalone_months>>},
    {"setStandaloneMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::standalone_months>>},
    {"shortStandaloneMonthSymbols", host_fn<&NSDateFormatter_names<&DateNames::short_standalone_months>>},
    {"setShortStandaloneMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_standalone_months>>},
    {"veryShortStandaloneMonthSymbols", host_fn<&NSDateFormatter_names<&DateNames::very_short_standalone_months>>},
    {"setVeryShortStandaloneMonthSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::very_short_standalone_months>>},
    {"weekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::weekdays>>},
    {"setWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::weekdays>>},
    {"shortWeekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::short_weekdays>>},
    {"setShortWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_weekdays>>},
    {"veryShortWeekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::very_short_weekdays>>},
    {"setVeryShortWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::very_short_weekdays>>},
    {"standaloneWeekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::standalone_weekdays>>},
    {"setStandaloneWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::standalone_weekdays>>},
    {"shortStandaloneWeekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::short_standalone_weekdays>>},
    {"setShortStandaloneWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_standalone_weekdays>>},
    {"veryShortStandaloneWeekdaySymbols", host_fn<&NSDateFormatter_names<&DateNames::very_short_standalone_weekdays>>},
    {"setVeryShortStandaloneWeekdaySymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::very_short_standalone_weekdays>>},
    {"quarterSymbols", host_fn<&NSDateFormatter_names<&DateNames::quarters>>},
    {"setQuarterSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::quarters>>},
    {"shortQuarterSymbols", host_fn<&NSDateFormatter_names<&DateNames::short_quarters>>},
    {"setShortQuarterSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_quarters>>},
    {"standaloneQuarterSymbols", host_fn<&NSDateFormatter_names<&DateNames::standalone_quarters>>},
    {"setStandaloneQuarterSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::standalone_quarters>>},
    {"shortStandaloneQuarterSymbols", host_fn<&NSDateFormatter_names<&DateNames::short_standalone_quarters>>},
    {"setShortStandaloneQuarterSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::short_standalone_quarters>>},
    {"eraSymbols", host_fn<&NSDateFormatter_names<&DateNames::eras>>},
    {"setEraSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::eras>>},
    {"longEraSymbols", host_fn<&NSDateFormatter_names<&DateNames::long_eras>>},
    {"setLongEraSymbols:", host_fn<&NSDateFormatter_setNames<&DateNames::long_eras>>},
    {"twoDigitStartDate", host_fn<&NSDateFormatter_keptDate<&NsDateFormatterState::two_digit_start, 1950, 1, 1>>},
    {"setTwoDigitStartDate:", host_fn<&NSDateFormatter_setKeptDate<&NsDateFormatterState::two_digit_start>>},
    {"gregorianStartDate", host_fn<&NSDateFormatter_keptDate<&NsDateFormatterState::gregorian_start, 1582, 10, 15>>},
    {"setGregorianStartDate:", host_fn<&NSDateFormatter_setKeptDate<&NsDateFormatterState::gregorian_start>>},
    {"defaultDate", host_fn<&NSDateFormatter_defaultDate>},
    {"setDefaultDate:", host_fn<&NSDateFormatter_setDefaultDate>},
    {"generatesCalendarDates", host_fn<&NSDateFormatter_flag<&NsDateFormatterState::generates_calendar_dates>>},
    {"setGeneratesCalendarDates:", host_fn<&NSDateFormatter_setFlag<&NsDateFormatterState::generates_calendar_dates>>},
    {"doesRelativeDateFormatting", host_fn<&NSDateFormatter_flag<&NsDateFormatterState::relative_date_formatting>>},
    {"setDoesRelativeDateFormatting:",
     host_fn<&NSDateFormatter_setFlag<&NsDateFormatterState::relative_date_formatting>>},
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

std::string ns_date_format_from_template(std::string_view skeleton) {
  std::u16string in = ns_utf16_units(skeleton);
  UErrorCode e = U_ZERO_ERROR;
  UDateTimePatternGenerator* g = udatpg_open("en_US", &e);
  if (U_FAILURE(e)) return std::string(skeleton);
  std::u16string out(256, u'\0');
  int32_t n = udatpg_getBestPattern(g, reinterpret_cast<const UChar*>(in.data()), int32_t(in.size()),
                                    reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &e);
  udatpg_close(g);
  if (U_FAILURE(e) || n < 0 || n > int32_t(out.size())) return std::string(skeleton);
  out.resize(size_t(n));
  // The device's patterns space a time from its AM/PM marker with a plain space.
  for (char16_t& c : out)
    if (c == u'\u202F' || c == u'\u00A0') c = u' ';
  return ns_text_from_units(out);
}

std::span<const HostClassDescriptor> foundation_formatter_classes() { return kDateformatterClasses; }

}  // namespace vh
