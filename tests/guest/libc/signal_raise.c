/* raise of a signal without a handler whose default is to terminate stops the emulation. */
#include <signal.h>
#include <stdio.h>

int main(void) {
  printf("before\n");
  raise(SIGTERM);
  printf("not reached\n");
  return 0;
}
