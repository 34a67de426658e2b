// CFNumber, CFBoolean and CFData on NSNumber and NSData objects: the CFNumberType conversions of
// values passed by pointer, the boolean test, number formatters (NSNumberFormatter objects) and
// the CFData functions of these tables.
#include <cmath>
#include <limits>

#include "runtime/abi/adapter.h"
#include "common/text.h"
#include "runtime/foundation/data.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/foundation/string_encoding.h"
#include "runtime/cf/cf.h"
#include "runtime/cf/internal.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/runtime.h"

namespace vh {

using namespace cf_detail;

namespace {

using Kind = NumberValue::Kind;

// The C type family of a CFNumberType; None for a number outside 1 to 16.
enum class Family { None, I8, I16, I32, I64, F32, F64 };

Family family_of(uint32_t type) {
  switch (type) {
    case 1: case 7: return Family::I8;
    case 2: case 8: return Family::I16;
    case 3: case 9: case 10: case 14: case 15: return Family::I32;
    case 4: case 11: return Family::I64;
    case 5: case 12: case 16: return Family::F32;
    case 6: case 13: return Family::F64;
    default: return Family::None;
  }
}

GuestAddr CFNumberCreate(Environment& env, GuestAddr, uint32_t type, GuestAddr value) {
  const GuestMemory& m = mem(env);
  NumberValue v;
  switch (family_of(type)) {
    case Family::None: env_guest_crash(env, "CFNumberCreate with invalid CFNumberType " + std::to_string(type));
    case Family::I8: v = NumberValue::of_int(int8_t(m.read_u8(value))); break;
    case Family::I16: v = NumberValue::of_int(int16_t(m.read_u16(value))); break;
    case Family::I32: v = NumberValue::of_int(int32_t(m.read_u32(value))); break;
    case Family::I64: v = NumberValue::of_int(int64_t(m.read_u64(value))); break;
    case Family::F32: v = NumberValue::of_float(m.read_f32(value)); break;
    case Family::F64: v = NumberValue::of_double(m.read_f64(value)); break;
  }
  GuestAddr obj = alloc_of(env, "NSNumber");
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, v);
  return obj;
}

bool CFNumberGetValue(Environment& env, GuestAddr number, uint32_t type, GuestAddr out) {
  std::optional<NumberValue> v = ns_number_value_of(env, number);
  return v && cf_number_store_value(env, *v, type, out);
}

bool CFBooleanGetValue(Environment& env, GuestAddr boolean) {
  std::optional<NumberValue> v = ns_number_value_of(env, boolean);
  if (!v) env_guest_crash(env, "CFBooleanGetValue on non-boolean " + hex_text(boolean));
  switch (v->kind) {
    case Kind::Bool: return v->b;
    case Kind::Int: return v->i != 0;
    case Kind::UInt: return v->u != 0;
    case Kind::Float: return v->f != 0;
    case Kind::Double: return v->d != 0;
  }
  return false;
}

GuestAddr CFNumberFormatterCreate(Environment& env, GuestAddr, GuestAddr locale, uint32_t style) {
  GuestAddr formatter = send(env, send(env, objc_class_by_name(env, "NSNumberFormatter"), "alloc"), "init");
  send(env, formatter, "setNumberStyle:", {style});
  if (locale) send(env, formatter, "setLocale:", {locale});
  return formatter;
}

// Parses the units of the range (the whole string without one, cut to the string's end) with the
// formatter; on a stored value the range's length becomes what was handed over.
struct RangeParse {
  std::optional<NumberValue> value;
  uint64_t location = 0, end = 0;
};
RangeParse parse_range(Environment& env, GuestAddr formatter, GuestAddr string, GuestAddr range) {
  std::shared_ptr<const std::u16string> units = ns_string_units(env, string);
  const uint64_t count = units->size();
  const uint64_t location = range ? mem(env).read_u32(range) : 0;
  const uint64_t length = range ? mem(env).read_u32(range + 4) : count;
  const uint64_t end = std::min(count, location + length);
  const uint64_t start = std::min(end, location);
  const GuestAddr text = ns_string_from_utf8(
      env, ns_text_from_utf16_lossy(std::u16string_view(*units).substr(size_t(start), size_t(end - start))));
  const GuestAddr number = send(env, formatter, "numberFromString:", {text});
  objc_release(env, text);
  return {number ? ns_number_value_of(env, number) : std::nullopt, location, end};
}
bool CFNumberFormatterGetValueFromString(Environment& env, GuestAddr formatter, GuestAddr string, GuestAddr range,
                                         uint32_t type, GuestAddr out) {
  RangeParse p = parse_range(env, formatter, string, range);
  if (!p.value || !cf_number_store_value(env, *p.value, type, out)) return false;
  if (range) mem(env).write_u32(range + 4, uint32_t(p.end - p.location));
  return true;
}
// The number read from the range as a new CFNumber; kCFNumberFormatterParseIntegersOnly (1)
// keeps its whole part. NULL when no number is read.
GuestAddr CFNumberFormatterCreateNumberFromString(Environment& env, GuestAddr, GuestAddr formatter, GuestAddr string,
                                                  GuestAddr range, uint32_t options) {
  if (!formatter || !string) return 0;
  RangeParse p = parse_range(env, formatter, string, range);
  if (!p.value) return 0;
  NumberValue v = *p.value;
  if (options & 1) v = NumberValue::of_int(int64_t(std::trunc(ns_number_to_double(v))));
  if (range) mem(env).write_u32(range + 4, uint32_t(p.end - p.location));
  return objc_retain(env, ns_number_new_autoreleased(env, v));
}

GuestAddr CFDataCreateWithBytesNoCopy(Environment& env, GuestAddr, GuestAddr bytes, int32_t length,
                                      GuestAddr deallocator) {
  std::vector<uint8_t> copy = read_bytes(env, bytes, length);
  GuestAddr data = ns_data_new_with_bytes(env, objc_class_by_name(env, "NSData"), copy);
  cf_take_app_buffer(env, data, bytes, deallocator);
  return data;
}

GuestAddr CFDataCreateMutable(Environment& env, GuestAddr, int32_t capacity) {
  GuestAddr data = send(env, objc_class_by_name(env, "NSMutableData"), "alloc");
  return send(env, data, "initWithCapacity:", {uint32_t(capacity)});
}

void CFDataAppendBytes(Environment& env, GuestAddr data, GuestAddr bytes, int32_t length) {
  send(env, data, "appendBytes:length:", {bytes, uint32_t(length)});
}

constexpr HostFunctionEntry kNumberFunctions[] = {
    {"_CFNumberCreate", host_fn<&CFNumberCreate>},
    {"_CFNumberGetValue", host_fn<&CFNumberGetValue>},
    {"_CFBooleanGetValue", host_fn<&CFBooleanGetValue>},
    {"_CFNumberFormatterCreate", host_fn<&CFNumberFormatterCreate>},
    {"_CFNumberFormatterGetValueFromString", host_fn<&CFNumberFormatterGetValueFromString>},
    {"_CFNumberFormatterCreateNumberFromString", host_fn<&CFNumberFormatterCreateNumberFromString>},
    {"_CFDataCreateWithBytesNoCopy", host_fn<&CFDataCreateWithBytesNoCopy>},
    {"_CFDataCreateMutable", host_fn<&CFDataCreateMutable>},
    {"_CFDataAppendBytes", host_fn<&CFDataAppendBytes>},
};

}  // namespace

