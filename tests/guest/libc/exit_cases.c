/* Exit handlers: newest first, each once, with the argument given to __cxa_atexit; a handler
   that calls exit ends the process with its status after the rest have run. __cxa_finalize runs
   the handlers of one image at once, newest first, and they do not run again at exit. */
#include <stdio.h>
#include <stdlib.h>

int __cxa_atexit(void (*)(void *), void *, void *);
void __cxa_finalize(void *);

static int image1, image2;

static void a(void) { printf("a\n"); }
static void b(void *arg) { printf("b %d\n", (int)(long)arg); }
static void c(void) {
  printf("c, exiting with 3\n");
  exit(3);
}
static void d(void) { printf("d\n"); }
static void e(void *arg) { printf("e %d\n", (int)(long)arg); }

int main(void) {
  atexit(a);
  __cxa_atexit(b, (void *)7, 0);
  __cxa_atexit(e, (void *)1, &image1);
  __cxa_atexit(e, (void *)2, &image2);
  __cxa_atexit(e, (void *)3, &image1);
  __cxa_finalize(&image1);
  __cxa_finalize(&image1);
  printf("image finalized\n");
  atexit(c);
  atexit(d);
  printf("main returns 0 without a newline");
  return 0;
}
