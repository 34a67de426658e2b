/* SIGKILL to the own process ends it with 137, even with a handler set for another signal. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

static void bye(void) { printf("exit handler\n"); }
static void handler(int sig) { printf("handler %d\n", sig); }

int main(void) {
  atexit(bye);
  signal(SIGTERM, handler);
  printf("before\n");
  kill(4242, SIGKILL);
  printf("not reached\n");
  return 0;
}
