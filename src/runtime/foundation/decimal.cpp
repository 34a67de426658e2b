#include "runtime/foundation/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vh {

namespace {

// The mantissa's 128 bits hold every 38-digit number and the 39-digit ones up to this.
constexpr size_t kMaxDigits = 39;
constexpr std::string_view kMaxMantissa = "340282366920938463463374607431768211455";

// Leading zeros off the digits; zero has no digits.
void trim(DecimalDigits& d) {
  size_t first = d.digits.find_first_not_of('0');
  d.digits = first == std::string::npos ? std::string() : d.digits.substr(first);
  if (d.digits.empty()) d.exponent = 0, d.negative = false;
}

// Adds one to the last digit, carrying.
void increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      digits[i]++;
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Drops the last `drop` digits (drop <= size), rounding in the mode, the exponent raised to match.
void drop_digits(DecimalDigits& d, size_t drop, uint32_t mode) {
  if (drop == 0) return;
  std::string kept = d.digits.substr(0, d.digits.size() - drop);
  std::string_view gone = std::string_view(d.digits).substr(d.digits.size() - drop);
  bool any = gone.find_first_not_of('0') != std::string_view::npos;
  bool half_up = gone[0] >= '5';
  bool exactly_half = gone[0] == '5' && gone.substr(1).find_first_not_of('0') == std::string_view::npos;
  bool up = false;
  switch (mode) {
    case 1: up = d.negative && any; break;   // down: toward minus infinity
    case 2: up = !d.negative && any; break;  // up: toward plus infinity
    case 3:                                  // bankers: halves to the even digit
      up = half_up && (!exactly_half || (!kept.empty() && (kept.back() - '0') % 2 == 1));
      break;
    default: up = half_up; break;  // plain: halves away from zero
  }
  if (up) increment(kept);
  d.digits = kept;
  d.exponent += int32_t(drop);
  trim(d);
}

}  // namespace

std::optional<DecimalDigits> ns_decimal_parse(std::string_view t) {
  DecimalDigits d;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) d.negative = t[i++] == '-';
  bool point = false, any = false;
  int64_t exponent = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      if (d.digits.size() < 200) {
        d.digits += c;
        if (point) exponent--;
      } else if (!point) {
        exponent++;  // digits past what any result keeps only scale the number
      }
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    bool minus = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) minus = t[j++] == '-';
    int64_t e = 0;
    size_t start = j;
    for (; j < t.size() && t[j] >= '0' && t[j] <= '9'; ++j) e = std::min<int64_t>(e * 10 + (t[j] - '0'), 100000);
    if (j > start) {
      exponent += minus ? -e : e;
      i = j;
    }
  }
  if (i != t.size()) return std::nullopt;
  d.exponent = int32_t(std::clamp<int64_t>(exponent, -1000000, 1000000));
  trim(d);
  return d;
}

