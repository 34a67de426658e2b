/*
 * Converts, compares, hashes and prints number values of the boolean, integer and floating kinds.
 * Comparison and equality work exactly between integers and go through double otherwise, and the
 * hash goes through double for each kind so that equal values agree. Text is made with
 * std::to_chars after the decimal exponent has been found, which decides between fixed and
 * scientific form.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/foundation/number.h"

namespace vh {

double ns_number_to_double(const NumberValue& v) {
  switch (v.kind) {
    case NumberValue::Kind::Bool: return v.b ? 1.0 : 0.0;
    case NumberValue::Kind::Int: return double(v.i);
    case NumberValue::Kind::UInt: return double(v.u);
    case NumberValue::Kind::Float: return double(v.f);
    case NumberValue::Kind::Double: return v.d;
  }
  return 0;
}

int64_t ns_number_to_int64(const NumberValue& v) {
  switch (v.kind) {
    case NumberValue::Kind::Bool: return v.b ? 1 : 0;
    case NumberValue::Kind::Int: return v.i;
    // Values above INT64_MAX keep their bits and come out negative.
    case NumberValue::Kind::UInt: return int64_t(v.u);
    default: break;
  }
  double d = ns_number_to_double(v);
  if (std::isnan(d)) return 0;
  // The limit is 2^63, since INT64_MAX has no exact double; casting anything from there up would
  // be undefined.
  if (d >= 9223372036854775808.0) return INT64_MAX;
  if (d <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(d);
}

namespace {

// 128 bits hold both the signed and unsigned 64-bit ranges, so -1 sorts below a large unsigned
// value. Callers check is_integer() first.
__int128 exact_integer(const NumberValue& v) {
  switch (v.kind) {
    case NumberValue::Kind::Bool: return v.b ? 1 : 0;
    case NumberValue::Kind::Int: return v.i;
    default: return __int128(v.u);
  }
}

// The exact value's decimal exponent floor(log10 |x|) of a finite non-zero double.
int32_t decimal_exponent(double x) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 16);
  std::string_view s(buf, size_t(r.ptr - buf));
  size_t e = s.find('e');
  int32_t exp = 0;
  // from_chars accepts a minus but not a plus, so "e+05" is entered after the plus.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
  // Rounding to 17 digits carries into a new leading digit only for values just below a power
  // of ten, where the mantissa reads 1.0000000000000000: decide those by the exact digits.
  std::string_view mantissa = s.substr(s[0] == '-' ? 1 : 0, e - (s[0] == '-' ? 1 : 0));
  if (mantissa == "1.0000000000000000") {
    std::vector<char> exact(1200);
    // A double has at most 767 significant digits, so 1100 decimals print it without rounding.
    auto x2 = std::to_chars(exact.data(), exact.data() + exact.size(), x, std::chars_format::scientific, 1100);
    std::string_view t(exact.data(), size_t(x2.ptr - exact.data()));
    size_t e2 = t.find('e');
    std::from_chars(t.data() + e2 + (t[e2 + 1] == '+' ? 2 : 1), t.data() + t.size(), exp);
  }
  return exp;
}

void strip_fraction_zeros(std::string& s) {
  // A text without a point is left alone, or "100" would shrink to "1".
  if (s.find('.') == std::string::npos) return;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
}

}  // namespace

int32_t ns_number_compare(const NumberValue& a, const NumberValue& b) {
  if (a.is_integer() && b.is_integer()) {
    __int128 x = exact_integer(a), y = exact_integer(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  double x = ns_number_to_double(a), y = ns_number_to_double(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

bool ns_number_equal(const NumberValue& a, const NumberValue& b) {
  if (a.is_integer() && b.is_integer()) return exact_integer(a) == exact_integer(b);
  return ns_number_to_double(a) == ns_number_to_double(b);
}

uint32_t ns_number_hash(const NumberValue& v) {
  double t = ns_number_to_double(v);
  // Whole values below 1e18 fit int64_t, so integer 3 and double 3.0 both hash to 3, and -0.0
  // hashes like 0.
  if (std::fabs(t) < 1e18 && t - std::trunc(t) == 0) return uint32_t(int64_t(t));
  uint64_t b;
  std::memcpy(&b, &t, 8);
  return uint32_t(b ^ (b >> 32));
}

std::string ns_number_text(const NumberValue& v) {
  switch (v.kind) {
    case NumberValue::Kind::Bool: return v.b ? "1" : "0";
    case NumberValue::Kind::Int: return std::to_string(v.i);
    case NumberValue::Kind::UInt: return std::to_string(v.u);
    // Seven digits hide the float's binary tail: 0.1f prints as "0.1".
    case NumberValue::Kind::Float: return ns_number_format_double(double(v.f), 7);
    case NumberValue::Kind::Double: return ns_number_format_double(v.d, 15);
  }
  return {};
}

std::string ns_number_format_double(double x, uint32_t precision) {
  if (x == 0) return "0";
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // The clamp gives at least one digit and bounds the buffer below.
  int32_t p = int32_t(std::clamp<uint32_t>(precision, 1, 65536));
  int32_t e = decimal_exponent(x);
  std::vector<char> buf(size_t(p) + 400);
  std::string s;
  // With 15 digits, 0.0001 stays fixed, while 0.00001 becomes "1e-05" and 1e15 becomes "1e+15".
  if (e < -4 || e >= p) {
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::scientific, p - 1);
    std::string t(buf.data(), r.ptr);
    size_t at = t.find('e');
    s = t.substr(0, at);
    // Only the mantissa is stripped, so the zeros of an exponent such as e+10 survive.
    strip_fraction_zeros(s);
    s += t.substr(at);  // e, sign and at least two digits, as C writes them
  } else {
    // Decimals are what the digits before the point leave over: 1234.5 with 15 digits has exponent
    // 3, so 11 decimals, stripped back to "1234.5".
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed, std::max(p - 1 - e, 0));
    s.assign(buf.data(), r.ptr);
    strip_fraction_zeros(s);
  }
  return s;
}

}  // namespace vh
