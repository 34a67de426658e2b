/* A thread ends while holding a mutex; the main thread's lock then waits on a mutex that no
   thread can release. */
#include <pthread.h>
#include <stdio.h>

static pthread_mutex_t g_mutex;

static void *take_and_leave(void *arg) {
  (void)arg;
  pthread_mutex_lock(&g_mutex);
  return 0;
}

int main(void) {
  pthread_t t;
  pthread_mutex_init(&g_mutex, 0);
  pthread_create(&t, 0, take_and_leave, 0);
  pthread_join(t, 0);
  printf("joined\n");
  fflush(stdout);
  pthread_mutex_lock(&g_mutex);
  printf("not reached\n");
  return 0;
}
