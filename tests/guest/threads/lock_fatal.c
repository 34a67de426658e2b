/* Misuse that ends the emulation, one case per build (CASE): 1, the owner relocks a normal mutex;
   2, a condition wait inside a qsort comparator on a secondary thread. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
#if CASE == 2
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;

static int compare_and_wait(const void *a, const void *b) {
  pthread_mutex_lock(&g_mutex);
  pthread_cond_wait(&g_cond, &g_mutex);
  return *(const int *)a - *(const int *)b;
}

static void *sort_on_thread(void *arg) {
  (void)arg;
  int v[2] = {2, 1};
  qsort(v, 2, sizeof v[0], compare_and_wait);
  return 0;
}
#endif

int main(void) {
#if CASE == 1
  printf("mutex at %p\n", (void *)&g_mutex);
  fflush(stdout);
  pthread_mutex_lock(&g_mutex);
  pthread_mutex_lock(&g_mutex);
#else
  pthread_t t;
  pthread_create(&t, 0, sort_on_thread, 0);
  pthread_join(t, 0);
#endif
  printf("not reached\n");
  return 0;
}
