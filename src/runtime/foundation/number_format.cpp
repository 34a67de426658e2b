#include "runtime/foundation/number_format.h"

#include <unicode/decimfmt.h>
#include <unicode/numberformatter.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "common/text.h"
#include "runtime/foundation/string_text.h"
#include "runtime/libc/numconv.h"

namespace vh {

namespace {

// Digit counts beyond this are not supported: a double has no more integer digits, and the
// clamp keeps the text's size bounded whatever 32-bit value the app set.
constexpr int32_t kMaxDigits = 340;

constexpr std::string_view kDefaultSymbols[] = {
    ".", ",", ".", ",", "-", "+", "%", "\u2030", "E", "NaN", "+\u221E", "-\u221E", "", "", " ",
};
static_assert(std::size(kDefaultSymbols) == size_t(NumberSymbol::Count));

const UChar* uc(const std::u16string& s) { return reinterpret_cast<const UChar*>(s.c_str()); }

struct IcuClose {
  void operator()(UNumberFormat* f) const { unum_close(f); }
};
using IcuFormat = std::unique_ptr<UNumberFormat, IcuClose>;

IcuFormat open_pattern(std::string_view pattern) {
  UErrorCode e = U_ZERO_ERROR;
  std::u16string p = ns_utf16_units(pattern);
  UParseError pe;
  IcuFormat f(unum_open(UNUM_PATTERN_DECIMAL, uc(p), int32_t(p.size()), "en_US", &pe, &e));
  if (U_FAILURE(e)) return nullptr;
  return f;
}

// A text ICU writes into a buffer the caller gives (get(buffer, capacity, error) -> length),
// however long it is.
template <class Get>
std::string icu_text(Get get) {
  std::u16string out(256, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = get(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &e);
    if (e == U_BUFFER_OVERFLOW_ERROR && n > 0) {
      out.assign(size_t(n) + 1, u'\0');
      continue;
    }
    if (U_FAILURE(e) || n < 0 || size_t(n) > out.size()) return {};
    out.resize(size_t(n));
    return ns_text_from_units(out);
  }
  return {};
}
std::string text_attribute(UNumberFormat* f, UNumberFormatTextAttribute which) {
  return icu_text([&](UChar* buf, int32_t size, UErrorCode* e) { return unum_getTextAttribute(f, which, buf, size, e); });
}
std::string symbol_of(UNumberFormat* f, UNumberFormatSymbol which) {
  return icu_text([&](UChar* buf, int32_t size, UErrorCode* e) { return unum_getSymbol(f, which, buf, size, e); });
}
void set_text_attribute(UNumberFormat* f, UNumberFormatTextAttribute which, std::string_view text) {
  UErrorCode e = U_ZERO_ERROR;
  std::u16string t = ns_utf16_units(text);
  unum_setTextAttribute(f, which, uc(t), int32_t(t.size()), &e);
}
void set_symbol(UNumberFormat* f, UNumberFormatSymbol which, std::string_view text) {
  UErrorCode e = U_ZERO_ERROR;
  std::u16string t = ns_utf16_units(text);
  unum_setSymbol(f, which, uc(t), int32_t(t.size()), &e);
}

// The formatter of a state: its pattern, the locale's symbols or the app's, then the settings.
// With literal_currency NO the currency sign stays a sign (for the pattern the formatter
// reports).
IcuFormat open_state(const NsNumberFormatterState& s, bool literal_currency = true) {
  IcuFormat f;
  if (s.number_style == kNumberStyleSpellOut) {
    UErrorCode e = U_ZERO_ERROR;
    f.reset(unum_open(UNUM_SPELLOUT, nullptr, 0, "en_US", nullptr, &e));
    return U_FAILURE(e) ? nullptr : std::move(f);
  }
  // The currency sign goes in as quoted text of the symbol the texts use, so that the symbol
  // stands as set (no space of ICU's own beside a symbol of letters) and reads back the same.
  bool currency = false;
  auto with_symbols = [&, literal_currency](std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (!literal_currency || text.compare(i, 2, "\u00A4") != 0) {
        out += text[i++];
        continue;
      }
      currency = true;
      bool international = text.compare(i + 2, 2, "\u00A4") == 0;
      i += international ? 4 : 2;
      std::string symbol = international ? s.symbol(NumberSymbol::InternationalCurrency)
                                         : ns_number_formatter_currency_symbol(s);
      if (symbol.empty()) continue;  // '' would be a quote mark
      out += '\'';
      for (char c : symbol) out += c == '\'' ? std::string("''") : std::string(1, c);
      out += '\'';
    }
    return out;
  };
  std::string pattern = with_symbols(s.positive_format);
  if (s.negative_format) pattern += ";" + with_symbols(*s.negative_format);
  f = open_pattern(pattern);
  if (!f) f = open_pattern("#");
  if (!f) return nullptr;
  UNumberFormat* u = f.get();
  const std::pair<NumberSymbol, UNumberFormatSymbol> symbols[] = {
      {currency ? NumberSymbol::CurrencyDecimal : NumberSymbol::Decimal, UNUM_DECIMAL_SEPARATOR_SYMBOL},
      {currency ? NumberSymbol::CurrencyGrouping : NumberSymbol::Grouping, UNUM_GROUPING_SEPARATOR_SYMBOL},
      {NumberSymbol::Minus, UNUM_MINUS_SIGN_SYMBOL},
      {NumberSymbol::Plus, UNUM_PLUS_SIGN_SYMBOL},
      {NumberSymbol::Percent, UNUM_PERCENT_SYMBOL},
      {NumberSymbol::PerMill, UNUM_PERMILL_SYMBOL},
      {NumberSymbol::Exponent, UNUM_EXPONENTIAL_SYMBOL},
  };
  for (auto [ours, theirs] : symbols) set_symbol(u, theirs, s.symbol(ours));
  // A setting is given only where it differs from the pattern's own, so that a pattern's way
  // of counting digits (a scientific one's significant digits) stands until the app changes it.
  auto set = [u](UNumberFormatAttribute which, int32_t value) {
    if (unum_getAttribute(u, which) != value) unum_setAttribute(u, which, value);
  };
  // The settings' order matters: a minimum above the maximum raises it.
  if (s.maximum_integer_digits < kNumberDefaultMaximumIntegerDigits)
    set(UNUM_MAX_INTEGER_DIGITS, std::clamp(s.maximum_integer_digits, 0, kMaxDigits));
  set(UNUM_MIN_INTEGER_DIGITS, std::clamp(s.minimum_integer_digits, 0, kMaxDigits));
  set(UNUM_MAX_FRACTION_DIGITS, std::clamp(s.maximum_fraction_digits, 0, kMaxDigits));
  set(UNUM_MIN_FRACTION_DIGITS, std::clamp(s.minimum_fraction_digits, 0, kMaxDigits));
  set(UNUM_GROUPING_USED, s.uses_grouping_separator);
  if (s.uses_grouping_separator) {
    set(UNUM_GROUPING_SIZE, std::clamp(s.grouping_size, 0, kMaxDigits));
    set(UNUM_SECONDARY_GROUPING_SIZE, std::clamp(s.secondary_grouping_size, 0, kMaxDigits));
  }
  double m = s.multiplier.value_or(1.0);
  set(UNUM_MULTIPLIER, (m == std::trunc(m) && std::fabs(m) >= 1 && std::fabs(m) < 1e9) ? int32_t(m) : 1);
  set(UNUM_ROUNDING_MODE, int32_t(std::min<uint32_t>(s.rounding_mode, 6)));
  if (s.rounding_increment > 0 && std::isfinite(s.rounding_increment))
    unum_setDoubleAttribute(u, UNUM_ROUNDING_INCREMENT, s.rounding_increment);
  if (s.uses_significant_digits) {
    unum_setAttribute(u, UNUM_SIGNIFICANT_DIGITS_USED, 1);
    unum_setAttribute(u, UNUM_MAX_SIGNIFICANT_DIGITS, std::clamp(s.maximum_significant_digits, 1, kMaxDigits));
    unum_setAttribute(u, UNUM_MIN_SIGNIFICANT_DIGITS, std::clamp(s.minimum_significant_digits, 1, kMaxDigits));
  }
  set(UNUM_DECIMAL_ALWAYS_SHOWN, s.always_shows_decimal_separator);
  if (s.format_width > 0) {
    set_text_attribute(u, UNUM_PADDING_CHARACTER, s.symbol(NumberSymbol::Padding));
    unum_setAttribute(u, UNUM_FORMAT_WIDTH, int32_t(std::min<uint32_t>(s.format_width, 1024)));
    unum_setAttribute(u, UNUM_PADDING_POSITION, int32_t(std::min<uint32_t>(s.padding_position, 3)));
  }
  unum_setAttribute(u, UNUM_LENIENT_PARSE, s.lenient);
  unum_setAttribute(u, UNUM_PARSE_INT_ONLY, !s.allows_floats);
  if (s.positive_prefix) set_text_attribute(u, UNUM_POSITIVE_PREFIX, *s.positive_prefix);
  if (s.positive_suffix) set_text_attribute(u, UNUM_POSITIVE_SUFFIX, *s.positive_suffix);
  if (s.negative_prefix) set_text_attribute(u, UNUM_NEGATIVE_PREFIX, *s.negative_prefix);
  if (s.negative_suffix) set_text_attribute(u, UNUM_NEGATIVE_SUFFIX, *s.negative_suffix);
  return f;
}

// How a configured formatter lays out a number it need not round: affixes, digits grouped and
// padded, the separators, read back from the formatter itself once it is configured. Only for
// formatters without a multiplier, percent or per-mill sign, exponent, significant digits,
// rounding increment or padding, where ICU's text is exactly this layout of the decimal digits.
struct PlainLayout {
  std::string affix[2][2];  // [negative][suffix]
  std::string decimal, grouping;
  int32_t min_integer = 1, max_integer = 0, min_fraction = 0, max_fraction = 0;
  int32_t primary = 0, secondary = 0;  // 0: no grouping
  bool always_point = false;
};

bool is_scientific(const NsNumberFormatterState& s) {
  return s.number_style == kNumberStyleScientific || s.positive_format.find('E') != std::string::npos;
}

std::optional<PlainLayout> plain_layout(const NsNumberFormatterState& s, UNumberFormat* u) {
  auto has = [&](std::string_view piece) {
    return s.positive_format.find(piece) != std::string::npos ||
           (s.negative_format && s.negative_format->find(piece) != std::string::npos);
  };
  if (s.number_style == kNumberStyleSpellOut || is_scientific(s) || has("%") || has("\u2030") || has("*"))
    return std::nullopt;
  if (unum_getAttribute(u, UNUM_MULTIPLIER) != 1 || unum_getAttribute(u, UNUM_SIGNIFICANT_DIGITS_USED) != 0 ||
      unum_getAttribute(u, UNUM_FORMAT_WIDTH) > 0 || unum_getDoubleAttribute(u, UNUM_ROUNDING_INCREMENT) > 0 ||
      unum_getAttribute(u, UNUM_MINIMUM_GROUPING_DIGITS) > 1)
    return std::nullopt;
  PlainLayout l;
  for (int negative = 0; negative < 2; ++negative)
    for (int suffix = 0; suffix < 2; ++suffix)
      l.affix[negative][suffix] = text_attribute(u, negative ? (suffix ? UNUM_NEGATIVE_SUFFIX : UNUM_NEGATIVE_PREFIX)
                                                             : (suffix ? UNUM_POSITIVE_SUFFIX : UNUM_POSITIVE_PREFIX));
  l.decimal = symbol_of(u, UNUM_DECIMAL_SEPARATOR_SYMBOL);
  l.grouping = symbol_of(u, UNUM_GROUPING_SEPARATOR_SYMBOL);
  l.min_integer = unum_getAttribute(u, UNUM_MIN_INTEGER_DIGITS);
  l.max_integer = unum_getAttribute(u, UNUM_MAX_INTEGER_DIGITS);
  l.min_fraction = unum_getAttribute(u, UNUM_MIN_FRACTION_DIGITS);
  l.max_fraction = unum_getAttribute(u, UNUM_MAX_FRACTION_DIGITS);
  l.always_point = unum_getAttribute(u, UNUM_DECIMAL_ALWAYS_SHOWN) != 0;
  if (l.min_integer < 1 || l.min_integer > kMaxDigits || l.min_fraction < 0 || l.min_fraction > l.max_fraction)
    return std::nullopt;
  // ICU's grouping: the secondary size stands in for a primary one that is not set and the
  // other way round.
  if (unum_getAttribute(u, UNUM_GROUPING_USED) != 0) {
    int32_t primary = unum_getAttribute(u, UNUM_GROUPING_SIZE), secondary = unum_getAttribute(u, UNUM_SECONDARY_GROUPING_SIZE);
    primary = primary > 0 ? primary : secondary;
    secondary = secondary > 0 ? secondary : primary;
    if (primary > 0) l.primary = primary, l.secondary = secondary;
  }
  return l;
}

// The text of v laid out plainly: nothing when v needs more digits than the layout shows
// (rounding, or integer digits beyond the maximum) or has no integer digit to show.
// digits: the shortest text of |v| in fixed notation.
std::optional<std::string> plain_text(const PlainLayout& l, double v, std::string_view digits) {
  size_t point = digits.find('.');
  std::string_view integer = digits.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
  if (integer == "0") integer = {};
  if (int64_t(fraction.size()) > l.max_fraction || int64_t(integer.size()) > l.max_integer) return std::nullopt;
  size_t zeros = integer.size() < size_t(l.min_integer) ? size_t(l.min_integer) - integer.size() : 0;
  size_t count = zeros + integer.size();
  const std::string(&affix)[2] = l.affix[v < 0];
  std::string out = affix[0];
  out.reserve(out.size() + count * (1 + l.grouping.size()) + fraction.size() + size_t(l.min_fraction) + 8);
  for (size_t k = 0; k < count; ++k) {
    out += k < zeros ? '0' : integer[k - zeros];
    // A separator after the digit of this position (counted from the units' 0) where ICU puts one.
    int64_t position = int64_t(count - 1 - k);
    if (l.primary > 0 && position >= l.primary && (position - l.primary) % l.secondary == 0) out += l.grouping;
  }
  size_t shown = std::max(fraction.size(), size_t(l.min_fraction));
  if (shown > 0 || l.always_point) out += l.decimal;
  out += fraction;
  out.append(shown - fraction.size(), '0');
  out += affix[1];
  return out;
}

// What a state keeps: its configured formatter and, where it has one, its plain layout.
struct KeptFormat {
  IcuFormat icu;
  std::optional<PlainLayout> plain;
};

// The formatter the texts are made and read with: the kept one, else one opened for the state
// (kept when the state keeps it). Null when no pattern opens.
struct StateFormat {
  IcuFormat owned;
  UNumberFormat* get() const { return kept ? kept->icu.get() : owned.get(); }
  explicit operator bool() const { return get() != nullptr; }
  const KeptFormat* kept = nullptr;
};
StateFormat state_format(const NsNumberFormatterState& s) {
  StateFormat f;
  if (s.format) {
    f.kept = static_cast<const KeptFormat*>(s.format.get());
    return f;
  }
  f.owned = open_state(s);
  if (f.owned && s.shortcuts) {
    auto kept = std::make_shared<KeptFormat>();
    kept->plain = plain_layout(s, f.owned.get());
    kept->icu = std::move(f.owned);
    f.kept = kept.get();
    s.format = std::move(kept);
  }
  return f;
}

// The pattern's own settings, as setPositiveFormat: and setNumberStyle: load them.
void load_pattern(NsNumberFormatterState& s, UNumberFormat* u, std::string_view pattern) {
  s.positive_format = std::string(pattern);
  s.negative_format.reset();
  s.positive_prefix.reset(), s.positive_suffix.reset(), s.negative_prefix.reset(), s.negative_suffix.reset();
  int32_t max_int = unum_getAttribute(u, UNUM_MAX_INTEGER_DIGITS);
  s.maximum_integer_digits = std::min(max_int, kNumberDefaultMaximumIntegerDigits);
  s.minimum_integer_digits = unum_getAttribute(u, UNUM_MIN_INTEGER_DIGITS);
  s.minimum_fraction_digits = unum_getAttribute(u, UNUM_MIN_FRACTION_DIGITS);
  s.maximum_fraction_digits = unum_getAttribute(u, UNUM_MAX_FRACTION_DIGITS);
  s.uses_grouping_separator = unum_getAttribute(u, UNUM_GROUPING_USED) != 0 &&
                              pattern.find(',') != std::string_view::npos;
  int32_t size = unum_getAttribute(u, UNUM_GROUPING_SIZE);
  s.grouping_size = size > 0 ? size : 3;
  int32_t secondary = unum_getAttribute(u, UNUM_SECONDARY_GROUPING_SIZE);
  s.secondary_grouping_size = secondary > 0 && secondary != size ? secondary : 0;
  int32_t m = unum_getAttribute(u, UNUM_MULTIPLIER);
  s.multiplier = m > 1 ? std::optional<double>(m) : std::nullopt;
  s.rounding_increment = std::max(0.0, unum_getDoubleAttribute(u, UNUM_ROUNDING_INCREMENT));
  s.uses_significant_digits = pattern.find('@') != std::string_view::npos;
  if (s.uses_significant_digits) {
    s.minimum_significant_digits = unum_getAttribute(u, UNUM_MIN_SIGNIFICANT_DIGITS);
    s.maximum_significant_digits = unum_getAttribute(u, UNUM_MAX_SIGNIFICANT_DIGITS);
  }
  s.always_shows_decimal_separator = unum_getAttribute(u, UNUM_DECIMAL_ALWAYS_SHOWN) != 0;
  int32_t width = unum_getAttribute(u, UNUM_FORMAT_WIDTH);
  s.format_width = width > 0 ? uint32_t(width) : 0;
  if (width > 0) {
    s.padding_position = uint32_t(std::max(0, unum_getAttribute(u, UNUM_PADDING_POSITION)));
    s.symbols[size_t(NumberSymbol::Padding)] = text_attribute(u, UNUM_PADDING_CHARACTER);
  }
}

// The decimal digits ICU is given: the exact binary value (to 60 significant digits, enough that
// no rounding of the text meets a false tie) for fixed texts, so that 2.675 is seen below its
// halfway point; the shortest text that reads back for scientific and spelled-out ones, which
// show every digit the number has.
std::string decimal_text(double v, bool shortest) {
  char buf[128];
  auto r = shortest ? std::to_chars(buf, buf + sizeof buf, v)
                    : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 60);
  return std::string(buf, r.ptr);
}

