/* POSIX threads: join values, cleanup handlers, cancellation, keys, names, stacks, attributes and
   the threads' Mach identity. Each case prints one line. */
#include <errno.h>
#include <mach/mach.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Runs the POSIX thread calls and their Darwin extensions one after another and prints what each
   answers, so that the output can be compared line by line. The main function starts small thread
   bodies, and their findings come back as the joined value or through static variables that are
   read after the join. Spinning flags such as g_started and g_release hold a thread at a known
   point while main cancels it. Order matters throughout, because main reuses handles, keys and
   counters, and several cases need a handle whose thread has already ended. */
static char g_trail[16];
static volatile int g_started, g_release;

/* Appends only the first character of the string, so the order of letters in g_trail is the order
   in which the handlers ran. */
static void note(void *letter) { strncat(g_trail, (const char *)letter, 1); }

static void *returns_42(void *arg) { (void)arg; return (void *)42; }

/* Handlers run last pushed first, so pthread_exit adds "b" and then "a" to g_trail, and the join
   value is 7. */
static void *exits_with_handlers(void *arg) {
  (void)arg;
  pthread_cleanup_push(note, "a");
  pthread_cleanup_push(note, "b");
  pthread_exit((void *)7);
  /* Never reached, but the push and pop macros open and close a block between them, so each push
     needs its pop in the same function. */
  pthread_cleanup_pop(0);
  pthread_cleanup_pop(0);
  return 0;
}

/* Both handlers are popped with 0, which drops them without a call, so nothing is left to run at
   the return and g_trail stays empty. */
static void *returns_past_handlers(void *arg) {
  (void)arg;
  pthread_cleanup_push(note, "x");
  pthread_cleanup_push(note, "y");
  pthread_cleanup_pop(0);
  pthread_cleanup_pop(0);
  return (void *)3;
}

/* Cancellation is deferred by default, so the request takes effect at a cancellation point inside
   the loop, with both handlers in place. They add "d" and then "c", and the join value is
   PTHREAD_CANCELED, which is 1 on Darwin. */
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
/* Three outcomes can be told apart: -1 means the handler never ran, 0 that its unlock was refused,
   1 that the cancelled thread owned the mutex. */
static int g_held_in_handler = -1;

/* An error-check unlock answers 0 only to the owner: the handler proves the mutex is held. */
static void unlock_check(void *arg) { (void)arg; g_held_in_handler = pthread_mutex_unlock(&g_check) == 0; }

/* A condition wait is a cancellation point, and it takes the mutex back before the cleanup
   handlers run, which is what lets unlock_check succeed. A join value of 99 would mean that the
   wait returned without acting on the cancel. */
static void *cancelled_in_timed_wait(void *arg) {
  (void)arg;
  /* The timeout is relative, 1000 seconds from the call, so it does not end the wait before main
     cancels. */
  struct timespec forever = {1000, 0};
  pthread_mutex_lock(&g_check);
  pthread_cleanup_push(unlock_check, 0);
  g_started = 1;
  pthread_cond_timedwait_relative_np(&g_never, &g_check, &forever);
  pthread_cleanup_pop(0);
  return (void *)99;
}

/* With cancellation disabled, pthread_testcancel ignores the pending request and the loop ends
   only through g_release. The value carries the earlier state: enabled is 1 on Darwin, giving 11,
   while an untouched old would give 9. */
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
/* The sum shows which values reached the destructor: 40 is the g_dtor_key value alone, and 49
   would mean the 9 under g_key was passed too. */
static long g_destroyed_sum;
static volatile int g_keeper_ready;
static void record_destructor(void *value) {
  g_destroyed++;
  g_destroyed_sum += (long)value;
}
/* The system clears the value before it calls a destructor, so storing it again is what makes
   another round necessary. */
