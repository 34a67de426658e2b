// NSDateFormatter (and its base class NSFormatter): the formatter's settings, stringFromDate:
// and dateFromString: over the engine of dateformatter_engine.h, en_US and Gregorian always;
// NSFormatter's parsing entry points, answered by the date and number formatters' own methods.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "cpu/guest_addr.h"
#include "runtime/objc/host_class.h"

namespace vh {

struct Environment;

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
};

// The state's format, else the pattern of its styles.
std::string ns_date_formatter_effective_pattern(Environment& env, GuestAddr formatter);
// The AM and PM symbols, "AM" and "PM" for absent ones.
std::pair<std::string, std::string> ns_date_formatter_am_pm_symbols(Environment& env, GuestAddr formatter);

std::span<const HostClassDescriptor> foundation_formatter_classes();

}  // namespace vh
