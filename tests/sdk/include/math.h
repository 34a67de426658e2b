/* Guest SDK: math. Classification and constants come from the compiler's builtins. */
#ifndef _VH_MATH_H
#define _VH_MATH_H
#include <sys/cdefs.h>
/* Declares the floating-point functions for double, float and some long double types, with
   classification macros on top. An f suffix marks the float form and an l suffix the long double
   form. Most functions depend on their arguments alone, but lgamma also reports a sign through the
   global signgam. */
__BEGIN_DECLS
#define HUGE_VAL __builtin_huge_val()
#define HUGE_VALF __builtin_huge_valf()
#define INFINITY __builtin_inff()
#define NAN __builtin_nanf("")
#define M_E 2.71828182845904523536
#define M_LN2 0.693147180559945309417
#define M_PI 3.14159265358979323846
#define M_PI_2 1.57079632679489661923
#define M_SQRT2 1.41421356237309504880
#define isnan(x) __builtin_isnan(x)
#define isinf(x) __builtin_isinf(x)
#define isfinite(x) __builtin_isfinite(x)
#define signbit(x) __builtin_signbit(x)
#define FP_NAN 1
#define FP_INFINITE 2
#define FP_ZERO 3
#define FP_NORMAL 4
#define FP_SUBNORMAL 5
int __fpclassify(double);
/* The size of the argument picks the branch, so a float is classified at its own precision. For
   example, 1e-40f is subnormal as a float but would be normal once widened to double. The builtin
   wants its results in the order NaN, infinite, normal, subnormal, zero, which is not their
   numeric order. */
#define fpclassify(x) (sizeof(x) == sizeof(float) \
    ? __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, (float)(x)) \
    : __fpclassify((double)(x)))
double sin(double); double cos(double); double tan(double);
double asin(double); double acos(double); double atan(double); double atan2(double, double);
double sinh(double); double cosh(double); double tanh(double);
double exp(double); double exp2(double); double log(double); double log10(double); double log2(double);
double pow(double, double); double sqrt(double); double cbrt(double); double hypot(double, double);
double fabs(double); double floor(double); double ceil(double); double round(double); double trunc(double);
/* frexp splits a number into a fraction in [0.5, 1) and a power of two, and ldexp reverses it: 8.0
   gives 0.5 and 4, and 0.5 * 2^4 is 8.0 again. */
double fmod(double, double); double modf(double, double *); double frexp(double, int *); double ldexp(double, int);
/* These follow the current rounding mode, by default ties to even: rint(2.5) is 2, while
   round(2.5) is 3. */
double rint(double); double nearbyint(double); double fmin(double, double); double fmax(double, double);
long lround(double); long lrint(double);
float sinf(float); float cosf(float); float tanf(float);
float asinf(float); float acosf(float); float atanf(float); float atan2f(float, float);
float expf(float); float logf(float); float log10f(float); float powf(float, float); float sqrtf(float);
float fabsf(float); float floorf(float); float ceilf(float); float roundf(float); float truncf(float);
float fmodf(float, float); float hypotf(float, float); float fminf(float, float); float fmaxf(float, float);
long lroundf(float); long lrintf(float);
float sinhf(float); float coshf(float); float tanhf(float);
float exp2f(float); float log2f(float); float rintf(float); float modff(float, float *); float ldexpf(float, int);
/* expm1 and log1p keep their precision near zero, where computing exp(x) - 1 or log(1 + x)
   directly loses digits. */
double asinh(double); double acosh(double); double atanh(double); double expm1(double); double log1p(double);
double logb(double); int ilogb(double); double erf(double); double erfc(double); double tgamma(double);
int __fpclassifyd(double); int __fpclassifyf(float); int __isfinite(double); int __isfinitef(float);
int __isinf(double); int __isinfd(double); int __isinff(float); int __isnan(double); int __isnanf(float);
int __isnormal(double); int __isnormald(double); int __isnormalf(float); int __signbitd(double); int __signbitf(float);
double __inf(void); double __nan(void);
/* lgamma_r stores the sign through its pointer, so threads do not share signgam as they do with
   lgamma. */
double lgamma(double); double lgamma_r(double, int *); double copysign(double, double); double fdim(double, double);
/* remainder rounds the quotient to nearest and fmod truncates it: for 5 and 3 they give -1 and 2. */
double nextafter(double, double); double remainder(double, double); double remquo(double, double, int *);
/* fma rounds once, after the addition, so its result can differ from x * y + z. */
double fma(double, double, double); double scalbn(double, int); double scalbln(double, long);
long long llround(double); long long llrint(double); double nan(const char *);
float asinhf(float); float acoshf(float); float atanhf(float); float expm1f(float); float log1pf(float);
float logbf(float); int ilogbf(float); float erff(float); float erfcf(float); float tgammaf(float);
float lgammaf(float); float copysignf(float, float); float fdimf(float, float); float nextafterf(float, float);
float remainderf(float, float); float remquof(float, float, int *); float fmaf(float, float, float);
float scalbnf(float, int); long long llroundf(float); long long llrintf(float); float frexpf(float, int *);
float nanf(const char *); float cbrtf(float); float nearbyintf(float);
long double sinl(long double); long double cosl(long double); long double sqrtl(long double);
long double powl(long double, long double); long double fabsl(long double); long double fmal(long double, long double, long double);
long double frexpl(long double, int *); long long llroundl(long double); long double nanl(const char *);
extern int signgam;
/* Written as a subtraction because 2147483648 does not fit in an int. Zero and NaN share this
   value, so ilogb's result alone cannot tell them apart. */
#define FP_ILOGB0 (-2147483647 - 1)
#define FP_ILOGBNAN (-2147483647 - 1)
double __exp10(double);
/* Both results come back by value from one call, sine first. */
struct __double2 { double __sinval; double __cosval; };
struct __float2 { float __sinval; float __cosval; };
struct __double2 __sincos_stret(double);
struct __float2 __sincosf_stret(float);
__END_DECLS
#endif
