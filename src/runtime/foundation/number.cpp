/*
 * Implements NSNumber and NSDecimalNumber as guest objects whose value is a NumberValue attached
 * on the host side. Constructors take the raw argument words of the guest call, reinterpret them
 * as the wanted C type and store the tagged result. Accessors read it back and convert through a
 * 64-bit integer or a double. There are two ways to read: value_of insists on number state and
 * ends the emulation without it, while ns_number_value_of also accepts strings and reports
 * anything else as empty. Decimal numbers use the same storage, always as a double, and do their
 * arithmetic in doubles.
 */
#include "runtime/foundation/number.h"

#include <bit>
#include <cmath>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/abi/stubs.h"
#include "runtime/alloc/static_data.h"
#include "runtime/foundation/decimal_number.h"
#include "runtime/foundation/descriptions.h"
#include "runtime/foundation/state.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/numconv.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

using Kind = NumberValue::Kind;

// Allocates, attaches the value and autoreleases, so the caller gets an object it does not own.
// The value is in place before the object is handed out, as the accessors need it there.
GuestAddr make_number(Environment& env, GuestAddr cls, const NumberValue& v) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, v);
  return objc_autorelease(env, obj);
}

// The number state an accessor needs; an object without one ends the emulation.
NumberValue value_of(Environment& env, GuestAddr self) {
  NumberValue* v = objc_host_object_get_nsnumber(objc_runtime(env), self);
  if (!v) env_guest_crash(env, "NSNumber accessor on an object without a value");
  return *v;
}

// ---- constructors ----

template <NumberValue (*Make)(uint32_t)>
GuestAddr number_with_word(Environment& env, GuestAddr self, GuestAddr, uint32_t w) {
  // The class comes from the receiver instead of being fixed to NSNumber, because NSDecimalNumber
  // inherits these class methods.
  return make_number(env, ns_receiver_class(env, self), Make(w));
}
// The init forms attach the value to the object that was already allocated and return that same
// object, so nothing is autoreleased here.
template <NumberValue (*Make)(uint32_t)>
GuestAddr init_with_word(Environment& env, GuestAddr self, GuestAddr, uint32_t w) {
  objc_host_object_insert_nsnumber(objc_runtime(env), self, Make(w));
  return self;
}
// The 64-bit variant, for long long and double arguments. The parameter type tells the host_fn
// adapter how wide the guest argument is, so a converter must be paired with the template of its
// own width.
template <NumberValue (*Make)(uint64_t)>
GuestAddr number_with_dword(Environment& env, GuestAddr self, GuestAddr, uint64_t w) {
  return make_number(env, ns_receiver_class(env, self), Make(w));
}
template <NumberValue (*Make)(uint64_t)>
GuestAddr init_with_dword(Environment& env, GuestAddr self, GuestAddr, uint64_t w) {
  objc_host_object_insert_nsnumber(objc_runtime(env), self, Make(w));
  return self;
}

// Narrow arguments arrive in a full 32-bit word, and only their own low bits count. For a BOOL,
// 0x100 is therefore false and 0x101 is true.
NumberValue from_bool(uint32_t w) { return NumberValue::of_bool((w & 0xFF) != 0); }
// The cast sets the sign: the word 0xFF becomes -1 here, but 255 in from_uchar.
NumberValue from_char(uint32_t w) { return NumberValue::of_int(int8_t(w)); }
NumberValue from_uchar(uint32_t w) { return NumberValue::of_uint(uint8_t(w)); }
NumberValue from_short(uint32_t w) { return NumberValue::of_int(int16_t(w)); }
NumberValue from_ushort(uint32_t w) { return NumberValue::of_uint(uint16_t(w)); }
NumberValue from_int(uint32_t w) { return NumberValue::of_int(int32_t(w)); }
NumberValue from_uint(uint32_t w) { return NumberValue::of_uint(w); }
// The word holds the float's bits, not an integer to convert: 0x3F800000 becomes 1.0. from_double
// does the same with 64 bits.
NumberValue from_float(uint32_t w) { return NumberValue::of_float(std::bit_cast<float>(w)); }
NumberValue from_longlong(uint64_t w) { return NumberValue::of_int(int64_t(w)); }
NumberValue from_ulonglong(uint64_t w) { return NumberValue::of_uint(w); }
NumberValue from_double(uint64_t w) { return NumberValue::of_double(std::bit_cast<double>(w)); }

