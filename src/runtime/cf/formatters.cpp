// CFNumberFormatter over NSNumberFormatter (a CFNumberFormatterRef is an NSNumberFormatter):
// the formatter's style, locale, format and texts. What a Get function answers outlives the
// pool (an interned string, the permanent current locale).
#include <string>

#include "runtime/abi/adapter.h"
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
};

}  // namespace

std::span<const HostFunctionEntry> cf_formatter_functions() { return kFormatterFunctions; }

}  // namespace vh
