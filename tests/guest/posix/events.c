/* Event queues: timers, user events, descriptor readiness, the change errors and receipts, and
   a wait that another thread ends; one line per case. */
#include <errno.h>
#include <mach/mach_time.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/event.h>
#include <time.h>
#include <unistd.h>

/* Drives a single kqueue through timers, user events, pipe ends, bad changes, a cross-thread
   wake-up and 64-bit records. This helper submits changes with no room for output, so a refused
   change comes back as -1 with errno. main passes the same queue to each group in turn, so an
   event left registered can show up in a later group's results. Timer 3, which wide_records leaves
   armed, is deleted by main through a duplicate descriptor. */
static int changes(int kq, struct kevent *c, int n) { return kevent(kq, c, n, NULL, 0, NULL); }

static double now_ms(void) { return (double)mach_absolute_time() / 1e6; } /* the timebase is 1/1 */

static void timers(int kq) {
  struct kevent c[2], out[4];
  EV_SET(&c[0], 1, EVFILT_TIMER, EV_ADD | EV_ONESHOT, 0, 20, (void *)0x11);
  EV_SET(&c[1], 2, EVFILT_TIMER, EV_ADD, NOTE_USECONDS, 5000, (void *)0x22);
  /* Read before the timers are added, so elapsed is never shorter than a timer's real age and a
     timely report is not flagged as early. */
  double added = now_ms();
  printf("timers added: %d\n", changes(kq, c, 2));
  /* A timer is reported only once its interval has passed since it was added: on a slow machine
     the first check may already come after 5 or 20 ms. */
  struct timespec zero = {0, 0}, wait = {1, 0};
  int periodic = 0, oneshot = 0, early = 0;
  long fired = 0;
  /* The first pass polls with a zero timeout and later ones wait up to a second. The loop ends
     only when the one-shot arrives with udata 0x11 and a count of 1. */
  for (int first = 1; !oneshot; first = 0) {
    int n = kevent(kq, NULL, 0, out, 4, first ? &zero : &wait);
    double elapsed = now_ms() - added;
    for (int i = 0; i < n; i++) {
      /* data is the number of expiries since the last report, so three missed 5 ms intervals
         arrive as one event that adds 3 to fired. The commas keep all three updates under the if. */
      if (out[i].ident == 2) periodic++, fired += out[i].data, early |= elapsed < 5;
      if (out[i].ident == 1) oneshot = out[i].udata == (void *)0x11 && out[i].data == 1, early |= elapsed < 20;
    }
    if (first) printf("at once: none before its time %d\n", !early);
  }
  printf("one-shot after the 5 ms timer: %d, periodic fired %d, counted more than once %d, none early %d\n", oneshot,
         periodic > 0, fired >= periodic, !early);
  /* EV_ONESHOT removes the timer once it is delivered, so this delete should find nothing. */
  EV_SET(&c[0], 1, EVFILT_TIMER, EV_DELETE, 0, 0, NULL);
  printf("one-shot gone: %d errno %d\n", changes(kq, c, 1), errno);
  EV_SET(&c[0], 2, EVFILT_TIMER, EV_DELETE, 0, 0, NULL);
  printf("periodic deleted: %d\n", changes(kq, c, 1));
  struct timespec short_wait = {0, 30 * 1000 * 1000};
  time_t before = time(NULL);
  /* time() moves in whole seconds, and even a 30 ms wait can cross a boundary, so a difference of
     1 is accepted. */
  printf("nothing left, a 30 ms wait: %d, well under a second %d\n", kevent(kq, NULL, 0, out, 4, &short_wait),
         time(NULL) - before <= 1);
}

/* Shows two ways a user event goes quiet after delivery: 7 has its state reset by EV_CLEAR, while
   8 is disabled by EV_DISPATCH and stays registered until EV_ENABLE. */
