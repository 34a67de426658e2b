/* POSIX threads: join values, cleanup handlers, cancellation, keys, names, stacks, attributes and
   the threads' Mach identity. Each case prints one line. */
#include <errno.h>
#include <mach/mach.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char g_trail[16];
static volatile int g_started, g_release;

static void note(void *letter) { strncat(g_trail, (const char *)letter, 1); }

static void *returns_42(void *arg) { (void)arg; return (void *)42; }

static void *exits_with_handlers(void *arg) {
  (void)arg;
  pthread_cleanup_push(note, "a");
  pthread_cleanup_push(note, "b");
  pthread_exit((void *)7);
  pthread_cleanup_pop(0);
  pthread_cleanup_pop(0);
  return 0;
}

static void *returns_past_handlers(void *arg) {
  (void)arg;
  pthread_cleanup_push(note, "x");
  pthread_cleanup_push(note, "y");
  pthread_cleanup_pop(0);
  pthread_cleanup_pop(0);
  return (void *)3;
}

static void *cancelled_at_testcancel(void *arg) {
  (void)arg;
  pthread_cleanup_push(note, "c");
  pthread_cleanup_push(note, "d");
  g_started = 1;
  for (;;) {
    pthread_testcancel();
    sched_yield();
  }
  pthread_cleanup_pop(0);
  pthread_cleanup_pop(0);
  return 0;
}

static pthread_mutex_t g_check = PTHREAD_ERRORCHECK_MUTEX_INITIALIZER;
static pthread_cond_t g_never = PTHREAD_COND_INITIALIZER;
static int g_held_in_handler = -1;

/* An error-check unlock answers 0 only to the owner: the handler proves the mutex is held. */
static void unlock_check(void *arg) { (void)arg; g_held_in_handler = pthread_mutex_unlock(&g_check) == 0; }

static void *cancelled_in_timed_wait(void *arg) {
  (void)arg;
  struct timespec forever = {1000, 0};
  pthread_mutex_lock(&g_check);
  pthread_cleanup_push(unlock_check, 0);
  g_started = 1;
  pthread_cond_timedwait_relative_np(&g_never, &g_check, &forever);
  pthread_cleanup_pop(0);
  return (void *)99;
}

static void *refuses_cancel(void *arg) {
  (void)arg;
  int old = -1;
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old);
  g_started = 1;
  while (!g_release) {
    pthread_testcancel();
    sched_yield();
  }
  return (void *)(long)(old + 10);
}

static pthread_key_t g_key;
static pthread_key_t g_dtor_key, g_again_key;
static int g_destroyed, g_again_rounds;
static long g_destroyed_sum;
static volatile int g_keeper_ready;
static void record_destructor(void *value) {
  g_destroyed++;
  g_destroyed_sum += (long)value;
}
static void again_destructor(void *value) {
  g_again_rounds++;
  pthread_setspecific(g_again_key, value);  /* set again: another round */
}
static void *keeps_values(void *arg) {
  long how = (long)arg;
  pthread_setspecific(g_dtor_key, (void *)40);
  pthread_setspecific(g_key, (void *)9); /* no destructor */
  if (how == 1) pthread_exit(0);
  if (how == 2) {
    g_keeper_ready = 1;
    for (;;) pthread_testcancel();
  }
  return 0;
}
static void *sets_again(void *arg) {
  pthread_setspecific(g_again_key, (void *)1);
  return arg;
}
static void *sets_then_deletes(void *arg) {
  pthread_setspecific((pthread_key_t)arg, (void *)3);
  pthread_key_delete((pthread_key_t)arg);
  pthread_setspecific(g_dtor_key, 0); /* a NULL value has no destructor call */
  return 0;
}
static void *key_value(void *arg) {
  long before = (long)pthread_getspecific(g_key);
  pthread_setspecific(g_key, arg);
  return (void *)(before * 100 + (long)pthread_getspecific(g_key));
}

static void *named(void *arg) {
  (void)arg;
  pthread_setname_np("worker");
  return 0;
}

static pthread_t g_created;
static void *self_check(void *arg) {
  (void)arg;
  return (void *)(long)(pthread_self() == g_created && pthread_equal(pthread_self(), g_created));
}

static unsigned g_local_at;
static void *where(void *arg) {
  volatile int local = 0;
  g_local_at = (unsigned)&local;
  return arg;
}

/* Fills 960 KiB of its own stack and reads it back. */
static void *deep(void *arg) {
  (void)arg;
  volatile unsigned char big[960 * 1024];
  for (unsigned i = 0; i < sizeof big; i += 64) big[i] = (unsigned char)(i >> 6);
  unsigned sum = 0;
  for (unsigned i = 0; i < sizeof big; i += 64) sum += big[i] == (unsigned char)(i >> 6);
  g_local_at = (unsigned)&big[0];
  return (void *)(long)(sum == sizeof big / 64);
}

static void *port_of_self(void *arg) {
  (void)arg;
  return (void *)(long)mach_thread_self();
}

static void wait_started(void) {
  while (!g_started) sched_yield();
  g_started = 0;
}

