/*
 * Turns guest text into numbers, and doubles into the digit strings of ecvt and fcvt. Two prefix
 * parsers work on plain host text and report how many bytes they used; the guest entry points feed
 * them from guest memory and turn that count into the end pointer, while libc_wcstol has a loop of
 * its own over code points. Wide strings first become UTF-8 with their leading space counted
 * apart, so a position in the text can still be mapped to a guest address. Digit strings go out
 * through libc_cvt_result, whose one guest buffer is overwritten by the next call.
 */
#include "runtime/libc/numconv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/process_control.h"
#include "runtime/libc/state.h"
#include "common/text.h"

namespace vh {

namespace {

// Held in 128 bits so that the next step of the parser, at most (2^64 - 1) * 36 + 35, can be
// compared with it before anything wraps.
constexpr unsigned __int128 kU64Max = std::numeric_limits<uint64_t>::max();

bool c_space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The value of a digit byte in a base, by the C library's rule: bytes below '0' wrap to large
// values; above '9' letters of either case count from 10.
uint32_t digit_value(uint32_t c, int base) {
  if (base <= 10 || c <= '9') return c - '0';
  // Clearing bit 0x20 folds the two cases: 'F' gives 5 and 'f' gives 37, which becomes 5, so both
  // end at 15. The characters between '9' and 'A' wrap to large values, and those after 'Z' or 'z'
  // start at 36, so none passes as a digit.
  return ((c - 'A') & ~0x20u) + 10;
}

}  // namespace

IntPrefix libc_parse_int_prefix(std::string_view t, int base) {
  size_t i = 0;
  while (i < t.size() && c_space(uint8_t(t[i]))) i++;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // The prefix counts only when a hexadecimal digit follows it: in "0xg" the 0 alone is the number
  // and the x is left unread.
  if ((base == 0 || base == 16) && i + 2 < t.size() + 0 && t[i] == '0' && lower(t[i + 1]) == 'x' &&
      hex_value(t[i + 2]) >= 0) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not skipped but read as an octal digit, so "0" alone is a number, and "08"
    // gives 0 with one byte used.
    base = i < t.size() && t[i] == '0' ? 8 : 10;
  }
  IntPrefix r;
  unsigned __int128 v = 0;
  size_t start = i;
  if (base >= 2 && base <= 36) {
    for (; i < t.size(); i++) {
      uint32_t d = digit_value(uint8_t(t[i]), base);
      if (d >= uint32_t(base)) break;
      v = v * unsigned(base) + d;
      // Once saturated, each further digit overflows again, so the value stays at the limit while
      // the loop still runs to the last digit; the end pointer must lie past the whole number.
      if (v > kU64Max) {
        v = kU64Max;
        r.overflow = true;
      }
    }
  }
  // White space or a sign alone does not count as used, so the callers' end pointer falls back to
  // the start of the text.
  if (i == start) return {};
  r.value = negative ? -__int128(v) : __int128(v);
  r.used = i;
  return r;
}

