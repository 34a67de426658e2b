/* The threads library's timed loops, run as guest code: uncontended mutex pairs over one mutex or
 * cycling over many, bare host calls for comparison, and a condition-variable ping-pong between
 * two secondary threads. The bench program calls each function from the host and times it. */
#include <libkern/OSAtomic.h>
#include <pthread.h>
#include <stdlib.h>

#define MANY 10000

static pthread_mutex_t mutexes[MANY];

void bench_setup(void) {
  for (unsigned i = 0; i < MANY; i++) pthread_mutex_init(&mutexes[i], 0);
}

/* pairs lock-and-unlock pairs cycling over the first count mutexes. */
void bench_mutex_pairs(unsigned pairs, unsigned count) {
  pthread_mutex_t *m = mutexes, *end = mutexes + count;
  for (unsigned i = 0; i < pairs; i++) {
    pthread_mutex_lock(m);
    pthread_mutex_unlock(m);
    if (++m == end) m = mutexes;
  }
}

/* Two host calls that do nothing, per iteration. */
void bench_host_call_pairs(unsigned pairs) {
  for (unsigned i = 0; i < pairs; i++) {
    OSMemoryBarrier();
    OSMemoryBarrier();
  }
}

static pthread_mutex_t ping_mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t ping_cond = PTHREAD_COND_INITIALIZER;
static unsigned turn, rounds_left;

/* Player p waits for its turn, hands the turn to the other player, and counts a round each time
 * player 0 plays. */
static void *player(void *arg) {
  unsigned p = (unsigned)(unsigned long)arg;
  pthread_mutex_lock(&ping_mutex);
  while (rounds_left) {
    while (turn != p && rounds_left) pthread_cond_wait(&ping_cond, &ping_mutex);
    if (!rounds_left) break;
    if (p == 0) rounds_left--;
    turn = 1 - p;
    pthread_cond_signal(&ping_cond);
  }
  pthread_cond_signal(&ping_cond);
  pthread_mutex_unlock(&ping_mutex);
  return 0;
}

/* rounds round trips (two hand-offs each) between two secondary threads. */
void bench_ping_pong(unsigned rounds) {
  pthread_t a, b;
  turn = 0;
  rounds_left = rounds;
  pthread_create(&a, 0, player, (void *)0);
  pthread_create(&b, 0, player, (void *)1);
  pthread_join(a, 0);
  pthread_join(b, 0);
}

/* Thread churn: n threads made and joined one after another, each keeping a block of its own
 * under a thread-specific key whose destructor frees it when the thread ends. */
static pthread_key_t churn_key;
static void *quick(void *arg) {
  pthread_setspecific(churn_key, malloc(64));
  return arg;
}
unsigned bench_pthread_churn(unsigned n) {
  static int made;
  if (!made++) pthread_key_create(&churn_key, free);
  unsigned joined = 0;
  for (unsigned i = 0; i < n; i++) {
    pthread_t t;
    void *r = 0;
    if (pthread_create(&t, 0, quick, (void *)1) != 0) break;
    if (pthread_join(t, &r) == 0 && r == (void *)1) joined++;
  }
  return joined;
}

int main(void) { return 0; }