// Whether the shortest text of v rounds as v's exact value does in a fixed text of the state:
// the rounding is to the nearest (a half-way mode) at a fixed number of fraction digits f, the
// shortest text has at most f of them, and the double's spacing, times the multiplier ICU applies,
// is at most half a unit of the last digit shown. The exact value then lies nearer the shortest
// text than any other text of f digits, so both round to the shortest text, which ICU reads in a
// fraction of the time of the 60 digits.
// fixed: the shortest text of |v| in fixed notation.
bool shortest_rounds_alike(const NsNumberFormatterState& s, UNumberFormat* u, double v, std::string_view fixed) {
  if (s.rounding_mode < 4 || s.rounding_mode > 6 || s.uses_significant_digits || s.rounding_increment > 0) return false;
  const int32_t f = std::clamp(std::max(s.minimum_fraction_digits, s.maximum_fraction_digits), 0, kMaxDigits);
  size_t point = fixed.find('.');
  int64_t fraction = point == std::string_view::npos ? 0 : int64_t(fixed.size() - point - 1);
  if (fraction > f) return false;
  double multiplier = std::max(1.0, std::fabs(double(unum_getAttribute(u, UNUM_MULTIPLIER))));
  if (s.positive_format.find('%') != std::string::npos) multiplier *= 100;
  if (s.positive_format.find("\u2030") != std::string::npos) multiplier *= 1000;
  double spacing = std::nextafter(std::fabs(v), INFINITY) - std::fabs(v);
  return std::isfinite(spacing) && spacing * multiplier <= 0.5 * std::pow(10.0, -double(f));
}

