// Numbers from text and digit strings from numbers: the strto and ato families, wcstol and wcstof,
// ecvt and fcvt. The two prefix parsers are the system's one definition of C integer and
// floating-point literals: the scanf engine and Foundation's number parsing use them too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu/guest_addr.h"
#include "runtime/abi/host_fn.h"

namespace vh {

struct IntPrefix {
  __int128 value = 0;  // the magnitude never exceeds 2^64 - 1
  size_t used = 0;     // 0 when no digit was found
  bool overflow = false;
};
// White space (not vertical tab), one sign, the base prefix, the digits (saturating at 2^64 - 1).
IntPrefix libc_parse_int_prefix(std::string_view text, int base);

struct FloatPrefix {
  double value = 0.0;
  size_t used = 0;      // 0 when the text does not start with a number
  float single = 0.0f;  // the same text rounded once, to the nearest float
};
// Decimal (correctly rounded), hexadecimal, inf, infinity and nan, after white space and a sign.
FloatPrefix libc_parse_float_prefix(std::string_view text);

// A guest wide string of at most 256 units as UTF-8, with the count of its leading Unicode
// white-space characters.
struct WideNumberText {
  std::string text;
  size_t leading_space = 0;
};
WideNumberText libc_wide_number_text(Environment& env, GuestAddr wide);

// Fills the ecvt/fcvt digit buffer and the two result words; returns the buffer's address.
GuestAddr libc_cvt_result(Environment& env, std::string_view digits, int32_t point, bool negative,
                          GuestAddr point_at, GuestAddr sign_at);

// ecvt's digits (n significant digits) and fcvt's (n after the point) with their point position.
struct CvtDigits {
  std::string digits;
  int32_t point = 0;
};
CvtDigits libc_ecvt_digits(double value, int32_t n);
CvtDigits libc_fcvt_digits(double value, int32_t n);

std::span<const HostFunctionEntry> libc_numconv_functions();

}  // namespace vh
