// CFNumberFormatter over NSNumberFormatter and CFDateFormatter over NSDateFormatter (a
// CFNumberFormatterRef is an NSNumberFormatter, a CFDateFormatterRef an NSDateFormatter): the
// formatters' styles, locales, formats, texts and properties, answered by the formatters' own
// engines. What a Get function answers outlives the pool (an interned string, the permanent
// current locale).
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "common/text.h"
#include "runtime/core/env.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/foundation/date.h"
#include "runtime/foundation/dateformatter.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string_encoding.h"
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
  // The negative format is left out when it is just the positive one behind a minus sign: "0.00"
  // with "-0.00" answers "0.00", while "0.00" with "(0.00)" answers "0.00;(0.00)".
  std::string text = ns_string_to_utf8(env, send(env, formatter, "positiveFormat"));
  std::string negative = ns_string_to_utf8(env, send(env, formatter, "negativeFormat"));
  if (negative != "-" + text) text += ";" + negative;
  return ns_string_intern(env, text);
}
// The reverse of CFNumberFormatterGetFormat: the text is split at its first ";", so "0.00;(0.00)"
// sets "0.00" and "(0.00)".
void CFNumberFormatterSetFormat(Environment& env, GuestAddr formatter, GuestAddr format) {
  std::string text = ns_string_to_utf8(env, format);
  size_t semi = text.find(';');
  // Without a ";" semi is npos, and substr then takes the whole text as the positive format.
  GuestAddr positive = ns_string_new_autoreleased(env, text.substr(0, semi));
  send(env, formatter, "setPositiveFormat:", {positive});
  // A format of one part sends no negative format at all; one ending in ";" sends an empty one.
  if (semi != std::string::npos)
    send(env, formatter, "setNegativeFormat:", {ns_string_new_autoreleased(env, text.substr(semi + 1))});
}
GuestAddr CFNumberFormatterCreateStringWithNumber(Environment& env, GuestAddr, GuestAddr formatter, GuestAddr number) {
  GuestAddr s = send(env, formatter, "stringFromNumber:", {number});
  // The caller of a Create function owns what it gets, so the string is retained to outlive the
  // autorelease pool.
  return s ? objc_retain(env, s) : 0;
}
// The value at the pointer read as its CFNumberType; NULL for a type outside the list.
GuestAddr CFNumberFormatterCreateStringWithValue(Environment& env, GuestAddr alloc, GuestAddr formatter,
                                                 uint32_t type, GuestAddr value) {
  const GuestMemory& m = mem(env);
  NumberValue v;
  // The type sets how many bytes are read and how. The integers go through signed casts, so a byte
  // FF of type 1 is the number -1 and not 255. A type outside the list returns before guest memory
  // is read.
  switch (type) {
    case 1: case 7: v = NumberValue::of_int(int8_t(m.read_u8(value))); break;
    case 2: case 8: v = NumberValue::of_int(int16_t(m.read_u16(value))); break;
    case 3: case 9: case 10: case 14: case 15: v = NumberValue::of_int(int32_t(m.read_u32(value))); break;
    case 4: case 11: v = NumberValue::of_int(int64_t(m.read_u64(value))); break;
    case 5: case 12: case 16: v = NumberValue::of_float(m.read_f32(value)); break;
    case 6: case 13: v = NumberValue::of_double(m.read_f64(value)); break;
    default: return 0;
  }
  // The number is only needed for this call, so it is left to the pool; the +1 on the string comes
  // from the function called here.
  return CFNumberFormatterCreateStringWithNumber(env, alloc, formatter, ns_number_new_autoreleased(env, v));
}