static void user_events(int kq) {
  struct kevent c, out[2];
  EV_SET(&c, 7, EVFILT_USER, EV_ADD | EV_CLEAR, 0, 0, NULL);
  changes(kq, &c, 1);
  struct timespec zero = {0, 0};
  printf("user event before its trigger: %d\n", kevent(kq, NULL, 0, out, 2, &zero));
  /* Ors 0x5 into the saved flags without triggering. The next change ands them with 0x4, so 0x5 &
     0x4 = 0x4 is what should be delivered. */
  EV_SET(&c, 7, EVFILT_USER, 0, NOTE_FFOR | 0x5, 0, NULL);
  changes(kq, &c, 1);
  EV_SET(&c, 7, EVFILT_USER, 0, NOTE_TRIGGER | NOTE_FFAND | 0x4, 0, NULL);
  changes(kq, &c, 1);
  int n = kevent(kq, NULL, 0, out, 2, &zero);
  printf("triggered: %d ident %lu fflags 0x%x; cleared after it: %d\n", n, (unsigned long)out[0].ident,
         out[0].fflags, kevent(kq, NULL, 0, out, 2, &zero));
  EV_SET(&c, 8, EVFILT_USER, EV_ADD | EV_DISPATCH, NOTE_FFCOPY | 0x3, 0, NULL);
  changes(kq, &c, 1);
  EV_SET(&c, 8, EVFILT_USER, 0, NOTE_TRIGGER, 0, NULL);
  changes(kq, &c, 1);
  n = kevent(kq, NULL, 0, out, 2, &zero);
  /* Writes to out + 1 so that the first result in out[0] survives for the printf. */
  int again = kevent(kq, NULL, 0, out + 1, 1, &zero);
  /* Event 8 has no EV_CLEAR, so its trigger still stands and enabling it should make it due again. */
  EV_SET(&c, 8, EVFILT_USER, EV_ENABLE, 0, 0, NULL);
  changes(kq, &c, 1);
  printf("dispatch: %d fflags 0x%x, disabled after %d, enabled again %d\n", n, out[0].fflags, again,
         kevent(kq, NULL, 0, out, 2, &zero));
  EV_SET(&c, 8, EVFILT_USER, EV_DELETE, 0, 0, NULL);
  changes(kq, &c, 1);
}

static void descriptors(int kq) {
  int p[2];
  pipe(p);
  struct kevent c[2], out[2];
  EV_SET(&c[0], p[0], EVFILT_READ, EV_ADD, 0, 0, NULL);
  EV_SET(&c[1], p[1], EVFILT_WRITE, EV_ADD, 0, 0, NULL);
  changes(kq, c, 2);
  struct timespec zero = {0, 0};
  /* An empty pipe has room to write but nothing to read, so only the write filter should be due. */
  int n = kevent(kq, NULL, 0, out, 2, &zero);
  printf("empty pipe: %d event, the writing end %d\n", n, n == 1 && out[0].filter == EVFILT_WRITE);
  /* A pipe with room stays writable, so this filter would turn up in the later polls and spoil
     their counts. */
  EV_SET(&c[1], p[1], EVFILT_WRITE, EV_DELETE, 0, 0, NULL);
  changes(kq, &c[1], 1);
  write(p[1], "seven b", 7);
  n = kevent(kq, NULL, 0, out, 2, &zero);
  printf("after a write: %d, readable %ld bytes\n", n, (long)out[0].data);
  close(p[1]);
  char buf[8];
  /* Drains the 7 bytes, so what the next poll reports is the closed writer and not leftover data. */
  read(p[0], buf, 7);
  n = kevent(kq, NULL, 0, out, 2, &zero);
  printf("writer closed: %d, end of file %d\n", n, (out[0].flags & EV_EOF) != 0);
  EV_SET(&c[0], p[0], EVFILT_READ, EV_DELETE, 0, 0, NULL);
  changes(kq, c, 1);
  close(p[0]);
}

