// NSDecimal in the guest's layout and its texts: word 0 holds the exponent (8 bits, signed),
// the mantissa's length in 16-bit pieces (4 bits), isNegative and isCompact; then eight 16-bit
// mantissa pieces, least significant first (a mantissa below 2^128). Plain host code: the
// readers of number texts and doubles, and the rounding NSDecimalNumber's behaviours ask for.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vh {

struct NsDecimal {
  uint32_t words[5] = {};
  static constexpr bool guest_words = true;
  static constexpr std::string_view objc_type = "{?=b8b4b1b1b18[8S]}";
};

// A decimal number as sign, digits (no leading zeros; empty for zero) and a power of ten.
struct DecimalDigits {
  bool negative = false;
  bool nan = false;
  std::string digits;
  int32_t exponent = 0;
};

// The digits of a text: an optional sign, digits with at most one '.', an optional exponent
// ("e" or "E", a sign, digits); nothing when no digit is there or text follows.
std::optional<DecimalDigits> ns_decimal_parse(std::string_view text);
// The digits of a double: its shortest text that reads back; NaN for NaN and the infinities.
DecimalDigits ns_decimal_of_double(double v);
DecimalDigits ns_decimal_of_integer(bool negative, uint64_t magnitude);
// The guest's NSDecimal of the digits, compact (no trailing zero digits), rounded to fit 128 bits;
// NaN when the exponent leaves the range -128 to 127.
NsDecimal ns_decimal_pack(DecimalDigits d);
// The digits an NSDecimal holds (an invalid length or a NaN gives NaN).
DecimalDigits ns_decimal_unpack(const NsDecimal& d);
// The plain text of the digits, as decimalNumberWithString: reads it ("-125e-2"); "NaN" for NaN.
std::string ns_decimal_text(const DecimalDigits& d);
// The digits rounded to `scale` places after the point in the NSRoundingMode (plain 0, down 1,
// up 2, bankers 3); a scale of 32767 (NSDecimalNoScale) leaves them as they are.
DecimalDigits ns_decimal_round(DecimalDigits d, int32_t scale, uint32_t mode);

}  // namespace vh