// The property keys (each key's text is its own name) and the
// formatter's getter and setter of each; the default format has no setter.
enum class PropertyKind : uint8_t { Text, Flag, Count, Number };
// One row ties a key to the selectors that read and write it. An empty setter makes the property
// read-only for the generic path. The kind says how the 32-bit word of a message maps to a CF
// object: Text and Number pass an object through as it is, while Flag and Count are plain values
// that have to be boxed and unboxed.
struct FormatterProperty {
  std::string_view key, getter, setter;
  PropertyKind kind;
};
// This table serves both the lookup by key and the exported key symbols, which are generated from
// it below. A new row therefore adds the property and its symbol together.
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
// Keys are matched by their text and not by address, so any string with the right characters
// works, also one the app built itself. A null key is answered before it is read as a string.
const FormatterProperty* property_in(Environment& env, std::span<const FormatterProperty> table, GuestAddr key) {
  if (!key) return nullptr;
  std::string text = ns_string_to_utf8(env, key);
  for (const FormatterProperty& p : table)
    if (p.key == text) return &p;
  return nullptr;
}
const FormatterProperty* property_of(Environment& env, GuestAddr key) { return property_in(env, kProperties, key); }
// The property's value (+1): strings and numbers as the formatter answers them, counts as
// CFNumbers, flags as CFBooleans; NULL for a key outside the list or a value the formatter lacks.
GuestAddr CFNumberFormatterCopyProperty(Environment& env, GuestAddr formatter, GuestAddr key) {
  const FormatterProperty* p = property_of(env, key);
  if (!p) return 0;
  // The word means different things by kind: an object's address for Text and Number, the integer
  // itself for Count, and a BOOL for Flag. The next lines box the latter two.
  uint32_t v = send(env, formatter, p->getter);
  GuestAddr obj = v;
  if (p->kind == PropertyKind::Count) obj = ns_number_new_autoreleased(env, NumberValue::of_int(int32_t(v)));
  // Only the low byte of the answer counts for a BOOL, so 0x00000100 is false and 0x00000101 is
  // true.
  if (p->kind == PropertyKind::Flag) obj = ns_number_new_autoreleased(env, NumberValue::of_bool((v & 0xFF) != 0));
  // The retain gives the promised +1 alike for an object that belongs to the formatter and for a
  // number just made and autoreleased.
  return obj ? objc_retain(env, obj) : 0;
}
void CFNumberFormatterSetProperty(Environment& env, GuestAddr formatter, GuestAddr key, GuestAddr value) {
  const FormatterProperty* p = property_of(env, key);
  // An unknown key and a read-only property, such as the default format, are ignored without an
  // error.
  if (!p || p->setter.empty()) return;
  uint32_t word = value;
  // Setters of these kinds expect a plain value in the argument word, so the CFNumber or CFBoolean
  // is unboxed. Text and Number setters get the object's address unchanged.
  if (p->kind == PropertyKind::Count || p->kind == PropertyKind::Flag) {
    std::optional<NumberValue> n = ns_number_value_of(env, value);
    // A value that yields no number leaves the property as it was, so an object's address never
    // reaches a setter that expects a count.
    if (!n) return;
    word = uint32_t(ns_number_to_int64(*n));
    // Any nonzero number is reduced to 1, so 256 also counts as true; passed on as it is, its low
    // byte would be zero.
    if (p->kind == PropertyKind::Flag) word = word != 0;
  }
  send(env, formatter, p->setter, {word});
}

// The keys' cells: 4 bytes of the static data region holding the interned string of the name.
template <const auto& Table, size_t I>
GuestAddr build_property_key(Environment& env) {
  // The key is a variable in the guest's eyes: the symbol names the cell, and the app loads the
  // string's address from it. So the cell's address is returned here, not the string's. Nothing
  // retains the string for the cell, which is why it is an interned one.
  GuestAddr cell = mem_static_alloc(env, 4);
  env_memory(env).write_u32(cell, ns_string_intern(env, Table[I].key));
  return cell;
}
// The symbols: "_" and the key's name.
template <const auto& Table, size_t I>
constexpr auto key_symbol = [] {
  // The array starts out all zero, and the bytes left after the name end it as a C string, which
  // make_key_symbols relies on. That leaves 62 characters for a key besides the "_" and the zero.
  // A longer one fails to compile, since both the filling and the later length scan are constant
  // evaluation.
  std::array<char, 64> name{};
  std::string_view k = Table[I].key;
  name[0] = '_';
  for (size_t i = 0; i < k.size(); ++i) name[1 + i] = k[i];
  return name;
}();
template <const auto& Table, size_t... I>
constexpr auto make_key_symbols(std::index_sequence<I...>) {
  return std::array<DataSymbolEntry, sizeof...(I)>{
      {{std::string_view(key_symbol<Table, I>.data()), &build_property_key<Table, I>}...}};
}

// ---- number formatters: currencies

