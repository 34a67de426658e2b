/* Mutex kinds, condition variables, timed waits, once-routines, Mach and POSIX semaphores, the
   atomics' edge values, spin locks and stream locks. Each case prints one line. */
#include <errno.h>
#include <fcntl.h>
#include <libkern/OSAtomic.h>
#include <mach/mach.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <string.h>

static pthread_mutex_t g_recursive = PTHREAD_RECURSIVE_MUTEX_INITIALIZER;
static pthread_mutex_t g_check = PTHREAD_ERRORCHECK_MUTEX_INITIALIZER;
static pthread_mutex_t g_plain = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_cond = PTHREAD_COND_INITIALIZER;
static volatile int g_registered, g_order[2], g_woken;

static long join_value(pthread_t t) {
  void *v = (void *)-1;
  int r = pthread_join(t, &v);
  return r ? -r : (long)v;
}

/* Takes the mutex (free only while main's condition wait holds none of it) and signals. */
static void *signal_under(void *mutex) {
  pthread_mutex_lock((pthread_mutex_t *)mutex);
  pthread_cond_signal(&g_cond);
  pthread_mutex_unlock((pthread_mutex_t *)mutex);
  return 0;
}

static void *ordered_waiter(void *arg) {
  pthread_mutex_lock(&g_plain);
  g_registered++;
  pthread_cond_wait(&g_cond, &g_plain);
  g_order[g_woken++] = (int)(long)arg;
  pthread_mutex_unlock(&g_plain);
  return 0;
}

static void wait_until(volatile int *v, int value) {
  for (;;) {
    pthread_mutex_lock(&g_plain);
    int now = *v;
    pthread_mutex_unlock(&g_plain);
    if (now >= value) return;
    sched_yield();
  }
}

static void *relative_wait(void *arg) {
  (void)arg;
  struct timespec half = {0, 500000000};
  pthread_mutex_lock(&g_plain);
  int r = pthread_cond_timedwait_relative_np(&g_cond, &g_plain, &half);
  pthread_mutex_unlock(&g_plain);
  return (void *)(long)r;
}

static pthread_once_t g_once = PTHREAD_ONCE_INIT;
static volatile int g_once_runs, g_once_work, g_thread_called, g_nested_once;

static void nested_routine(void) { g_once_runs += 100; }

/* Runs long enough for the waiting thread to take turns while it runs. */
static void once_routine(void) {
  g_once_runs++;
  g_nested_once = pthread_once(&g_once, nested_routine);
  for (long spins = 0; !g_thread_called && spins < 400000000; spins++) {
  }
  for (volatile int k = 0; k < 20000000; k++) {
  }
  g_once_work = 1;
}

static void *once_from_thread(void *arg) {
  (void)arg;
  g_thread_called = 1;
  pthread_once(&g_once, once_routine);
  return (void *)(long)g_once_work;
}

/* Read-write locks: readers inside together, a reader or a writer kept out while another thread
   writes or reads. */
static pthread_rwlock_t g_rw = PTHREAD_RWLOCK_INITIALIZER;
static volatile int g_inside, g_most_inside, g_trying, g_entered, g_state;

static void note_inside(int change) {
  pthread_mutex_lock(&g_plain);
  g_inside += change;
  if (g_inside > g_most_inside) g_most_inside = g_inside;
  pthread_mutex_unlock(&g_plain);
}
/* Holds a read lock until both readers are inside (or a long while passes). */
static void *together_reader(void *arg) {
  (void)arg;
  pthread_rwlock_rdlock(&g_rw);
  note_inside(1);
  for (int k = 0; k < 100000 && g_most_inside < 2; k++) sched_yield();
  note_inside(-1);
  return (void *)(long)pthread_rwlock_unlock(&g_rw);
}
static void *blocked_reader(void *arg) {
  (void)arg;
  g_trying = 1;
  pthread_rwlock_rdlock(&g_rw);
  g_entered = 1;
  long seen = g_state;
  pthread_rwlock_unlock(&g_rw);
  return (void *)seen;
}
static void *blocked_writer(void *arg) {
  (void)arg;
  g_trying = 1;
  pthread_rwlock_wrlock(&g_rw);
  g_entered = 1;
  long seen = g_state;
  pthread_rwlock_unlock(&g_rw);
  return (void *)seen;
}
/* Lets the other threads run a good many turns. */
static void let_others_run(void) {
  for (int k = 0; k < 200; k++) sched_yield();
}