std::string format_with(UNumberFormat* u, std::string_view decimal) {
  // A pattern formatter formats through its own number formatter, which reads the decimal text
  // straight into its digits (the C call makes a double of them first, unused).
  if (const auto* pattern = dynamic_cast<const icu::DecimalFormat*>(reinterpret_cast<const icu::NumberFormat*>(u))) {
    UErrorCode e = U_ZERO_ERROR;
    const icu::number::LocalizedNumberFormatter* formatter = pattern->toNumberFormatter(e);
    if (formatter && U_SUCCESS(e)) {
      icu::number::FormattedNumber formatted =
          formatter->formatDecimal(icu::StringPiece(decimal.data(), int32_t(decimal.size())), e);
      icu::UnicodeString text = formatted.toTempString(e);
      if (U_FAILURE(e)) return {};
      return ns_text_from_units(
          std::u16string_view(reinterpret_cast<const char16_t*>(text.getBuffer()), size_t(text.length())));
    }
  }
  std::u16string out(512, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = unum_formatDecimal(u, decimal.data(), int32_t(decimal.size()), reinterpret_cast<UChar*>(out.data()),
                                   int32_t(out.size()), nullptr, &e);
    if (e == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(size_t(n) + 1, u'\0');
      continue;
    }
    if (U_FAILURE(e)) return {};
    out.resize(size_t(n));
    return ns_text_from_units(out);
  }
  return {};
}