// The currency's ISO fraction digits and rounding increment; false for a code outside ISO 4217's
// list.
bool CFNumberFormatterGetDecimalInfoForCurrencyCode(Environment& env, GuestAddr code, GuestAddr digits_out,
                                                    GuestAddr rounding_out) {
  if (!code) return false;
  std::u16string units = *ns_string_units(env, code);
  // ISO 4217 codes have three letters, so other lengths are refused before ICU is asked.
  if (units.size() != 3) return false;
  UErrorCode status = U_ZERO_ERROR;
  // UCURR_ALL takes in currencies no longer in use too, so their codes are known as well.
  UEnumeration* all = ucurr_openISOCurrencies(UCURR_ALL, &status);
  bool known = false;
  // Ends at a match, at an ICU error, or at the null that marks the end of the list. The
  // comparison is exact and ICU lists capitals, so "USD" is found and "usd" is not.
  while (U_SUCCESS(status) && !known) {
    int32_t n = 0;
    const UChar* c = uenum_unext(all, &n, &status);
    if (!c) break;
    // The length is tested first, so the view of 3 units never reaches past a shorter code.
    known = n == 3 && std::u16string_view(c, 3) == units;
  }
  // Closed before the test below, so the enumeration is released whether or not the code was
  // found.
  uenum_close(all);
  if (!known) return false;
  // ICU functions do nothing when they are given a status that already holds a failure, so the
  // status left by the enumeration is cleared first.
  status = U_ZERO_ERROR;
  // The units are in a string of their own because ICU expects the code to end in a zero, which
  // c_str() provides. The digits are 2 for USD and 0 for JPY; a rounding of 0 means no special
  // increment.
  int32_t digits = ucurr_getDefaultFractionDigits(units.c_str(), &status);
  double rounding = ucurr_getRoundingIncrement(units.c_str(), &status);
  // Both queries share one status and nothing is written before this test, so a failure leaves
  // both outputs untouched. Each output may also be null when the caller wants only the other.
  if (U_FAILURE(status)) return false;
  if (digits_out) mem(env).write_u32(digits_out, uint32_t(digits));
  if (rounding_out) mem(env).write_f64(rounding_out, rounding);
  return true;
}

// ---- date formatters