static semaphore_t g_sem;
static void *sem_timed_second(void *arg) {
  (void)arg;
  mach_timespec_t second = {1, 0};
  return (void *)(long)semaphore_timedwait(g_sem, second);
}

static void *sem_waiter(void *arg) {
  (void)arg;
  return (void *)(long)semaphore_wait(g_sem);
}

static void *foreign_stream(void *arg) {
  (void)arg;
  int busy = ftrylockfile(stdout);
  funlockfile(stdout); /* not the owner: nothing changes */
  return (void *)(long)(busy * 10 + ftrylockfile(stdout));
}

static void *stream_after_release(void *arg) {
  (void)arg;
  int r = ftrylockfile(stdout);
  if (r == 0) funlockfile(stdout);
  return (void *)(long)r;
}

int main(void) {
  pthread_t t, u;
  int r[4];
  for (int k = 0; k < 3; k++) pthread_mutex_lock(&g_recursive);
  for (int k = 0; k < 4; k++) r[k] = pthread_mutex_unlock(&g_recursive);
  printf("recursive: unlocks %d %d %d, fourth %d\n", r[0], r[1], r[2], r[3]);
  r[0] = pthread_mutex_lock(&g_check);
  r[1] = pthread_mutex_lock(&g_check);
  r[2] = pthread_mutex_trylock(&g_check);
  r[3] = pthread_mutex_destroy(&g_check);
  printf("error-check: lock %d, relock %d, trylock %d, destroy held %d\n", r[0], r[1], r[2], r[3]);
  pthread_mutex_unlock(&g_check);
  pthread_mutex_t zero;
  memset(&zero, 0, sizeof zero);
  r[0] = pthread_mutex_unlock(&zero);
  r[1] = pthread_mutex_trylock(&zero);
  printf("normal: unlock unheld %d, trylock %d, unlock %d\n", r[0], r[1], pthread_mutex_unlock(&zero));

  pthread_mutexattr_t ma;
  int type = -1;
  memset(&ma, 0, sizeof ma);
  pthread_mutexattr_gettype(&ma, &type);
  printf("mutexattr: uninitialised %d, settype 3 %d, pshared 1 %d 0 %d", type, pthread_mutexattr_settype(&ma, 3),
         pthread_mutexattr_setpshared(&ma, 1), pthread_mutexattr_setpshared(&ma, 0));
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_settype(&ma, PTHREAD_MUTEX_ERRORCHECK);
  pthread_mutex_t from_attr;
  pthread_mutex_init(&from_attr, &ma);
  pthread_mutex_lock(&from_attr);
  printf(", error-check from attr relock %d, signature 0x%lx\n", pthread_mutex_lock(&from_attr),
         (unsigned long)from_attr.__sig);
  pthread_mutex_unlock(&from_attr);

  /* A condition wait gives up all three levels and takes them back. */
  for (int k = 0; k < 3; k++) pthread_mutex_lock(&g_recursive);
  printf("wait without the mutex: %d\n", pthread_cond_wait(&g_cond, &g_plain));
  pthread_create(&t, 0, signal_under, &g_recursive);
  int waited = pthread_cond_wait(&g_cond, &g_recursive);
  for (int k = 0; k < 4; k++) r[k] = pthread_mutex_unlock(&g_recursive);
  printf("recursive count 3 through a wait: wait %d, unlocks %d %d %d, fourth %d\n", waited, r[0], r[1], r[2], r[3]);
  join_value(t);

  /* Two waiters: the first to register wakes first. */
  pthread_create(&t, 0, ordered_waiter, (void *)1);
  wait_until(&g_registered, 1);
  pthread_create(&u, 0, ordered_waiter, (void *)2);
  wait_until(&g_registered, 2);
  int busy = pthread_cond_destroy(&g_cond);
  pthread_cond_signal(&g_cond);
  wait_until(&g_woken, 1);
  pthread_cond_signal(&g_cond);
  wait_until(&g_woken, 2);
  printf("signal order: %d then %d, third signal %d, destroy with waiters %d", g_order[0], g_order[1],
         pthread_cond_signal(&g_cond), busy);
  join_value(t);
  join_value(u);
  printf(", after %d\n", pthread_cond_destroy(&g_cond));
  pthread_cond_init(&g_cond, 0);

  struct timespec past = {1, 0};
  pthread_mutex_lock(&g_check);
  int timed = pthread_cond_timedwait(&g_cond, &g_check, &past);
  printf("past abstime: %d, mutex held again %d\n", timed, pthread_mutex_unlock(&g_check) == 0);
  /* tv_sec is a signed time_t: -1 is a time long past, not one 136 years ahead; a tv_nsec
     outside 0..999999999 is refused before anything waits. */
  struct timespec before_epoch = {-1, 0}, bad_nanos = {0, 1000000000}, negative_span = {-5, 0};
  pthread_mutex_lock(&g_check);
  int negative = pthread_cond_timedwait(&g_cond, &g_check, &before_epoch);
  int relative = pthread_cond_timedwait_relative_np(&g_cond, &g_check, &negative_span);
  int invalid = pthread_cond_timedwait(&g_cond, &g_check, &bad_nanos);
  int invalid_relative = pthread_cond_timedwait_relative_np(&g_cond, &g_check, &bad_nanos);
  printf("negative abstime: %d, negative span %d, bad nanoseconds %d %d, mutex held %d\n", negative, relative, invalid,
         invalid_relative, pthread_mutex_unlock(&g_check) == 0);

  /* The last deadline a time_t holds (2038) is an ordinary one: the signal ends the wait. */
  struct timespec far = {0x7FFFFFFF, 999999999};
  pthread_mutex_lock(&g_plain);
  pthread_create(&t, 0, signal_under, &g_plain);
  printf("far abstime signalled: %d\n", pthread_cond_timedwait(&g_cond, &g_plain, &far));
  pthread_mutex_unlock(&g_plain);
  join_value(t);

  pthread_create(&t, 0, relative_wait, 0);
  long on_thread = join_value(t);
  struct timespec half = {0, 500000000};
  pthread_mutex_lock(&g_plain);
  int on_main = pthread_cond_timedwait_relative_np(&g_cond, &g_plain, &half);
  pthread_mutex_unlock(&g_plain);
  printf("relative 0.5 s: secondary thread %ld, main thread alone %d\n", on_thread, on_main);

  pthread_create(&t, 0, once_from_thread, 0);
  pthread_once(&g_once, once_routine);
  long found = join_value(t);
  printf("once: runs %d, nested %d, thread called during it %d and found the work done %ld, again %d\n", g_once_runs,
         g_nested_once, g_thread_called, found, pthread_once(&g_once, once_routine));

  /* Read-write locks on one thread: reads nest, a read or write hold keeps a writer out. */
  int rw[12];
  rw[0] = pthread_rwlock_rdlock(&g_rw);
  rw[1] = pthread_rwlock_tryrdlock(&g_rw);
  rw[2] = pthread_rwlock_trywrlock(&g_rw);
  rw[3] = pthread_rwlock_wrlock(&g_rw);
  rw[4] = pthread_rwlock_unlock(&g_rw);
  rw[5] = pthread_rwlock_unlock(&g_rw);
  rw[6] = pthread_rwlock_unlock(&g_rw);
  rw[7] = pthread_rwlock_wrlock(&g_rw);
  rw[8] = pthread_rwlock_tryrdlock(&g_rw);
  rw[9] = pthread_rwlock_rdlock(&g_rw);
  rw[10] = pthread_rwlock_destroy(&g_rw);
  rw[11] = pthread_rwlock_unlock(&g_rw);
  printf("rwlock: read %d, read again %d, try write %d, write %d, unlocks %d %d then %d; write %d, try read %d, "
         "read %d, destroy held %d, unlock %d\n",
         rw[0], rw[1], rw[2], rw[3], rw[4], rw[5], rw[6], rw[7], rw[8], rw[9], rw[10], rw[11]);
  pthread_rwlockattr_t rwa;
  pthread_rwlock_t own;
  int made = pthread_rwlockattr_init(&rwa);
  made |= pthread_rwlock_init(&own, &rwa);
  made |= pthread_rwlockattr_destroy(&rwa);
  printf("rwlock from attr: %d, signature 0x%lx, trywrlock %d, unlock %d, destroy %d\n", made,
         (unsigned long)own.__sig, pthread_rwlock_trywrlock(&own), pthread_rwlock_unlock(&own),
         pthread_rwlock_destroy(&own));

  /* Two threads: readers share the lock, a writer holds it alone. */
  pthread_create(&t, 0, together_reader, 0);
  pthread_create(&u, 0, together_reader, 0);
  long unlocked_t = join_value(t), unlocked_u = join_value(u);
  printf("two readers: inside together %d, unlocks %ld %ld\n", g_most_inside, unlocked_t, unlocked_u);
  pthread_rwlock_wrlock(&g_rw);
  g_state = 1;
  pthread_create(&t, 0, blocked_reader, 0);
  wait_until(&g_trying, 1);
  let_others_run();
  int entered_while_written = g_entered;
  g_state = 2;
  pthread_rwlock_unlock(&g_rw);
  printf("a reader while main writes: entered %d, then saw state %ld\n", entered_while_written, join_value(t));
  g_trying = g_entered = 0;
  pthread_rwlock_rdlock(&g_rw);
  pthread_create(&t, 0, blocked_writer, 0);
  wait_until(&g_trying, 1);
  let_others_run();
  entered_while_written = g_entered;
  g_state = 3;
  pthread_rwlock_unlock(&g_rw);
  printf("a writer while main reads: entered %d, then saw state %ld\n", entered_while_written, join_value(t));

  /* Mach semaphores. */
  semaphore_t s;
  semaphore_create(mach_task_self(), &s, SYNC_POLICY_FIFO, 0);
  mach_timespec_t zero_time = {0, 0};
  int sig = semaphore_signal(s);
  int w = semaphore_wait(s);
  int t0 = semaphore_timedwait(s, zero_time);
  semaphore_signal(s);
  int t1 = semaphore_timedwait(s, zero_time);
  printf("semaphore from 0: signal %d wait %d, timed 0 on 0 %d, on 1 %d then %d\n", sig, w, t0, t1,
         semaphore_timedwait(s, zero_time));
  semaphore_destroy(mach_task_self(), s);
  semaphore_create(mach_task_self(), &s, SYNC_POLICY_FIFO, -2);
  semaphore_signal(s);
  semaphore_signal(s);
  int after_two = semaphore_timedwait(s, zero_time);
  semaphore_destroy(mach_task_self(), s);
  semaphore_create(mach_task_self(), &s, SYNC_POLICY_FIFO, -2);
  semaphore_signal_all(s);
  semaphore_signal(s);
  printf("semaphore from -2: two signals then timed %d, signal_all and a signal then timed %d\n", after_two,
         semaphore_timedwait(s, zero_time));
  printf("unknown semaphore: wait %d signal %d destroy %d\n", semaphore_wait(12345), semaphore_signal(12345),
         semaphore_destroy(mach_task_self(), 12345));
  semaphore_create(mach_task_self(), &g_sem, SYNC_POLICY_FIFO, 0);
  pthread_create(&t, 0, sem_timed_second, 0);
  printf("timed 1 s on a thread: %ld", join_value(t));
  pthread_create(&t, 0, sem_waiter, 0);
  semaphore_signal(g_sem);
  printf(", waiter woken by a signal %ld\n", join_value(t));

  /* Named POSIX semaphores. */
  sem_t *x = sem_open("/x", O_CREAT, 0644, 3);
  int tries[4];
  for (int k = 0; k < 4; k++) tries[k] = sem_trywait(x);
  int again_errno = errno;
  sem_t *same = sem_open("/x", 0);
  errno = 0;
  sem_t *excl = sem_open("/x", O_CREAT | O_EXCL, 0644, 1);
  printf("sem_open: trywaits %d %d %d %d errno %d, reopen same %d, exclusive %d errno %d\n", tries[0], tries[1],
         tries[2], tries[3], again_errno, same == x, excl == SEM_FAILED, errno);
  int unlinked = sem_unlink("/x");
  int post = sem_post(x);
  int waited_sem = sem_wait(x);
  errno = 0;
  int second = sem_unlink("/x");
  int second_errno = errno;
  errno = 0;
  sem_t *gone = sem_open("/x", 0);
  int gone_errno = errno;
  errno = 0;
  int bad_post = sem_post((sem_t *)&tries);
  printf("sem_unlink: %d, old handle post %d wait %d, again %d errno %d, open %d errno %d, bad post %d errno %d, close %d\n",
         unlinked, post, waited_sem, second, second_errno, gone == SEM_FAILED, gone_errno, bad_post, errno,
         sem_close(x));

  /* Atomics. */
  volatile int32_t w32 = 0;
  int32_t added = OSAtomicAdd32(-1, &w32);
  printf("Add32 -1 on 0: 0x%x word 0x%x", (unsigned)added, (unsigned)w32);
  w32 = 0x7FFFFFFF;
  printf(", Increment32 of 0x7fffffff: 0x%x", (unsigned)OSAtomicIncrement32(&w32));
  w32 = 0;
  printf(", Decrement32 of 0: %d\n", OSAtomicDecrement32Barrier(&w32));
  volatile int64_t w64 = 0xFFFFFFFFLL;
  int64_t sum = OSAtomicAdd64(1, &w64);
  printf("Add64 carry: 0x%llx word 0x%llx\n", (unsigned long long)sum, (unsigned long long)w64);
  w32 = 5;
  int bad = OSAtomicCompareAndSwap32(4, 9, &w32);
  int good = OSAtomicCompareAndSwap32Barrier(5, 9, &w32);
  printf("CAS32: wrong %d right %d word %d", bad, good, w32);
  w64 = 0x100000002LL;
  bad = OSAtomicCompareAndSwap64(0x2LL, 7, &w64);
  good = OSAtomicCompareAndSwap64Barrier(0x100000002LL, 0x300000004LL, &w64);
  printf("; CAS64: low word only %d, all 64 bits %d word 0x%llx\n", bad, good, (unsigned long long)w64);
  volatile uint32_t bits = 0xF0;
  unsigned ored = (unsigned)OSAtomicOr32(0x0F, &bits);
  printf("Or32 0x%x And32 0x%x\n", ored, (unsigned)OSAtomicAnd32(0x3C, &bits));
  unsigned char bytes[2] = {0, 0};
  int first = OSAtomicTestAndSet(9, bytes);
  int byte1 = bytes[1];
  int again = OSAtomicTestAndSetBarrier(9, bytes);
  int cleared = OSAtomicTestAndClear(9, bytes);
  printf("TestAndSet 9: old %d byte 0x%x, again %d, clear %d byte 0x%x, first byte 0x%x\n", first, byte1, again,
         cleared, bytes[1], bytes[0]);
  OSMemoryBarrier();

  OSSpinLock spin = 5;
  int tried = OSSpinLockTry(&spin);
  printf("spin: try on 5 %d leaves %d", tried, spin);
  spin = 0;
  tried = OSSpinLockTry(&spin);
  printf(", try on 0 %d leaves %d", tried, spin);
  OSSpinLockUnlock(&spin);
  OSSpinLockLock(&spin);
  printf(", lock %d", spin);
  OSSpinLockUnlock(&spin);
  printf(", unlock %d\n", spin);

  /* Stream locks: the owner's trylock deepens the lock; another thread's unlock changes nothing. */
  flockfile(stdout);
  int deeper = ftrylockfile(stdout);
  pthread_create(&t, 0, foreign_stream, 0);
  long foreign = join_value(t);
  funlockfile(stdout);
  pthread_create(&t, 0, stream_after_release, 0);
  long after_one = join_value(t);
  funlockfile(stdout);
  pthread_create(&t, 0, stream_after_release, 0);
  printf("flockfile: owner trylock %d, other thread try/unlock/try %ld, after one unlock %ld, after two %ld\n", deeper,
         foreign, after_one, join_value(t));
  return 0;
}
