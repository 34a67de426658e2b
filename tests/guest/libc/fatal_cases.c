/* A checked function's overflow ends the emulation with its text and status 101. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  char small[5];
  (void)argv;
  printf("before\n");
  __builtin___sprintf_chk(small, 0, sizeof small - (argc - 1), "%s", "hello");
  printf("not reached %s\n", small);
  return 0;
}