static void again_destructor(void *value) {
  g_again_rounds++;
  pthread_setspecific(g_again_key, value);  /* set again: another round */
}
/* The argument picks how the thread ends: 0 by return, 1 by pthread_exit, 2 by cancellation. */
static void *keeps_values(void *arg) {
  long how = (long)arg;
  pthread_setspecific(g_dtor_key, (void *)40);
  pthread_setspecific(g_key, (void *)9); /* no destructor */
  if (how == 1) pthread_exit(0);
  if (how == 2) {
    /* Raised after both values are stored, so main cancels a thread that already has something to
       destroy. */
    g_keeper_ready = 1;
    for (;;) pthread_testcancel();
  }
  return 0;
}
static void *sets_again(void *arg) {
  pthread_setspecific(g_again_key, (void *)1);
  return arg;
}
/* The key travels by value in the pointer argument. Deleting it while the value 3 is still stored
   leaves no destructor to call for it at thread exit. */
static void *sets_then_deletes(void *arg) {
  pthread_setspecific((pthread_key_t)arg, (void *)3);
  pthread_key_delete((pthread_key_t)arg);
  pthread_setspecific(g_dtor_key, 0); /* a NULL value has no destructor call */
  return 0;
}
/* Packs two readings into one number. A new thread starts with NULL under every key, so the
   argument 7 gives 0 * 100 + 7 = 7; seeing the 5 stored by main would give 507. */
static void *key_value(void *arg) {
  long before = (long)pthread_getspecific(g_key);
  pthread_setspecific(g_key, arg);
  return (void *)(before * 100 + (long)pthread_getspecific(g_key));
}

/* On Darwin pthread_setname_np names the calling thread only, so the thread must do this itself
   while main polls for the result. */
static void *named(void *arg) {
  (void)arg;
  pthread_setname_np("worker");
  return 0;
}

static pthread_t g_created;
/* Gives 1 only if the handle stored by pthread_create matches pthread_self both by plain
   comparison and by pthread_equal. */
static void *self_check(void *arg) {
  (void)arg;
  return (void *)(long)(pthread_self() == g_created && pthread_equal(pthread_self(), g_created));
}

static unsigned g_local_at;
/* Leaves the address of a local variable in g_local_at, from which main tells which stack the
   thread ran on. The cast assumes 32-bit pointers. */
static void *where(void *arg) {
  volatile int local = 0;
  g_local_at = (unsigned)&local;
  return arg;
}

/* Fills 960 KiB of its own stack and reads it back. */
static void *deep(void *arg) {
  (void)arg;
  /* Takes 983040 bytes, which leaves 65536 of a 1 MiB stack for everything else. The volatile
     qualifier keeps the writes and reads from being optimised away. */
  volatile unsigned char big[960 * 1024];
  /* Touches one byte in 64 and stores the step number modulo 256, so step 256 at offset 16384
     stores 0 again. */
  for (unsigned i = 0; i < sizeof big; i += 64) big[i] = (unsigned char)(i >> 6);
  unsigned sum = 0;
  /* Counts the bytes that kept their value; all 983040 / 64 = 15360 must match for the thread to
     return 1. */
  for (unsigned i = 0; i < sizeof big; i += 64) sum += big[i] == (unsigned char)(i >> 6);
  /* The first element has the lowest address of the array, so checking it against the stack bounds
     covers the deep end. */
  g_local_at = (unsigned)&big[0];
  return (void *)(long)(sum == sizeof big / 64);
}

static void *port_of_self(void *arg) {
  (void)arg;
  return (void *)(long)mach_thread_self();
}

static void wait_started(void) {
  while (!g_started) sched_yield();
  /* Lowers the flag again so the next case can use it. This works for one starting thread at a
     time. */
  g_started = 0;
}

/* Folds the error and the value into one number: a failed join gives the negated error, such as -3
   for ESRCH, and a value of -1 after a successful join means nothing was stored. */
