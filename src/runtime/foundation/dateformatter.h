// NSDateFormatter (and its base class NSFormatter): the formatter's settings, stringFromDate:
// and dateFromString: over the engine of dateformatter_engine.h, en_US and Gregorian always;
// NSFormatter's parsing entry points, answered by the date and number formatters' own methods.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;
struct DateNames;
struct DateParseNames;
struct DateTokenizedPattern;

struct NsDateFormatterState {
  std::optional<std::string> date_format;  // absent: the styles' pattern
  std::optional<std::string> am_symbol;    // absent: "AM"
  std::optional<std::string> pm_symbol;    // absent: "PM"
  uint32_t date_style = 0;
  uint32_t time_style = 0;
  GuestAddr time_zone = 0;  // retained; 0: the default zone
  GuestAddr locale = 0;     // retained
  GuestAddr calendar = 0;   // retained
  uint32_t formatter_behavior = 0;
  bool lenient = false;
  std::shared_ptr<const DateNames> names;   // the app's month, weekday, quarter and era names; null: English
  GuestAddr default_date = 0;               // retained; fills the fields a parse leaves out
  std::optional<double> two_digit_start;    // reference seconds; absent: 1950-01-01 00:00 GMT
  std::optional<double> gregorian_start;    // reference seconds; absent: 1582-10-15 00:00 GMT
  bool generates_calendar_dates = false;
  bool relative_date_formatting = false;
  // The names as parses compare them, prepared by the first parse and kept until the names or
  // the AM and PM symbols change; with keeps_names NO (the plain engine) each parse prepares its own.
  bool keeps_names = false;
  std::shared_ptr<const DateParseNames> parse_names;
  // The last pattern's tokens, kept (with keeps_names) while the pattern stays the same.
  std::shared_ptr<const DateTokenizedPattern> tokens;
};

// The state's format, else the pattern of its styles.
std::string ns_date_formatter_effective_pattern(Environment& env, GuestAddr formatter);
// The AM and PM symbols, "AM" and "PM" for absent ones.
std::pair<std::string, std::string> ns_date_formatter_am_pm_symbols(Environment& env, GuestAddr formatter);

// +dateFormatFromTemplate:options:locale: for the device's locale.
std::string ns_date_format_from_template(std::string_view skeleton);

std::span<const HostClassDescriptor> foundation_formatter_classes();

}  // namespace vh
