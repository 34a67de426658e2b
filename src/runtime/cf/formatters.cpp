// CFNumberFormatter over NSNumberFormatter (a CFNumberFormatterRef is an NSNumberFormatter):
// the formatter's style, locale, format and texts. What a Get function answers outlives the
// pool (an interned string, the permanent current locale).
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/core/env.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"

namespace vh {

using namespace cf_detail;

namespace {

GuestAddr current_locale(Environment& env) {
  return objc_send_class_message(env, "NSLocale", "currentLocale", {}).first;
}
GuestAddr CFNumberFormatterGetLocale(Environment& env, GuestAddr) { return current_locale(env); }
uint32_t CFNumberFormatterGetStyle(Environment& env, GuestAddr formatter) { return send(env, formatter, "numberStyle"); }
// The positive format, and the negative one after ";" when the formatter has its own.
GuestAddr CFNumberFormatterGetFormat(Environment& env, GuestAddr formatter) {
  std::string text = ns_string_to_utf8(env, send(env, formatter, "positiveFormat"));
  std::string negative = ns_string_to_utf8(env, send(env, formatter, "negativeFormat"));
  if (negative != "-" + text) text += ";" + negative;
  return ns_string_intern(env, text);
}
void CFNumberFormatterSetFormat(Environment& env, GuestAddr formatter, GuestAddr format) {
  std::string text = ns_string_to_utf8(env, format);
  size_t semi = text.find(';');
  GuestAddr positive = ns_string_new_autoreleased(env, text.substr(0, semi));
  send(env, formatter, "setPositiveFormat:", {positive});
  if (semi != std::string::npos)
    send(env, formatter, "setNegativeFormat:", {ns_string_new_autoreleased(env, text.substr(semi + 1))});
}
GuestAddr CFNumberFormatterCreateStringWithNumber(Environment& env, GuestAddr, GuestAddr formatter, GuestAddr number) {
  GuestAddr s = send(env, formatter, "stringFromNumber:", {number});
  return s ? objc_retain(env, s) : 0;
}
// The value at the pointer read as its CFNumberType; NULL for a type outside the list.
GuestAddr CFNumberFormatterCreateStringWithValue(Environment& env, GuestAddr alloc, GuestAddr formatter,
                                                 uint32_t type, GuestAddr value) {
  const GuestMemory& m = mem(env);
  NumberValue v;
  switch (type) {
    case 1: case 7: v = NumberValue::of_int(int8_t(m.read_u8(value))); break;
    case 2: case 8: v = NumberValue::of_int(int16_t(m.read_u16(value))); break;
    case 3: case 9: case 10: case 14: case 15: v = NumberValue::of_int(int32_t(m.read_u32(value))); break;
    case 4: case 11: v = NumberValue::of_int(int64_t(m.read_u64(value))); break;
    case 5: case 12: case 16: v = NumberValue::of_float(m.read_f32(value)); break;
    case 6: case 13: v = NumberValue::of_double(m.read_f64(value)); break;
    default: return 0;
  }
  return CFNumberFormatterCreateStringWithNumber(env, alloc, formatter, ns_number_new_autoreleased(env, v));
}

// The property keys (each key's text is its own name) and the
// formatter's getter and setter of each; the default format has no setter.
enum class PropertyKind : uint8_t { Text, Flag, Count, Number };
struct FormatterProperty {
  std::string_view key, getter, setter;
  PropertyKind kind;
};
constexpr FormatterProperty kProperties[] = {
    {"kCFNumberFormatterCurrencyCode", "currencyCode", "setCurrencyCode:", PropertyKind::Text},
    {"kCFNumberFormatterDecimalSeparator", "decimalSeparator", "setDecimalSeparator:", PropertyKind::Text},
    {"kCFNumberFormatterCurrencyDecimalSeparator", "currencyDecimalSeparator", "setCurrencyDecimalSeparator:", PropertyKind::Text},
    {"kCFNumberFormatterAlwaysShowDecimalSeparator", "alwaysShowsDecimalSeparator", "setAlwaysShowsDecimalSeparator:", PropertyKind::Flag},
    {"kCFNumberFormatterGroupingSeparator", "groupingSeparator", "setGroupingSeparator:", PropertyKind::Text},
    {"kCFNumberFormatterUseGroupingSeparator", "usesGroupingSeparator", "setUsesGroupingSeparator:", PropertyKind::Flag},
    {"kCFNumberFormatterPercentSymbol", "percentSymbol", "setPercentSymbol:", PropertyKind::Text},
    {"kCFNumberFormatterZeroSymbol", "zeroSymbol", "setZeroSymbol:", PropertyKind::Text},
    {"kCFNumberFormatterNaNSymbol", "notANumberSymbol", "setNotANumberSymbol:", PropertyKind::Text},
    {"kCFNumberFormatterInfinitySymbol", "positiveInfinitySymbol", "setPositiveInfinitySymbol:", PropertyKind::Text},
    {"kCFNumberFormatterMinusSign", "minusSign", "setMinusSign:", PropertyKind::Text},
    {"kCFNumberFormatterPlusSign", "plusSign", "setPlusSign:", PropertyKind::Text},
    {"kCFNumberFormatterCurrencySymbol", "currencySymbol", "setCurrencySymbol:", PropertyKind::Text},
    {"kCFNumberFormatterExponentSymbol", "exponentSymbol", "setExponentSymbol:", PropertyKind::Text},
    {"kCFNumberFormatterMinIntegerDigits", "minimumIntegerDigits", "setMinimumIntegerDigits:", PropertyKind::Count},
    {"kCFNumberFormatterMaxIntegerDigits", "maximumIntegerDigits", "setMaximumIntegerDigits:", PropertyKind::Count},
    {"kCFNumberFormatterMinFractionDigits", "minimumFractionDigits", "setMinimumFractionDigits:", PropertyKind::Count},
    {"kCFNumberFormatterMaxFractionDigits", "maximumFractionDigits", "setMaximumFractionDigits:", PropertyKind::Count},
    {"kCFNumberFormatterGroupingSize", "groupingSize", "setGroupingSize:", PropertyKind::Count},
    {"kCFNumberFormatterSecondaryGroupingSize", "secondaryGroupingSize", "setSecondaryGroupingSize:", PropertyKind::Count},
    {"kCFNumberFormatterRoundingMode", "roundingMode", "setRoundingMode:", PropertyKind::Count},
    {"kCFNumberFormatterRoundingIncrement", "roundingIncrement", "setRoundingIncrement:", PropertyKind::Number},
    {"kCFNumberFormatterFormatWidth", "formatWidth", "setFormatWidth:", PropertyKind::Count},
    {"kCFNumberFormatterPaddingPosition", "paddingPosition", "setPaddingPosition:", PropertyKind::Count},
    {"kCFNumberFormatterPaddingCharacter", "paddingCharacter", "setPaddingCharacter:", PropertyKind::Text},
    {"kCFNumberFormatterDefaultFormat", "positiveFormat", "", PropertyKind::Text},
    {"kCFNumberFormatterMultiplier", "multiplier", "setMultiplier:", PropertyKind::Number},
    {"kCFNumberFormatterPositivePrefix", "positivePrefix", "setPositivePrefix:", PropertyKind::Text},
    {"kCFNumberFormatterPositiveSuffix", "positiveSuffix", "setPositiveSuffix:", PropertyKind::Text},
    {"kCFNumberFormatterNegativePrefix", "negativePrefix", "setNegativePrefix:", PropertyKind::Text},
    {"kCFNumberFormatterNegativeSuffix", "negativeSuffix", "setNegativeSuffix:", PropertyKind::Text},
    {"kCFNumberFormatterPerMillSymbol", "perMillSymbol", "setPerMillSymbol:", PropertyKind::Text},
    {"kCFNumberFormatterInternationalCurrencySymbol", "internationalCurrencySymbol", "setInternationalCurrencySymbol:", PropertyKind::Text},
    {"kCFNumberFormatterCurrencyGroupingSeparator", "currencyGroupingSeparator", "setCurrencyGroupingSeparator:", PropertyKind::Text},
    {"kCFNumberFormatterIsLenient", "isLenient", "setLenient:", PropertyKind::Flag},
    {"kCFNumberFormatterUseSignificantDigits", "usesSignificantDigits", "setUsesSignificantDigits:", PropertyKind::Flag},
    {"kCFNumberFormatterMinSignificantDigits", "minimumSignificantDigits", "setMinimumSignificantDigits:", PropertyKind::Count},
    {"kCFNumberFormatterMaxSignificantDigits", "maximumSignificantDigits", "setMaximumSignificantDigits:", PropertyKind::Count},
};
const FormatterProperty* property_of(Environment& env, GuestAddr key) {
  if (!key) return nullptr;
  std::string text = ns_string_to_utf8(env, key);
  for (const FormatterProperty& p : kProperties)
    if (p.key == text) return &p;
  return nullptr;
}
// The property's value (+1): strings and numbers as the formatter answers them, counts as
// CFNumbers, flags as CFBooleans; NULL for a key outside the list or a value the formatter lacks.
GuestAddr CFNumberFormatterCopyProperty(Environment& env, GuestAddr formatter, GuestAddr key) {
  const FormatterProperty* p = property_of(env, key);
  if (!p) return 0;
  uint32_t v = send(env, formatter, p->getter);
  GuestAddr obj = v;
  if (p->kind == PropertyKind::Count) obj = ns_number_new_autoreleased(env, NumberValue::of_int(int32_t(v)));
  if (p->kind == PropertyKind::Flag) obj = ns_number_new_autoreleased(env, NumberValue::of_bool((v & 0xFF) != 0));
  return obj ? objc_retain(env, obj) : 0;
}
void CFNumberFormatterSetProperty(Environment& env, GuestAddr formatter, GuestAddr key, GuestAddr value) {
  const FormatterProperty* p = property_of(env, key);
  if (!p || p->setter.empty()) return;
  uint32_t word = value;
  if (p->kind == PropertyKind::Count || p->kind == PropertyKind::Flag) {
    std::optional<NumberValue> n = ns_number_value_of(env, value);
    if (!n) return;
    word = uint32_t(ns_number_to_int64(*n));
    if (p->kind == PropertyKind::Flag) word = word != 0;
  }
  send(env, formatter, p->setter, {word});
}

// The keys' cells: 4 bytes of the static data region holding the interned string of the name.
template <size_t I>
GuestAddr build_property_key(Environment& env) {
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, ns_string_intern(env, kProperties[I].key));
  return cell;
}
// The symbols: "_" and the key's name.
template <size_t I>
constexpr auto key_symbol = [] {
  std::array<char, 64> name{};
  std::string_view k = kProperties[I].key;
  name[0] = '_';
  for (size_t i = 0; i < k.size(); ++i) name[1 + i] = k[i];
  return name;
}();
template <size_t... I>
constexpr auto make_key_symbols(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{{{std::string_view(key_symbol<I>.data()), &build_property_key<I>}...}};
}
constexpr auto kFormatterDataSymbols = make_key_symbols(std::make_index_sequence<std::size(kProperties)>());

template <uint32_t Id>
uint32_t formatter_type_id(Environment&) {
  return Id;
}

constexpr HostFunctionEntry kFormatterFunctions[] = {
    {"_CFNumberFormatterGetTypeID", host_fn<&formatter_type_id<kCfNumberFormatterTypeId>>, HostCallKind::leaf},
    {"_CFNumberFormatterGetLocale", host_fn<&CFNumberFormatterGetLocale>},
    {"_CFNumberFormatterGetStyle", host_fn<&CFNumberFormatterGetStyle>},
    {"_CFNumberFormatterGetFormat", host_fn<&CFNumberFormatterGetFormat>},
    {"_CFNumberFormatterSetFormat", host_fn<&CFNumberFormatterSetFormat>},
    {"_CFNumberFormatterCreateStringWithNumber", host_fn<&CFNumberFormatterCreateStringWithNumber>},
    {"_CFNumberFormatterCreateStringWithValue", host_fn<&CFNumberFormatterCreateStringWithValue>},
    {"_CFNumberFormatterCopyProperty", host_fn<&CFNumberFormatterCopyProperty>},
    {"_CFNumberFormatterSetProperty", host_fn<&CFNumberFormatterSetProperty>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_formatter_functions() { return kFormatterFunctions; }
std::span<const DataSymbolEntry> cf_formatter_data_symbols() { return kFormatterDataSymbols; }

}  // namespace vh