GuestAddr CFDateFormatterCreate(Environment& env, GuestAddr, GuestAddr locale, uint32_t date_style, uint32_t time_style) {
  // The reference from alloc and init goes to the caller as it is, with no autorelease, as a
  // Create function requires.
  GuestAddr formatter = send(env, alloc_of(env, "NSDateFormatter"), "init");
  // Without a locale the message is not sent, and the formatter keeps the one it was initialised
  // with.
  if (locale) send(env, formatter, "setLocale:", {locale});
  send(env, formatter, "setDateStyle:", {date_style});
  send(env, formatter, "setTimeStyle:", {time_style});
  return formatter;
}
GuestAddr CFDateFormatterGetLocale(Environment& env, GuestAddr formatter) {
  GuestAddr locale = formatter ? send(env, formatter, "locale") : 0;
  // A null formatter and a formatter without a locale both end here, so the caller gets the
  // current locale instead.
  return locale ? locale : current_locale(env);
}
uint32_t CFDateFormatterGetDateStyle(Environment& env, GuestAddr formatter) { return send(env, formatter, "dateStyle"); }
uint32_t CFDateFormatterGetTimeStyle(Environment& env, GuestAddr formatter) { return send(env, formatter, "timeStyle"); }
GuestAddr CFDateFormatterGetFormat(Environment& env, GuestAddr formatter) {
  // The string is made for this call, but the caller of a Get function won't release it; interning
  // avoids a leak as well as a string that dies with the pool.
  return ns_string_intern(env, ns_date_formatter_effective_pattern(env, formatter));
}
void CFDateFormatterSetFormat(Environment& env, GuestAddr formatter, GuestAddr format) {
  if (format) send(env, formatter, "setDateFormat:", {format});
}
GuestAddr CFDateFormatterCreateStringWithDate(Environment& env, GuestAddr, GuestAddr formatter, GuestAddr date) {
  if (!formatter || !date) return 0;
  GuestAddr s = send(env, formatter, "stringFromDate:", {date});
  return s ? objc_retain(env, s) : 0;
}
GuestAddr CFDateFormatterCreateStringWithAbsoluteTime(Environment& env, GuestAddr alloc, GuestAddr formatter, double at) {
  // The date is only a carrier for the number of seconds, so its reference goes to the pool and
  // only the text is handed to the caller.
  GuestAddr date = objc_autorelease(env, ns_date_new(env, at));
  return CFDateFormatterCreateStringWithDate(env, alloc, formatter, date);
}
// The date the formatter reads from the range of the string (the whole string for NULL); the
// range keeps its place and length when a date is read.
GuestAddr date_from_string(Environment& env, GuestAddr formatter, GuestAddr string, GuestAddr range) {
  if (!formatter || !string) return 0;
  GuestAddr text = string;
  if (range) {
    // A CFRange in guest memory is two 32-bit words, the location at offset 0 and the length at
    // offset 4, both signed and counted in UTF-16 units.
    int32_t location = int32_t(mem(env).read_u32(range)), length = int32_t(mem(env).read_u32(range + 4));
    std::u16string units = cf_string_units_in_range(env, string, location, length, "CFDateFormatterCreateDateFromString");
    // The lossy conversion is needed because a range can cut a surrogate pair in two, and the half
    // left over has no valid UTF-8 form.
    text = ns_string_new_autoreleased(env, ns_text_from_utf16_lossy(units));
  }
  return send(env, formatter, "dateFromString:", {text});
}
GuestAddr CFDateFormatterCreateDateFromString(Environment& env, GuestAddr, GuestAddr formatter, GuestAddr string,
                                              GuestAddr range) {
  GuestAddr date = date_from_string(env, formatter, string, range);
  // Retained for the caller, who owns the result of a Create function; text that could not be read
  // gives 0.
  return date ? objc_retain(env, date) : 0;
}
bool CFDateFormatterGetAbsoluteTimeFromString(Environment& env, GuestAddr formatter, GuestAddr string, GuestAddr range,
                                              GuestAddr at_out) {
  GuestAddr date = date_from_string(env, formatter, string, range);
  // On failure at_out keeps its old value, so the caller has to look at the result first.
  if (!date) return false;
  // at_out may be null, and the call then only tells whether the text can be read as a date.
  if (at_out) mem(env).write_f64(at_out, ns_date_reference_seconds(env, date));
  return true;
}
GuestAddr CFDateFormatterCreateDateFormatFromTemplate(Environment& env, GuestAddr, GuestAddr skeleton, uint32_t,
                                                      GuestAddr) {
  if (!skeleton) return 0;
  return ns_string_from_utf8(env, ns_date_format_from_template(ns_string_to_utf8(env, skeleton)));
}