static long join_value(pthread_t t) {
  void *v = (void *)-1;
  int r = pthread_join(t, &v);
  return r ? -r : (long)v;
}

int main(void) {
  pthread_t t;
  /* Ports come first: nothing has drawn a name yet. */
  mach_port_t port = mach_thread_self();
  semaphore_t sem;
  semaphore_create(mach_task_self(), &sem, SYNC_POLICY_FIFO, 0);
  printf("ports: first 0x%x again 0x%x semaphore 0x%x task 0x%x\n", port, mach_thread_self(), sem, mach_task_self());
  printf("ports of pthreads: self %d back %d\n", pthread_mach_thread_np(pthread_self()) == port,
         pthread_from_mach_thread_np(port) == pthread_self());
  pthread_create(&t, 0, port_of_self, 0);
  mach_port_t thread_port = (mach_port_t)join_value(t);
  printf("thread port: 0x%x, gone with its joined thread %d, unknown port %p\n", thread_port,
         pthread_from_mach_thread_np(thread_port) == 0, (void *)pthread_from_mach_thread_np(0x9999));

  pthread_create(&t, 0, returns_42, 0);
  printf("join values: return %ld", join_value(t));
  pthread_create(&t, 0, exits_with_handlers, 0);
  printf(" exit %ld", join_value(t));
  pthread_create(&t, 0, cancelled_at_testcancel, 0);
  wait_started();
  int cancel = pthread_cancel(t);
  long cancelled = join_value(t);
  printf(" cancelled %ld (cancel %d, again %d)\n", cancelled, cancel, pthread_cancel(t));
  printf("cleanup: exit and cancel %s\n", g_trail);
  g_trail[0] = 0;
  pthread_create(&t, 0, returns_past_handlers, 0);
  printf("cleanup: return %ld, handlers run \"%s\"\n", join_value(t), g_trail);

  pthread_create(&t, 0, cancelled_in_timed_wait, 0);
  wait_started();
  pthread_cancel(t);
  printf("cancelled in a timed wait: %ld, mutex held in the handler %d, free after %d\n", join_value(t),
         g_held_in_handler, pthread_mutex_trylock(&g_check));
  pthread_mutex_unlock(&g_check);

  pthread_create(&t, 0, refuses_cancel, 0);
  wait_started();
  int c = pthread_cancel(t);
  g_release = 1;
  printf("cancel state 0: cancel %d, joined %ld, bad state %d, bad type %d\n", c, join_value(t),
         pthread_setcancelstate(2, 0), pthread_setcanceltype(1, 0));

  pthread_key_create(&g_key, 0);
  pthread_setspecific(g_key, (void *)5);
  pthread_create(&t, 0, key_value, (void *)7);
  long in_thread = join_value(t);
  printf("keys: first %lu, main %ld, thread %ld, never made %p, delete 0 %d", g_key, (long)pthread_getspecific(g_key),
         in_thread, pthread_getspecific(77), pthread_key_delete(0));
  pthread_key_t next;
  int deleted = pthread_key_delete(g_key);
  printf(", delete %d -> %p", deleted, pthread_getspecific(g_key));
  printf(", again %d", pthread_key_delete(g_key));
  pthread_key_create(&next, 0);
  printf(", next key %lu, delete 3 %d\n", next, pthread_key_delete(3));

  char name[16];
  pthread_setname_np("main");
  pthread_create(&t, 0, named, 0);
  while (pthread_getname_np(t, name, sizeof name) == 0 && name[0] == 0) sched_yield();
  pthread_getname_np(t, name, 4);
  printf("names: cut \"%s\"", name);
  pthread_getname_np((pthread_t)0x1234, name, sizeof name);
  printf(", unknown thread \"%s\", length 0 %d\n", name, pthread_getname_np(t, name, 0));
  join_value(t);

  printf("joins: joined twice %d", pthread_join(t, 0));
  /* A cancel answers 3 once the thread has finished (it has no cancellation point to act on). */
  pthread_create(&t, 0, returns_42, 0);
  while (pthread_cancel(t) != 3) {
  }
  int detached = pthread_detach(t);
  printf(", finished then detached %d, joined %d", detached, pthread_join(t, 0));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_create(&t, &attr, returns_42, 0);
  while (pthread_cancel(t) != 3) {
  }
  printf(", reaped %d, unknown %d\n", pthread_join(t, 0), pthread_join((pthread_t)0x1234, 0));
  pthread_attr_destroy(&attr);

  pthread_create(&g_created, 0, self_check, 0);
  printf("self in a thread equals its handle: %ld\n", join_value(g_created));
  printf("main stack: 0x%lx size 0x%lx\n", (unsigned long)pthread_get_stackaddr_np(pthread_self()),
         (unsigned long)pthread_get_stacksize_np(pthread_self()));

  /* Attributes. */
  pthread_attr_t fresh;
  memset(&fresh, 0, sizeof fresh);
  size_t size = 0;
  int state = 0;
  pthread_attr_getstacksize(&fresh, &size);
  pthread_attr_getdetachstate(&fresh, &state);
  printf("attr defaults: stack %lu detach %d; detach 0 %d 3 %d\n", (unsigned long)size, state,
         pthread_attr_setdetachstate(&fresh, 0), pthread_attr_setdetachstate(&fresh, 3));
  printf("attr stack sizes: 0x3fff %d 0x4000 %d 0x80000 %d\n", pthread_attr_setstacksize(&fresh, 0x3FFF),
         pthread_attr_setstacksize(&fresh, 0x4000), pthread_attr_setstacksize(&fresh, 0x80000));
  int inherit = 0;
  struct sched_param param = {40, {0}};
  pthread_attr_setschedparam(&fresh, &param);
  param.sched_priority = 0;
  pthread_attr_getschedparam(&fresh, &param);
  pthread_attr_getinheritsched(&fresh, &inherit);
  printf("attr sched: priority %d inherit %d, set 3 %d, priorities %d..%d\n", param.sched_priority, inherit,
         pthread_attr_setinheritsched(&fresh, 3), sched_get_priority_min(SCHED_OTHER),
         sched_get_priority_max(SCHED_OTHER));

  static char own_stack[0x10000] __attribute__((aligned(4096)));
  void *addr = 0;
  pthread_attr_init(&attr);
  printf("setstack: unaligned %d small %d", pthread_attr_setstack(&attr, own_stack + 8, 0x10000),
         pthread_attr_setstack(&attr, own_stack, 0x1000));
  pthread_attr_setstack(&attr, own_stack, sizeof own_stack);
  pthread_attr_getstackaddr(&attr, &addr);
  printf(", stackaddr top %d", addr == own_stack + sizeof own_stack);
  pthread_attr_getstack(&attr, &addr, &size);
  printf(", getstack %d %lu", addr == own_stack, (unsigned long)size);
  pthread_attr_getstacksize(&attr, &size);
  printf(", stacksize %lu", (unsigned long)size);
  pthread_create(&t, &attr, where, 0);
  printf(", thread top %d", pthread_get_stackaddr_np(t) == own_stack + sizeof own_stack);
  join_value(t);
  printf(", ran on it %d\n", g_local_at >= (unsigned)own_stack && g_local_at < (unsigned)own_stack + sizeof own_stack);
  pthread_attr_destroy(&attr);

  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 0x100000);
  pthread_create(&t, &attr, deep, 0);
  unsigned top = (unsigned)pthread_get_stackaddr_np(t);
  size_t deep_size = pthread_get_stacksize_np(t);
  long filled = join_value(t);
  printf("1 MiB stack: size 0x%lx, filled 960 KiB %ld, inside %d\n", (unsigned long)deep_size, filled,
         g_local_at < top && g_local_at >= top - 0x100000);
  pthread_attr_setstacksize(&attr, 0x40000000);
  printf("1 GiB stack: create %d\n", pthread_create(&t, &attr, deep, 0));
  pthread_attr_destroy(&attr);

  int info[12];
  mach_msg_type_number_t count = 12;
  memset(info, 0xFF, sizeof info);
  thread_info(mach_thread_self(), THREAD_BASIC_INFO, (thread_info_t)info, &count);
  printf("thread_info 12: count %u, words %d %d %d %d %d, word 10 %d\n", count, info[0], info[4], info[5], info[6],
         info[9], info[10]);
  count = 5;
  memset(info, 0xFF, sizeof info);
  thread_info(mach_thread_self(), THREAD_BASIC_INFO, (thread_info_t)info, &count);
  printf("thread_info 5: count %u, word 4 %d, word 5 %d\n", count, info[4], info[5]);
  printf("sched_yield on main: %d\n", sched_yield());

  /* Key destructors run as a thread ends, by return, pthread_exit or cancellation, for values
     that are not NULL, again while a destructor sets a value, at most four rounds. */
  pthread_key_create(&g_dtor_key, record_destructor);
  pthread_key_create(&g_again_key, again_destructor);
  for (int how = 0; how < 3; how++) {
    g_destroyed = 0;
    g_destroyed_sum = 0;
    pthread_create(&t, 0, keeps_values, (void *)(long)how);
    if (how == 2) {
      while (!g_keeper_ready) usleep(100);
      pthread_cancel(t);
    }
    pthread_join(t, 0);
    printf("destructors after %s: %d calls, values %ld\n", how == 0 ? "return" : how == 1 ? "pthread_exit" : "cancel",
           g_destroyed, g_destroyed_sum);
  }
  g_again_rounds = 0;
  pthread_create(&t, 0, sets_again, 0);
  pthread_join(t, 0);
  printf("a destructor that sets its value again: %d rounds\n", g_again_rounds);
  pthread_key_t gone;
  pthread_key_create(&gone, record_destructor);
  g_destroyed = 0;
  pthread_create(&t, 0, sets_then_deletes, (void *)gone);
  pthread_join(t, 0);
  printf("a deleted key's destructor: %d calls\n", g_destroyed);
  return 0;
}
