/* Exit handlers: newest first, each once, with the argument given to __cxa_atexit; a handler
   that calls exit ends the process with its status after the rest have run. */
#include <stdio.h>
#include <stdlib.h>

int __cxa_atexit(void (*)(void *), void *, void *);

static void a(void) { printf("a\n"); }
static void b(void *arg) { printf("b %d\n", (int)(long)arg); }
static void c(void) {
  printf("c, exiting with 3\n");
  exit(3);
}
static void d(void) { printf("d\n"); }

int main(void) {
  atexit(a);
  __cxa_atexit(b, (void *)7, 0);
  atexit(c);
  atexit(d);
  printf("main returns 0 without a newline");
  return 0;
}