static void errors(int kq) {
  struct kevent c[3], out[3];
  EV_SET(&c[0], 99, EVFILT_TIMER, EV_DELETE, 0, 0, NULL);
  EV_SET(&c[1], 1, EVFILT_VNODE, EV_ADD, 0, 0, NULL);
  EV_SET(&c[2], 200, EVFILT_READ, EV_ADD, 0, 0, NULL);
  /* With room in out, each failed change comes back as an EV_ERROR record with its errno in data,
     and the call itself succeeds. These records make it return at once despite the null timeout. */
  int n = kevent(kq, c, 3, out, 3, NULL);
  printf("errors as records: %d; %d %ld, %d %ld, %d %ld\n", n, out[0].flags == EV_ERROR, (long)out[0].data,
         out[1].flags == EV_ERROR, (long)out[1].data, out[2].flags == EV_ERROR, (long)out[2].data);
  /* c[0] is still the delete of the unknown timer 99; with no output slot its error can only come
     back through -1 and errno. */
  printf("no room for the error: %d errno %d\n", kevent(kq, c, 1, NULL, 0, NULL), errno);
  /* EV_RECEIPT makes a successful change answer too, as an EV_ERROR record whose data is 0. */
  EV_SET(&c[0], 5, EVFILT_USER, EV_ADD | EV_RECEIPT, 0, 0, NULL);
  n = kevent(kq, c, 1, out, 1, NULL);
  printf("receipt: %d flags 0x%x data %ld\n", n, out[0].flags, (long)out[0].data);
  printf("not a queue: %d errno %d; bad count: %d errno %d\n", kevent(1, NULL, 0, NULL, 0, NULL), errno,
         kevent(kq, NULL, -1, NULL, 0, NULL), errno);
  /* Nanoseconds must stay below 1000000000, so this value is out of range. */
  struct timespec bad = {0, 2000000000};
  printf("bad timeout: %d errno %d\n", kevent(kq, NULL, 0, out, 1, &bad), errno);
}

/* Set before pthread_create, which guarantees that the new thread sees the value. */
static int shared_kq;
static void *trigger_later(void *arg) {
  (void)arg;
  usleep(20000);
  struct kevent c;
  EV_SET(&c, 9, EVFILT_USER, 0, NOTE_TRIGGER, 0, (void *)0x98); /* a change sets udata too */
  /* The main thread may not have added the event yet (a slow machine): until then there is
     nothing to trigger. */
  while (kevent(shared_kq, &c, 1, NULL, 0, NULL) < 0 && errno == ENOENT) usleep(1000);
  return NULL;
}

static void wait_for_a_thread(int kq) {
  struct kevent c, out;
  EV_SET(&c, 9, EVFILT_USER, EV_ADD | EV_ONESHOT, 0, 0, (void *)0x99);
  shared_kq = kq;
  pthread_t t;
  pthread_create(&t, NULL, trigger_later, NULL);
  /* Adds the event and waits in one call with no timeout, so only the trigger ends it. The udata
     printed should be the trigger's 0x98, not the 0x99 given here. */
  int n = kevent(kq, &c, 1, &out, 1, NULL);
  pthread_join(t, NULL);
  printf("woken by the other thread: %d ident %lu udata %p\n", n, (unsigned long)out.ident, out.udata);
}

static void wide_records(int kq) {
  struct kevent64_s c, out;
  /* ident and udata both need more than 32 bits, so a lost upper half would show: 0x100000001
     would shrink to 1. The timer runs 1 ms, well inside the one-second wait. */
  EV_SET64(&c, 0x100000001ull, EVFILT_TIMER, EV_ADD | EV_ONESHOT, NOTE_NSECONDS, 1000000, 0x1122334455ull, 7, 8);
  struct timespec wait = {1, 0};
  int n = kevent64(kq, &c, 1, &out, 1, 0, &wait);
  printf("kevent64: %d ident %llx udata %llx ext %llu %llu\n", n, (unsigned long long)out.ident,
         (unsigned long long)out.udata, (unsigned long long)out.ext[0], (unsigned long long)out.ext[1]);
  EV_SET64(&c, 3, EVFILT_TIMER, EV_ADD, NOTE_SECONDS, 5, 0, 0, 0);
  /* The flag makes the null timeout a poll; the 5-second timer is not due yet, so 0 events are
     expected. */
  printf("immediate: %d\n", kevent64(kq, &c, 1, &out, 1, KEVENT_FLAG_IMMEDIATE, NULL));
}

int main(void) {
  int kq = kqueue();
  printf("kqueue: %d\n", kq >= 3);
  timers(kq);
  user_events(kq);
  descriptors(kq);
  errors(kq);
  wait_for_a_thread(kq);
  wide_records(kq);
  int copy = dup(kq);
  struct kevent c;
  EV_SET(&c, 3, EVFILT_TIMER, EV_DELETE, 0, 0, NULL);
  /* Timer 3 was added through kq, so deleting it through copy works only if both descriptors name
     the same queue. */
  printf("a copy shares the queue: %d\n", kevent(copy, &c, 1, NULL, 0, NULL));
  close(copy);
  close(kq);
  printf("closed: %d errno %d\n", kevent(kq, NULL, 0, NULL, 0, NULL), errno);
  return 0;
}
