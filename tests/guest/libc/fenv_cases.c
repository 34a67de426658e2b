/* fenv.h: the rounding modes, as the app's own arithmetic and rint, nearbyint and lrint obey
   them, and the exception flags, as the app's arithmetic and feraiseexcept set them. */
#include <fenv.h>
#include <math.h>
#include <stdio.h>

/* Prints how rounding modes and exception flags respond to the fenv calls and to real arithmetic.
   The operands are volatile so the divisions and the multiplication happen at run time, under the
   mode and flags then in force. Both are state of the thread, so main goes back to nearest after
   the mode loop and clears flags between the arithmetic cases. The last part saves, changes and
   restores whole environments, each step building on the state the one before it left. */
static volatile double one = 1, three = 3, zero = 0, big = 1e308;

int main(void) {
  printf("initial rounding is to nearest: %d\n", fegetround() == FE_TONEAREST);
  static const struct { int mode; const char *name; } modes[] = {
      {FE_TONEAREST, "nearest"}, {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}};
  for (unsigned i = 0; i < sizeof modes / sizeof modes[0]; i++) {
    int set = fesetround(modes[i].mode);
    /* The ties tell the modes apart: rint(2.5) is 3 upward and 2 in the others, lrint(-3.5) is -4
       to nearest and downward, -3 otherwise. The literal is the double just below a third, so only
       upward division gives ">". */
    printf("%s: set %d got %d, rint(2.5) %g rint(-2.5) %g nearbyint(2.1) %g rintf(-0.5) %g lrint(-3.5) %ld "
           "llrint(7.5) %lld, 1/3 %s 0.333333333333333314829616256247\n",
           modes[i].name, set, fegetround() == modes[i].mode, rint(2.5), rint(-2.5), nearbyint(2.1),
           (double)rintf(-0.5f), lrint(-3.5), llrint(7.5),
           one / three > 0.333333333333333314829616256247 ? ">"
           : one / three < 0.333333333333333314829616256247 ? "<" : "=");
  }
  fesetround(FE_TONEAREST);
  printf("fesetround(bad) = %d, mode kept %d\n", fesetround(0x12345) != 0, fegetround() == FE_TONEAREST);

  feclearexcept(FE_ALL_EXCEPT);
  printf("after clear: %#x\n", fetestexcept(FE_ALL_EXCEPT));
  volatile double r = one / zero;
  printf("1/0 = %g raises divbyzero %d, invalid %d\n", r, fetestexcept(FE_DIVBYZERO) == FE_DIVBYZERO,
         fetestexcept(FE_INVALID) != 0);
  /* Clears one flag alone, so the next line can show that 0/0 raises invalid without setting
     divbyzero again. */
  feclearexcept(FE_DIVBYZERO);
  r = zero / zero;
  printf("0/0 raises invalid %d, divbyzero cleared %d\n", fetestexcept(FE_INVALID) != 0, fetestexcept(FE_DIVBYZERO) == 0);
  feclearexcept(FE_ALL_EXCEPT);
  /* The product is beyond the largest double, and an overflowed result is also inexact, so both
     flags are expected. */
  r = big * big;
  printf("1e308^2 raises overflow %d inexact %d\n", fetestexcept(FE_OVERFLOW) != 0, fetestexcept(FE_INEXACT) != 0);
  feclearexcept(FE_ALL_EXCEPT);
  r = one / three;
  printf("1/3 raises inexact only: %#x\n", fetestexcept(FE_ALL_EXCEPT));

  feclearexcept(FE_ALL_EXCEPT);
  feraiseexcept(FE_OVERFLOW | FE_UNDERFLOW);
  printf("raised overflow|underflow: %#x\n", fetestexcept(FE_ALL_EXCEPT));
  fexcept_t saved;
  fegetexceptflag(&saved, FE_OVERFLOW);
  feclearexcept(FE_ALL_EXCEPT);
  fesetexceptflag(&saved, FE_OVERFLOW | FE_INVALID);
  printf("flag restored: %#x\n", fetestexcept(FE_ALL_EXCEPT));

  fenv_t env;
  fesetround(FE_DOWNWARD);
  feraiseexcept(FE_INEXACT);
  /* Saves the mode and flags in env, then clears the flags but leaves the downward mode in force. */
  feholdexcept(&env);
  printf("held: flags %#x, mode kept %d\n", fetestexcept(FE_ALL_EXCEPT), fegetround() == FE_DOWNWARD);
  fesetround(FE_UPWARD);
  feraiseexcept(FE_INVALID);
  /* Restores the saved mode and flags, then raises again what was raised since the hold, so
     invalid joins the saved inexact. */
  feupdateenv(&env);
  printf("updated: flags %#x, mode back %d\n", fetestexcept(FE_ALL_EXCEPT), fegetround() == FE_DOWNWARD);
  fesetenv(FE_DFL_ENV);
  printf("default env: flags %#x, nearest %d, rint(0.5) %g\n", fetestexcept(FE_ALL_EXCEPT),
         fegetround() == FE_TONEAREST, rint(0.5));
  fegetenv(&env);
  fesetround(FE_TOWARDZERO);
  fesetenv(&env);
  printf("fegetenv/fesetenv round trip: nearest %d\n", fegetround() == FE_TONEAREST);
  (void)r;
  return 0;
}
