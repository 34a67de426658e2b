/* The math library and the compiler's support routines from guest code, one line per case,
   results as bit patterns. Built with -fno-builtin so every call reaches the library. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

/* Feeds edge values to floating-point functions and 64-bit integer helpers and prints what comes
   back. Results pass through bits and fbits as raw hex where the sign of a zero, a NaN payload or
   the last rounded bit matters, since decimal would hide it. The helpers are declared by hand
   because compilers normally emit calls to them without any source naming them. main runs straight
   down and reuses out-parameters such as whole and rem, so their values have to be printed before
   the next call overwrites them. */
long long __divdi3(long long, long long);
long long __moddi3(long long, long long);
unsigned long long __udivdi3(unsigned long long, unsigned long long);
unsigned long long __umoddi3(unsigned long long, unsigned long long);
int __divmodsi4(int, int, int *);
unsigned __udivmodsi4(unsigned, unsigned, unsigned *);
int __cmpdi2(long long, long long);
int __ucmpdi2(unsigned long long, unsigned long long);
long long __fixdfdi(double);
long long __fixsfdi(float);
unsigned long long __fixunsdfdi(double);
unsigned long long __fixunssfdi(float);
double __floatdidf(long long);
float __floatdisf(long long);
double __floatundidf(unsigned long long);
float __floatundisf(unsigned long long);
int __isnand(double);
int __isfinited(double);

/* memcpy reads the representation without the aliasing trouble of a pointer cast, and without a
   conversion that would change the value. */
static unsigned long long bits(double d) {
  unsigned long long u;
  memcpy(&u, &d, 8);
  return u;
}
static unsigned fbits(float f) {
  unsigned u;
  memcpy(&u, &f, 4);
  return u;
}
static double from_bits(unsigned long long u) {
  double d;
  memcpy(&d, &u, 8);
  return d;
}