bool cf_number_store_value(Environment& env, const NumberValue& value, uint32_t type, GuestAddr out) {
  int64_t i = 0;
  double f = 0;
  bool exact = true;
  switch (value.kind) {
    case Kind::Bool: i = value.b ? 1 : 0, f = double(i); break;
    case Kind::Int: i = value.i, f = double(value.i); break;
    case Kind::UInt: i = int64_t(value.u), f = double(value.u); break;
    case Kind::Float:
    case Kind::Double:
      f = value.kind == Kind::Float ? double(value.f) : value.d;
      i = ns_number_to_int64(NumberValue::of_double(f));
      exact = f - std::trunc(f) == 0;  // false for a fraction, an infinity or NaN
      break;
  }
  const GuestMemory& m = mem(env);
  switch (family_of(type)) {
    case Family::I8: m.write_u8(out, uint8_t(i)); return exact && i == int8_t(i);
    case Family::I16: m.write_u16(out, uint16_t(i)); return exact && i == int16_t(i);
    case Family::I32: m.write_u32(out, uint32_t(i)); return exact && i == int32_t(i);
    case Family::I64: m.write_u64(out, uint64_t(i)); return exact;
    case Family::F32: {
      float narrow = float(f);
      m.write_f32(out, narrow);
      return double(narrow) == f;
    }
    case Family::F64: m.write_f64(out, f); return true;
    case Family::None: return false;
  }
  return false;
}

std::span<const HostFunctionEntry> cf_number_functions() { return kNumberFunctions; }

}  // namespace vh