// The property keys and the formatter's getter and setter of each (Text: any object as it is).
constexpr FormatterProperty kDateProperties[] = {
    {"kCFDateFormatterIsLenient", "isLenient", "setLenient:", PropertyKind::Flag},
    {"kCFDateFormatterTimeZone", "timeZone", "setTimeZone:", PropertyKind::Text},
    {"kCFDateFormatterCalendarName", "calendar", "", PropertyKind::Count},
    {"kCFDateFormatterDefaultFormat", "dateFormat", "", PropertyKind::Text},
    {"kCFDateFormatterTwoDigitStartDate", "twoDigitStartDate", "setTwoDigitStartDate:", PropertyKind::Text},
    {"kCFDateFormatterDefaultDate", "defaultDate", "setDefaultDate:", PropertyKind::Text},
    {"kCFDateFormatterCalendar", "calendar", "setCalendar:", PropertyKind::Text},
    {"kCFDateFormatterEraSymbols", "eraSymbols", "setEraSymbols:", PropertyKind::Text},
    {"kCFDateFormatterMonthSymbols", "monthSymbols", "setMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortMonthSymbols", "shortMonthSymbols", "setShortMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterWeekdaySymbols", "weekdaySymbols", "setWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortWeekdaySymbols", "shortWeekdaySymbols", "setShortWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterAMSymbol", "AMSymbol", "setAMSymbol:", PropertyKind::Text},
    {"kCFDateFormatterPMSymbol", "PMSymbol", "setPMSymbol:", PropertyKind::Text},
    {"kCFDateFormatterLongEraSymbols", "longEraSymbols", "setLongEraSymbols:", PropertyKind::Text},
    {"kCFDateFormatterVeryShortMonthSymbols", "veryShortMonthSymbols", "setVeryShortMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterStandaloneMonthSymbols", "standaloneMonthSymbols", "setStandaloneMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortStandaloneMonthSymbols", "shortStandaloneMonthSymbols", "setShortStandaloneMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterVeryShortStandaloneMonthSymbols", "veryShortStandaloneMonthSymbols", "setVeryShortStandaloneMonthSymbols:", PropertyKind::Text},
    {"kCFDateFormatterVeryShortWeekdaySymbols", "veryShortWeekdaySymbols", "setVeryShortWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterStandaloneWeekdaySymbols", "standaloneWeekdaySymbols", "setStandaloneWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortStandaloneWeekdaySymbols", "shortStandaloneWeekdaySymbols", "setShortStandaloneWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterVeryShortStandaloneWeekdaySymbols", "veryShortStandaloneWeekdaySymbols", "setVeryShortStandaloneWeekdaySymbols:", PropertyKind::Text},
    {"kCFDateFormatterQuarterSymbols", "quarterSymbols", "setQuarterSymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortQuarterSymbols", "shortQuarterSymbols", "setShortQuarterSymbols:", PropertyKind::Text},
    {"kCFDateFormatterStandaloneQuarterSymbols", "standaloneQuarterSymbols", "setStandaloneQuarterSymbols:", PropertyKind::Text},
    {"kCFDateFormatterShortStandaloneQuarterSymbols", "shortStandaloneQuarterSymbols", "setShortStandaloneQuarterSymbols:", PropertyKind::Text},
    {"kCFDateFormatterGregorianStartDate", "gregorianStartDate", "setGregorianStartDate:", PropertyKind::Text},
    {"kCFDateFormatterDoesRelativeDateFormattingKey", "doesRelativeDateFormatting", "setDoesRelativeDateFormatting:", PropertyKind::Flag},
};
// The value (+1): objects as the formatter answers them, flags as CFBooleans, the calendar's
// name as its identifier; NULL for a key outside the list.
GuestAddr CFDateFormatterCopyProperty(Environment& env, GuestAddr formatter, GuestAddr key) {
  const FormatterProperty* p = property_in(env, kDateProperties, key);
  // The formatter is tested here because a zero answer to the calendar name's getter would
  // otherwise be taken for "gregorian" below.
  if (!p || !formatter) return 0;
  GuestAddr v = send(env, formatter, p->getter);
  // As with the number formatters, only the low byte of a BOOL answer counts.
  if (p->kind == PropertyKind::Flag) v = ns_number_new_autoreleased(env, NumberValue::of_bool((v & 0xFF) != 0));
  // In this table Count marks the calendar's name and no integer: its getter answers a calendar
  // object, which is asked in turn for its identifier. A formatter without a calendar answers
  // "gregorian".
  if (p->kind == PropertyKind::Count) v = v ? send(env, v, "calendarIdentifier") : ns_string_intern(env, "gregorian");
  return v ? objc_retain(env, v) : 0;
}
void CFDateFormatterSetProperty(Environment& env, GuestAddr formatter, GuestAddr key, GuestAddr value) {
  const FormatterProperty* p = property_in(env, kDateProperties, key);
  if (!p || !formatter) return;
  // This has to come before the test for an empty setter: the row of the calendar's name has none,
  // and it would be dropped there.
  if (p->kind == PropertyKind::Count) {  // a calendar of that name
    // A null name, or one for which the initialiser answers nothing, leaves the formatter's
    // calendar as it was.
    GuestAddr calendar = value ? send(env, alloc_of(env, "NSCalendar"), "initWithCalendarIdentifier:", {value}) : 0;
    // The autorelease gives up the reference from alloc, so the calendar lives on only as long as
    // others hold it.
    if (calendar) send(env, formatter, "setCalendar:", {objc_autorelease(env, calendar)});
    return;
  }
  // Stops the default format, which can be read but not set through this function.
  if (p->setter.empty()) return;
  uint32_t word = value;
  if (p->kind == PropertyKind::Flag) {
    std::optional<NumberValue> n = ns_number_value_of(env, value);
    if (!n) return;
    // The comparison is made on the 64-bit number, and the setter gets exactly 0 or 1.
    word = ns_number_to_int64(*n) != 0;
  }
  send(env, formatter, p->setter, {word});
}

constexpr auto kNumberKeySymbols =
    make_key_symbols<kProperties>(std::make_index_sequence<std::size(kProperties)>());