// ---- accessors ----

int64_t integer_of(Environment& env, GuestAddr self) { return ns_number_to_int64(value_of(env, self)); }

bool NSNumber_boolValue(Environment& env, GuestAddr self, GuestAddr) {
  // Goes through the double rather than the integer, so 0.5 counts as true although its integer
  // value is 0.
  return ns_number_to_double(value_of(env, self)) != 0.0;  // NaN is true
}
// Keeps the low 8 bits and reads them as signed: 300 is 0x12C, so the result is 0x2C, which is 44.
int32_t NSNumber_charValue(Environment& env, GuestAddr self, GuestAddr) { return int8_t(integer_of(env, self)); }
uint32_t NSNumber_unsignedCharValue(Environment& env, GuestAddr self, GuestAddr) {
  return uint8_t(integer_of(env, self));
}
int32_t NSNumber_shortValue(Environment& env, GuestAddr self, GuestAddr) { return int16_t(integer_of(env, self)); }
uint32_t NSNumber_unsignedShortValue(Environment& env, GuestAddr self, GuestAddr) {
  return uint16_t(integer_of(env, self));
}
// Returns the low 32 bits without giving them a sign, so the signed and unsigned selectors can
// share it. A stored -1 comes back as 0xFFFFFFFF, which the guest reads by its own declared type.
uint32_t NSNumber_intValue(Environment& env, GuestAddr self, GuestAddr) { return uint32_t(integer_of(env, self)); }
// Also serves unsignedLongLongValue: an unsigned value keeps its 64 bits through the integer
// conversion, so only the caller's reading of them differs.
int64_t NSNumber_longLongValue(Environment& env, GuestAddr self, GuestAddr) { return integer_of(env, self); }
float NSNumber_floatValue(Environment& env, GuestAddr self, GuestAddr) {
  return float(ns_number_to_double(value_of(env, self)));
}
double NSNumber_doubleValue(Environment& env, GuestAddr self, GuestAddr) {
  return ns_number_to_double(value_of(env, self));
}
GuestAddr NSNumber_description(Environment& env, GuestAddr self, GuestAddr) {
  return objc_autorelease(env, ns_string_from_utf8(env, ns_number_text(value_of(env, self))));
}
// One static C string per kind, placed on first use.
GuestAddr NSNumber_objCType(Environment& env, GuestAddr self, GuestAddr) {
  // Indexed by NumberValue::Kind, so the order must follow that enum: Bool, Int, UInt, Float,
  // Double. The letter reflects the stored kind, not the constructor used; a number made with
  // numberWithShort: reports "q".
  static constexpr const char* kLetters[] = {"c", "q", "Q", "f", "d"};
  size_t k = size_t(value_of(env, self).kind);
  GuestAddr& at = env_foundation(env).number_types[k];
  // A zero address means this kind's string has not been placed yet. Two bytes hold the letter and
  // its terminator, and later calls return the same address.
  if (!at) {
    at = mem_static_alloc(env, 2);
    env_cpu(env).memory().write_cstr(at, kLetters[k]);
  }
  return at;
}
uint32_t NSNumber_hash(Environment& env, GuestAddr self, GuestAddr) { return ns_number_hash(value_of(env, self)); }

