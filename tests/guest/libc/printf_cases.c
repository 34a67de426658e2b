/* printf engine cases, one line each, as the phone prints them. */
#include <stdio.h>
#include <string.h>

static double dneg0(void) { volatile double z = 0.0; return -z; }

int main(void) {
  char buf[64];
  double inf = 1.0 / 0.0, nan = inf - inf;
  int n = 0;
  printf("1 [%5%] [%y] [%5k]\n");
  printf("2 [%05d] [%+d] [% d] [%+u]\n", -5, 5, 5, 5);
  /* Zero with precision 0 prints no digits, except that # in octal keeps one 0. A precision
     cancels the 0 flag, so 5 is padded with spaces to 005. */
  printf("3 [%.0d] [%#.0o] [%#o] [%#x] [%#x] [%#010x] [%08.3d]\n", 0, 0, 8, 0, 255, 255, 5);
  printf("4 [%hhd] [%hu] [%*d] [%.*s]\n", 200, 70000, -6, 42, -1, "whole");
  printf("5 [%p] [%10p] [%010p]\n", (void *)0, (void *)0x1234, (void *)0x1234);
  printf("6 [%.3s] [%s] [%8s] [%-8s]\n", (char *)0, (char *)0, "right", "left");
  printf("7 [%c] [%lc] [%C]\n", 0x141, 0x141, 0xD800);
  printf("8 [%f] [%.0f] [%.0f] [%e] [%E] [%.0e]\n", 1.5, 0.5, 1.5, 0.0, 12345.678, 12345.0);
  printf("9 [%g] [%g] [%g] [%g] [%g] [%#g] [%.0g]\n", 100000.0, 1000000.0, 0.0001, 0.00001, 999999.5, 1.0, 9.5);
  printf("10 [%08.3f] [%+.1f] [% f] [%-6f] [%06f]\n", 3.14159, dneg0(), nan, inf, -inf);
  printf("11 [%a] [%A] [%.20f]\n", 1.0, 0.1, 0.1);
  printf("12 [%d %d %d %lld %d]\n", 1, 2, 3, -2LL, 9);
  printf("13 [%lld] [%llu] [%llx]\n", -9223372036854775807LL - 1, 18446744073709551615ULL, 0x123456789abcdefULL);
  /* Stores 6, the characters written before %n. */
  printf("14 abc%n|\n", &n);
  printf("15 [%d]\n", n);
  printf("16 [%@]\n");
  printf("17 [%d] [%s]\n", snprintf(buf, 4, "hello"), buf);
  printf("18 [%d]\n", snprintf(buf, 0, "hello"));
  printf("19 [%d] [%s]\n", sprintf(buf, "%s-%d", "x", 7), buf);
  printf("20 [abc%");
  printf("]\n");
  return 0;
}