std::optional<NumberValue> number_of(double v) {
  if (v - std::trunc(v) == 0 && std::fabs(v) < 9e15) return NumberValue::of_int(int64_t(v));
  return NumberValue::of_double(v);
}

// The digits a reading would keep: those from the first non-zero decimal digit to the last, any
// separators between them left out. ICU's reader takes time in their square, and a text with
// more of them than the 512 characters of its answer is refused anyway.
size_t kept_digits(std::u16string_view t) {
  size_t first = 0, last = 0, digits = 0;
  bool seen = false;
  for (size_t i = 0; i < t.size(); ++i) {
    UChar32 c = t[i];
    if (U16_IS_LEAD(t[i]) && i + 1 < t.size() && U16_IS_TRAIL(t[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(t[i], t[i + 1]);
      ++i;
    }
    int32_t d = u_charDigitValue(c);
    if (d < 0) continue;
    ++digits;
    if (d == 0) continue;
    if (!seen) first = digits;
    seen = true;
    last = digits;
  }
  return seen ? last - first + 1 : 0;
}
constexpr size_t kMaxReadDigits = 520;

std::optional<double> parse_with(UNumberFormat* u, std::string_view text) {
  std::u16string t = ns_utf16_units(text);
  if (kept_digits(t) > kMaxReadDigits) return std::nullopt;
  int32_t pos = 0;
  char out[512];
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = unum_parseDecimal(u, uc(t), int32_t(t.size()), &pos, out, sizeof out, &e);
  if (U_FAILURE(e) || pos != int32_t(t.size()) || n <= 0 || n >= int32_t(sizeof out)) return std::nullopt;
  FloatPrefix p = libc_parse_float_prefix(std::string_view(out, size_t(n)));
  if (p.used == 0) return std::nullopt;
  return p.value;
}

}  // namespace

std::string_view ns_number_default_symbol(NumberSymbol symbol) { return kDefaultSymbols[size_t(symbol)]; }

bool ns_formatter_symbol_fits(std::string_view text) {
  return text.size() <= kFormatterSymbolLimit || ns_utf16_length(text) <= kFormatterSymbolLimit;
}
bool ns_formatter_format_fits(std::string_view text) {
  return text.size() <= kFormatterFormatLimit || ns_utf16_length(text) <= kFormatterFormatLimit;
}

std::string NsNumberFormatterState::symbol(NumberSymbol s) const {
  if (const auto& set = symbols[size_t(s)]) return *set;
  if (s == NumberSymbol::InternationalCurrency) return currency_code;
  return std::string(ns_number_default_symbol(s));
}

std::string ns_number_formatter_currency_symbol(const NsNumberFormatterState& s) {
  if (s.currency_symbol) return *s.currency_symbol;
  if (s.currency_code == "USD") return "$";
  if (s.currency_code == "EUR") return "\u20AC";
  if (s.currency_code == "GBP") return "\u00A3";
  return s.currency_code + " ";
}

void ns_number_formatter_apply_style(NsNumberFormatterState& s, uint32_t style) {
  static constexpr std::string_view kPatterns[] = {"#", "#,##0.###", "\u00A4#,##0.00", "#,##0%", "#E0", "#"};
  std::string_view pattern = style < std::size(kPatterns) ? kPatterns[style] : kPatterns[0];
  if (IcuFormat f = open_pattern(pattern)) load_pattern(s, f.get(), pattern);
  s.number_style = style;
  // The plain style's "#" writes no digit before the point of a value below one.
  if (style == kNumberStyleNone || style >= std::size(kPatterns)) s.minimum_integer_digits = 0;
}

bool ns_number_formatter_apply_format(NsNumberFormatterState& s, std::string_view pattern) {
  IcuFormat f = open_pattern(pattern);
  if (!f) return false;
  uint32_t style = s.number_style;
  load_pattern(s, f.get(), pattern);
  // A spelled-out formatter keeps its words; any other keeps its style's name only.
  s.number_style = style;
  return true;
}

bool ns_number_formatter_set_negative_format(NsNumberFormatterState& s, std::optional<std::string> pattern) {
  if (pattern && !open_pattern(s.positive_format + ";" + *pattern)) return false;
  s.negative_format = std::move(pattern);
  return true;
}

std::string ns_number_formatter_pattern(const NsNumberFormatterState& s, bool negative) {
  if (negative && s.negative_format) return *s.negative_format;
  IcuFormat f = s.number_style == kNumberStyleSpellOut ? open_pattern(s.positive_format) : open_state(s, false);
  if (!f) return negative ? "-" + s.positive_format : s.positive_format;
  std::u16string out(256, u'\0');
  UErrorCode e = U_ZERO_ERROR;
  int32_t n = unum_toPattern(f.get(), false, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &e);
  if (U_FAILURE(e)) return s.positive_format;
  out.resize(size_t(n));
  std::string text = ns_text_from_units(out);
  if (!negative) return text.substr(0, text.find(';'));
  size_t semi = text.find(';');
  return semi == std::string::npos ? "-" + text : text.substr(semi + 1);
}

std::string ns_number_formatter_affix(const NsNumberFormatterState& s, bool negative, bool suffix) {
  const std::optional<std::string>& set =
      negative ? (suffix ? s.negative_suffix : s.negative_prefix) : (suffix ? s.positive_suffix : s.positive_prefix);
  if (set) return *set;
  if (s.number_style == kNumberStyleSpellOut) return negative && !suffix ? s.symbol(NumberSymbol::Minus) : "";
  StateFormat f = state_format(s);
  if (!f) return {};
  return text_attribute(f.get(), negative ? (suffix ? UNUM_NEGATIVE_SUFFIX : UNUM_NEGATIVE_PREFIX)
                                          : (suffix ? UNUM_POSITIVE_SUFFIX : UNUM_POSITIVE_PREFIX));
}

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
  if (std::isnan(v)) return s.symbol(NumberSymbol::NotANumber);
  if (std::isinf(v)) return s.symbol(v > 0 ? NumberSymbol::PositiveInfinity : NumberSymbol::NegativeInfinity);
  if (v == 0) {
    if (s.zero_symbol) return *s.zero_symbol;
    v = 0;  // negative zero is written as zero
  }
  StateFormat f = state_format(s);
  if (!f) return ns_number_format_double(v, 15);
  double m = s.multiplier.value_or(1.0);
  if (!(m == std::trunc(m) && std::fabs(m) >= 1 && std::fabs(m) < 1e9)) v *= m;
  char buf[512];
  std::string_view digits;
  if (s.shortcuts)
    if (auto fixed = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed); fixed.ec == std::errc())
      digits = std::string_view(buf, size_t(fixed.ptr - buf));
  bool rounds_alike = !digits.empty() && shortest_rounds_alike(s, f.get(), v, digits);
  // Digits that need no rounding are laid out here, as ICU lays them out, in a fraction of its time.
  if (rounds_alike && f.kept && f.kept->plain)
    if (std::optional<std::string> text = plain_text(*f.kept->plain, v, digits)) return std::move(*text);
  bool shortest = is_scientific(s) || s.number_style == kNumberStyleSpellOut || rounds_alike;
  return format_with(f.get(), decimal_text(v, shortest));
}

