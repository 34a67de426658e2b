/*
 * Supplies guest programs with the C math library and the compiler's arithmetic helper routines,
 * computed by host code. Each routine takes the environment first, and those that return a second
 * result write it to guest memory at an address the caller passes. The entry tables at the end
 * bind guest symbol names to these routines through host_fn, and the two accessors expose the
 * tables. Plain forwards are generated by macros in matching pairs, one set defining host_
 * functions and the other naming them in the table. The only state kept between calls is the
 * address of the signgam word in the libc state; the rounding mode is read from the guest's
 * floating-point environment.
 */
#include "runtime/libc/math.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "cpu/cpu.h"
#include "runtime/abi/adapter.h"
#include "runtime/alloc/static_data.h"
#include "runtime/libc/fenv.h"
#include "runtime/libc/libc_env.h"
#include "runtime/libc/state.h"

namespace vh {

// Converts by truncating toward zero, so callers that want another rounding apply it first. The
// range tests must come before the cast, because casting an out-of-range double to int32_t is
// undefined in C++. NaN needs its own test, since it fails both comparisons and would reach the
// cast. For example, 1e10 gives INT32_MAX and -7.9 gives -7.
int32_t libc_saturate_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

namespace {

// Host functions of the same name and precision.
template <auto F>
double forward1(Environment&, double x) { return F(x); }
// The host function is a template argument, so every instantiation is a separate function whose
// address can go into the constant table. The environment parameter is there for the common
// signature and is not used.
template <auto F>
double forward2(Environment&, double x, double y) { return F(x, y); }
template <auto F>
float forward1f(Environment&, float x) { return F(x); }
template <auto F>
float forward2f(Environment&, float x, float y) { return F(x, y); }

// Fixed overloads of the host's math functions, so their addresses can be taken.
#define VH_MATH_PAIR(name)                                   \
  double host_##name(double x) { return std::name(x); }      \
  float host_##name##f(float x) { return std::name(x); }
// The argument type selects the std overload: the f form calls the float version and is not a
// double result narrowed afterwards.
#define VH_MATH_PAIR2(name)                                            \
  double host_##name(double x, double y) { return std::name(x, y); }   \
  float host_##name##f(float x, float y) { return std::name(x, y); }
// Each line defines host_name and host_namef. The table macros further down paste the same names
// together, so a function listed there needs its pair here or a handwritten one, as tgamma has.
VH_MATH_PAIR(sin)
VH_MATH_PAIR(cos)
VH_MATH_PAIR(tan)
VH_MATH_PAIR(asin)
VH_MATH_PAIR(acos)
VH_MATH_PAIR(atan)
VH_MATH_PAIR(sinh)
VH_MATH_PAIR(cosh)
VH_MATH_PAIR(tanh)
VH_MATH_PAIR(exp)
VH_MATH_PAIR(exp2)
VH_MATH_PAIR(log)
VH_MATH_PAIR(log2)
VH_MATH_PAIR(log10)
VH_MATH_PAIR(ceil)
VH_MATH_PAIR(floor)
VH_MATH_PAIR(trunc)
VH_MATH_PAIR(round)
VH_MATH_PAIR(sqrt)
VH_MATH_PAIR2(atan2)
VH_MATH_PAIR2(pow)
VH_MATH_PAIR2(fmod)
VH_MATH_PAIR2(hypot)
VH_MATH_PAIR(asinh)
VH_MATH_PAIR(acosh)
VH_MATH_PAIR(atanh)
VH_MATH_PAIR(expm1)
VH_MATH_PAIR(log1p)
VH_MATH_PAIR(logb)
VH_MATH_PAIR(erf)
VH_MATH_PAIR(erfc)
// The host's float gamma is off in its last places where the double one is exact (tgammaf(4)):
// the float form rounds the double result.
double host_tgamma(double x) { return std::tgamma(x); }
float host_tgammaf(float x) { return float(std::tgamma(double(x))); }
VH_MATH_PAIR(cbrt)
VH_MATH_PAIR2(copysign)
VH_MATH_PAIR2(fdim)
VH_MATH_PAIR2(nextafter)
VH_MATH_PAIR2(remainder)
#undef VH_MATH_PAIR
#undef VH_MATH_PAIR2

// Bit operations and the computed functions.
double libc_fabs(Environment&, double x) {
  // Clears bit 63, the sign, and leaves the rest alone: -0.0 becomes +0.0 and a NaN keeps its
  // payload.
  return std::bit_cast<double>(std::bit_cast<uint64_t>(x) & ~(uint64_t(1) << 63));
}
float libc_fabsf(Environment&, float x) { return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu); }

// A NaN operand loses to a number: if y is NaN the first test picks x, and if x is NaN the
// comparison x > y is false, which picks y. The result is NaN only when both are. Equal operands
// give y.
template <class T>
T libc_fmax(Environment&, T x, T y) { return (std::isnan(y) || x > y) ? x : y; }
// Same NaN handling as libc_fmax, with the comparison turned round.
template <class T>
T libc_fmin(Environment&, T x, T y) { return (std::isnan(y) || x < y) ? x : y; }

double libc_exp10(Environment&, double x) { return std::pow(10.0, x); }

// Splits toward zero, so -3.75 stores -3.0 and returns -0.75. An infinity is its own whole part,
// and subtracting it from itself would give NaN, hence the separate zero that carries the sign of
// x.
double libc_modf(Environment& env, double x, GuestPtr<double> whole) {
  double t = std::trunc(x);
  env_memory(env).write(whole, t);
  return std::isinf(x) ? std::copysign(0.0, x) : x - t;
}

float libc_modff(Environment& env, float x, GuestPtr<float> whole) {
  float t = std::trunc(x);
  // A null address skips the store, and the fraction is still returned.
  if (whole.addr != 0) env_memory(env).write(whole, t);
  return std::isinf(x) ? std::copysign(0.0f, x) : x - t;
}

// The host's frexp for finite non-zero values: its mantissa is always in [0.5, 1), also where
// 2^e itself is not representable.
double libc_frexp(Environment& env, double x, GuestPtr<int32_t> exponent) {
  // Zero, infinities and NaN bypass the host call and come back unchanged with exponent 0, because
  // the host's exponent for the non-finite ones is unspecified. An ordinary value such as 8.0
  // gives 0.5 and exponent 4, since 0.5 * 2^4 is 8.
  int e = 0;
  double m = (x == 0 || !std::isfinite(x)) ? x : std::frexp(x, &e);
  env_memory(env).write(exponent, int32_t(e));
  return m;
}

// The host's ldexp: exact wherever the result is representable, even when 2^n is not.
double libc_ldexp(Environment&, double x, int32_t n) { return std::ldexp(x, n); }
float libc_ldexpf(Environment&, float x, int32_t n) { return std::ldexp(x, n); }

// std::round takes halves away from zero whatever the rounding mode is: 2.5 gives 3 and -2.5 gives
// -3. The value is already whole when it reaches the saturating conversion, so the truncation
// there drops nothing.
int32_t libc_lround(Environment&, double x) { return libc_saturate_i32(std::round(x)); }
int32_t libc_lroundf(Environment&, float x) { return libc_saturate_i32(std::round(x)); }
// rint and nearbyint round by the guest's current rounding mode (fesetround), as do the lrint
// forms before they convert; a float rounded as a double is the same integral value.
template <class T>
T libc_rint(Environment& env, T x) { return T(libc_round_by(libc_guest_rounding(env), double(x))); }
// Rounding in the guest's mode must precede the conversion, which by itself would always truncate.
int32_t libc_lrint(Environment& env, double x) { return libc_saturate_i32(libc_rint(env, x)); }
int32_t libc_lrintf(Environment& env, float x) { return libc_saturate_i32(libc_rint(env, x)); }

// The product and sum are rounded once, in the precision of T; writing x * y + z could round
// twice.
template <class T>
T libc_fma(Environment&, T x, T y, T z) { return std::fma(x, y, z); }
// Zero, infinity and NaN give whatever special integers the host's ilogb defines for them.
template <class T>
int32_t libc_ilogb(Environment&, T x) { return std::ilogb(x); }
// Serves the scalbln names as well, whose count is also taken as a 32-bit integer.
template <class T>
T libc_scalbn(Environment&, T x, int32_t n) { return std::scalbn(x, n); }

// A truncating conversion that saturates; NaN gives 0. The 64-bit roundings go through it, as
// the 32-bit ones saturate.
int64_t fix_signed(double v) {
  if (std::isnan(v)) return 0;
  // The limits are 2^63 and -2^63, which a double holds exactly. INT64_MAX itself is not
  // representable and would round up to 2^63, so the test is written against that power with >=.
  // The largest double below it, 2^63 - 1024, still converts exactly.
  if (v >= 9223372036854775808.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return int64_t(v);
}
// Halves go away from zero, as in libc_lround, and results beyond 64 bits saturate.
template <class T>
int64_t libc_llround(Environment&, T x) { return fix_signed(std::round(x)); }
// Widening a float to double first is exact, so both instantiations round the same value the guest
// passed.
template <class T>
int64_t libc_llrint(Environment& env, T x) { return fix_signed(libc_rint(env, double(x))); }

// Float counterpart of libc_frexp, with the same treatment of zero and non-finite input.
float libc_frexpf(Environment& env, float x, GuestPtr<int32_t> exponent) {
  int e = 0;
  float m = (x == 0 || !std::isfinite(x)) ? x : std::frexp(x, &e);
  env_memory(env).write(exponent, int32_t(e));
  return m;
}

// remquo's quotient: its sign and at least its low three bits, as the C standard asks.
template <class T>
T libc_remquo(Environment& env, T x, T y, GuestPtr<int32_t> quotient) {
  // The remainder is taken against the nearest whole quotient, ties going to the even one, so it
  // can be negative for positive operands. With x = 7 and y = 2 the quotient 3.5 becomes 4, the
  // remainder is 7 - 8 = -1, and the low three bits of q hold 4.
  int q = 0;
  T r = std::remquo(x, y, &q);
  env_memory(env).write(quotient, int32_t(q));
  return r;
}

// A quiet NaN; the text, a number, becomes its payload as strtod reads "NAN(text)".
double libc_nan(Environment& env, GuestAddr tag) {
  // The guest text is copied into a host string to give std::nan a terminated pointer. That
  // temporary lives until the end of the full expression, so it is still valid during the call;
  // storing the pointer in a variable first would leave it dangling. A zero tag is not read from
  // guest memory.
  return std::nan(tag ? std::string(env_memory(env).cstr_bytes(tag)).c_str() : "");
}
float libc_nanf(Environment& env, GuestAddr tag) {
  return std::nanf(tag ? std::string(env_memory(env).cstr_bytes(tag)).c_str() : "");
}

// lgamma's sign goes to the process's signgam word, lgamma_r's to the caller's.
GuestAddr signgam_word(Environment& env) {
  // Allocates the four-byte word on first use and remembers its address. Both lgamma and the
  // _signgam data symbol come through here, so they agree on one address whichever asks first.
  LibcState& st = env_libc(env);
  if (!st.signgam) st.signgam = mem_static_alloc(env, 4);
  return st.signgam;
}
template <class T>
T libc_lgamma_r(Environment& env, T x, GuestPtr<int32_t> sign) {
  // The host's reentrant form reports the sign through a local, so the host's own signgam plays no
  // part. The float version computes in double and narrows the result. For x = -0.5 gamma is about
  // -3.545, so the sign stored is -1 and the result is the logarithm of 3.545, about 1.266.
  int s = 1;
  T r = T(::lgamma_r(double(x), &s));
  env_memory(env).write(sign, int32_t(s));
  return r;
}
template <class T>
T libc_lgamma(Environment& env, T x) {
  // Passes the address of the shared word as the sign pointer, so each call overwrites the sign
  // left by the one before.
  return libc_lgamma_r<T>(env, x, GuestPtr<int32_t>{signgam_word(env)});
}

// The pair is returned through memory at the address in the first argument: sine at offset 0,
// cosine at offset 8. Guest code reads the fields by these offsets, so the order is fixed.
void libc_sincos_stret(Environment& env, GuestAddr result, double x) {
  env_memory(env).write_f64(result, std::sin(x));
  env_memory(env).write_f64(result + 8, std::cos(x));
}
// Same layout with four-byte floats, which puts the cosine at offset 4.
void libc_sincosf_stret(Environment& env, GuestAddr result, float x) {
  env_memory(env).write_f32(result, std::sin(x));
  env_memory(env).write_f32(result + 4, std::cos(x));
}

int32_t libc_isnand(Environment&, double x) { return std::isnan(x) ? 1 : 0; }
int32_t libc_isfinited(Environment&, double x) {
  // An exponent field of all ones marks infinities and NaNs; every other pattern is finite.
  return ((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF) != 0x7FF ? 1 : 0;
}
int32_t libc_fpclassify(Environment&, double x) {
  uint64_t bits = std::bit_cast<uint64_t>(x);
  // The sign bit is in neither field, so -0.0 classifies like +0.0. An all-ones exponent means NaN
  // or infinity depending on the fraction, and a zero exponent means subnormal or zero. For
  // example, 1.0 has exponent 0x3FF and gives 4, while the bit pattern 1 has exponent 0 with a
  // non-zero fraction and gives 5.
  uint64_t exponent = (bits >> 52) & 0x7FF, fraction = bits & ((uint64_t(1) << 52) - 1);
  if (exponent == 0x7FF) return fraction ? 1 : 2;
  if (exponent != 0) return 4;
  return fraction ? 5 : 3;
}

// The classification helpers the math header's macros call, for float and for double (long
// double is double here): FP_NAN 1, FP_INFINITE 2, FP_ZERO 3, FP_NORMAL 4, FP_SUBNORMAL 5.
template <class T>
int32_t libc_classify(Environment&, T x) {
  // Maps by name and not by value, because the host's FP_ constants need not have the numbers the
  // guest expects.
  switch (std::fpclassify(x)) {
    case FP_NAN: return 1;
    case FP_INFINITE: return 2;
    case FP_ZERO: return 3;
    case FP_SUBNORMAL: return 5;
    default: return 4;
  }
}
template <class T>
int32_t libc_is_finite(Environment&, T x) { return std::isfinite(x) ? 1 : 0; }
template <class T>
int32_t libc_is_inf(Environment&, T x) { return std::isinf(x) ? 1 : 0; }
template <class T>
int32_t libc_is_nan(Environment&, T x) { return std::isnan(x) ? 1 : 0; }
template <class T>
int32_t libc_is_normal(Environment&, T x) { return std::isnormal(x) ? 1 : 0; }
// Tests the sign bit, so -0.0 gives 1 although it does not compare less than zero.
template <class T>
int32_t libc_sign_bit(Environment&, T x) { return std::signbit(x) ? 1 : 0; }
double libc_inf(Environment&) { return HUGE_VAL; }
double libc_quiet_nan(Environment&) { return std::numeric_limits<double>::quiet_NaN(); }

// The BSD names: scalb takes its power as a double (NaN unless whole), significand scales into
// [1, 2), gamma is lgamma.
double libc_scalb(Environment&, double x, double power) {
  // NaN is handled first, and the addition passes it on to the result.
  if (std::isnan(x) || std::isnan(power)) return x + power;
  // An infinite power cannot reach the integer cast below. Scaling by it becomes a multiplication
  // by infinity or a division by it, which yields NaN for 0 scaled up and for infinity scaled
  // down.
  if (std::isinf(power)) return power > 0 ? x * power : x / -power;
  if (std::rint(power) != power) return std::numeric_limits<double>::quiet_NaN();
  // The clamp keeps the cast to int in range without changing a result: doubles span roughly
  // 2^-1074 to 2^1024, so a shift of 65000 already overflows or underflows any finite non-zero
  // value.
  return std::scalbn(x, power > 65000 ? 65000 : power < -65000 ? -65000 : int(power));
}
// For 12.0 ilogb is 3, and 12 * 2^-3 gives 1.5. The exponent becomes a double before it is
// negated, because ilogb may return INT_MIN for some inputs and negating that as an int would
// overflow. Zero and infinity come back unchanged, since scaling does not alter them.
double libc_significand(Environment& env, double x) { return libc_scalb(env, x, -double(std::ilogb(x))); }
double libc_nexttoward(Environment&, double x, double y) { return std::nexttoward(x, static_cast<long double>(y)); }
// The target stays wider than float on purpose. Stepping from 1.0f toward 1.0 + 1e-12 must move to
// the next float up, but a target narrowed to float would equal 1.0f and give no step.
float libc_nexttowardf(Environment&, float x, double y) { return std::nexttoward(x, static_cast<long double>(y)); }

// Bessel functions of the first and second kind.
double libc_j0(Environment&, double x) { return ::j0(x); }
double libc_j1(Environment&, double x) { return ::j1(x); }
double libc_jn(Environment&, int32_t n, double x) { return ::jn(n, x); }
double libc_y0(Environment&, double x) { return ::y0(x); }
double libc_y1(Environment&, double x) { return ::y1(x); }
double libc_yn(Environment&, int32_t n, double x) { return ::yn(n, x); }

// 64-bit integer routines: a zero divisor gives 0, INT64_MIN / -1 gives INT64_MIN.
int64_t libc_divdi3(Environment&, int64_t a, int64_t b) {
  if (b == 0) return 0;
  // INT64_MIN / -1 does not fit in int64_t and is undefined as a signed division, so division by
  // -1 is done as an unsigned negation, which wraps. INT64_MIN maps to itself and 5 maps to -5.
  if (b == -1) return int64_t(0 - uint64_t(a));
  return a / b;
}
// Every remainder by -1 is 0, and answering directly avoids the undefined INT64_MIN % -1.
int64_t libc_moddi3(Environment&, int64_t a, int64_t b) { return (b == 0 || b == -1) ? 0 : a % b; }
uint64_t libc_udivdi3(Environment&, uint64_t a, uint64_t b) { return b == 0 ? 0 : a / b; }
uint64_t libc_umoddi3(Environment&, uint64_t a, uint64_t b) { return b == 0 ? 0 : a % b; }

int32_t libc_divmodsi4(Environment& env, int32_t a, int32_t b, GuestPtr<int32_t> remainder) {
  // Here a zero divisor is reported as a guest crash, unlike in the 64-bit routines, which answer
  // 0.
  if (b == 0) env_guest_crash(env, "___divmodsi4: integer division by zero");
  // Quotients truncate toward zero and the remainder takes the sign of the dividend: -7 by 2 gives
  // -3 and -1. A divisor of -1 is kept away from the host's division for INT32_MIN, as in
  // libc_divdi3.
  int32_t q = b == -1 ? int32_t(0u - uint32_t(a)) : a / b;
  int32_t r = b == -1 ? 0 : a % b;
  env_memory(env).write(remainder, r);
  return q;
}
// Unsigned operands have no overflowing quotient, so zero is the single special divisor.
uint32_t libc_udivmodsi4(Environment& env, uint32_t a, uint32_t b, GuestPtr<uint32_t> remainder) {
  if (b == 0) env_guest_crash(env, "___udivmodsi4: integer division by zero");
  env_memory(env).write(remainder, a % b);
  return a / b;
}

// Returns 0, 1 or 2 for less, equal or greater, so callers compare the result with 1, not with 0.
// The type decides the order: -1 against 1 gives 0 as signed, and the same bits as unsigned give
// 2.
template <class T>
int32_t compare3(Environment&, T a, T b) { return a < b ? 0 : a == b ? 1 : 2; }

// The rest of the compiler's 64-bit and bit routines. Shift counts are taken modulo 64 (the
// compiler only asks for 0 to 63); a zero divisor gives quotient and remainder 0, as above.
int64_t libc_muldi3(Environment&, int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
// The shift is done on the unsigned value so that bits leaving the top are simply dropped. The
// mask keeps the host shift defined: a count of 64 becomes 0 and returns a unchanged.
int64_t libc_ashldi3(Environment&, int64_t a, int32_t n) { return int64_t(uint64_t(a) << (n & 63)); }
// The signed operand makes this copy the sign bit in: -8 shifted by 1 is -4. libc_lshrdi3 takes an
// unsigned operand and fills with zeros.
int64_t libc_ashrdi3(Environment&, int64_t a, int32_t n) { return a >> (n & 63); }
uint64_t libc_lshrdi3(Environment&, uint64_t a, int32_t n) { return a >> (n & 63); }
int64_t libc_negdi2(Environment&, int64_t a) { return int64_t(0 - uint64_t(a)); }
uint64_t libc_udivmoddi4(Environment& env, uint64_t a, uint64_t b, GuestAddr remainder) {
  // The caller may pass a null address when it wants just the quotient.
  if (remainder != 0) env_memory(env).write_u64(remainder, b == 0 ? 0 : a % b);
  return b == 0 ? 0 : a / b;
}
// A zero word counts 32 leading and trailing zeros.
int32_t libc_clzsi2(Environment&, uint32_t a) { return std::countl_zero(a); }
int32_t libc_ctzsi2(Environment&, uint32_t a) { return std::countr_zero(a); }
int32_t libc_popcountsi2(Environment&, uint32_t a) { return std::popcount(a); }

// The compiler's atomic word operations. Guest threads take turns on the one emulator thread and
// a host function is never interrupted by another guest thread, so a plain read and write is
// atomic; the full barrier has nothing to order.
uint32_t libc_sync_fetch_and_add_4(Environment& env, GuestAddr p, uint32_t v) {
  // Returns the value from before the addition; the sum wraps modulo 2^32.
  uint32_t old = env_memory(env).read_u32(p);
  env_memory(env).write_u32(p, old + v);
  return old;
}
uint32_t libc_sync_val_compare_and_swap_4(Environment& env, GuestAddr p, uint32_t expected, uint32_t desired) {
  // The old value is returned whether or not the store happened. The caller learns the outcome by
  // comparing it with expected, so it must not be replaced by a success flag.
  uint32_t old = env_memory(env).read_u32(p);
  if (old == expected) env_memory(env).write_u32(p, desired);
  return old;
}
void libc_sync_synchronize(Environment&) {}

// Truncating conversions that saturate; NaN gives 0.
uint64_t fix_unsigned(double v) {
  // Values between -1 and 0 pass this test on purpose: they truncate to 0, which the cast handles,
  // so -0.5 gives 0. From -1 downward the cast would be undefined.
  if (std::isnan(v) || v <= -1.0) return 0;
  // The limit is 2^64, exact as a double, whereas UINT64_MAX is not representable.
  if (v >= 18446744073709551616.0) return UINT64_MAX;
  return uint64_t(v);
}
int64_t libc_fixdfdi(Environment&, double v) { return fix_signed(v); }
// Widening the float to double is exact, so one saturating routine serves both widths.
int64_t libc_fixsfdi(Environment&, float v) { return fix_signed(v); }
uint64_t libc_fixunsdfdi(Environment&, double v) { return fix_unsigned(v); }
uint64_t libc_fixunssfdi(Environment&, float v) { return fix_unsigned(v); }
double libc_floatdidf(Environment&, int64_t v) { return double(v); }
// Converts straight to float so that rounding happens once. Going through double could round
// twice: in round-to-nearest, 2^60 + 2^36 + 1 gives 2^60 + 2^37 directly, but double drops the 1
// and the remaining tie then falls to 2^60.
float libc_floatdisf(Environment&, int64_t v) { return float(v); }
double libc_floatundidf(Environment&, uint64_t v) { return double(v); }
float libc_floatundisf(Environment&, uint64_t v) { return float(v); }

// Every entry is a leaf: none calls guest code or waits.
#define VH_FWD(name)                                                   \
  {"_" #name, host_fn<&forward1<&host_##name>>, HostCallKind::leaf}, \
      {"_" #name "f", host_fn<&forward1f<&host_##name##f>>, HostCallKind::leaf}
// Makes two entries from one name: pow yields "_pow" bound to host_pow and "_powf" bound to
// host_powf. The leading underscore is part of the guest's symbol names.
#define VH_FWD2(name)                                                  \
  {"_" #name, host_fn<&forward2<&host_##name>>, HostCallKind::leaf}, \
      {"_" #name "f", host_fn<&forward2f<&host_##name##f>>, HostCallKind::leaf}

// Makes one entry that binds the l name to the double function, so sin yields "_sinl" running
// host_sin.
#define VH_LONG(name) {"_" #name "l", host_fn<&forward1<&host_##name>>, HostCallKind::leaf}
#define VH_LONG2(name) {"_" #name "l", host_fn<&forward2<&host_##name>>, HostCallKind::leaf}

// Several names can share one routine: the nearbyint names run libc_rint, "_drem" runs the
// remainder forward and "_gamma" runs libc_lgamma. A change to such a routine therefore reaches
// all its names. The signature of the bound function sets which argument types the guest call is
// read as, so it has to match the guest's prototype.
constexpr HostFunctionEntry kMath[] = {
    VH_FWD(sin), VH_FWD(cos), VH_FWD(tan), VH_FWD(asin), VH_FWD(acos), VH_FWD(atan),
    VH_FWD(sinh), VH_FWD(cosh), VH_FWD(tanh),
    VH_FWD(exp), VH_FWD(exp2), VH_FWD(log), VH_FWD(log2), VH_FWD(log10),
    VH_FWD(ceil), VH_FWD(floor), VH_FWD(trunc), VH_FWD(round),
    VH_FWD(sqrt),
    VH_FWD2(atan2), VH_FWD2(pow), VH_FWD2(fmod), VH_FWD2(hypot),
    VH_FWD(asinh), VH_FWD(acosh), VH_FWD(atanh), VH_FWD(expm1), VH_FWD(log1p), VH_FWD(logb),
    VH_FWD(erf), VH_FWD(erfc), VH_FWD(tgamma), VH_FWD(cbrt),
    VH_FWD2(copysign), VH_FWD2(fdim), VH_FWD2(nextafter), VH_FWD2(remainder),
    {"_rint", host_fn<&libc_rint<double>>, HostCallKind::leaf},
    {"_rintf", host_fn<&libc_rint<float>>, HostCallKind::leaf},
    {"_rintl", host_fn<&libc_rint<double>>, HostCallKind::leaf},
    {"_nearbyint", host_fn<&libc_rint<double>>, HostCallKind::leaf},
    {"_nearbyintf", host_fn<&libc_rint<float>>, HostCallKind::leaf},
    {"_nearbyintl", host_fn<&libc_rint<double>>, HostCallKind::leaf},
    {"_fma", host_fn<&libc_fma<double>>, HostCallKind::leaf},
    {"_fmaf", host_fn<&libc_fma<float>>, HostCallKind::leaf},
    {"_ilogb", host_fn<&libc_ilogb<double>>, HostCallKind::leaf},
    {"_ilogbf", host_fn<&libc_ilogb<float>>, HostCallKind::leaf},
    {"_scalbn", host_fn<&libc_scalbn<double>>, HostCallKind::leaf},
    {"_scalbnf", host_fn<&libc_scalbn<float>>, HostCallKind::leaf},
    {"_scalbln", host_fn<&libc_scalbn<double>>, HostCallKind::leaf},
    {"_scalblnf", host_fn<&libc_scalbn<float>>, HostCallKind::leaf},
    {"_llround", host_fn<&libc_llround<double>>, HostCallKind::leaf},
    {"_llroundf", host_fn<&libc_llround<float>>, HostCallKind::leaf},
    {"_llrint", host_fn<&libc_llrint<double>>, HostCallKind::leaf},
    {"_llrintf", host_fn<&libc_llrint<float>>, HostCallKind::leaf},
    {"_frexpf", host_fn<&libc_frexpf>, HostCallKind::leaf},
    {"_remquo", host_fn<&libc_remquo<double>>, HostCallKind::leaf},
    {"_remquof", host_fn<&libc_remquo<float>>, HostCallKind::leaf},
    {"_nan", host_fn<&libc_nan>, HostCallKind::leaf},
    {"_nanf", host_fn<&libc_nanf>, HostCallKind::leaf},
    {"_lgamma", host_fn<&libc_lgamma<double>>, HostCallKind::leaf},
    {"_lgammaf", host_fn<&libc_lgamma<float>>, HostCallKind::leaf},
    {"_lgamma_r", host_fn<&libc_lgamma_r<double>>, HostCallKind::leaf},
    {"_lgammaf_r", host_fn<&libc_lgamma_r<float>>, HostCallKind::leaf},
    {"_fabs", host_fn<&libc_fabs>, HostCallKind::leaf},
    {"_fabsf", host_fn<&libc_fabsf>, HostCallKind::leaf},
    {"_fmax", host_fn<&libc_fmax<double>>, HostCallKind::leaf},
    {"_fmaxf", host_fn<&libc_fmax<float>>, HostCallKind::leaf},
    {"_fmin", host_fn<&libc_fmin<double>>, HostCallKind::leaf},
    {"_fminf", host_fn<&libc_fmin<float>>, HostCallKind::leaf},
    {"___exp10", host_fn<&libc_exp10>, HostCallKind::leaf},
    {"_modf", host_fn<&libc_modf>, HostCallKind::leaf},
    {"_modff", host_fn<&libc_modff>, HostCallKind::leaf},
    {"_frexp", host_fn<&libc_frexp>, HostCallKind::leaf},
    {"_ldexp", host_fn<&libc_ldexp>, HostCallKind::leaf},
    {"_ldexpf", host_fn<&libc_ldexpf>, HostCallKind::leaf},
    {"_lround", host_fn<&libc_lround>, HostCallKind::leaf},
    {"_lroundf", host_fn<&libc_lroundf>, HostCallKind::leaf},
    {"_lrint", host_fn<&libc_lrint>, HostCallKind::leaf},
    {"_lrintf", host_fn<&libc_lrintf>, HostCallKind::leaf},
    {"___sincos_stret", host_fn<&libc_sincos_stret>, HostCallKind::leaf},
    {"___sincosf_stret", host_fn<&libc_sincosf_stret>, HostCallKind::leaf},
    {"___isnand", host_fn<&libc_isnand>, HostCallKind::leaf},
    {"___isfinited", host_fn<&libc_isfinited>, HostCallKind::leaf},
    {"___fpclassify", host_fn<&libc_fpclassify>, HostCallKind::leaf},
    {"___fpclassifyd", host_fn<&libc_classify<double>>, HostCallKind::leaf},
    {"___fpclassifyf", host_fn<&libc_classify<float>>, HostCallKind::leaf},
    {"___isfinite", host_fn<&libc_is_finite<double>>, HostCallKind::leaf},
    {"___isfinitef", host_fn<&libc_is_finite<float>>, HostCallKind::leaf},
    {"___isinf", host_fn<&libc_is_inf<double>>, HostCallKind::leaf},
    {"___isinfd", host_fn<&libc_is_inf<double>>, HostCallKind::leaf},
    {"___isinff", host_fn<&libc_is_inf<float>>, HostCallKind::leaf},
    {"___isnan", host_fn<&libc_is_nan<double>>, HostCallKind::leaf},
    {"___isnanf", host_fn<&libc_is_nan<float>>, HostCallKind::leaf},
    {"___isnormal", host_fn<&libc_is_normal<double>>, HostCallKind::leaf},
    {"___isnormald", host_fn<&libc_is_normal<double>>, HostCallKind::leaf},
    {"___isnormalf", host_fn<&libc_is_normal<float>>, HostCallKind::leaf},
    {"___signbitd", host_fn<&libc_sign_bit<double>>, HostCallKind::leaf},
    {"___signbitl", host_fn<&libc_sign_bit<double>>, HostCallKind::leaf},
    {"___signbitf", host_fn<&libc_sign_bit<float>>, HostCallKind::leaf},
    {"___inf", host_fn<&libc_inf>, HostCallKind::leaf},
    {"___nan", host_fn<&libc_quiet_nan>, HostCallKind::leaf},
    {"_finite", host_fn<&libc_is_finite<double>>, HostCallKind::leaf},
    {"_drem", host_fn<&forward2<&host_remainder>>, HostCallKind::leaf},
    {"_gamma", host_fn<&libc_lgamma<double>>, HostCallKind::leaf},
    {"_scalb", host_fn<&libc_scalb>, HostCallKind::leaf},
    {"_significand", host_fn<&libc_significand>, HostCallKind::leaf},
    {"_nexttoward", host_fn<&libc_nexttoward>, HostCallKind::leaf},
    {"_nexttowardl", host_fn<&libc_nexttoward>, HostCallKind::leaf},
    {"_nexttowardf", host_fn<&libc_nexttowardf>, HostCallKind::leaf},
    {"_j0", host_fn<&libc_j0>, HostCallKind::leaf},
    {"_j1", host_fn<&libc_j1>, HostCallKind::leaf},
    {"_jn", host_fn<&libc_jn>, HostCallKind::leaf},
    {"_y0", host_fn<&libc_y0>, HostCallKind::leaf},
    {"_y1", host_fn<&libc_y1>, HostCallKind::leaf},
    {"_yn", host_fn<&libc_yn>, HostCallKind::leaf},
    {"___divdi3", host_fn<&libc_divdi3>, HostCallKind::leaf},
    {"___moddi3", host_fn<&libc_moddi3>, HostCallKind::leaf},
    {"___udivdi3", host_fn<&libc_udivdi3>, HostCallKind::leaf},
    {"___umoddi3", host_fn<&libc_umoddi3>, HostCallKind::leaf},
    {"___divmodsi4", host_fn<&libc_divmodsi4>, HostCallKind::leaf},
    {"___udivmodsi4", host_fn<&libc_udivmodsi4>, HostCallKind::leaf},
    {"___cmpdi2", host_fn<&compare3<int64_t>>, HostCallKind::leaf},
    {"___ucmpdi2", host_fn<&compare3<uint64_t>>, HostCallKind::leaf},
    {"___muldi3", host_fn<&libc_muldi3>, HostCallKind::leaf},
    {"___ashldi3", host_fn<&libc_ashldi3>, HostCallKind::leaf},
    {"___ashrdi3", host_fn<&libc_ashrdi3>, HostCallKind::leaf},
    {"___lshrdi3", host_fn<&libc_lshrdi3>, HostCallKind::leaf},
    {"___negdi2", host_fn<&libc_negdi2>, HostCallKind::leaf},
    {"___udivmoddi4", host_fn<&libc_udivmoddi4>, HostCallKind::leaf},
    {"___clzsi2", host_fn<&libc_clzsi2>, HostCallKind::leaf},
    {"___ctzsi2", host_fn<&libc_ctzsi2>, HostCallKind::leaf},
    {"___popcountsi2", host_fn<&libc_popcountsi2>, HostCallKind::leaf},
    {"___sync_fetch_and_add_4", host_fn<&libc_sync_fetch_and_add_4>, HostCallKind::leaf},
    {"___sync_val_compare_and_swap_4", host_fn<&libc_sync_val_compare_and_swap_4>, HostCallKind::leaf},
    {"___sync_synchronize", host_fn<&libc_sync_synchronize>, HostCallKind::leaf},
    {"___fixdfdi", host_fn<&libc_fixdfdi>, HostCallKind::leaf},
    {"___fixsfdi", host_fn<&libc_fixsfdi>, HostCallKind::leaf},
    {"___fixunsdfdi", host_fn<&libc_fixunsdfdi>, HostCallKind::leaf},
    {"___fixunssfdi", host_fn<&libc_fixunssfdi>, HostCallKind::leaf},
    {"___floatdidf", host_fn<&libc_floatdidf>, HostCallKind::leaf},
    {"___floatdisf", host_fn<&libc_floatdisf>, HostCallKind::leaf},
    {"___floatundidf", host_fn<&libc_floatundidf>, HostCallKind::leaf},
    {"___floatundisf", host_fn<&libc_floatundisf>, HostCallKind::leaf},
    // The device's long double is its double: each l form is the double function.
    VH_LONG(sin), VH_LONG(cos), VH_LONG(tan), VH_LONG(asin), VH_LONG(acos), VH_LONG(atan), VH_LONG2(atan2),
    VH_LONG(sinh), VH_LONG(cosh), VH_LONG(tanh), VH_LONG(asinh), VH_LONG(acosh), VH_LONG(atanh),
    VH_LONG(exp), VH_LONG(exp2), VH_LONG(expm1), VH_LONG(log), VH_LONG(log2), VH_LONG(log10), VH_LONG(log1p),
    VH_LONG(logb), VH_LONG(ceil), VH_LONG(floor), VH_LONG(trunc), VH_LONG(round),
    VH_LONG(sqrt), VH_LONG(cbrt), VH_LONG(erf), VH_LONG(erfc), VH_LONG(tgamma),
    VH_LONG2(pow), VH_LONG2(fmod), VH_LONG2(hypot), VH_LONG2(copysign), VH_LONG2(fdim), VH_LONG2(nextafter),
    VH_LONG2(remainder),
    {"_fabsl", host_fn<&libc_fabs>, HostCallKind::leaf},
    {"_fmaxl", host_fn<&libc_fmax<double>>, HostCallKind::leaf},
    {"_fminl", host_fn<&libc_fmin<double>>, HostCallKind::leaf},
    {"_fmal", host_fn<&libc_fma<double>>, HostCallKind::leaf},
    {"_modfl", host_fn<&libc_modf>, HostCallKind::leaf},
    {"_frexpl", host_fn<&libc_frexp>, HostCallKind::leaf},
    {"_ldexpl", host_fn<&libc_ldexp>, HostCallKind::leaf},
    {"_scalbnl", host_fn<&libc_scalbn<double>>, HostCallKind::leaf},
    {"_scalblnl", host_fn<&libc_scalbn<double>>, HostCallKind::leaf},
    {"_ilogbl", host_fn<&libc_ilogb<double>>, HostCallKind::leaf},
    {"_lroundl", host_fn<&libc_lround>, HostCallKind::leaf},
    {"_lrintl", host_fn<&libc_lrint>, HostCallKind::leaf},
    {"_llroundl", host_fn<&libc_llround<double>>, HostCallKind::leaf},
    {"_llrintl", host_fn<&libc_llrint<double>>, HostCallKind::leaf},
    {"_remquol", host_fn<&libc_remquo<double>>, HostCallKind::leaf},
    {"_nanl", host_fn<&libc_nan>, HostCallKind::leaf},
    {"_lgammal", host_fn<&libc_lgamma<double>>, HostCallKind::leaf},
    {"_lgammal_r", host_fn<&libc_lgamma_r<double>>, HostCallKind::leaf},
};

// Gives the data symbol the address of the same word that libc_lgamma writes, allocating it if no
// lgamma call has done so yet.
GuestAddr build_signgam(Environment& env) { return signgam_word(env); }
constexpr DataSymbolEntry kMathData[] = {{"_signgam", &build_signgam}};

#undef VH_FWD
#undef VH_FWD2
#undef VH_LONG
#undef VH_LONG2

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::span<const HostFunctionEntry> libc_math_functions() { return kMath; }
std::span<const DataSymbolEntry> libc_math_data_symbols() { return kMathData; }

}  // namespace vh
