/* Guest threads on the one emulator thread: each case prints one line. */
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

static volatile int g_plain[3];
static volatile int g_atomic;
static int g_locked;
static pthread_mutex_t g_mutex;
static volatile int g_go;

/* Many atomic increments: a turn can end between any two instructions of the LDREX/STREX loop. */
static void *count(void *arg) {
  int slot = (int)(long)arg;
  for (int i = 0; i < 2000000; i++) {
    __sync_fetch_and_add(&g_atomic, 1);
    g_plain[slot]++;
  }
  return (void *)(long)(slot + 100);
}

/* Increments under the mutex, holding it across a long stretch so the others must wait. */
static void *count_locked(void *arg) {
  (void)arg;
  for (int i = 0; i < 20; i++) {
    pthread_mutex_lock(&g_mutex);
    int v = g_locked;
    for (volatile int k = 0; k < 20000; k++) {
    }
    g_locked = v + 1;
    pthread_mutex_unlock(&g_mutex);
    sched_yield();
  }
  return 0;
}

static void *set_errno(void *arg) {
  errno = 33;
  sched_yield();
  return (void *)(long)(errno == 33 && arg == (void *)7);
}

static void *hold_then_release(void *arg) {
  (void)arg;
  pthread_mutex_lock(&g_mutex);
  g_go = 1;
  for (volatile int k = 0; k < 3000000; k++) {
  }
  g_locked = 1000;
  pthread_mutex_unlock(&g_mutex);
  return 0;
}

static void *where(void *arg) {
  volatile int local = 0;
  *(unsigned *)arg = (unsigned)&local;
  return 0;
}

int main(void) {
  pthread_t t[3];
  void *r[3];
  for (int k = 0; k < 3; k++) pthread_create(&t[k], 0, count, (void *)(long)k);
  for (int k = 0; k < 3; k++) pthread_join(t[k], &r[k]);
  printf("counters: atomic %d plain %d %d %d results %ld %ld %ld\n", g_atomic, g_plain[0], g_plain[1], g_plain[2],
         (long)r[0], (long)r[1], (long)r[2]);

  pthread_mutex_init(&g_mutex, 0);
  for (int k = 0; k < 3; k++) pthread_create(&t[k], 0, count_locked, 0);
  for (int k = 0; k < 3; k++) pthread_join(t[k], 0);
  printf("locked counter: %d\n", g_locked);

  /* The main thread waits for a mutex a secondary thread holds. */
  pthread_create(&t[0], 0, hold_then_release, 0);
  while (!g_go) sched_yield();
  pthread_mutex_lock(&g_mutex);
  printf("main got the mutex after the holder: %d\n", g_locked);
  pthread_mutex_unlock(&g_mutex);
  pthread_join(t[0], 0);

  errno = 5;
  pthread_create(&t[0], 0, set_errno, (void *)7);
  pthread_join(t[0], &r[0]);
  printf("errno: main %d, thread saw its own %ld\n", errno, (long)r[0]);

  /* Stack slots: a finished thread's slot goes to the next thread. */
  unsigned a = 0, b = 0;
  pthread_create(&t[0], 0, where, &a);
  pthread_join(t[0], 0);
  pthread_create(&t[0], 0, where, &b);
  pthread_join(t[0], 0);
  printf("stack: in the slot range %d, same slot again %d\n", a >= 0x30000000u && a < 0x3FF00000u,
         (a >> 19) == (b >> 19));
  printf("join of a joined thread: %d\n", pthread_join(t[0], 0));
  return 0;
}