int main(void) {
  /* Volatile forces a load at run time, so -fnan and -inf are not folded by the compiler. The
     double NaN has its sign bit set and payload 0x123; fabs clears the sign alone, giving
     7ff8000000000123. */
  volatile double nan_payload = from_bits(0xFFF8000000000123ull), one = 1.0, inf = INFINITY;
  volatile float fnan = NAN, fone = 1.0f;
  printf("fabs %016llx %08x\n", bits(fabs(nan_payload)), fbits(fabsf(-fnan)));
  /* A quiet NaN counts as a missing operand in either position, so the four results are 1.0,
     3ff0000000000000. */
  printf("fmax %016llx %016llx fmin %016llx %016llx\n", bits(fmax(nan_payload, one)), bits(fmax(one, nan_payload)),
         bits(fmin(nan_payload, one)), bits(fmin(one, nan_payload)));
  printf("fmaxf %08x %08x fminf %08x %08x\n", fbits(fmaxf(fnan, fone)), fbits(fmaxf(fone, fnan)),
         fbits(fminf(fnan, fone)), fbits(fminf(fone, fnan)));

  double whole = 0;
  /* An infinity has a zero fraction with the sign of the input, and the whole part stays infinite.
     -2.5 splits into -0.5 and -2. */
  double frac = modf(inf, &whole);
  printf("modf +inf %016llx %016llx\n", bits(frac), bits(whole));
  frac = modf(-inf, &whole);
  printf("modf -inf %016llx %016llx\n", bits(frac), bits(whole));
  frac = modf(-2.5, &whole);
  printf("modf -2.5 %016llx %016llx\n", bits(frac), bits(whole));
  float fwhole = 0;
  float ffrac = modff(-2.5f, &fwhole);
  printf("modff -2.5 %08x %08x null %08x\n", fbits(ffrac), fbits(fwhole), fbits(modff(3.25f, NULL)));

  static const double frexp_in[] = {8.0, 0.0, DBL_MAX, 0x1.fffffffffffffp+999, 0x1p-1074, -INFINITY};
  for (int i = 0; i < 6; i++) {
    /* The preset -99 shows whether frexp stored an exponent. For 8.0 it stores 4, as 8 is 0.5 *
       2^4; for an infinity the standard leaves the stored value open. */
    int e = -99;
    double m = frexp(frexp_in[i], &e);
    printf("frexp %016llx -> %016llx %d\n", bits(frexp_in[i]), bits(m), e);
  }
  int e = 0;
  double m = frexp(DBL_MAX, &e);
  printf("ldexp trip max %d tiny %d\n", ldexp(m, e) == DBL_MAX, ldexp(frexp(0x1p-1074, &e), e) == 0x1p-1074);
  /* The first result is DBL_MAX, although the factor 2^1024 is itself no finite double, so one
     plain multiplication would overflow. The second climbs from the smallest subnormal to 2^26,
     and the third overflows to infinity. */
  printf("ldexp %016llx %016llx %016llx\n", bits(ldexp(0x1.fffffffffffffp-1, 1024)), bits(ldexp(0x1p-1074, 1100)),
         bits(ldexp(1.0, 1024)));
  printf("ldexpf %08x %08x\n", fbits(ldexpf(0x1.fffffep-1f, 128)), fbits(ldexpf(0x1p-149f, 160)));

  /* lround takes halves away from zero, giving 3 and -3; lrint below follows the rounding mode, by
     default to even, giving 2 and -2. */
  printf("lround %ld %ld %ld lroundf %ld\n", lround(2.5), lround(-2.5), lround(1e10), lroundf(-1e10f));
  printf("lrint %ld %ld %ld lrintf %ld nan %ld\n", lrint(2.5), lrint(-2.5), lrint(1e10), lrintf(3.5f), lround(NAN));
  printf("sqrt %016llx sqrtf %08x\n", bits(sqrt(2.0)), fbits(sqrtf(2.0f)));

  int rem = 0;
  unsigned urem = 0;
  /* The minimum is written as -max - 1 because 2^63 does not fit a long long. Division truncates
     toward zero, so -7 / 2 is -3 with remainder -1. */
  printf("divdi3 %lld %lld %lld\n", __divdi3(7, 0), __divdi3(-0x7FFFFFFFFFFFFFFFll - 1, -1), __divdi3(-7, 2));
  printf("moddi3 %lld %lld %lld\n", __moddi3(-7, 2), __moddi3(7, 0), __moddi3(-0x7FFFFFFFFFFFFFFFll - 1, -1));
  printf("udivdi3 %llu %llu umoddi3 %llu %llu\n", __udivdi3(~0ull, 0), __udivdi3(~0ull, 3), __umoddi3(5, 0),
         __umoddi3(~0ull, 10));
  int q = __divmodsi4(-0x7FFFFFFF - 1, -1, &rem);
  printf("divmodsi4 %d %d", q, rem);
  q = __divmodsi4(-7, 2, &rem);
  printf(" %d %d", q, rem);
  unsigned uq = __udivmodsi4(0xFFFFFFFFu, 16, &urem);
  printf(" udivmodsi4 %u %u\n", uq, urem);
  /* The answers are 0 for less, 1 for equal and 2 for greater. 1ll << 40 has a zero low word, so
     comparing low halves alone would call it less than 1. */
  printf("cmpdi2 %d %d %d ucmpdi2 %d\n", __cmpdi2(-1, 1), __cmpdi2(5, 5), __cmpdi2(1ll << 40, 1), __ucmpdi2(-1, 1));
  printf("fixdfdi %lld %lld %lld %lld\n", __fixdfdi(1e30), __fixdfdi(-1e30), __fixdfdi(NAN), __fixdfdi(-2.9));
  printf("fixsfdi %lld %lld\n", __fixsfdi(1e30f), __fixsfdi(-0x1p40f));
  printf("fixunsdfdi %llu %llu %llu %llu\n", __fixunsdfdi(-1.0), __fixunsdfdi(1e30), __fixunsdfdi(NAN),
         __fixunsdfdi(0x1p63));
  printf("fixunssfdi %llu %llu\n", __fixunssfdi(-0.5f), __fixunssfdi(1e20f));
  /* Both values need one bit more than the significand holds and lie halfway between neighbours,
     so rounding to even gives -2^53 and 2^24. */
  printf("floatdidf %016llx floatdisf %08x\n", bits(__floatdidf(-(1ll << 53) - 1)), fbits(__floatdisf((1ll << 24) + 1)));
  printf("floatundidf %016llx floatundisf %08x\n", bits(__floatundidf((1ull << 53) + 1)),
         fbits(__floatundisf(~0ull)));

  printf("fpclassify %d %d %d %d %d\n", fpclassify(0x1p-1074), fpclassify(0.0), fpclassify(1.0), fpclassify(INFINITY),
         fpclassify(nan_payload));
  printf("isnand %d %d isfinited %d %d\n", __isnand(nan_payload), __isnand(inf), __isfinited(DBL_MAX), __isfinited(inf));
  struct __double2 sc = __sincos_stret(0.0);
  struct __float2 scf = __sincosf_stret(0.0f);
  printf("sincos %016llx %016llx sincosf %08x %08x\n", bits(sc.__sinval), bits(sc.__cosval), fbits(scf.__sinval),
         fbits(scf.__cosval));
  /* cbrt's last bit is the host library's: shown as a rounded decimal. */
  printf("pow %016llx exp2 %016llx log2 %016llx cbrt %.15g exp10 %016llx\n", bits(pow(2, 10)), bits(exp2(3)),
         bits(log2(8)), cbrt(27), bits(__exp10(2)));
  printf("atan2f %08x %08x powf %08x fmodf %08x hypotf %08x\n", fbits(atan2f(0, 1)), fbits(atan2f(-0.0f, 1)),
         fbits(powf(2, 3)), fbits(fmodf(7, 3)), fbits(hypotf(3, 4)));
  /* fmod keeps the sign of the dividend, so -7 and 3 give -1. ceilf(-0.5f) is negative zero,
     80000000, and roundf takes 2.5 to 3 while rint takes it to 2. */
  printf("fmod %016llx floor %016llx ceilf %08x roundf %08x truncf %08x rint %016llx\n", bits(fmod(-7, 3)),
         bits(floor(-0.5)), fbits(ceilf(-0.5f)), fbits(roundf(2.5f)), fbits(truncf(-1.9f)), bits(rint(2.5)));
  return 0;
}