static long join_value(pthread_t t) {
  void *v = (void *)-1;
  int r = pthread_join(t, &v);
  return r ? -r : (long)v;
}

static volatile int g_usr1;
static void on_usr1(int sig) { g_usr1 = sig; }

static unsigned long long g_child_id;
static int g_child_main;
/* Leaves its answers in static variables, which main reads only after the join. */
static void *reports_identity(void *arg) {
  (void)arg;
  g_child_main = pthread_main_np();
  pthread_threadid_np(NULL, &g_child_id);
  return 0;
}

static pthread_mutex_t g_pick_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_pick_cond = PTHREAD_COND_INITIALIZER;
static volatile int g_pick_waiting, g_pick_turn;
static char g_picked[8];
/* Adds its letter to g_picked when it is woken after g_pick_turn is set, so the string records the
   order of waking. A wake before that goes round the loop and waits again. */
static void *waits_to_be_picked(void *letter) {
  pthread_mutex_lock(&g_pick_lock);
  /* Counted under the mutex, which is given up only inside the wait. Once main holds the mutex and
     reads 2, both threads are therefore waiting on the condition. */
  g_pick_waiting++;
  while (!g_pick_turn || strchr(g_picked, *(const char *)letter) == NULL) {
    pthread_cond_wait(&g_pick_cond, &g_pick_lock);
    if (g_pick_turn && strchr(g_picked, *(const char *)letter) == NULL) {
      strncat(g_picked, (const char *)letter, 1);
      break;
    }
  }
  pthread_mutex_unlock(&g_pick_lock);
  return 0;
}

