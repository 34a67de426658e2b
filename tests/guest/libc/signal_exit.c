/* kill(0, SIGTERM) without a handler ends the process with 128 + 15 after the exit handlers. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static void bye(void) { printf("exit handler\n"); }

int main(void) {
  atexit(bye);
  printf("before\n");
  kill(0, SIGTERM);
  printf("not reached\n");
  return 0;
}
