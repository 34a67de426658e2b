// The NSDecimal functions: arithmetic, comparison, rounding, normalising and the text of the
// decimals the app keeps in its own memory, computed exactly on their digits and rounded to the
// 38 digits a mantissa always holds in the mode the app names. They report the documented
// NSCalculationError: no error 0, loss of precision 1, underflow 2, overflow 3, divide by zero 4.
#include "runtime/foundation/decimal_number.h"

#include "runtime/abi/adapter.h"
#include "runtime/core/env.h"
#include "runtime/foundation/decimal.h"
#include "runtime/foundation/string.h"
#include "runtime/objc/lifecycle.h"
#include "runtime/objc/msgsend.h"
#include "runtime/objc/nsobject.h"
#include "runtime/objc/registry.h"

namespace vh {

namespace {

enum CalculationError : uint32_t { kNoError = 0, kLossOfPrecision = 1, kUnderflow = 2, kOverflow = 3, kDivideByZero = 4 };
constexpr size_t kKeptDigits = 38;

NsDecimal read_decimal(Environment& env, GuestAddr p) {
  NsDecimal d;
  for (int i = 0; i < 5; ++i) d.words[i] = env_memory(env).read_u32(p + 4 * i);
  return d;
}
void write_decimal(Environment& env, GuestAddr p, const NsDecimal& d) {
  for (int i = 0; i < 5; ++i) env_memory(env).write_u32(p + 4 * i, d.words[i]);
}
DecimalDigits digits_at(Environment& env, GuestAddr p) { return ns_decimal_unpack(read_decimal(env, p)); }

// Rounds the digits to what a mantissa holds and stores them; the error says what was lost.
uint32_t store(Environment& env, GuestAddr result, DecimalDigits d, uint32_t mode, bool exact = true,
               bool compact = true) {
  uint32_t error = exact ? kNoError : kLossOfPrecision;
  if (d.nan) {
    write_decimal(env, result, ns_decimal_pack(d));
    return kNoError;
  }
  if (d.digits.size() > kKeptDigits) {
    size_t drop = d.digits.size() - kKeptDigits;
    if (d.digits.find_first_not_of('0', kKeptDigits) != std::string::npos) error = kLossOfPrecision;
    d = ns_decimal_round(d, -(d.exponent + int32_t(drop)), mode);
    if (d.digits.size() > kKeptDigits) d = ns_decimal_round(d, -(d.exponent + 1), mode);
  }
  NsDecimal packed = ns_decimal_pack(d, compact);
  DecimalDigits back = ns_decimal_unpack(packed);
  if (back.nan) error = kOverflow;
  else if (back.digits.empty() && !d.digits.empty()) error = kUnderflow;
  write_decimal(env, result, packed);
  return error;
}

uint32_t _NSDecimalAdd(Environment& env, GuestAddr result, GuestAddr l, GuestAddr r, uint32_t mode) {
  return store(env, result, ns_decimal_add(digits_at(env, l), digits_at(env, r)), mode);
}
uint32_t _NSDecimalSubtract(Environment& env, GuestAddr result, GuestAddr l, GuestAddr r, uint32_t mode) {
  DecimalDigits b = digits_at(env, r);
  if (!b.digits.empty()) b.negative = !b.negative;
  return store(env, result, ns_decimal_add(digits_at(env, l), b), mode);
}
uint32_t _NSDecimalMultiply(Environment& env, GuestAddr result, GuestAddr l, GuestAddr r, uint32_t mode) {
  return store(env, result, ns_decimal_multiply(digits_at(env, l), digits_at(env, r)), mode);
}
uint32_t _NSDecimalDivide(Environment& env, GuestAddr result, GuestAddr l, GuestAddr r, uint32_t mode) {
  DecimalDigits a = digits_at(env, l), b = digits_at(env, r);
  bool exact = true;
  DecimalDigits q = ns_decimal_divide(a, b, exact);
  if (!b.nan && b.digits.empty()) {
    write_decimal(env, result, ns_decimal_pack(q));
    return kDivideByZero;
  }
  return store(env, result, q, mode, exact);
}
// Powers by repeated squaring, each product rounded as it is kept.
uint32_t _NSDecimalPower(Environment& env, GuestAddr result, GuestAddr number, uint32_t power, uint32_t mode) {
  DecimalDigits base = digits_at(env, number), acc = ns_decimal_of_integer(false, 1);
  uint32_t error = kNoError;
  auto keep = [&](DecimalDigits d) {
    uint32_t e = store(env, result, d, mode);
    if (e > error) error = e;
    return ns_decimal_unpack(read_decimal(env, result));
  };
  for (; power; power >>= 1) {
    if (power & 1) acc = keep(ns_decimal_multiply(acc, base));
    if (error >= kUnderflow || acc.nan) break;
    if (power > 1) base = keep(ns_decimal_multiply(base, base));
  }
  uint32_t e = store(env, result, acc, mode);
  return e > error ? e : error;
}
uint32_t _NSDecimalMultiplyByPowerOf10(Environment& env, GuestAddr result, GuestAddr number, int32_t power,
                                       uint32_t mode) {
  DecimalDigits d = digits_at(env, number);
  if (!d.digits.empty()) d.exponent += int16_t(power);
  return store(env, result, d, mode);
}
int32_t _NSDecimalCompare(Environment& env, GuestAddr l, GuestAddr r) {
  return ns_decimal_compare(digits_at(env, l), digits_at(env, r));
}
void _NSDecimalCopy(Environment& env, GuestAddr dest, GuestAddr source) {
  write_decimal(env, dest, read_decimal(env, source));
}
void _NSDecimalCompact(Environment& env, GuestAddr number) {
  write_decimal(env, number, ns_decimal_pack(digits_at(env, number)));
}
void _NSDecimalRound(Environment& env, GuestAddr result, GuestAddr number, int32_t scale, uint32_t mode) {
  write_decimal(env, result, ns_decimal_pack(ns_decimal_round(digits_at(env, number), scale, mode)));
}
// Both numbers brought to one exponent, the smaller, as far as the mantissas hold the zeros;
// beyond that the number with more places is rounded to the other's.
uint32_t _NSDecimalNormalize(Environment& env, GuestAddr n1, GuestAddr n2, uint32_t mode) {
  DecimalDigits a = digits_at(env, n1), b = digits_at(env, n2);
  if (a.nan || b.nan || a.digits.empty() || b.digits.empty()) return kNoError;
  DecimalDigits& high = a.exponent >= b.exponent ? a : b;
  DecimalDigits& low = a.exponent >= b.exponent ? b : a;
  int64_t room = int64_t(kKeptDigits) - int64_t(high.digits.size());
  int64_t wanted = int64_t(high.exponent) - low.exponent;
  uint32_t error = kNoError;
  int64_t shift = std::min(room, wanted);
  high.digits.append(size_t(shift), '0');
  high.exponent -= int32_t(shift);
  if (shift < wanted) {
    DecimalDigits rounded = ns_decimal_round(low, -high.exponent, mode);
    if (ns_decimal_compare(rounded, low) != 0) error = kLossOfPrecision;
    low = rounded;
    // Rounding can leave the rounded number at a larger exponent; give it the zeros back.
    if (!low.digits.empty() && low.exponent > high.exponent) {
      low.digits.append(size_t(low.exponent - high.exponent), '0');
      low.exponent = high.exponent;
    }
  }
  store(env, n1, a, mode, true, false);
  store(env, n2, b, mode, true, false);
  return error;
}
// The number in plain digits; the decimal separator is the locale's (an NSLocale or a dictionary
// answering NSLocaleDecimalSeparator), "." without one.
GuestAddr _NSDecimalString(Environment& env, GuestAddr number, GuestAddr locale) {
  std::string point = ".";
  if (locale && objc_responds_to_selector_named(env, locale, "objectForKey:")) {
    GuestAddr key = ns_string_intern(env, "locale:decimalSeparator");
    if (GuestAddr sep = objc_send_named(env, locale, "objectForKey:", {key}); sep && objc_is_kind_of_class_named(env, sep, "NSString"))
      point = ns_string_to_utf8(env, sep);
  }
  return objc_autorelease(env, ns_string_from_utf8(env, ns_decimal_plain_text(digits_at(env, number), point)));
}

constexpr HostFunctionEntry kDecimalFunctions[] = {
    {"_NSDecimalAdd", host_fn<&_NSDecimalAdd>},
    {"_NSDecimalSubtract", host_fn<&_NSDecimalSubtract>},
    {"_NSDecimalMultiply", host_fn<&_NSDecimalMultiply>},
    {"_NSDecimalDivide", host_fn<&_NSDecimalDivide>},
    {"_NSDecimalPower", host_fn<&_NSDecimalPower>},
    {"_NSDecimalMultiplyByPowerOf10", host_fn<&_NSDecimalMultiplyByPowerOf10>},
    {"_NSDecimalCompare", host_fn<&_NSDecimalCompare>},
    {"_NSDecimalCopy", host_fn<&_NSDecimalCopy>},
    {"_NSDecimalCompact", host_fn<&_NSDecimalCompact>},
    {"_NSDecimalRound", host_fn<&_NSDecimalRound>},
    {"_NSDecimalNormalize", host_fn<&_NSDecimalNormalize>},
    {"_NSDecimalString", host_fn<&_NSDecimalString>},
};

}  // namespace

std::span<const HostFunctionEntry> foundation_decimal_functions() { return kDecimalFunctions; }

}  // namespace vh