std::optional<NumberValue> ns_number_formatter_read(const NsNumberFormatterState& s, std::string_view text) {
  std::optional<double> v;
  if (s.zero_symbol && text == *s.zero_symbol) v = 0.0;
  else if (text == s.symbol(NumberSymbol::NotANumber)) v = std::nan("");
  else if (text == s.symbol(NumberSymbol::PositiveInfinity)) v = INFINITY;
  else if (text == s.symbol(NumberSymbol::NegativeInfinity)) v = -INFINITY;
  if (!v && !text.empty()) {
    if (StateFormat f = state_format(s)) {
      v = parse_with(f.get(), text);
      // A multiplier ICU does not apply itself is taken back out here.
      double m = s.multiplier.value_or(1.0);
      if (v && !(m == std::trunc(m) && std::fabs(m) >= 1 && std::fabs(m) < 1e9) && m != 0) *v /= m;
    }
  }
  std::optional<NumberValue> n;
  if (v) n = number_of(*v);
  else n = ns_number_formatter_parse(text);
  if (!n) return std::nullopt;
  double d = ns_number_to_double(*n);
  if (!s.allows_floats && d != std::trunc(d)) return std::nullopt;
  if ((s.minimum && d < *s.minimum) || (s.maximum && d > *s.maximum)) return std::nullopt;
  return n;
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
  return number_of(p.value);
}

}  // namespace vh