constexpr auto kDateKeySymbols =
    make_key_symbols<kDateProperties>(std::make_index_sequence<std::size(kDateProperties)>());
// Joins the number keys and the date keys into one table at compile time, as the runtime takes a
// single span. The size is the sum of both parts, so the two loops fill every slot and no entry
// stays empty.
constexpr auto kFormatterDataSymbols = [] {
  std::array<DataSymbolEntry, kNumberKeySymbols.size() + kDateKeySymbols.size()> all{};
  size_t n = 0;
  for (const DataSymbolEntry& e : kNumberKeySymbols) all[n++] = e;
  for (const DataSymbolEntry& e : kDateKeySymbols) all[n++] = e;
  return all;
}();


// Each row links an exported symbol, with its leading "_", to the function behind it, so a
// function above can be called by its CF name only once it has a row here. The type ID queries are
// the rows marked leaf; the others send messages or use guest objects.
constexpr HostFunctionEntry kFormatterFunctions[] = {
    {"_CFNumberFormatterGetTypeID", host_fn<&cf_type_id<kCfNumberFormatterTypeId>>, HostCallKind::leaf},
    {"_CFNumberFormatterGetLocale", host_fn<&CFNumberFormatterGetLocale>},
    {"_CFNumberFormatterGetStyle", host_fn<&CFNumberFormatterGetStyle>},
    {"_CFNumberFormatterGetFormat", host_fn<&CFNumberFormatterGetFormat>},
    {"_CFNumberFormatterSetFormat", host_fn<&CFNumberFormatterSetFormat>},
    {"_CFNumberFormatterCreateStringWithNumber", host_fn<&CFNumberFormatterCreateStringWithNumber>},
    {"_CFNumberFormatterCreateStringWithValue", host_fn<&CFNumberFormatterCreateStringWithValue>},
    {"_CFNumberFormatterCopyProperty", host_fn<&CFNumberFormatterCopyProperty>},
    {"_CFNumberFormatterSetProperty", host_fn<&CFNumberFormatterSetProperty>},
    {"_CFNumberFormatterGetDecimalInfoForCurrencyCode", host_fn<&CFNumberFormatterGetDecimalInfoForCurrencyCode>},
    {"_CFDateFormatterGetTypeID", host_fn<&cf_type_id<kCfDateFormatterTypeId>>, HostCallKind::leaf},
    {"_CFDateFormatterCreate", host_fn<&CFDateFormatterCreate>},
    {"_CFDateFormatterGetLocale", host_fn<&CFDateFormatterGetLocale>},
    {"_CFDateFormatterGetDateStyle", host_fn<&CFDateFormatterGetDateStyle>},
    {"_CFDateFormatterGetTimeStyle", host_fn<&CFDateFormatterGetTimeStyle>},
    {"_CFDateFormatterGetFormat", host_fn<&CFDateFormatterGetFormat>},
    {"_CFDateFormatterSetFormat", host_fn<&CFDateFormatterSetFormat>},
    {"_CFDateFormatterCreateStringWithDate", host_fn<&CFDateFormatterCreateStringWithDate>},
    {"_CFDateFormatterCreateStringWithAbsoluteTime", host_fn<&CFDateFormatterCreateStringWithAbsoluteTime>},
    {"_CFDateFormatterCreateDateFromString", host_fn<&CFDateFormatterCreateDateFromString>},
    {"_CFDateFormatterGetAbsoluteTimeFromString", host_fn<&CFDateFormatterGetAbsoluteTimeFromString>},
    {"_CFDateFormatterCreateDateFormatFromTemplate", host_fn<&CFDateFormatterCreateDateFormatFromTemplate>},
    {"_CFDateFormatterCopyProperty", host_fn<&CFDateFormatterCopyProperty>},
    {"_CFDateFormatterSetProperty", host_fn<&CFDateFormatterSetProperty>},
};

}  // namespace

std::span<const HostFunctionEntry> cf_formatter_functions() { return kFormatterFunctions; }
// The span points into a constexpr table with static storage, so it may be kept. The entries hold
// builders, not addresses: a key's cell exists only once its builder has run for an environment.
std::span<const DataSymbolEntry> cf_formatter_data_symbols() { return kFormatterDataSymbols; }

}  // namespace vh
