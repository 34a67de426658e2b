// NSDecimal results and NSDecimalNumber's remaining members: decimalValue of any number, the
// decimal initialisers and limits, powers, and arithmetic rounded by a behaviour (any object
// that answers roundingMode and scale, as NSDecimalNumberBehaviors has it). The numbers hold
// 64-bit floats; a behaviour's rounding is applied to the shortest decimal text of the result.
#include "runtime/foundation/decimal_number.h"

#include <cmath>

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/decimal.h"
#include "runtime/foundation/number.h"
#include "runtime/foundation/string.h"
#include "runtime/libc/numconv.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/objc_env.h"
#include "runtime/objc/raise.h"
#include "runtime/objc/registry.h"
#include "runtime/objc/runtime.h"

namespace vh {

namespace {

// The class-wide behaviour (+setDefaultBehavior:), one reference held; nil: round plain, no scale.
struct DecimalNumberDefaults {
  GuestAddr behavior = 0;
};

// An object that yields no number value counts as 0.0, so arithmetic with it goes on instead of
// failing.
double dn_value(Environment& env, GuestAddr obj) {
  std::optional<NumberValue> v = ns_number_value_of(env, obj);
  return v ? ns_number_to_double(*v) : 0.0;
}
// Bools and integers turn into digits directly and not through a double, so a 64-bit value above
// 2^53 such as 9007199254740993 keeps its last digit. The other kinds go through the double.
DecimalDigits dn_digits_of(const NumberValue& v) {
  switch (v.kind) {
    case NumberValue::Kind::Bool: return ns_decimal_of_integer(false, v.b ? 1 : 0);
    case NumberValue::Kind::Int:
      // The magnitude is taken by unsigned subtraction, because negating the smallest int64 as a
      // signed number overflows. For -2^63 it gives 2^63, which uint64 holds.
      return ns_decimal_of_integer(v.i < 0, v.i < 0 ? uint64_t(0) - uint64_t(v.i) : uint64_t(v.i));
    case NumberValue::Kind::UInt: return ns_decimal_of_integer(false, v.u);
    default: return ns_decimal_of_double(ns_number_to_double(v));
  }
}
// Goes through the decimal text, so one parse picks the double instead of a multiplication by a
// power of ten that could round a second time. NaN is answered first, as it has no digits to
// write.
double dn_double_of(const DecimalDigits& d) {
  if (d.nan) return std::nan("");
  std::string text = ns_decimal_text(d);
  return libc_parse_float_prefix(text).value;
}
// Allocates an instance of the class, attaches the double as its number and autoreleases it, so
// the caller must retain the result to keep it.
GuestAddr dn_new(Environment& env, GuestAddr cls, double v) {
  GuestAddr obj = objc_alloc_instance(env, cls);
  objc_host_object_insert_nsnumber(objc_runtime(env), obj, NumberValue::of_double(v));
  return objc_autorelease(env, obj);
}
// Attaches the number to an instance the app has already allocated. No reference is taken or given
// up, so the app goes on owning what its alloc returned.
GuestAddr dn_init(Environment& env, GuestAddr self, double v) {
  objc_host_object_insert_nsnumber(objc_runtime(env), self, NumberValue::of_double(v));
  return self;
}
// The first word of an instance is its class. This holds for instances alone; the class methods
// here use ns_receiver_class instead.
GuestAddr dn_class_of(Environment& env, GuestAddr self) { return env_memory(env).read_u32(self); }

// A receiver with no number value packs a default DecimalDigits instead of raising.
NsDecimal NSNumber_decimalValue(Environment& env, GuestAddr self, GuestAddr) {
  std::optional<NumberValue> v = ns_number_value_of(env, self);
  return ns_decimal_pack(v ? dn_digits_of(*v) : DecimalDigits{});
}

// The 38-digit decimal passes through a double here, so digits beyond a double's precision do not
// survive a round trip to decimalValue.
GuestAddr NSDecimalNumber_class_decimalNumberWithDecimal(Environment& env, GuestAddr self, GuestAddr, NsDecimal d) {
  return dn_new(env, ns_receiver_class(env, self), dn_double_of(ns_decimal_unpack(d)));
}
GuestAddr NSDecimalNumber_initWithDecimal(Environment& env, GuestAddr self, GuestAddr, NsDecimal d) {
  return dn_init(env, self, dn_double_of(ns_decimal_unpack(d)));
}
GuestAddr NSDecimalNumber_initWithMantissa(Environment& env, GuestAddr self, GuestAddr, uint64_t mantissa,
                                           uint32_t exponent, uint32_t negative) {
  // The flag is a BOOL, so the low byte of the argument word decides and the bits above it are
  // ignored.
  DecimalDigits d = ns_decimal_of_integer((negative & 0xFF) != 0, mantissa);
  // The exponent is a 16-bit signed value in a 32-bit word, and the cast brings its sign back:
  // 0xFFFE becomes -2, so mantissa 1234 gives 12.34. A zero mantissa has no digits and takes
  // exponent 0.
  d.exponent = d.digits.empty() ? 0 : int16_t(exponent);
  return dn_init(env, self, dn_double_of(d));
}
// A text that does not read is NaN, as decimalNumberWithString: has it.
GuestAddr NSDecimalNumber_initWithString(Environment& env, GuestAddr self, GuestAddr, GuestAddr string) {
  FloatPrefix p = libc_parse_float_prefix(ns_string_to_utf8(env, string));
  // When the parser consumes no characters, its value is not a reading of the text, so used is
  // tested before value is taken.
  return dn_init(env, self, p.used ? p.value : std::nan(""));
}
GuestAddr NSDecimalNumber_initWithStringLocale(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr string,
                                               GuestAddr) {
  return NSDecimalNumber_initWithString(env, self, sel, string);
}
// The largest NSDecimal: a mantissa of 128 one bits times 10^127.
constexpr double kMaximumDecimal = 3.402823669209384634633746074317682114555e165;
GuestAddr NSDecimalNumber_class_maximumDecimalNumber(Environment& env, GuestAddr self, GuestAddr) {
  return dn_new(env, ns_receiver_class(env, self), kMaximumDecimal);
}
// The minimum is the most negative number, the maximum with its sign changed, not the smallest
// positive one.
GuestAddr NSDecimalNumber_class_minimumDecimalNumber(Environment& env, GuestAddr self, GuestAddr) {
  return dn_new(env, ns_receiver_class(env, self), -kMaximumDecimal);
}
// Hands back the stored reference without retaining it. It is 0 until the app sets a behaviour,
// and again after the app sets nil.
GuestAddr NSDecimalNumber_class_defaultBehavior(Environment& env, GuestAddr, GuestAddr) {
  return env_state<DecimalNumberDefaults>(env).behavior;
}
void NSDecimalNumber_class_setDefaultBehavior(Environment& env, GuestAddr, GuestAddr, GuestAddr behavior) {
  // The new behaviour is retained before the old one is released, so setting the same object twice
  // cannot free it in between. The field is exchanged before the release, so a dealloc run by that
  // release already sees the new value.
  if (behavior) objc_retain(env, behavior);
  GuestAddr old = std::exchange(env_state<DecimalNumberDefaults>(env).behavior, behavior);
  if (old) objc_release(env, old);
}

// The result in the receiver's class, rounded as the behaviour says (nil: the class's default).
GuestAddr dn_result(Environment& env, GuestAddr self, double v, GuestAddr behavior) {
  if (!behavior) behavior = env_state<DecimalNumberDefaults>(env).behavior;
  // NaN and the infinities have no decimal digits to round, so they skip the behaviour and are
  // stored as they are.
  if (behavior && std::isfinite(v)) {
    uint32_t mode = objc_send_named(env, behavior, "roundingMode");
    // The scale is a 16-bit signed value, so the upper half of the returned word is dropped and
    // the sign extended. Scale 2 keeps two places after the point; 0xFFFE reads as -2 and rounds
    // to hundreds.
    int32_t scale = int16_t(objc_send_named(env, behavior, "scale"));
    // Rounding works on decimal digits and not on the binary value. For 0.1 + 0.2 the digits are
    // 0.30000000000000004, and plain rounding at scale 2 gives 0.3.
    v = dn_double_of(ns_decimal_round(ns_decimal_of_double(v), scale, mode));
  }
  // The class is read from the receiver, so arithmetic on an app's subclass gives instances of
  // that subclass.
  return dn_new(env, dn_class_of(env, self), v);
}
enum class DnOp { Add, Subtract, Multiply, Divide };
// One body serves the four operations. The operator is a template argument, so each selector in
// the table gets its own instantiation.
template <DnOp Op>
GuestAddr NSDecimalNumber_opWithBehavior(Environment& env, GuestAddr self, GuestAddr, GuestAddr other,
                                         GuestAddr behavior) {
  double a = dn_value(env, self), b = dn_value(env, other);
  double r = 0;
  switch (Op) {
    case DnOp::Add: r = a + b; break;
    case DnOp::Subtract: r = a - b; break;
    case DnOp::Multiply: r = a * b; break;
    case DnOp::Divide:
      // Zero of either sign matches, and so does an operand with no number value, which dn_value
      // reads as 0.0. A NaN divisor does not match and gives a NaN quotient.
      if (b == 0.0)
        objc_raise_exception(env, "NSDecimalNumberDivideByZeroException", "NSDecimalNumber divide by zero exception");
      r = a / b;
      break;
  }
  return dn_result(env, self, r, behavior);
}
// Powers of ten move the exponent of the decimal digits, so 1.5 times 10^-1 is exactly 0.15.
GuestAddr NSDecimalNumber_multiplyingByPowerOf10WithBehavior(Environment& env, GuestAddr self, GuestAddr,
                                                             uint32_t power, GuestAddr behavior) {
  DecimalDigits d = ns_decimal_of_double(dn_value(env, self));
  // The power is a 16-bit signed value, hence the cast. For 1.5 the digits are 15 with exponent
  // -1, and power -1 makes the exponent -2. Zero has no digits and keeps its exponent.
  if (!d.digits.empty()) d.exponent += int16_t(power);
  return dn_result(env, self, dn_double_of(d), behavior);
}
// The behaviour argument 0 makes dn_result fall back to the class-wide default.
GuestAddr NSDecimalNumber_multiplyingByPowerOf10(Environment& env, GuestAddr self, GuestAddr sel, uint32_t power) {
  return NSDecimalNumber_multiplyingByPowerOf10WithBehavior(env, self, sel, power, 0);
}
GuestAddr NSDecimalNumber_raisingToPowerWithBehavior(Environment& env, GuestAddr self, GuestAddr, uint32_t power,
                                                     GuestAddr behavior) {
  // Starting r at 1 makes power 0 answer 1 for any base. For power 5, binary 101, r takes the
  // base, the base is squared twice, and r takes base^4, which makes base^5.
  double base = dn_value(env, self), r = 1;
  // Repeated squaring keeps the rounding of whole powers that a double holds exactly.
  for (uint32_t p = power; p; p >>= 1, base *= base)
    if (p & 1) r *= base;
  // The behaviour rounds once, on the finished power, and not after each multiplication.
  return dn_result(env, self, r, behavior);
}
GuestAddr NSDecimalNumber_raisingToPower(Environment& env, GuestAddr self, GuestAddr sel, uint32_t power) {
  return NSDecimalNumber_raisingToPowerWithBehavior(env, self, sel, power, 0);
}
template <DnOp Op>
GuestAddr NSDecimalNumber_op(Environment& env, GuestAddr self, GuestAddr sel, GuestAddr other) {
  return NSDecimalNumber_opWithBehavior<Op>(env, self, sel, other, 0);
}
GuestAddr NSDecimalNumber_roundingAccordingToBehavior(Environment& env, GuestAddr self, GuestAddr, GuestAddr behavior) {
  return dn_result(env, self, dn_value(env, self), behavior);
}

constexpr HostMethod kNumberDecimalMethods[] = {
    {"decimalValue", host_fn<&NSNumber_decimalValue>},
};
constexpr HostMethod kDecimalNumberClassMembers[] = {
    {"decimalNumberWithDecimal:", host_fn<&NSDecimalNumber_class_decimalNumberWithDecimal>},
    {"maximumDecimalNumber", host_fn<&NSDecimalNumber_class_maximumDecimalNumber>},
    {"minimumDecimalNumber", host_fn<&NSDecimalNumber_class_minimumDecimalNumber>},
    {"defaultBehavior", host_fn<&NSDecimalNumber_class_defaultBehavior>},
    {"setDefaultBehavior:", host_fn<&NSDecimalNumber_class_setDefaultBehavior>},
};
constexpr HostMethod kDecimalNumberMembers[] = {
    {"decimalValue", host_fn<&NSNumber_decimalValue>},
    {"initWithDecimal:", host_fn<&NSDecimalNumber_initWithDecimal>},
    {"initWithMantissa:exponent:isNegative:", host_fn<&NSDecimalNumber_initWithMantissa>},
    {"initWithString:", host_fn<&NSDecimalNumber_initWithString>},
    {"initWithString:locale:", host_fn<&NSDecimalNumber_initWithStringLocale>},
    {"decimalNumberByAdding:withBehavior:", host_fn<&NSDecimalNumber_opWithBehavior<DnOp::Add>>},
    {"decimalNumberBySubtracting:withBehavior:", host_fn<&NSDecimalNumber_opWithBehavior<DnOp::Subtract>>},
    {"decimalNumberByMultiplyingBy:withBehavior:", host_fn<&NSDecimalNumber_opWithBehavior<DnOp::Multiply>>},
    {"decimalNumberByDividingBy:withBehavior:", host_fn<&NSDecimalNumber_opWithBehavior<DnOp::Divide>>},
    {"decimalNumberByMultiplyingByPowerOf10:", host_fn<&NSDecimalNumber_multiplyingByPowerOf10>},
    {"decimalNumberByMultiplyingByPowerOf10:withBehavior:",
     host_fn<&NSDecimalNumber_multiplyingByPowerOf10WithBehavior>},
    {"decimalNumberByRaisingToPower:", host_fn<&NSDecimalNumber_raisingToPower>},
    {"decimalNumberByRaisingToPower:withBehavior:", host_fn<&NSDecimalNumber_raisingToPowerWithBehavior>},
    {"decimalNumberByRoundingAccordingToBehavior:", host_fn<&NSDecimalNumber_roundingAccordingToBehavior>},
};
// Each entry gives the class name, then its class methods, then its instance methods. NSNumber
// gains no class methods here.
constexpr HostCategoryDescriptor kDecimalNumberCategories[] = {
    {"NSNumber", {}, kNumberDecimalMethods},
    {"NSDecimalNumber", kDecimalNumberClassMembers, kDecimalNumberMembers},
};

}  // namespace

GuestAddr ns_decimal_number_result(Environment& env, GuestAddr self, double value) {
  return dn_result(env, self, value, 0);
}

std::span<const HostCategoryDescriptor> foundation_decimal_number_categories() { return kDecimalNumberCategories; }

}  // namespace vh
