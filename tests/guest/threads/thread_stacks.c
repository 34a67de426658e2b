/* 510 threads alive on slot stacks, then one more: the slots have run out. */
#include <pthread.h>
#include <stdio.h>

static pthread_mutex_t g_mutex;

static void *wait_forever(void *arg) {
  (void)arg;
  pthread_mutex_lock(&g_mutex);
  return 0;
}

int main(void) {
  pthread_mutex_init(&g_mutex, 0);
  pthread_mutex_lock(&g_mutex);
  for (int k = 1; k <= 511; k++) {
    pthread_t t;
    pthread_create(&t, 0, wait_forever, 0);
    if (k % 255 == 0) printf("created %d\n", k);
  }
  printf("not reached\n");
  return 0;
}
