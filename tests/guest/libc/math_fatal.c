/* A 32-bit division routine given a zero divisor ends the emulation with its text. */
#include <stdio.h>

int __divmodsi4(int, int, int *);

int main(void) {
  volatile int zero = 0;
  int rem = 0;
  printf("before\n");
  printf("not reached %d\n", __divmodsi4(1, zero, &rem));
  return 0;
}