DecimalDigits ns_decimal_of_double(double v) {
  if (!std::isfinite(v)) {
    DecimalDigits d;
    d.nan = true;
    return d;
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return ns_decimal_parse(std::string_view(buf, size_t(r.ptr - buf))).value_or(DecimalDigits{});
}

DecimalDigits ns_decimal_of_integer(bool negative, uint64_t magnitude) {
  DecimalDigits d;
  d.negative = negative;
  d.digits = std::to_string(magnitude);
  trim(d);
  return d;
}

NsDecimal ns_decimal_pack(DecimalDigits d) {
  NsDecimal out;
  if (d.nan) {
    out.words[0] = 1u << 12;  // length 0, negative: NaN
    return out;
  }
  trim(d);
  if (d.digits.size() > kMaxDigits) drop_digits(d, d.digits.size() - kMaxDigits, 0);
  if (d.digits.size() == kMaxDigits && d.digits > kMaxMantissa) drop_digits(d, 1, 0);
  // Compact: trailing zero digits go into the exponent.
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back(), d.exponent++;
  if (d.digits.empty()) {
    out.words[0] = 1u << 13;  // zero: length 0, compact
    return out;
  }
  // Small exponents are brought into range with zeros when the digits leave room.
  while (d.exponent > 127 && d.digits.size() < kMaxDigits - 1) d.digits += '0', d.exponent--;
  if (d.exponent < -128) {
    size_t drop = size_t(-128 - d.exponent);
    if (drop >= d.digits.size() + 1) return ns_decimal_pack(DecimalDigits{});
    drop_digits(d, std::min(drop, d.digits.size()), 0);
    if (d.digits.empty()) return ns_decimal_pack(DecimalDigits{});
  }
  if (d.exponent > 127) {
    out.words[0] = 1u << 12;
    return out;
  }
  // The mantissa in base 65536, by long division of the digit string.
  uint16_t pieces[8] = {};
  unsigned length = 0;
  std::string n = d.digits;
  while (!n.empty() && length < 8) {
    std::string quotient;
    uint32_t rem = 0;
    for (char c : n) {
      rem = rem * 10 + uint32_t(c - '0');
      uint32_t q = rem / 65536;
      rem %= 65536;
      if (!quotient.empty() || q) quotient += char('0' + q);
    }
    pieces[length++] = uint16_t(rem);
    n = quotient;
  }
  out.words[0] = uint32_t(uint8_t(int8_t(d.exponent))) | (length << 8) | (d.negative ? 1u << 12 : 0) | (1u << 13);
  for (int k = 0; k < 4; ++k) out.words[1 + k] = uint32_t(pieces[2 * k]) | (uint32_t(pieces[2 * k + 1]) << 16);
  return out;
}

DecimalDigits ns_decimal_unpack(const NsDecimal& x) {
  DecimalDigits d;
  int32_t exponent = int8_t(uint8_t(x.words[0] & 0xFF));
  unsigned length = (x.words[0] >> 8) & 0xF;
  bool negative = (x.words[0] >> 12) & 1;
  if (length == 0) {
    d.nan = negative;
    return d;
  }
  if (length > 8) {
    d.nan = true;
    return d;
  }
  // Base 65536 to decimal, most significant piece first.
  std::string digits = "0";
  for (unsigned k = length; k-- > 0;) {
    uint32_t piece = (x.words[1 + k / 2] >> (16 * (k % 2))) & 0xFFFF;
    uint32_t carry = piece;
    for (size_t i = digits.size(); i-- > 0;) {
      uint32_t v = uint32_t(digits[i] - '0') * 65536 + carry;
      digits[i] = char('0' + v % 10);
      carry = v / 10;
    }
    while (carry) digits.insert(digits.begin(), char('0' + carry % 10)), carry /= 10;
  }
  d.digits = digits;
  d.exponent = exponent;
  d.negative = negative;
  trim(d);
  return d;
}

std::string ns_decimal_text(const DecimalDigits& d) {
  if (d.nan) return "NaN";
  if (d.digits.empty()) return "0";
  std::string digits = d.digits;
  int64_t exponent = d.exponent;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back(), exponent++;
  std::string out = d.negative ? "-" : "";
  out += digits;
  if (exponent != 0) out += "e" + std::to_string(exponent);
  return out;
}

DecimalDigits ns_decimal_round(DecimalDigits d, int32_t scale, uint32_t mode) {
  if (d.nan || scale == 32767 || d.digits.empty()) return d;
  // Digits below 10^-scale go.
  int64_t drop = int64_t(-scale) - int64_t(d.exponent);
  if (drop <= 0) return d;
  if (drop > int64_t(d.digits.size())) {
    // Everything lies below the last place kept: pad with zeros so one digit decides.
    d.digits.insert(0, size_t(drop - int64_t(d.digits.size())), '0');
  }
  drop_digits(d, size_t(drop), mode);
  return d;
}

}  // namespace vh
