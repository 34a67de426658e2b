// NSNumberFormatter's texts for the device's one locale (United States English): the fixed
// rules that turn a double into plain, decimal, currency and percent text, and the parser that
// reads numbers back whatever the settings. Plain host code without the Environment.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/foundation/number.h"
#include "runtime/objc/store.h"

namespace vh {

// The guest's NSNumberFormatterStyle values the texts distinguish.
inline constexpr uint32_t kNumberStyleDecimal = 1, kNumberStyleCurrency = 2, kNumberStylePercent = 3;

struct NsNumberFormatterState {
  std::string currency_code = "USD";
  std::optional<std::string> currency_symbol;  // set by setCurrencySymbol:, else the code's symbol
  uint32_t number_style = 0;
  int32_t minimum_fraction_digits = 0;
  int32_t maximum_fraction_digits = 0;
  bool uses_grouping_separator = false;
};
VH_HOST_STATE_ACCESSORS(NsNumberFormatterState, nsnumberformatter)

// The text with "," before every character but the first at which the characters from there to
// the end number a multiple of 3: "1234567" -> "1,234,567".
std::string ns_number_group_digits(std::string_view text);
// stringFromNumber: of a formatter with this state.
std::string ns_number_formatter_text(const NsNumberFormatterState& state, double value);
// numberFromString:: "$" and "," dropped, white space trimmed, then the whole rest must read
// as a C floating-point number; integral values below 9e15 in magnitude come back as integers.
std::optional<NumberValue> ns_number_formatter_parse(std::string_view text);

}  // namespace vh
