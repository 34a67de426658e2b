// NSNumberFormatter's texts for the device's one locale (United States English): the settings a
// formatter keeps, the styles' patterns, the texts written from them (ICU's decimal formatter
// does the layout, fed the exact decimal value of the double) and the numbers read back. Plain
// host code without the Environment.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/foundation/number.h"
#include "runtime/objc/store.h"

namespace vh {

// The guest's NSNumberFormatterStyle values.
inline constexpr uint32_t kNumberStyleNone = 0, kNumberStyleDecimal = 1, kNumberStyleCurrency = 2,
                          kNumberStylePercent = 3, kNumberStyleScientific = 4, kNumberStyleSpellOut = 5;
// NSNumberFormatterBehavior10_4, the only behaviour of the device.
inline constexpr uint32_t kNumberFormatterBehavior10_4 = 1040;
// A maximum of integer digits at or above this leaves the digits uncut (it is also the default).
inline constexpr int32_t kNumberDefaultMaximumIntegerDigits = 42;

// The symbols a formatter takes from its locale unless the app sets its own.
enum class NumberSymbol : uint8_t {
  Decimal, Grouping, CurrencyDecimal, CurrencyGrouping, Minus, Plus, Percent, PerMill, Exponent,
  NotANumber, PositiveInfinity, NegativeInfinity, Nil, InternationalCurrency, Padding, Count
};
// The en_US text of a symbol (InternationalCurrency: empty, it follows the currency code).
std::string_view ns_number_default_symbol(NumberSymbol symbol);

// What a formatter's setter takes (both formatters): a symbol, separator, prefix or suffix,
// currency code or symbol, AM/PM symbol or date name of at most 1,024 UTF-16 units, and a format
// of at most 65,536. A longer text is refused (the setting stays as it was): texts are copied
// into every text a formatter writes, once per field or digit group, so these bounds keep what
// a text can grow to within what the device could hold.
inline constexpr uint32_t kFormatterSymbolLimit = 1024, kFormatterFormatLimit = 65536;
bool ns_formatter_symbol_fits(std::string_view text);
bool ns_formatter_format_fits(std::string_view text);

// The guest's text-attribute slots (positive, negative, zero, nil, NaN, +infinity, -infinity).
inline constexpr size_t kNumberTextAttributeSlots = 7;

struct NsNumberFormatterState {
  std::string currency_code = "USD";
  std::optional<std::string> currency_symbol;  // set by setCurrencySymbol:, else the code's symbol
  uint32_t number_style = 0;
  int32_t minimum_fraction_digits = 0;
  int32_t maximum_fraction_digits = 0;
  bool uses_grouping_separator = false;
  // The pattern of the style or of setPositiveFormat:; its digit, grouping and multiplier
  // settings are loaded into the fields here, which override it when the text is made.
  std::string positive_format = "#";
  std::optional<std::string> negative_format;
  int32_t minimum_integer_digits = 0;
  int32_t maximum_integer_digits = kNumberDefaultMaximumIntegerDigits;
  int32_t grouping_size = 3;
  int32_t secondary_grouping_size = 0;
  std::optional<double> multiplier;  // nil: 1
  uint32_t rounding_mode = 4;        // NSNumberFormatterRoundHalfEven
  double rounding_increment = 0;
  uint32_t format_width = 0;
  uint32_t padding_position = 0;  // NSNumberFormatterPadBeforePrefix
  bool uses_significant_digits = false;
  int32_t minimum_significant_digits = 1;
  int32_t maximum_significant_digits = 6;
  bool always_shows_decimal_separator = false;
  bool allows_floats = true;
  bool lenient = false;
  bool generates_decimal_numbers = false;
  bool partial_string_validation = false;
  uint32_t formatter_behavior = kNumberFormatterBehavior10_4;
  std::optional<double> minimum, maximum;
  std::optional<std::string> positive_prefix, positive_suffix, negative_prefix, negative_suffix;
  std::optional<std::string> zero_symbol;
  std::array<std::optional<std::string>, size_t(NumberSymbol::Count)> symbols;
  std::array<GuestAddr, kNumberTextAttributeSlots> text_attributes{};  // retained dictionaries
  // The ICU formatter these settings stand for, opened by the first text made or read and kept
  // until a setting changes (every setter drops it); copies share it: it is never changed once
  // made. With shortcuts NO (the plain engine, a formatter used once) each text opens its own and
  // hands ICU the exact value of the double, never its shortest text.
  bool shortcuts = false;
  mutable std::shared_ptr<void> format;

  std::string symbol(NumberSymbol s) const;
};
VH_HOST_STATE_ACCESSORS(NsNumberFormatterState, nsnumberformatter)

// What setNumberStyle: does: the style's pattern loaded, with the style's own digits.
void ns_number_formatter_apply_style(NsNumberFormatterState& state, uint32_t style);
// What setPositiveFormat: does: the pattern's digits, grouping and multiplier loaded (NO for a
// pattern that does not read, which leaves the state as it was).
bool ns_number_formatter_apply_format(NsNumberFormatterState& state, std::string_view pattern);
// setNegativeFormat:: the negative subpattern, kept when it reads (nothing: the positive one with a minus).
bool ns_number_formatter_set_negative_format(NsNumberFormatterState& state, std::optional<std::string> pattern);

// The currency symbol the texts use: the one set, else the code's.
std::string ns_number_formatter_currency_symbol(const NsNumberFormatterState& state);
// The pattern the formatter stands for now (positiveFormat, and negativeFormat with negative YES).
std::string ns_number_formatter_pattern(const NsNumberFormatterState& state, bool negative);
// The prefix or suffix the texts carry (the one set, else the pattern's, symbols expanded).
std::string ns_number_formatter_affix(const NsNumberFormatterState& state, bool negative, bool suffix);

// The text with "," before every character but the first at which the characters from there to
// the end number a multiple of 3: "1234567" -> "1,234,567".
std::string ns_number_group_digits(std::string_view text);
// stringFromNumber: of a formatter with this state.
std::string ns_number_formatter_text(const NsNumberFormatterState& state, double value);
// numberFromString: of a formatter with this state: the formatter's own texts (and its symbols)
// first, then the permissive reading below; nothing for a value the settings refuse (below
// minimum, above maximum, a fraction when floats are not allowed).
std::optional<NumberValue> ns_number_formatter_read(const NsNumberFormatterState& state, std::string_view text);
// The permissive reading: "$" and "," dropped, white space trimmed, then the whole rest must
// read as a C floating-point number; integral values below 9e15 in magnitude come back as
// integers.
std::optional<NumberValue> ns_number_formatter_parse(std::string_view text);

}  // namespace vh