int32_t NSNumber_compare(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  NumberValue a = ns_number_value_of(env, self).value_or(NumberValue::of_int(0));
  std::optional<NumberValue> b = ns_number_value_of(env, other);
  // The raise must not return, since the next line dereferences b. It is reached for nil and for
  // any object that is neither a number nor a string.
  if (!b) objc_raise_exception(env, "NSInvalidArgumentException", "-[NSNumber compare:]: nil argument");
  return ns_number_compare(a, *b);
}
bool NSNumber_isEqual(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  // Requires real number state on the other object. ns_number_value_of would also parse a string,
  // and without this test the number 5 would equal the string "5".
  if (!other || !objc_host_object_get_nsnumber(objc_runtime(env), other)) return false;
  std::optional<NumberValue> a = ns_number_value_of(env, self), b = ns_number_value_of(env, other);
  return a && b && ns_number_equal(*a, *b);
}

// ---- NSDecimalNumber: 64-bit floats ----

double operand(Environment& env, GuestAddr obj) {
  // Reads an operand leniently: a string counts by its text, and nil or an unrelated object counts
  // as 0.
  std::optional<NumberValue> v = ns_number_value_of(env, obj);
  return v ? ns_number_to_double(*v) : 0.0;
}
GuestAddr decimal(Environment& env, GuestAddr cls, double d) { return make_number(env, cls, NumberValue::of_double(d)); }

GuestAddr NSDecimalNumber_class_decimalNumberWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr str) {
  // Only a numeric prefix is needed, and text after it is ignored. When no character could be used
  // the result is NaN, which keeps unreadable text apart from a real "0".
  FloatPrefix p = libc_parse_float_prefix(ns_string_to_utf8(env, str));
  return decimal(env, ns_receiver_class(env, self), p.used ? p.value : std::nan(""));
}
GuestAddr NSDecimalNumber_class_decimalNumberWithMantissa(Environment& env, GuestAddr self, GuestAddr,
                                                          uint64_t mantissa, uint32_t exponent, uint32_t negative) {
  // The exponent is a signed 16-bit value in a 32-bit word, so the cast restores its sign.
  // Mantissa 12345 with exponent 0xFFFE, which is -2, gives 123.45.
  double v = double(mantissa) * std::pow(10.0, double(int16_t(exponent)));
  // The mantissa is unsigned, so the sign comes separately as a flag.
  return decimal(env, ns_receiver_class(env, self), negative ? -v : v);
}
GuestAddr NSDecimalNumber_class_zero(Environment& env, GuestAddr self, GuestAddr) {
  return decimal(env, ns_receiver_class(env, self), 0.0);
}
GuestAddr NSDecimalNumber_class_one(Environment& env, GuestAddr self, GuestAddr) {
  return decimal(env, ns_receiver_class(env, self), 1.0);
}

// The operation is a template argument, so each one becomes a separate function that the method
// table can point to. The receiver is always the left operand, which matters for subtraction and
// division.
template <double (*Op)(double, double)>
GuestAddr decimal_op(Environment& env, GuestAddr self, GuestAddr, GuestAddr other) {
  return ns_decimal_number_result(env, self, Op(operand(env, self), operand(env, other)));
}
double add(double a, double b) { return a + b; }
double subtract(double a, double b) { return a - b; }
double multiply(double a, double b) { return a * b; }
double divide(double a, double b) { return a / b; }

GuestAddr NSDecimalNumber_decimalNumberByDividingBy(Environment& env, GuestAddr self, GuestAddr cmd, GuestAddr other) {
  // Checked before dividing, because a double division by zero would quietly give infinity or NaN.
  // A string whose text reads as zero raises too, and so does -0.0, which compares equal to 0.0.
  std::optional<NumberValue> b = ns_number_value_of(env, other);
  if (b && ns_number_to_double(*b) == 0.0)
    objc_raise_exception(env, "NSDecimalNumberDivideByZeroException", "NSDecimalNumber divide by zero exception");
  return decimal_op<&divide>(env, self, cmd, other);
}

