/* complex.h: the C standard's exact results and special cases (Annex G), one line per case;
   the float and long double forms beside the double ones, and the compiler's product and
   quotient routines. */
#include <complex.h>
#include <math.h>
#include <stdio.h>

static double complex mk(double re, double im) {
  double complex z;
  __real__ z = re;
  __imag__ z = im;
  return z;
}
static float complex mkf(float re, float im) {
  float complex z;
  __real__ z = re;
  __imag__ z = im;
  return z;
}
/* Parts within 1e-15 of an integer print as that integer, so the last bits of the host's
   transcendental functions do not matter where the standard gives no exact value. */
static double tidy(double v) {
  double r = round(v);
  return fabs(v - r) < 1e-15 ? r + 0.0 : v;
}
static void c(const char *name, double complex z) {
  printf("%s = (%.17g, %.17g)\n", name, tidy(creal(z)), tidy(cimag(z)));
}
static void cf(const char *name, float complex z) {
  printf("%s = (%.9g, %.9g)\n", name, (double)crealf(z), (double)cimagf(z));
}

double complex __muldc3(double, double, double, double);
double complex __divdc3(double, double, double, double);
float complex __mulsc3(float, float, float, float);
float complex __divsc3(float, float, float, float);

int main(void) {
  printf("cabs(3+4i) = %.17g, cabsf = %.9g, cabsl(6+8i) = %.17g\n", cabs(mk(3, 4)), (double)cabsf(mkf(3, 4)),
         (double)cabsl(mk(6, 8)));
  printf("cabs(inf+NaN i) = %g\n", cabs(mk(INFINITY, NAN)));
  c("csqrt(-1)", csqrt(mk(-1, 0)));
  c("csqrt(-1-0i)", csqrt(mk(-1, -0.0)));
  c("csqrt(-4) l", csqrtl(mk(-4, 0)));
  cf("csqrtf(-4)", csqrtf(mkf(-4, 0)));
  c("csqrt(3+4i)", csqrt(mk(3, 4)));
  c("cexp(i pi)", cexp(mk(0, M_PI)));
  c("cexp(1)", cexp(mk(1, 0)));
  c("clog(-1)", clog(mk(-1, 0)));
  c("clog(0)", clog(mk(0, 0)));
  c("clog(i)", clog(mk(0, 1)));
  printf("carg(-1+0i) = %.17g, carg(-1-0i) = %.17g, carg(i) = %.17g\n", carg(mk(-1, 0)), carg(mk(-1, -0.0)),
         carg(mk(0, 1)));
  c("cproj(1+2i)", cproj(mk(1, 2)));
  c("cproj(inf-2i)", cproj(mk(INFINITY, -2)));
  c("cproj(NaN+inf i)", cproj(mk(NAN, INFINITY)));
  c("conj(1+2i)", conj(mk(1, 2)));
  cf("conjf(1-2i)", conjf(mkf(1, -2)));
  printf("creal(5+7i) = %g, cimag(5+7i) = %g, cimagf = %g, creall = %g\n", creal(mk(5, 7)), cimag(mk(5, 7)),
         (double)cimagf(mkf(5, 7)), (double)creall(mk(5, 7)));
  c("cpow(i, 2)", cpow(mk(0, 1), mk(2, 0)));
  c("cpow(2, 10)", cpow(mk(2, 0), mk(10, 0)));
  c("csin(0)", csin(mk(0, 0))), c("ccos(0)", ccos(mk(0, 0))), c("ctan(0)", ctan(mk(0, 0)));
  c("csinh(0)", csinh(mk(0, 0))), c("ccosh(0)", ccosh(mk(0, 0))), c("ctanh(0)", ctanh(mk(0, 0)));
  c("casin(0)", casin(mk(0, 0))), c("cacos(1)", cacos(mk(1, 0))), c("catan(0)", catan(mk(0, 0)));
  c("casinh(0)", casinh(mk(0, 0))), c("cacosh(1)", cacosh(mk(1, 0))), c("catanh(0)", catanh(mk(0, 0)));
  c("catanh(1)", catanh(mk(1, 0)));
  c("ccos(i)", ccos(mk(0, 1)));
  c("csin(pi/2)", csin(mk(M_PI / 2, 0)));
  c("ctanh(inf+i)", ctanh(mk(INFINITY, 1)));
  c("cacos(2)", cacos(mk(2, 0)));
  cf("csinf(0)", csinf(mkf(0, 0))), cf("ccoshf(0)", ccoshf(mkf(0, 0))), cf("cexpf(0)", cexpf(mkf(0, 0)));
  float complex sq = cpowf(mkf(0, 2), mkf(2, 0));
  printf("cpowf(2i, 2) within 1e-5 of -4: %d\n", cabsf(sq - mkf(-4, 0)) < 1e-5f);
  c("(1+2i)(3+4i)", __muldc3(1, 2, 3, 4));
  c("(inf+i)(1+0i)", __muldc3(INFINITY, 1, 1, 0));
  c("(1+2i)/(3+4i)", __divdc3(1, 2, 3, 4));
  c("1/0", __divdc3(1, 0, 0, 0));
  cf("(1+2i)(3+4i) f", __mulsc3(1, 2, 3, 4));
  cf("(4+2i)/(1+1i) f", __divsc3(4, 2, 1, 1));
  /* What the compiler emits for the operators. */
  volatile double a = 2, b = 3;
  double complex p = mk(a, b) * mk(b, a), q = mk(a, b) / mk(a, b);
  c("(2+3i)(3+2i) by *", p);
  c("(2+3i)/(2+3i) by /", q);
  return 0;
}
