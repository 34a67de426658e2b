#include "runtime/foundation/number_format.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "runtime/libc/numconv.h"
#include "common/text.h"

namespace vh {

namespace {

// Fraction digits beyond this are not supported; the clamp keeps the text's size bounded
// whatever 32-bit value the app set.
constexpr int32_t kMaxFractionDigits = 65535;

// |v| in fixed notation with exactly `digits` digits after the point, rounded from the exact
// binary value with ties to the even digit.
std::string fixed_text(double v, int32_t digits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return "inf";
  std::string out(size_t(330 + digits), '\0');
  auto r = std::to_chars(out.data(), out.data() + out.size(), std::fabs(v), std::chars_format::fixed, digits);
  out.resize(size_t(r.ptr - out.data()));
  return out;
}

std::string currency_symbol(const NsNumberFormatterState& s) {
  if (s.currency_symbol) return *s.currency_symbol;
  if (s.currency_code == "USD") return "$";
  if (s.currency_code == "EUR") return "\u20AC";
  if (s.currency_code == "GBP") return "\u00A3";
  return s.currency_code + " ";
}

}  // namespace

std::string ns_number_group_digits(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 3);
  for (size_t k = 0; k < text.size(); ++k) {
    if (k > 0 && (text.size() - k) % 3 == 0) out += ',';
    out += text[k];
  }
  return out;
}

std::string ns_number_formatter_text(const NsNumberFormatterState& s, double v) {
  std::string sign = v < 0 ? "-" : "";
  if (s.number_style == kNumberStylePercent)
    return sign + ns_number_group_digits(fixed_text(std::fabs(v) * 100, 0)) + "%";
  int32_t digits = std::clamp(std::max(s.minimum_fraction_digits, s.maximum_fraction_digits), 0, kMaxFractionDigits);
  std::string t = fixed_text(v, digits);
  size_t point = t.find('.');
  if (point != std::string::npos) {
    // Trailing zeros go while more than the minimum of fraction digits remain; the point goes
    // with the last digit.
    size_t keep = size_t(std::max(s.minimum_fraction_digits, 0));
    size_t end = t.size();
    while (end - point - 1 > keep && t[end - 1] == '0') end--;
    if (end == point + 1) end = point;
    t.resize(end);
  }
  point = std::min(t.find('.'), t.size());
  std::string integer = t.substr(0, point);
  if (s.uses_grouping_separator) integer = ns_number_group_digits(integer);
  std::string fraction = t.substr(point);
  if (s.number_style == kNumberStyleCurrency) return sign + currency_symbol(s) + integer + fraction;
  return sign + integer + fraction;
}

std::optional<NumberValue> ns_number_formatter_parse(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != '$' && c != ',') kept += c;
  // Unicode white space off both ends.
  size_t begin = kept.size(), end = 0;
  for (size_t i = 0; i < kept.size();) {
    size_t at = i;
    if (!u_isUWhiteSpace(UChar32(utf8_next(kept, i)))) {
      begin = std::min(begin, at);
      end = i;
    }
  }
  if (begin >= end) return std::nullopt;
  std::string_view trimmed = std::string_view(kept).substr(begin, end - begin);
  FloatPrefix p = libc_parse_float_prefix(trimmed);
  if (p.used == 0 || p.used < trimmed.size()) return std::nullopt;
  double v = p.value;
  if (v - std::trunc(v) == 0 && std::fabs(v) < 9e15) return NumberValue::of_int(int64_t(v));
  return NumberValue::of_double(v);
}

}  // namespace vh