GuestAddr NSNumber_initWithLong(Environment& env, GuestAddr self, GuestAddr, uint32_t value) {
  // Sent as a message rather than called directly, so a subclass that overrides initWithInt: sees
  // this initializer as well.
  return objc_send_named(env, self, "initWithInt:", {value});
}
GuestAddr NSDecimalNumber_class_decimalNumberWithString_locale(Environment& env, GuestAddr self, GuestAddr,
                                                               GuestAddr string, GuestAddr) {
  // The locale is ignored. Sending the message lets a subclass's own decimalNumberWithString: take
  // part.
  return objc_send_named(env, self, "decimalNumberWithString:", {string});
}
GuestAddr NSDecimalNumber_class_notANumber(Environment& env, GuestAddr self, GuestAddr) {
  GuestAddr obj = objc_alloc_instance(env, ns_receiver_class(env, self));
  // Builds the value from its bits: all exponent bits and the top fraction bit set, sign clear,
  // which is a quiet NaN.
  objc_host_object_insert_nsnumber(objc_runtime(env), obj,
                                   NumberValue::of_double(std::bit_cast<double>(uint64_t(0x7ff8000000000000))));
  return objc_autorelease(env, obj);
}

// On the 32-bit guest, long and NSInteger are one word like int, so their selectors share the int
// and unsigned int converters. Only the long long and double forms use the 64-bit template.
constexpr HostMethod kNumberClassMethods[] = {
    {"numberWithBool:", host_fn<&number_with_word<&from_bool>>},
    {"numberWithChar:", host_fn<&number_with_word<&from_char>>},
    {"numberWithUnsignedChar:", host_fn<&number_with_word<&from_uchar>>},
    {"numberWithShort:", host_fn<&number_with_word<&from_short>>},
    {"numberWithUnsignedShort:", host_fn<&number_with_word<&from_ushort>>},
    {"numberWithInt:", host_fn<&number_with_word<&from_int>>},
    {"numberWithInteger:", host_fn<&number_with_word<&from_int>>},
    {"numberWithLong:", host_fn<&number_with_word<&from_int>>},
    {"numberWithUnsignedInt:", host_fn<&number_with_word<&from_uint>>},
    {"numberWithUnsignedInteger:", host_fn<&number_with_word<&from_uint>>},
    {"numberWithUnsignedLong:", host_fn<&number_with_word<&from_uint>>},
    {"numberWithLongLong:", host_fn<&number_with_dword<&from_longlong>>},
    {"numberWithUnsignedLongLong:", host_fn<&number_with_dword<&from_ulonglong>>},
    {"numberWithFloat:", host_fn<&number_with_word<&from_float>>},
    {"numberWithDouble:", host_fn<&number_with_dword<&from_double>>},
};
// Copying only retains the receiver, and several selectors share one function where the result
// bits are the same. descriptionWithLocale: comes from the shared description code.
constexpr HostMethod kNumberMethods[] = {
    {"initWithBool:", host_fn<&init_with_word<&from_bool>>},
    {"initWithChar:", host_fn<&init_with_word<&from_char>>},
    {"initWithUnsignedChar:", host_fn<&init_with_word<&from_uchar>>},
    {"initWithShort:", host_fn<&init_with_word<&from_short>>},
    {"initWithUnsignedShort:", host_fn<&init_with_word<&from_ushort>>},
    {"initWithUnsignedLong:", host_fn<&init_with_word<&from_uint>>},
    {"initWithInt:", host_fn<&init_with_word<&from_int>>},
    {"initWithInteger:", host_fn<&init_with_word<&from_int>>},
    {"initWithUnsignedInt:", host_fn<&init_with_word<&from_uint>>},
    {"initWithUnsignedInteger:", host_fn<&init_with_word<&from_uint>>},
    {"initWithLongLong:", host_fn<&init_with_dword<&from_longlong>>},
    {"initWithUnsignedLongLong:", host_fn<&init_with_dword<&from_ulonglong>>},
    {"initWithFloat:", host_fn<&init_with_word<&from_float>>},
    {"initWithDouble:", host_fn<&init_with_dword<&from_double>>},
    {"copyWithZone:", &host_stub_retain_self},
    {"boolValue", host_fn<&NSNumber_boolValue>},
    {"charValue", host_fn<&NSNumber_charValue>},
    {"unsignedCharValue", host_fn<&NSNumber_unsignedCharValue>},
    {"shortValue", host_fn<&NSNumber_shortValue>},
    {"unsignedShortValue", host_fn<&NSNumber_unsignedShortValue>},
    {"intValue", host_fn<&NSNumber_intValue>},
    {"integerValue", host_fn<&NSNumber_intValue>},
    {"longValue", host_fn<&NSNumber_intValue>},
    {"unsignedIntValue", host_fn<&NSNumber_intValue>},
    {"unsignedIntegerValue", host_fn<&NSNumber_intValue>},
    {"unsignedLongValue", host_fn<&NSNumber_intValue>},
    {"longLongValue", host_fn<&NSNumber_longLongValue>},
    {"unsignedLongLongValue", host_fn<&NSNumber_longLongValue>},
    {"floatValue", host_fn<&NSNumber_floatValue>},
    {"doubleValue", host_fn<&NSNumber_doubleValue>},
    {"stringValue", host_fn<&NSNumber_description>},
    {"description", host_fn<&NSNumber_description>},
    {"objCType", host_fn<&NSNumber_objCType>},
    {"hash", host_fn<&NSNumber_hash>},
    {"compare:", host_fn<&NSNumber_compare>},
    {"isEqual:", host_fn<&NSNumber_isEqual>},
    {"isEqualToNumber:", host_fn<&NSNumber_isEqual>},
    {"descriptionWithLocale:", host_fn<&ns_description_with_locale>},
    {"initWithLong:", host_fn<&NSNumber_initWithLong>},
};
constexpr HostMethod kDecimalClassMethods[] = {
    {"decimalNumberWithString:", host_fn<&NSDecimalNumber_class_decimalNumberWithString>},
    {"decimalNumberWithMantissa:exponent:isNegative:", host_fn<&NSDecimalNumber_class_decimalNumberWithMantissa>},
    {"zero", host_fn<&NSDecimalNumber_class_zero>},
    {"one", host_fn<&NSDecimalNumber_class_one>},
    {"decimalNumberWithString:locale:", host_fn<&NSDecimalNumber_class_decimalNumberWithString_locale>},
    {"notANumber", host_fn<&NSDecimalNumber_class_notANumber>},
};
// Only arithmetic is listed here. Accessors, comparison, hashing and text are inherited from
// NSNumber, which works because both classes store the same kind of state.
constexpr HostMethod kDecimalMethods[] = {
    {"decimalNumberByAdding:", host_fn<&decimal_op<&add>>},
    {"decimalNumberBySubtracting:", host_fn<&decimal_op<&subtract>>},
    {"decimalNumberByMultiplyingBy:", host_fn<&decimal_op<&multiply>>},
    {"decimalNumberByDividingBy:", host_fn<&NSDecimalNumber_decimalNumberByDividingBy>},
};

constexpr HostClassDescriptor kNumberClasses[] = {
    {"NSNumber", kNumberClassMethods, kNumberMethods, "NSValue"},
    {"NSDecimalNumber", kDecimalClassMethods, kDecimalMethods, "NSNumber"},
};

}  // namespace

GuestAddr ns_number_new_autoreleased(Environment& env, const NumberValue& value) {
  return make_number(env, objc_class_by_name(env, "NSNumber"), value);
}

std::optional<NumberValue> ns_number_value_of(Environment& env, GuestAddr obj) {
  if (!obj) return std::nullopt;
  // Number state is tried first, so a number keeps its exact kind and a 64-bit integer is not
  // passed through a double. A string always yields a Double: "12" becomes 12.0.
  if (NumberValue* v = objc_host_object_get_nsnumber(objc_runtime(env), obj)) return *v;
  if (objc_is_kind_of_class_named(env, obj, "NSString"))
    return NumberValue::of_double(libc_parse_float_prefix(ns_string_to_utf8(env, obj)).value);
  return std::nullopt;
}

std::span<const HostClassDescriptor> foundation_number_classes() { return kNumberClasses; }

}  // namespace vh
