/*
 * Does decimal arithmetic on strings of digits carrying a sign and a power of ten, and converts
 * such numbers to and from texts and the packed 128-bit form. Sums, products and quotients are
 * worked out on the digit strings as in longhand, with the sign settled separately. Rounding to a
 * scale and packing share one helper that drops digits from the end. Results are trimmed as they
 * are built, since an empty digit string stands for zero and magnitudes are compared by length
 * first.
 */
#include "runtime/foundation/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace vh {

namespace {

// The mantissa's 128 bits hold every 38-digit number and the 39-digit ones up to this.
constexpr size_t kMaxDigits = 39;
constexpr std::string_view kMaxMantissa = "340282366920938463463374607431768211455";

// Leading zeros off the digits; zero has no digits.
void trim(DecimalDigits& d) {
  // Zero also loses its sign and exponent here, so "-0e5" and "0" end up as the same value.
  size_t first = d.digits.find_first_not_of('0');
  d.digits = first == std::string::npos ? std::string() : d.digits.substr(first);
  if (d.digits.empty()) d.exponent = 0, d.negative = false;
}

// Adds one to the last digit, carrying.
void increment(std::string& digits) {
  // Trailing nines turn to zeros until a smaller digit takes the carry. If none does, the string
  // grows: "999" becomes "1000", and an empty string becomes "1".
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
  // With nothing dropped, gone would be empty and gone[0] below would have no digit to read.
  if (drop == 0) return;
  std::string kept = d.digits.substr(0, d.digits.size() - drop);
  std::string_view gone = std::string_view(d.digits).substr(d.digits.size() - drop);
  // The directed modes move on any nonzero digit lost, however small: -1.21 rounded down to one
  // place gives -1.3.
  bool any = gone.find_first_not_of('0') != std::string_view::npos;
  bool half_up = gone[0] >= '5';
  bool exactly_half = gone[0] == '5' && gone.substr(1).find_first_not_of('0') == std::string_view::npos;
  bool up = false;
  switch (mode) {
    case 1: up = d.negative && any; break;   // down: toward minus infinity
    case 2: up = !d.negative && any; break;  // up: toward plus infinity
    case 3:                                  // bankers: halves to the even digit
      // A tie goes up only when the last kept digit is odd: 1.25 stays at 1.2 while 1.35 becomes
      // 1.4. With no digit kept the number counts as an even zero, so 0.5 gives 0.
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
    // A second point ends the loop and is then refused as trailing text.
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      if (d.digits.size() < 200) {
        d.digits += c;
        // Each digit after the point lowers the exponent by one, so "1.25" is held as 125 with
        // exponent -2.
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
    // The written exponent stops growing at 100000, so a long run of digits can't overflow the
    // integer.
    for (; j < t.size() && t[j] >= '0' && t[j] <= '9'; ++j) e = std::min<int64_t>(e * 10 + (t[j] - '0'), 100000);
    // An "e" without digits leaves i where it was, so the end check below refuses a text such as
    // "12e".
    if (j > start) {
      exponent += minus ? -e : e;
      i = j;
    }
  }
  if (i != t.size()) return std::nullopt;
  // The clamp keeps the cast to 32 bits in range and leaves room for adding or subtracting two
  // such exponents later.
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
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 arrives as the single digit 1 with exponent -1 and not as its long binary expansion.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return ns_decimal_parse(std::string_view(buf, size_t(r.ptr - buf))).value_or(DecimalDigits{});
}

DecimalDigits ns_decimal_of_integer(bool negative, uint64_t magnitude) {
  DecimalDigits d;
  // Taking the sign apart from the magnitude lets the lowest signed 64-bit value be passed without
  // overflow. A negative zero loses its sign in trim.
  d.negative = negative;
  d.digits = std::to_string(magnitude);
  trim(d);
  return d;
}

NsDecimal ns_decimal_pack(DecimalDigits d, bool compact) {
  NsDecimal out;
  if (d.nan) {
    out.words[0] = 1u << 12;  // length 0, negative: NaN
    return out;
  }
  trim(d);
  if (d.digits.size() > kMaxDigits) drop_digits(d, d.digits.size() - kMaxDigits, 0);
  // Both strings have 39 digits here, so comparing them as text orders them as numbers.
  if (d.digits.size() == kMaxDigits && d.digits > kMaxMantissa) drop_digits(d, 1, 0);
  // Compact: trailing zero digits go into the exponent (and must, to bring it into range).
  while (!d.digits.empty() && d.digits.back() == '0' && (compact || d.exponent < -128))
    d.digits.pop_back(), d.exponent++;
  if (d.digits.empty()) {
    out.words[0] = 1u << 13;  // zero: length 0, compact
    return out;
  }
  // Small exponents are brought into range with zeros when the digits leave room.
  while (d.exponent > 127 && d.digits.size() < kMaxDigits - 1) d.digits += '0', d.exponent--;
  // By now the digits either can't be padded further or the exponent is too low. A low exponent is
  // raised by rounding digits away, so 7e-129 becomes 1e-128, and a number too small for that
  // becomes zero, not NaN.
  if (d.exponent < -128) {
    size_t drop = size_t(-128 - d.exponent);
    // With more places to drop than digits, the value is under a tenth of the smallest step and
    // can only round to zero. This also keeps drop within what drop_digits accepts.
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
  // Each pass divides the whole string by 65536 and the remainder is the next piece, lowest first:
  // 65537 gives the pieces 1 and 1.
  unsigned length = 0;
  std::string n = d.digits;
  while (!n.empty() && length < 8) {
    std::string quotient;
    uint32_t rem = 0;
    for (char c : n) {
      rem = rem * 10 + uint32_t(c - '0');
      // The remainder carried in is below 65536, so q is at most 9 and fits one character.
      uint32_t q = rem / 65536;
      rem %= 65536;
      if (!quotient.empty() || q) quotient += char('0' + q);
    }
    pieces[length++] = uint16_t(rem);
    n = quotient;
  }
  out.words[0] = uint32_t(uint8_t(int8_t(d.exponent))) | (length << 8) | (d.negative ? 1u << 12 : 0) |
                 (compact ? 1u << 13 : 0);
  for (int k = 0; k < 4; ++k) out.words[1 + k] = uint32_t(pieces[2 * k]) | (uint32_t(pieces[2 * k + 1]) << 16);
  return out;
}

DecimalDigits ns_decimal_unpack(const NsDecimal& x) {
  DecimalDigits d;
  // The cast through int8_t restores the sign: a stored byte of 0xFE is exponent -2.
  int32_t exponent = int8_t(uint8_t(x.words[0] & 0xFF));
  unsigned length = (x.words[0] >> 8) & 0xF;
  bool negative = (x.words[0] >> 12) & 1;
  if (length == 0) {
    d.nan = negative;
    return d;
  }
  // The 4-bit field can hold up to 15, but there are only eight pieces; a larger length would
  // index past the words.
  if (length > 8) {
    d.nan = true;
    return d;
  }
  // Base 65536 to decimal, most significant piece first.
  std::string digits = "0";
  // Each round multiplies the digits so far by 65536 and adds the next piece, carrying from the
  // right.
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
  // The number already ends at or above the last place kept, so it is returned without zeros being
  // added. A negative scale rounds left of the point, -2 to hundreds.
  if (drop <= 0) return d;
  if (drop > int64_t(d.digits.size())) {
    // Everything lies below the last place kept: pad with zeros so one digit decides.
    d.digits.insert(0, size_t(drop - int64_t(d.digits.size())), '0');
  }
  // For 5e-3 at scale 0, drop is 3 and the padded digits are "005": plain rounding gives 0,
  // rounding up gives 1.
  drop_digits(d, size_t(drop), mode);
  return d;
}

namespace {

// Magnitudes as digit strings without leading zeros ("" is zero).
int compare_magnitude(std::string_view a, std::string_view b) {
  // The longer string is the larger number only because neither has leading zeros.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
std::string strip_leading(std::string s) {
  size_t first = s.find_first_not_of('0');
  return first == std::string::npos ? std::string() : s.substr(first);
}
std::string add_magnitude(std::string_view a, std::string_view b) {
  std::string out;
  int carry = 0;
  // The loop runs one step past the longer number when a carry is left, as in 99 + 1.
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int v = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    out.push_back(char('0' + v % 10));
    carry = v / 10;
  }
  std::reverse(out.begin(), out.end());
  return strip_leading(out);
}
// a - b for a >= b.
std::string subtract_magnitude(std::string_view a, std::string_view b) {
  std::string out(a);
  int borrow = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[out.size() - 1 - i];
    int v = (c - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    // A negative digit borrows ten from the next place. Since a is at least b, no borrow remains
    // at the end.
    borrow = v < 0;
    c = char('0' + (v + 10) % 10);
  }
  return strip_leading(out);
}
// Both digit strings at the smaller exponent, which is returned.
int32_t align(const DecimalDigits& a, const DecimalDigits& b, std::string& da, std::string& db) {
  int32_t e = std::min(a.exponent, b.exponent);
  // Zeros replace the exponent difference, so no value changes: 12e1 beside 5e-1 becomes "1200"
  // and "5" at exponent -1.
  da = a.digits.empty() ? std::string() : a.digits + std::string(size_t(a.exponent - e), '0');
  db = b.digits.empty() ? std::string() : b.digits + std::string(size_t(b.exponent - e), '0');
  return e;
}
DecimalDigits nan_digits() {
  DecimalDigits d;
  d.nan = true;
  return d;
}

}  // namespace

DecimalDigits ns_decimal_add(const DecimalDigits& a, const DecimalDigits& b) {
  if (a.nan || b.nan) return nan_digits();
  if (a.digits.empty()) return b;
  if (b.digits.empty()) return a;
  std::string da, db;
  DecimalDigits out;
  out.exponent = align(a, b, da, db);
  if (a.negative == b.negative) {
    out.digits = add_magnitude(da, db);
    out.negative = a.negative;
  } else {
    // With opposite signs the smaller magnitude is taken from the larger, whose sign wins. Equal
    // magnitudes leave no digits, and trim then clears the sign.
    int c = compare_magnitude(da, db);
    out.digits = c >= 0 ? subtract_magnitude(da, db) : subtract_magnitude(db, da);
    out.negative = c >= 0 ? a.negative : b.negative;
  }
  trim(out);
  return out;
}

DecimalDigits ns_decimal_multiply(const DecimalDigits& a, const DecimalDigits& b) {
  if (a.nan || b.nan) return nan_digits();
  DecimalDigits out;
  if (a.digits.empty() || b.digits.empty()) return out;
  // A product has at most as many digits as both factors together. Cells gather plain sums first
  // and are carried afterwards: 12 × 34 gives 0, 3, 10, 8, then 0408.
  std::vector<uint32_t> cells(a.digits.size() + b.digits.size(), 0);
  for (size_t i = a.digits.size(); i-- > 0;)
    for (size_t j = b.digits.size(); j-- > 0;)
      cells[i + j + 1] += uint32_t(a.digits[i] - '0') * uint32_t(b.digits[j] - '0');
  for (size_t k = cells.size(); k-- > 1;) cells[k - 1] += cells[k] / 10, cells[k] %= 10;
  for (uint32_t c : cells) out.digits.push_back(char('0' + c));
  out.exponent = a.exponent + b.exponent;
  out.negative = a.negative != b.negative;
  trim(out);
  return out;
}

DecimalDigits ns_decimal_divide(const DecimalDigits& a, const DecimalDigits& b, bool& exact) {
  exact = true;
  if (a.nan || b.nan || b.digits.empty()) return nan_digits();
  DecimalDigits out;
  if (a.digits.empty()) return out;
  // The dividend is padded to at least 40 digits more than the divisor, which guarantees a
  // quotient of at least 40 significant digits.
  size_t scale = 40 + b.digits.size() > a.digits.size() ? 40 + b.digits.size() - a.digits.size() : 0;
  std::string dividend = a.digits + std::string(scale, '0');
  std::string remainder;
  for (char c : dividend) {
    // The remainder is below the divisor before each digit is brought down, so at most nine
    // subtractions follow and q stays a digit.
    remainder = strip_leading(remainder + c);
    char q = '0';
    while (compare_magnitude(remainder, b.digits) >= 0) remainder = subtract_magnitude(remainder, b.digits), ++q;
    out.digits.push_back(q);
  }
  out.exponent = a.exponent - b.exponent - int32_t(scale);
  if (!remainder.empty()) {
    exact = false;
    // The extra 1 keeps a cut-off quotient from looking exact or like a tie. For 1/3 it follows
    // forty 3s, and the exponent becomes -41.
    out.digits.push_back('1');
    out.exponent--;
  }
  out.negative = a.negative != b.negative;
  trim(out);
  return out;
}

int ns_decimal_compare(const DecimalDigits& a, const DecimalDigits& b) {
  if (a.nan || b.nan) return a.nan == b.nan ? 0 : a.nan ? -1 : 1;
  DecimalDigits diff = b;
  diff.negative = !b.negative;
  // The sign of a - b gives the order, so numbers with different exponents compare by value: 1e1
  // equals 10e0.
  diff = ns_decimal_add(a, b.digits.empty() ? b : diff);
  return diff.digits.empty() ? 0 : diff.negative ? -1 : 1;
}

std::string ns_decimal_plain_text(const DecimalDigits& d, std::string_view point) {
  if (d.nan) return "NaN";
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  if (d.exponent >= 0) return out + d.digits + std::string(size_t(d.exponent), '0');
  std::string digits = d.digits;
  // Counts the digits before the point: 125e-2 has one, giving "1.25". For 1e-3 it is -2, so three
  // zeros go in front and "0001" splits into "0" and "001".
  int64_t whole = int64_t(digits.size()) + d.exponent;
  if (whole <= 0) digits.insert(0, size_t(1 - whole), '0'), whole = 1;
  std::string fraction = digits.substr(size_t(whole));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  out += digits.substr(0, size_t(whole));
  // The point is written only if a fraction remains after its trailing zeros go, so 100e-2 reads
  // "1".
  if (!fraction.empty()) out += std::string(point) + fraction;
  return out;
}

}  // namespace vh