FloatPrefix libc_parse_float_prefix(std::string_view t) {
  size_t s = 0;
  while (s < t.size() && c_space(uint8_t(t[s]))) s++;
  size_t p = s;
  bool negative = false;
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
  std::string head;
  // Eight characters are the length of "infinity"; another word such as "infinite" uses only its
  // first three.
  for (size_t k = p; k < t.size() && k < p + 8; k++) head += lower(t[k]);
  if (head.starts_with("inf")) {
    double inf = std::numeric_limits<double>::infinity();
    return {negative ? -inf : inf, head == "infinity" ? p + 8 : p + 3, float(negative ? -inf : inf)};
  }
  // A sign before nan is used up but does not change the bits; a bracketed part after it stays
  // unread.
  if (head.starts_with("nan")) return {std::bit_cast<double>(uint64_t(0x7FF8000000000000ull)), p + 3, std::bit_cast<float>(0x7FC00000u)};
  if (head.size() >= 2 && head[0] == '0' && head[1] == 'x') {
    size_t q = p + 2;
    bool digit_next = q < t.size() && hex_value(t[q]) >= 0;
    bool point_digit = q + 1 < t.size() && t[q] == '.' && hex_value(t[q + 1]) >= 0;
    if (!digit_next && !point_digit) return {};
    double m = 0;
    int64_t e = 0;
    for (; q < t.size() && hex_value(t[q]) >= 0; q++) m = m * 16 + hex_value(t[q]);
    if (q < t.size() && t[q] == '.') {
      q++;
      // The digits after the point are gathered as if there were none, and each takes 4 off the
      // binary exponent. "0x1.8p1" gives m = 24 and e = -4 + 1 = -3, so the value is 24 / 8 = 3.
      for (; q < t.size() && hex_value(t[q]) >= 0; q++) {
        m = m * 16 + hex_value(t[q]);
        e -= 4;
      }
    }
    if (q < t.size() && (t[q] == 'p' || t[q] == 'P')) {
      size_t r = q + 1;
      bool eneg = false;
      if (r < t.size() && (t[r] == '+' || t[r] == '-')) eneg = t[r++] == '-';
      // Without a digit the p is not part of the number, so q stays on it.
      if (r < t.size() && is_digit(t[r])) {
        int32_t x = 0;
        // The limit is tested before the multiplication, since x * 10 + 9 must fit 32 bits: the
        // last value let through is 214748363, giving at most 2147483639.
        for (; r < t.size() && is_digit(t[r]); r++)
          x = x > (std::numeric_limits<int32_t>::max() - 9) / 10 ? std::numeric_limits<int32_t>::max()
                                                                  : x * 10 + (t[r] - '0');
        e += eneg ? -int64_t(x) : int64_t(x);
        q = r;
      }
    }
    double v = m * std::exp2(double(e));
    return {negative ? -v : v, q, float(negative ? -v : v)};
  }
  // Decimal: digits, optional point and digits, optional exponent with at least one digit.
  size_t q = p;
  size_t int_digits = 0, frac_digits = 0;
  while (q < t.size() && is_digit(t[q])) q++, int_digits++;
  if (q < t.size() && t[q] == '.') {
    q++;
    while (q < t.size() && is_digit(t[q])) q++, frac_digits++;
  }
  if (int_digits + frac_digits == 0) return {};
  size_t mantissa_end = q;
  int64_t exp10 = 0;
  if (q < t.size() && (t[q] == 'e' || t[q] == 'E')) {
    size_t r = q + 1;
    bool eneg = false;
    if (r < t.size() && (t[r] == '+' || t[r] == '-')) eneg = t[r++] == '-';
    if (r < t.size() && is_digit(t[r])) {
      for (; r < t.size() && is_digit(t[r]); r++) exp10 = std::min<int64_t>(exp10 * 10 + (t[r] - '0'), 1'000'000'000);
      if (eneg) exp10 = -exp10;
      q = r;
    }
  }
  // Each precision rounds the text once; a result beyond its range is told apart by the decimal
  // exponent of the first significant digit.
  std::string_view number = t.substr(p, q - p);
  auto out_of_range_value = [&] {
    std::string_view m = t.substr(p, mantissa_end - p);
    size_t first = m.find_first_of("123456789");
    size_t point = m.find('.');
    if (point == std::string_view::npos) point = m.size();
    // For "123.4" first is 0 and point 3, which gives 2; for "0.001" they are 4 and 1, which gives
    // -3. With the exponent added, "1e400" comes to 400 and counts as too large, and "1e-400" to
    // -400 and counts as too small.
    int64_t lead = first < point ? int64_t(point - first) - 1 : -int64_t(first - point);
    return lead + exp10 > 0;
  };
  auto parse = [&]<class T>(T v) {
    auto res = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
    // from_chars leaves v as it was when the result is out of range, so the limit is put in here;
    // the sign comes last because the number was cut out behind it.
    if (res.ec == std::errc::result_out_of_range) v = out_of_range_value() ? std::numeric_limits<T>::infinity() : T(0);
    return negative ? -v : v;
  };
  return {parse(0.0), q, parse(0.0f)};
}

WideNumberText libc_wide_number_text(Environment& env, GuestAddr wide) {
  const GuestMemory& mem = env_cpu(env).memory();
  WideNumberText r;
  bool leading = true;
  for (uint32_t k = 0; k < 256; k++) {
    uint32_t u = mem.read_u32(wide + 4 * k);
    if (u == 0) break;
    // The replacement character cannot belong to a number, so parsing ends there.
    if (!utf8_is_scalar(u)) u = 0xFFFD;
    bool space = (u >= 9 && u <= 13) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
                 (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
                 u == 0x3000;
    if (leading && space) {
      // Counted, not stored: U+3000 is three bytes in UTF-8 but one guest unit. With it before
      // "42" the end pointer is wide + 4 * (1 + 2).
      r.leading_space++;
      continue;
    }
    leading = false;
    utf8_append(r.text, u);
  }
  return r;
}

CvtDigits libc_ecvt_digits(double value, int32_t n) {
  n = std::clamp(n, 1, 17);
  if (value == 0) return {std::string(size_t(n), '0'), 1};
  if (!std::isfinite(value)) return {"", 1};
  char buf[64];
  // n - 1 decimals make n significant digits: 123.456 with n = 4 prints as 1.235e+02, so the
  // digits are 1235 and the point is 2 + 1 = 3.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, n - 1);
  std::string_view s(buf, size_t(r.ptr - buf));
  size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int x = 0;
  std::string_view ex = s.substr(e + 1);
  if (ex[0] == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), x);
  return {digits, x + 1};
}

CvtDigits libc_fcvt_digits(double value, int32_t n) {
  n = std::clamp(n, 0, 300);
  if (std::isinf(value)) return {"inf", 3};
  if (std::isnan(value)) return {"NaN", 3};
  // The largest double has 309 digits before the point, so 400 bytes beyond n are enough.
  std::string buf(size_t(n) + 400, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, n);
  buf.resize(size_t(r.ptr - buf.data()));
  size_t dot = buf.find('.');
  std::string ip = buf.substr(0, dot), fp = dot == std::string::npos ? "" : buf.substr(dot + 1);
  ip.erase(0, ip.find_first_not_of('0') == std::string::npos ? ip.size() : ip.find_first_not_of('0'));
  CvtDigits out;
  if (ip.empty()) {
    // Below 1 the zeros after the point move into the position: 0.05 with n = 3 prints as 0.050,
    // which gives digits 50 and point -1.
    size_t z = fp.find_first_not_of('0');
    if (z == std::string::npos) z = fp.size();
    out.digits = fp.substr(z);
    out.point = -int32_t(z);
  } else {
    out.digits = ip + fp;
    out.point = int32_t(ip.size());
  }
  if (out.digits.empty()) out.point = 0;
  return out;
}

GuestAddr libc_cvt_result(Environment& env, std::string_view digits, int32_t point, bool negative,
                          GuestAddr point_at, GuestAddr sign_at) {
  LibcState& st = env_libc(env);
  if (!st.cvt_buffer) st.cvt_buffer = mem_static_alloc(env, 400);
  const GuestMemory& mem = env_cpu(env).memory();
  // One byte stays for the terminator; fcvt can produce more digits than fit, 309 + 300 at most,
  // and they are cut.
  mem.write_cstr(st.cvt_buffer, digits.substr(0, 399));
  if (point_at) mem.write_u32(point_at, uint32_t(point));
  if (sign_at) mem.write_u32(sign_at, negative ? 1 : 0);
  return st.cvt_buffer;
}

namespace {

std::string_view text_at(Environment& env, GuestAddr a) { return env_cpu(env).memory().cstr_bytes(a); }

IntPrefix parse_int(Environment& env, GuestAddr text, GuestAddr end, int32_t base) {
  IntPrefix r = libc_parse_int_prefix(text_at(env, text), base);
  if (end) env_cpu(env).memory().write_u32(end, GuestAddr(text + r.used));
  return r;
}

// The wide forms read the text up to the first character a number cannot hold, whose
// characters are ASCII, so the bytes of its UTF-8 form count the characters of the number.
IntPrefix parse_wide_int(Environment& env, GuestAddr wide, GuestAddr end, int32_t base) {
  WideNumberText w = libc_wide_number_text(env, wide);
  IntPrefix r = libc_parse_int_prefix(w.text, base);
  if (end) env_memory(env).write_u32(end, r.used ? GuestAddr(wide + 4 * (w.leading_space + r.used)) : wide);
  return r;
}

using IntParser = IntPrefix (*)(Environment&, GuestAddr, GuestAddr, int32_t);

// Out-of-range values give the nearest limit and ERANGE; an unsigned conversion negates a
// negative value in its own width.
template <class T, IntParser Parse>
T convert_int(Environment& env, GuestAddr text, GuestAddr end, int32_t base) {
  // The end pointer is stored before the range is tested, so it is valid after ERANGE too.
  IntPrefix r = Parse(env, text, end, base);
  // The unsigned limit below zero lets "-1" through, which the last line turns into the type's
  // maximum, while strtoul refuses "-4294967296" with ERANGE.
  constexpr __int128 lo = std::is_signed_v<T> ? __int128(std::numeric_limits<T>::min())
                                              : -__int128(std::numeric_limits<T>::max());
  constexpr __int128 hi = std::numeric_limits<T>::max();
  // A saturated 64-bit value equals the upper limit, so only the flag tells 2^64 from 2^64 - 1.
  if (r.overflow || r.value < lo || r.value > hi) {
    libc_set_errno(env, kErange);
    if (std::is_signed_v<T>) return r.value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    return std::numeric_limits<T>::max();
  }
  return T(r.value);
}

int32_t libc_atoi(Environment& env, GuestAddr text) { return int32_t(uint32_t(parse_int(env, text, 0, 10).value)); }
int64_t libc_atoll(Environment& env, GuestAddr text) { return int64_t(uint64_t(parse_int(env, text, 0, 10).value)); }

FloatPrefix parse_float(Environment& env, GuestAddr text, GuestAddr end) {
  FloatPrefix r = libc_parse_float_prefix(text_at(env, text));
  if (end) env_cpu(env).memory().write_u32(end, GuestAddr(text + r.used));
  return r;
}
double parse_double(Environment& env, GuestAddr text, GuestAddr end) { return parse_float(env, text, end).value; }

double libc_strtod(Environment& env, GuestAddr text, GuestAddr end) { return parse_double(env, text, end); }
float libc_strtof(Environment& env, GuestAddr text, GuestAddr end) { return parse_float(env, text, end).single; }
double libc_atof(Environment& env, GuestAddr text) { return parse_double(env, text, 0); }

float libc_wcstof(Environment& env, GuestAddr wide, GuestAddr end) {
  WideNumberText w = libc_wide_number_text(env, wide);
  FloatPrefix r = libc_parse_float_prefix(w.text);
  if (end) env_cpu(env).memory().write_u32(end, r.used ? GuestAddr(wide + 4 * (w.leading_space + r.used)) : wide);
  return r.single;
}

double libc_wcstod(Environment& env, GuestAddr wide, GuestAddr end) {
  WideNumberText w = libc_wide_number_text(env, wide);
  FloatPrefix r = libc_parse_float_prefix(w.text);
  if (end) env_memory(env).write_u32(end, r.used ? GuestAddr(wide + 4 * (w.leading_space + r.used)) : wide);
  return r.value;
}

int32_t libc_wcstol(Environment& env, GuestAddr wide, GuestAddr end, int32_t base) {
  WideNumberText w = libc_wide_number_text(env, wide);
  // The number's characters are ASCII, so bytes of the UTF-8 text count characters up to it.
  std::vector<uint32_t> cps = utf8_decode(w.text);
  size_t i = 0;
  bool negative = false;
  if (i < cps.size() && (cps[i] == '+' || cps[i] == '-')) negative = cps[i++] == '-';
  // Tested before the cast to char: U+0131 would otherwise lose its high bits and pass as '1'.
  auto hex_at = [&](size_t k) { return k < cps.size() && cps[k] < 128 && hex_value(char(cps[k])) >= 0; };
  if ((base == 0 || base == 16) && i + 2 < cps.size() + 0 && cps[i] == '0' && (cps[i + 1] == 'x' || cps[i + 1] == 'X') &&
      hex_at(i + 2)) {
    i += 2;
    base = 16;
  } else if (base == 0) {
    base = i < cps.size() && cps[i] == '0' ? 8 : 10;
  }
  size_t start = i;
  int64_t v = 0;
  if (base >= 2 && base <= 36) {
    for (; i < cps.size(); i++) {
      uint32_t d = digit_value(cps[i], base);
      if (d >= uint32_t(base)) break;
      // The test comes before the multiplication, so v never passes INT64_MAX, and further digits
      // keep it there.
      v = v > (INT64_MAX - int64_t(d)) / base ? INT64_MAX : v * base + d;
    }
  }
  bool found = i > start;
  if (end) env_cpu(env).memory().write_u32(end, found ? GuestAddr(wide + 4 * (w.leading_space + i)) : wide);
  if (!found) return 0;
  if (negative) v = -v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

GuestAddr libc_ecvt(Environment& env, double value, int32_t n, GuestAddr point_at, GuestAddr sign_at) {
  CvtDigits d = libc_ecvt_digits(value, n);
  // The digits hold the magnitude only, so the sign goes out on its own; negative zero counts as
  // positive.
  bool negative = value != 0 && std::signbit(value);
  return libc_cvt_result(env, d.digits, d.point, negative, point_at, sign_at);
}

GuestAddr libc_fcvt(Environment& env, double value, int32_t n, GuestAddr point_at, GuestAddr sign_at) {
  CvtDigits d = libc_fcvt_digits(value, n);
  bool negative = value != 0 && std::signbit(value);
  return libc_cvt_result(env, d.digits, d.point, negative, point_at, sign_at);
}

// The guest's long has 32 bits, so the long names share the int32_t forms, and the long double
// names take the double ones.
constexpr HostFunctionEntry kNumconvTable[] = {
    {"_atoi", host_fn<&libc_atoi>, HostCallKind::leaf},
    {"_atol", host_fn<&libc_atoi>, HostCallKind::leaf},
    {"_atoll", host_fn<&libc_atoll>, HostCallKind::leaf},
    {"_atof", host_fn<&libc_atof>, HostCallKind::leaf},
    {"_strtod", host_fn<&libc_strtod>, HostCallKind::leaf},
    {"_strtof", host_fn<&libc_strtof>, HostCallKind::leaf},
    {"_strtol", host_fn<&convert_int<int32_t, &parse_int>>, HostCallKind::leaf},
    {"_strtoul", host_fn<&convert_int<uint32_t, &parse_int>>, HostCallKind::leaf},
    {"_strtoll", host_fn<&convert_int<int64_t, &parse_int>>, HostCallKind::leaf},
    {"_strtoull", host_fn<&convert_int<uint64_t, &parse_int>>, HostCallKind::leaf},
    {"_strtoimax", host_fn<&convert_int<int64_t, &parse_int>>, HostCallKind::leaf},
    {"_strtoumax", host_fn<&convert_int<uint64_t, &parse_int>>, HostCallKind::leaf},
    {"_strtold", host_fn<&libc_strtod>, HostCallKind::leaf},
    {"_strtoq", host_fn<&convert_int<int64_t, &parse_int>>, HostCallKind::leaf},
    {"_strtouq", host_fn<&convert_int<uint64_t, &parse_int>>, HostCallKind::leaf},
    {"_wcstol", host_fn<&libc_wcstol>, HostCallKind::leaf},
    {"_wcstof", host_fn<&libc_wcstof>, HostCallKind::leaf},
    {"_wcstod", host_fn<&libc_wcstod>, HostCallKind::leaf},
    {"_wcstold", host_fn<&libc_wcstod>, HostCallKind::leaf},
    {"_wcstoul", host_fn<&convert_int<uint32_t, &parse_wide_int>>, HostCallKind::leaf},
    {"_wcstoll", host_fn<&convert_int<int64_t, &parse_wide_int>>, HostCallKind::leaf},
    {"_wcstoull", host_fn<&convert_int<uint64_t, &parse_wide_int>>, HostCallKind::leaf},
    {"_wcstoimax", host_fn<&convert_int<int64_t, &parse_wide_int>>, HostCallKind::leaf},
    {"_wcstoumax", host_fn<&convert_int<uint64_t, &parse_wide_int>>, HostCallKind::leaf},
    {"_ecvt", host_fn<&libc_ecvt>, HostCallKind::leaf},
    {"_fcvt", host_fn<&libc_fcvt>, HostCallKind::leaf},
};

}  // namespace

std::span<const HostFunctionEntry> libc_numconv_functions() { return kNumconvTable; }

}  // namespace vh
