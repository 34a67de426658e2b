/* Misuse that ends the emulation, one case per build (CASE): 1, the owner relocks a normal mutex;
   2, a condition wait inside a qsort comparator on a secondary thread; 3, thread_info of a
   flavor other than THREAD_BASIC_INFO; 4, a join inside a qsort comparator on a secondary thread. */
#include <mach/mach.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#if CASE == 1 || CASE == 2
static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
#endif

#if CASE == 2
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;

static int compare_and_wait(const void *a, const void *b) {
  pthread_mutex_lock(&g_mutex);
  pthread_cond_wait(&g_cond, &g_mutex);
  return *(const int *)a - *(const int *)b;
}

#endif

#if CASE == 4
static pthread_t g_forever;

static void *spin_forever(void *arg) {
  for (;;) sched_yield();
  return arg;
}

static int compare_and_join(const void *a, const void *b) {
  pthread_join(g_forever, 0);
  return *(const int *)a - *(const int *)b;
}
#endif

#if CASE == 2 || CASE == 4
static void *sort_on_thread(void *arg) {
  (void)arg;
  int v[2] = {2, 1};
#if CASE == 2
  qsort(v, 2, sizeof v[0], compare_and_wait);
#else
  qsort(v, 2, sizeof v[0], compare_and_join);
#endif
  return 0;
}
#endif

int main(void) {
#if CASE == 1
  printf("mutex at %p\n", (void *)&g_mutex);
  fflush(stdout);
  pthread_mutex_lock(&g_mutex);
  pthread_mutex_lock(&g_mutex);
#elif CASE == 3
  int info[10];
  mach_msg_type_number_t count = 10;
  thread_info(mach_thread_self(), 5, (thread_info_t)info, &count);
#else
  pthread_t t;
#if CASE == 4
  pthread_create(&g_forever, 0, spin_forever, 0);
#endif
  pthread_create(&t, 0, sort_on_thread, 0);
  pthread_join(t, 0);
#endif
  printf("not reached\n");
  return 0;
}
