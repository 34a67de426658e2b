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
// The guest's NSDecimal of the digits, compact (no trailing zero digits) unless told otherwise,
// rounded to fit 128 bits; NaN when the exponent leaves the range -128 to 127.
NsDecimal ns_decimal_pack(DecimalDigits d, bool compact = true);
// The digits an NSDecimal holds (an invalid length or a NaN gives NaN).
DecimalDigits ns_decimal_unpack(const NsDecimal& d);
// The plain text of the digits, as decimalNumberWithString: reads it ("-125e-2"); "NaN" for NaN.
std::string ns_decimal_text(const DecimalDigits& d);
// The digits rounded to `scale` places after the point in the NSRoundingMode (plain 0, down 1,
// up 2, bankers 3); a scale of 32767 (NSDecimalNoScale) leaves them as they are.
DecimalDigits ns_decimal_round(DecimalDigits d, int32_t scale, uint32_t mode);

// Exact arithmetic on digits (NaN in gives NaN out). The quotient, of a nonzero divisor, carries
// at least 40 significant digits and one more standing for any remainder, so rounding it in any
// mode is rounding the true quotient; `exact` tells whether there was none.
DecimalDigits ns_decimal_add(const DecimalDigits& a, const DecimalDigits& b);
DecimalDigits ns_decimal_multiply(const DecimalDigits& a, const DecimalDigits& b);
DecimalDigits ns_decimal_divide(const DecimalDigits& a, const DecimalDigits& b, bool& exact);
// -1, 0 or 1 as a is below, equal to or above b (NaN below every number, equal to NaN).
int ns_decimal_compare(const DecimalDigits& a, const DecimalDigits& b);
// The number written out with `point` between its whole and fractional digits ("-1.25", "1000",
// "0.001"), no exponent; "NaN" for NaN.
std::string ns_decimal_plain_text(const DecimalDigits& d, std::string_view point);

}  // namespace vh