int main(void) {
  pthread_t t;
  /* Ports come first: nothing has drawn a name yet. */
  mach_port_t port = mach_thread_self();
  semaphore_t sem;
  /* Creates a port between two kinds of requests, so the printed names show how port names are
     handed out. */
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
  /* Joined in a statement of its own because printf arguments have no fixed order, and the second
     pthread_cancel must meet a thread that is already joined. */
  long cancelled = join_value(t);
  printf(" cancelled %ld (cancel %d, again %d)\n", cancelled, cancel, pthread_cancel(t));
  /* The string holds the letters of both earlier threads, "ba" from the exit followed by "dc" from
     the cancellation. */
  printf("cleanup: exit and cancel %s\n", g_trail);
  /* Emptied so that any letter in the next line of output comes from returns_past_handlers alone. */
  g_trail[0] = 0;
  pthread_create(&t, 0, returns_past_handlers, 0);
  printf("cleanup: return %ld, handlers run \"%s\"\n", join_value(t), g_trail);

  pthread_create(&t, 0, cancelled_in_timed_wait, 0);
  wait_started();
  pthread_cancel(t);
  printf("cancelled in a timed wait: %ld, mutex held in the handler %d, free after %d\n", join_value(t),
         g_held_in_handler, pthread_mutex_trylock(&g_check));
  /* Gives back the mutex taken by the trylock in the printf. */
  pthread_mutex_unlock(&g_check);

  pthread_create(&t, 0, refuses_cancel, 0);
  wait_started();
  int c = pthread_cancel(t);
  /* Released only after the cancel, so the request is made to a live thread that refuses it. */
  g_release = 1;
  /* On Darwin the cancel states are 0 and 1 and the types 0 and 2, so state 2 and type 1 are both
     invalid. */
  printf("cancel state 0: cancel %d, joined %ld, bad state %d, bad type %d\n", c, join_value(t),
         pthread_setcancelstate(2, 0), pthread_setcanceltype(1, 0));

  pthread_key_create(&g_key, 0);
  pthread_setspecific(g_key, (void *)5);
  pthread_create(&t, 0, key_value, (void *)7);
  long in_thread = join_value(t);
  printf("keys: first %lu, main %ld, thread %ld, never made %p, delete 0 %d", g_key, (long)pthread_getspecific(g_key),
         in_thread, pthread_getspecific(77), pthread_key_delete(0));
  pthread_key_t next;
  /* Deleted in a separate statement so that the lookup and the second delete that follow work on a
     dead key. */
  int deleted = pthread_key_delete(g_key);
  printf(", delete %d -> %p", deleted, pthread_getspecific(g_key));
  printf(", again %d", pthread_key_delete(g_key));
  /* Printing the new key's number shows whether the deleted slot is handed out again. */
  pthread_key_create(&next, 0);
  printf(", next key %lu, delete 3 %d\n", next, pthread_key_delete(3));

  char name[16];
  pthread_setname_np("main");
  pthread_create(&t, 0, named, 0);
  while (pthread_getname_np(t, name, sizeof name) == 0 && name[0] == 0) sched_yield();
  /* Room for 4 bytes holds three letters and the terminator, so "worker" comes back as "wor". */
  pthread_getname_np(t, name, 4);
  printf("names: cut \"%s\"", name);
  pthread_getname_np((pthread_t)0x1234, name, sizeof name);
  printf(", unknown thread \"%s\", length 0 %d\n", name, pthread_getname_np(t, name, 0));
  join_value(t);

  /* The handle was joined just above, so this asks about a thread that no longer exists. */
  printf("joins: joined twice %d", pthread_join(t, 0));
  /* A cancel answers 3 once the thread has finished (it has no cancellation point to act on). */
  pthread_create(&t, 0, returns_42, 0);
  while (pthread_cancel(t) != 3) {
  }
  /* Detaching a thread that has already finished gives up its handle, and the join that follows
     tests that. The result is saved first to keep the two calls in order. */
  int detached = pthread_detach(t);
  printf(", finished then detached %d, joined %d", detached, pthread_join(t, 0));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_create(&t, &attr, returns_42, 0);
  /* Waits for the detached thread to be gone, since it cannot be joined for that purpose. */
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
  /* This attribute is all zero bytes and has not been through pthread_attr_init. The outputs start
     at 0 as well, so 0 is printed if a getter writes nothing. */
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
  /* Cleared so that a 40 in the output can only have come from the attribute. */
  param.sched_priority = 0;
  pthread_attr_getschedparam(&fresh, &param);
  pthread_attr_getinheritsched(&fresh, &inherit);
  /* Inherit takes 1 or 2 on Darwin, so 3 is a bad value. */
  printf("attr sched: priority %d inherit %d, set 3 %d, priorities %d..%d\n", param.sched_priority, inherit,
         pthread_attr_setinheritsched(&fresh, 3), sched_get_priority_min(SCHED_OTHER),
         sched_get_priority_max(SCHED_OTHER));

  /* Static storage keeps the 64 KiB valid for as long as a thread runs on it, and the alignment
     satisfies the page rule for stack addresses. */
  static char own_stack[0x10000] __attribute__((aligned(4096)));
  void *addr = 0;
  pthread_attr_init(&attr);
  /* The first call breaks the page alignment by 8 bytes; the second offers 4096 bytes, less than
     the minimum stack size. */
  printf("setstack: unaligned %d small %d", pthread_attr_setstack(&attr, own_stack + 8, 0x10000),
         pthread_attr_setstack(&attr, own_stack, 0x1000));
  pthread_attr_setstack(&attr, own_stack, sizeof own_stack);
  /* On Darwin this call reports the top of the stack, where it starts growing down, while
     pthread_attr_getstack reports the lowest address. */
  pthread_attr_getstackaddr(&attr, &addr);
  printf(", stackaddr top %d", addr == own_stack + sizeof own_stack);
  pthread_attr_getstack(&attr, &addr, &size);
  printf(", getstack %d %lu", addr == own_stack, (unsigned long)size);
  pthread_attr_getstacksize(&attr, &size);
  printf(", stacksize %lu", (unsigned long)size);
  pthread_create(&t, &attr, where, 0);
  /* Asked before the join, because the handle is no longer valid afterwards. */
  printf(", thread top %d", pthread_get_stackaddr_np(t) == own_stack + sizeof own_stack);
  join_value(t);
  printf(", ran on it %d\n", g_local_at >= (unsigned)own_stack && g_local_at < (unsigned)own_stack + sizeof own_stack);
  pthread_attr_destroy(&attr);

  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 0x100000);
  pthread_create(&t, &attr, deep, 0);
  /* The bounds are read before the join for the same reason, then compared with the address that
     deep leaves behind. */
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
  /* Every word becomes -1, so words the call does not write can be recognised. */
  memset(info, 0xFF, sizeof info);
  /* The count goes in as the room available and comes back as the words written. The basic info is
     10 words long, so word 10 keeps its -1. */
  thread_info(mach_thread_self(), THREAD_BASIC_INFO, (thread_info_t)info, &count);
  printf("thread_info 12: count %u, words %d %d %d %d %d, word 10 %d\n", count, info[0], info[4], info[5], info[6],
         info[9], info[10]);
  /* Offers room for only five words, words 0 to 4; word 5 shows whether anything was written
     beyond them. */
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
    /* Both counters restart on each pass, so every line reports one way of ending a thread. */
    g_destroyed = 0;
    g_destroyed_sum = 0;
    pthread_create(&t, 0, keeps_values, (void *)(long)how);
    if (how == 2) {
      while (!g_keeper_ready) usleep(100);
      pthread_cancel(t);
    }
    /* Destructors run on the ending thread before the join returns, so the counters are final
       here. */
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
  /* The new key shares record_destructor with g_dtor_key, so any call for either key would show in
     this count. */
  g_destroyed = 0;
  pthread_create(&t, 0, sets_then_deletes, (void *)gone);
  pthread_join(t, 0);
  printf("a deleted key's destructor: %d calls\n", g_destroyed);
  /* Identity, scheduling and the remaining attributes, with Darwin's error numbers. */
  unsigned long long main_id = 0, again_id = 0;
  int self_result = pthread_threadid_np(NULL, &main_id);
  /* The ids are compared only if the call succeeded; main_id was filled by the statement before. */
  int by_handle = pthread_threadid_np(pthread_self(), &again_id) == 0 && again_id == main_id;
  printf("pthread_main_np on main %d; threadid_np self %d, by handle the same %d, NULL out %d\n", pthread_main_np(),
         self_result, by_handle, pthread_threadid_np(NULL, NULL));
  pthread_create(&t, 0, reports_identity, 0);
  pthread_join(t, 0);
  printf("in a thread: main_np %d, its id differs %d; a joined thread's id %d; threaded %d\n", g_child_main,
         g_child_id != main_id && g_child_id != 0, pthread_threadid_np(t, &again_id), pthread_is_threaded_np());
  int policy = 0;
  param.sched_priority = 0;
  /* Called before the printf, so policy and priority are filled in when the arguments are read. */
  int got = pthread_getschedparam(pthread_self(), &policy, &param);
  printf("getschedparam %d policy %d priority %d", got, policy, param.sched_priority);
  param.sched_priority = 40;
  got = pthread_setschedparam(pthread_self(), SCHED_RR, &param);
  pthread_getschedparam(pthread_self(), &policy, &param);
  printf("; after setschedparam(RR, 40) %d: %d %d; bad policy %d; joined thread %d %d\n", got, policy,
         param.sched_priority, pthread_setschedparam(pthread_self(), 99, &param), pthread_getschedparam(t, &policy, &param),
         pthread_setschedparam(t, SCHED_OTHER, &param));
  pthread_attr_init(&attr);
  size_t guard = 0;
  int scope = 0;
  pthread_attr_getguardsize(&attr, &guard);
  printf("attr guardsize %zu", guard);
  /* 8192 is a whole number of pages, whereas the 100 tried below is not. */
  got = pthread_attr_setguardsize(&attr, 8192);
  pthread_attr_getguardsize(&attr, &guard);
  printf(", set 8192 %d -> %zu, set 100 %d; scope system %d process %d bad %d", got, guard,
         pthread_attr_setguardsize(&attr, 100), pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM),
         pthread_attr_setscope(&attr, PTHREAD_SCOPE_PROCESS), pthread_attr_setscope(&attr, 7));
  pthread_attr_getscope(&attr, &scope);
  pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
  pthread_attr_getschedpolicy(&attr, &policy);
  printf(", getscope %d, schedpolicy %d\n", scope, policy);
  pthread_attr_destroy(&attr);
  printf("concurrency %d", pthread_getconcurrency());
  got = pthread_setconcurrency(3);
  printf(", set 3 %d -> %d, set -1 %d; atfork %d\n", got, pthread_getconcurrency(), pthread_setconcurrency(-1),
         pthread_atfork(NULL, NULL, NULL));

  /* Mutex, condition-variable and read-write-lock attributes. */
  pthread_mutexattr_t mattr;
  pthread_mutexattr_init(&mattr);
  /* Protocol and ceiling start at -1 because 0 is a real protocol value and could not be told from
     an untouched output. */
  int shared = 0, protocol = -1, ceiling = -1;
  pthread_mutexattr_getpshared(&mattr, &shared);
  pthread_mutexattr_getprotocol(&mattr, &protocol);
  pthread_mutexattr_getprioceiling(&mattr, &ceiling);
  printf("mutexattr defaults: pshared %d protocol %d ceiling %d", shared, protocol, ceiling);
  /* The setters run before the getters below, and the last one tries a protocol number that does
     not exist, to see that the valid one stays. */
  int results[4] = {pthread_mutexattr_setpshared(&mattr, PTHREAD_PROCESS_SHARED),
                    pthread_mutexattr_setprotocol(&mattr, PTHREAD_PRIO_PROTECT),
                    pthread_mutexattr_setprioceiling(&mattr, 20), pthread_mutexattr_setprotocol(&mattr, 5)};
  pthread_mutexattr_getpshared(&mattr, &shared);
  pthread_mutexattr_getprotocol(&mattr, &protocol);
  pthread_mutexattr_getprioceiling(&mattr, &ceiling);
  printf("; set %d %d %d, bad protocol %d, bad ceiling %d -> %d %d %d\n", results[0], results[1], results[2],
         results[3], pthread_mutexattr_setprioceiling(&mattr, 5000), shared, protocol, ceiling);
  pthread_mutex_t ceiling_lock;
  pthread_mutex_init(&ceiling_lock, &mattr);
  /* A mutex keeps the settings it was created with, so destroying the attributes first leaves its
     ceiling readable. */
  pthread_mutexattr_destroy(&mattr);
  int old = -1;
  pthread_mutex_getprioceiling(&ceiling_lock, &ceiling);
  /* The previous ceiling is handed back through old, so the 20 from the attributes is expected
     there, and the new value is read separately. */
  got = pthread_mutex_setprioceiling(&ceiling_lock, 30, &old);
  int now_ceiling = 0;
  pthread_mutex_getprioceiling(&ceiling_lock, &now_ceiling);
  printf("mutex ceiling from its attributes %d; set 30 %d, old %d, now %d; set 1000 %d\n", ceiling, got, old,
         now_ceiling, pthread_mutex_setprioceiling(&ceiling_lock, 1000, &old));
  pthread_mutex_destroy(&ceiling_lock);
  pthread_condattr_t cattr;
  pthread_rwlockattr_t rattr;
  pthread_condattr_init(&cattr);
  pthread_rwlockattr_init(&rattr);
  int cshared = 0, rshared = 0;
  pthread_condattr_getpshared(&cattr, &cshared);
  pthread_rwlockattr_getpshared(&rattr, &rshared);
  printf("cond and rwlock attributes private %d %d", cshared, rshared);
  results[0] = pthread_condattr_setpshared(&cattr, PTHREAD_PROCESS_SHARED);
  results[1] = pthread_rwlockattr_setpshared(&rattr, PTHREAD_PROCESS_SHARED);
  pthread_condattr_getpshared(&cattr, &cshared);
  pthread_rwlockattr_getpshared(&rattr, &rshared);
  /* Darwin uses 1 for shared and 2 for private, so 0 and 3 are both refused. */
  printf(", set shared %d %d -> %d %d, bad %d %d", results[0], results[1], cshared, rshared,
         pthread_condattr_setpshared(&cattr, 0), pthread_rwlockattr_setpshared(&rattr, 3));
  pthread_condattr_destroy(&cattr);
  /* Initialising the same object again must bring back the private default, not the shared setting
     made above. */
  pthread_condattr_init(&cattr);
  pthread_condattr_getpshared(&cattr, &cshared);
  printf(", init again %d\n", cshared);
  pthread_condattr_destroy(&cattr);
  pthread_rwlockattr_destroy(&rattr);

  /* pthread_cond_signal_thread_np wakes the thread it names, not the longest waiter. */
  pthread_t first, second;
  /* The letters are string literals, so the pointers stay valid for the whole life of the threads. */
  pthread_create(&first, 0, waits_to_be_picked, "f");
  pthread_create(&second, 0, waits_to_be_picked, "s");
  while (1) {
    pthread_mutex_lock(&g_pick_lock);
    int waiting = g_pick_waiting;
    pthread_mutex_unlock(&g_pick_lock);
    if (waiting == 2) break;
    usleep(100);
  }
  pthread_mutex_lock(&g_pick_lock);
  /* Set under the mutex before the signal, so the woken thread finds it when it gets the mutex
     back. */
  g_pick_turn = 1;
  pthread_cond_signal_thread_np(&g_pick_cond, second);
  pthread_mutex_unlock(&g_pick_lock);
  /* Joined before the next signal, so "s" is in g_picked before the other thread can be woken. */
  pthread_join(second, 0);
  pthread_mutex_lock(&g_pick_lock);
  /* NULL names no particular thread, and only the first one is still waiting. The expected order
     is therefore "sf". */
  pthread_cond_signal_thread_np(&g_pick_cond, NULL);
  pthread_mutex_unlock(&g_pick_lock);
  pthread_join(first, 0);
  printf("cond_signal_thread_np: woken in the order %s\n", g_picked);

  /* Signals for a thread: the handler runs, 0 only checks, a bad number or thread is refused. */
  signal(SIGUSR1, on_usr1);
  /* A signal a thread sends to itself is delivered before the call returns, so g_usr1 is set by
     the time it is printed. */
  got = pthread_kill(pthread_self(), SIGUSR1);
  printf("pthread_kill SIGUSR1 %d handler saw %d; signal 0 %d; signal 40 %d; a joined thread %d\n", got, g_usr1,
         pthread_kill(pthread_self(), 0), pthread_kill(pthread_self(), 40), pthread_kill(t, 0));
  /* Darwin's sigset_t is a plain 32-bit mask in which signal n has bit n - 1, so SIGUSR2, number
     31, is bit 30. */
  sigset_t block = 1u << (SIGUSR2 - 1), before = 0, after = 0;
  errno = 0;
  got = pthread_sigmask(SIG_BLOCK, &block, &before);
  /* Puts the old mask back and, in the same call, collects the mask that was in force, which is
     where the blocked signal must appear. */
  pthread_sigmask(SIG_SETMASK, &before, &after);
  printf("pthread_sigmask block %d, then it was in the mask %d; bad how %d errno %d\n", got,
         (after & block) != 0, pthread_sigmask(9, &block, NULL), errno);
  return 0;
}
