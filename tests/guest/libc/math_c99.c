/* The C99 functions of the math library beyond the common ones, with the results the C standard
   fixes (its special cases, exact results and the rounding rules), one line per case; the float
   and long double forms beside the double ones. */
#include <math.h>
#include <stdio.h>

/* Declared here: guest programs elsewhere use these short names for their own things. */
int finite(double); double drem(double, double); double gamma(double); double scalb(double, double);
double significand(double); double nexttoward(double, long double); float nexttowardf(float, long double);
double j0(double); double j1(double); double jn(int, double); double y0(double); double y1(double); double yn(int, double);

/* Seventeen significant digits tell any two doubles apart; the float helper below needs only nine. */
static void d(const char *name, double v) { printf("%s = %.17g\n", name, v); }
static void f(const char *name, float v) { printf("%s = %.9g\n", name, (double)v); }

int main(void) {
  d("asinh(0)", asinh(0)), d("acosh(1)", acosh(1)), d("atanh(0)", atanh(0)), d("atanh(1)", atanh(1));
  /* -0 compares equal to 0, so the sign is moved onto a 1 to make it visible. */
  d("asinh(-0) sign", copysign(1, asinh(-0.0)));
  d("acosh(0.5) is NaN", isnan(acosh(0.5)));
  d("expm1(0)", expm1(0)), d("expm1(-inf)", expm1(-INFINITY)), d("log1p(-1)", log1p(-1)), d("log1p(0)", log1p(0));
  /* logb gives the binary exponent: 8 is 2^3, and 0.1 is 1.6 * 2^-4, so -4. Zero gives minus
     infinity. */
  d("logb(8)", logb(8)), d("logb(0.1)", logb(0.1)), d("logb(0)", logb(0));
  printf("ilogb(8) = %d, ilogb(0) is FP_ILOGB0 %d, ilogb(NaN) is FP_ILOGBNAN %d, ilogb(inf) = %d\n", ilogb(8),
         ilogb(0) == FP_ILOGB0, ilogb(NAN) == FP_ILOGBNAN, ilogb(INFINITY));
  d("erf(0)", erf(0)), d("erf(inf)", erf(INFINITY)), d("erfc(0)", erfc(0)), d("erfc(inf)", erfc(INFINITY));
  /* tgamma(n) is the factorial of n-1, so 5 gives 24. Negative integers are poles and give NaN. */
  d("tgamma(5)", tgamma(5)), d("tgamma(1)", tgamma(1)), d("tgamma(-1) is NaN", isnan(tgamma(-1)));
  d("lgamma(1)", lgamma(1)), d("lgamma(2)", lgamma(2));
  (void)lgamma(-0.5);
  /* Gamma of -0.5 is negative, so lgamma, which returns the log of the absolute value, reports -1
     here. */
  printf("signgam after lgamma(-0.5) = %d\n", signgam);
  int sign = 0;
  (void)lgamma_r(3, &sign);
  /* lgamma_r puts the sign in its own argument. Gamma of 3 is positive, so signgam still reading
     -1 shows that the global was not written. */
  printf("lgamma_r(3) sign %d, signgam untouched %d\n", sign, signgam);
  /* Halves go to the even neighbour: 2, 4 and -2. */
  d("nearbyint(2.5)", nearbyint(2.5)), d("nearbyint(3.5)", nearbyint(3.5)), d("nearbyint(-2.5)", nearbyint(-2.5));
  d("copysign(1, -0)", copysign(1, -0.0)), d("copysign(-3, 2)", copysign(-3, 2));
  d("fdim(5, 3)", fdim(5, 3)), d("fdim(3, 5)", fdim(3, 5));
  /* From 0 toward -1 the next double is the smallest negative subnormal; equal arguments return
     the value itself. */
  d("nextafter(1, 2)", nextafter(1, 2)), d("nextafter(0, -1)", nextafter(0, -1)), d("nextafter(1, 1)", nextafter(1, 1));
  /* The quotient is rounded to the nearest integer, ties to even: 7/2 becomes 4, leaving -1, and
     -5/3 becomes -2, leaving 1. */
  d("remainder(5, 2)", remainder(5, 2)), d("remainder(7, 2)", remainder(7, 2)), d("remainder(-5, 3)", remainder(-5, 3));
  int q = 0;
  double r = remquo(7, 2, &q);
  /* Only the low three bits of the quotient's size are guaranteed, hence the mask; here it is 4. */
  printf("remquo(7, 2) = %g, quotient low bits %d\n", r, q & 7);
  r = remquo(-7, 2, &q);
  printf("remquo(-7, 2) = %g, quotient sign %d\n", r, q < 0 ? -1 : 1);
  /* fma rounds once. The double 0.1 is slightly above a tenth, so the second case leaves about
     5.55e-17, where a separate multiply would round to 1 and leave 0. */
  d("fma(2, 3, 4)", fma(2, 3, 4)), d("fma(0.1, 10, -1)", fma(0.1, 10, -1));
  /* 2^-1075 is half the smallest subnormal, a tie that rounds to the even neighbour, 0. */
  d("scalbn(1, 10)", scalbn(1, 10)), d("scalbn(1, -1075)", scalbn(1, -1075)), d("scalbln(3, 2)", scalbln(3, 2));
  /* llround takes halves away from zero, giving 3 and -3, while llrint follows the rounding mode
     and gives 2 and 4. */
  printf("llround(2.5) %lld, llround(-2.5) %lld, llrint(2.5) %lld, llrint(3.5) %lld, llround(1e18) %lld\n", llround(2.5),
         llround(-2.5), llrint(2.5), llrint(3.5), llround(1e18));
  printf("nan(\"\") is NaN %d, nanf is NaN %d, nanl is NaN %d\n", isnan(nan("")), isnan(nanf("")), isnan(nanl("")));
  int e = 0;
  float m = frexpf(8.0f, &e);
  /* The fraction lies in [0.5, 1), so 8 is 0.5 * 2^4 and not 1 * 2^3. */
  printf("frexpf(8) = %g exponent %d\n", (double)m, e);
  f("asinhf(0)", asinhf(0)), f("expm1f(0)", expm1f(0)), f("log1pf(0)", log1pf(0)), f("tgammaf(4)", tgammaf(4));
  f("copysignf(2, -1)", copysignf(2, -1)), f("fdimf(1, 4)", fdimf(1, 4)), f("fmaf(2, 3, 1)", fmaf(2, 3, 1));
  f("nextafterf(1, 2)", nextafterf(1, 2)), f("remainderf(5, 2)", remainderf(5, 2)), f("scalbnf(3, 3)", scalbnf(3, 3));
  f("cbrtf(27)", cbrtf(27)), f("nearbyintf(0.5)", nearbyintf(0.5)), f("erfcf(0)", erfcf(0)), f("logbf(16)", logbf(16));
  printf("ilogbf(16) %d, llroundf(-0.5) %lld, llrintf(0.5) %lld\n", ilogbf(16), llroundf(-0.5f), llrintf(0.5f));
  d("sinl(0)", (double)sinl(0)), d("cosl(0)", (double)cosl(0)), d("sqrtl(4)", (double)sqrtl(4));
  d("powl(2, 10)", (double)powl(2, 10)), d("fabsl(-3)", (double)fabsl(-3)), d("fmal(2, 3, 4)", (double)fmal(2, 3, 4));
  m = (float)frexpl(16, &e);
  printf("frexpl(16) = %g exponent %d, llroundl(-1.5) %lld\n", (double)m, e, llroundl(-1.5));
  /* The classification helpers, across zero, subnormal, normal, infinite and NaN values. */
  const double values[] = {0.0, 4.9e-324, -1.5, HUGE_VAL, -HUGE_VAL, __nan()};
  /* The bound is the length of values and has to change with it; index 1 below is the subnormal
     entry. */
  for (int k = 0; k < 6; k++) {
    double v = values[k];
    float w = (float)v;
    /* The smallest double subnormal becomes 0 as a float, so the float helpers get a subnormal of
       their own. */
    if (k == 1) w = 1e-45f;
    /* In each group the double result comes first and the float result last, so the two can be
       compared by eye. */
    printf("%-8g class %d/%d finite %d/%d inf %d/%d/%d nan %d/%d normal %d/%d/%d signbit %d/%d, finite() %d\n", v,
           __fpclassifyd(v), __fpclassifyf(w), __isfinite(v), __isfinitef(w), __isinf(v), __isinfd(v), __isinff(w),
           __isnan(v), __isnanf(w), __isnormal(v), __isnormald(v), __isnormalf(w), __signbitd(v), __signbitf(w),
           finite(v));
  }
  printf("__inf() is infinite %d, __nan() is NaN %d\n", __isinf(__inf()) && __inf() > 0, __isnan(__nan()));
  d("drem(5, 2)", drem(5, 2)), d("gamma(4)", gamma(4)), d("scalb(3, 2)", scalb(3, 2)), d("scalb(1, 0.5)", scalb(1, 0.5));
  /* 12 is 1.5 * 2^3, so its significand is 1.5. Below 1 the floats are twice as dense as above it,
     so the step toward 0 is half the one toward 2. */
  d("significand(12)", significand(12)), d("nexttoward(1, 2)", nexttoward(1, 2)), f("nexttowardf(1, 0)", nexttowardf(1, 0));
  /* At 0, j0 is 1 and the higher orders are 0, while y1 has a pole there and goes to minus
     infinity. */
  d("j0(0)", j0(0)), d("j1(0)", j1(0)), d("jn(2, 0)", jn(2, 0)), d("y0(1)", y0(1)), d("y1(0)", y1(0)), d("yn(2, 1)", yn(2, 1));
  return 0;
}
