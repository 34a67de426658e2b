/* The system log (syslog's settings, asl), notifications within the app, the rest of the
   atomic operations and the unnamed semaphores the device lacks, one line per case; the log
   lines go to standard error. */
#include <asl.h>
#include <errno.h>
#include <libkern/OSAtomic.h>
#include <notify.h>
#include <semaphore.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <syslog.h>
#include <unistd.h>

/* Runs the logging, notification and atomic calls as three separate groups, which main starts in
   that order, and prints what the calls return. The log settings belong to the whole process, so
   whether a line comes out, and under which name, depends on the openlog and setlogmask calls
   before it. The notification group puts three tokens on one name, so a single post can be seen by
   polling, by a signal handler and through a file descriptor. The variadic function here builds
   the va_list that vsyslog needs. */
static void log_through_va_list(int priority, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vsyslog(priority, format, ap);
  va_end(ap);
}

static void logs(void) {
  syslog(LOG_ERR, "plain %d", 1);
  openlog("named", LOG_PID, LOG_USER);
  syslog(LOG_ERR, "under openlog's name");
  /* LOG_ERR is 3, so the new mask is 1 << 3, or 0x8, and LOG_INFO falls outside it. Passing 0 to
     setlogmask asks for the mask without changing it. */
  int old = setlogmask(LOG_MASK(LOG_ERR));
  printf("setlogmask: old 0x%x, asking again 0x%x\n", old, setlogmask(0));
  syslog(LOG_INFO, "left out by the mask");
  log_through_va_list(LOG_ERR, "vsyslog %s %d", "two", 2);
  /* Opens all priorities again; the mask would otherwise still drop the LOG_DEBUG line after
     closelog. */
  setlogmask(LOG_UPTO(LOG_DEBUG));
  closelog();
  syslog(LOG_DEBUG, "after closelog");

  asl_log(NULL, NULL, ASL_LEVEL_ERR, "asl default client %d", 3);
  asl_log(NULL, NULL, ASL_LEVEL_DEBUG, "left out by the default filter");
  aslclient c = asl_open("aslident", "facility", ASL_OPT_STDERR);
  asl_log(c, NULL, ASL_LEVEL_NOTICE, "asl client notice");
  printf("asl_set_filter: old 0x%x\n", asl_set_filter(c, ASL_FILTER_MASK_UPTO(ASL_LEVEL_DEBUG)));
  asl_log(c, NULL, ASL_LEVEL_DEBUG, "asl debug after the filter");
  aslmsg m = asl_new(ASL_TYPE_MSG);
  asl_set(m, ASL_KEY_MSG, "sent message");
  asl_set(m, "Color", "blue");
  /* A second set of the same key replaces its value, so the message holds two keys and index 2 has
     nothing to give. */
  asl_set(m, "Color", "red");
  printf("asl_get: %s %s, keys %s %s %s\n", asl_get(m, ASL_KEY_MSG), asl_get(m, "Color"), asl_key(m, 0), asl_key(m, 1),
         asl_key(m, 2) ? "more" : "NULL");
  asl_send(c, m);
  asl_unset(m, "Color");
  printf("after asl_unset: %s, asl_new of a bad type: %s\n", asl_get(m, "Color") ? "set" : "NULL",
         asl_new(9) ? "msg" : "NULL");
  aslmsg q = asl_new(ASL_TYPE_QUERY);
  asl_set_query(q, ASL_KEY_SENDER, "x", ASL_QUERY_OP_EQUAL);
  aslresponse r = asl_search(c, q);
  printf("asl_search: %s, first result %s\n", r ? "response" : "NULL", aslresponse_next(r) ? "msg" : "NULL");
  aslresponse_free(r);
  asl_free(q);
  asl_free(m);
  asl_close(c);
}

/* Written by the handler and read in normal flow, hence volatile. */
static volatile int usr2;
static void on_usr2(int sig) { usr2 += sig == SIGUSR2; }

static void notifications(void) {
  /* notify_check stores 0 or 1, so a 9 in the output would mean that nothing was written. */
  int t1, t2, check = 9;
  printf("register_check: %u", notify_register_check("com.example.a", &t1));
  notify_check(t1, &check);
  printf(", first check %d", check);
  /* A fresh token reports a change on its first check even without a post. That one is used up
     above, so from here on a 1 means a post since the last check. */
  notify_check(t1, &check);
  printf(", then %d", check);
  notify_post("com.example.b");
  notify_check(t1, &check);
  printf(", after another name's post %d", check);
  notify_post("com.example.a");
  notify_check(t1, &check);
  printf(", after its post %d\n", check);

  signal(SIGUSR2, on_usr2);
  printf("register_signal: %u, bad signal: %u", notify_register_signal("com.example.a", SIGUSR2, &t2),
         notify_register_signal("com.example.a", 99, &t2));
  notify_post("com.example.a");
  /* Printed without any wait, so the handler counts here only if it ran before notify_post
     returned. */
  printf(", handler after post %d\n", usr2);

  int fd = -1, t3;
  printf("register_file_descriptor: %u fd %s", notify_register_file_descriptor("com.example.a", &fd, 0, &t3),
         fd >= 3 ? "new" : "WRONG");
  /* Only t3 is suspended; t2 still raises SIGUSR2 for the two posts. */
  notify_suspend(t3);
  notify_post("com.example.a");
  notify_post("com.example.a");
  unsigned char bytes[8];
  printf(", suspended: signal count %d", usr2);
  notify_resume(t3);
  /* The buffer has room for two 4-byte tokens, so 4 rather than 8 means one was waiting after both
     posts. The read blocks if none arrives. The token comes high byte first: 0, 0, 0, 5 is token
     5. */
  ssize_t n = read(fd, bytes, sizeof bytes);
  printf(", resumed: read %ld token %s\n", (long)n,
         n == 4 && ((bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]) == t3) ? "in network order" : "WRONG");

  uint64_t state = 0;
  /* The value needs 33 bits, so a state cut to 32 would print as 0x23456789. */
  notify_set_state(t1, 0x123456789ULL);
  notify_get_state(t2, &state);
  printf("state shared by the name's tokens: 0x%llx\n", (unsigned long long)state);
  printf("cancel: %u, again %u, check after cancel %u, post NULL %u\n", notify_cancel(t1), notify_cancel(t1),
         notify_check(t1, &check), notify_post(NULL));
  notify_cancel(t2);
  notify_cancel(t3);
  int t4;
  printf("register_dispatch: %u, without a block %u\n",
         notify_register_dispatch("com.example.c", &t4, dispatch_get_main_queue(), ^(int token) { (void)token; }),
         notify_register_dispatch("com.example.c", &t4, dispatch_get_main_queue(), NULL));
}

static void atomics(void) {
  /* The Orig calls return the value before the change, plain Xor32 the one after. v goes 0xF0,
     0xFF, 0x3C, 0xC3 and back to 0x3C. */
  volatile uint32_t v = 0xF0;
  int32_t before = OSAtomicOr32Orig(0x0F, &v);
  printf("Or32Orig: old 0x%x now 0x%x", before, v);
  before = OSAtomicAnd32Orig(0x3C, &v);
  printf("; And32Orig: old 0x%x now 0x%x", before, v);
  int32_t after = OSAtomicXor32(0xFF, &v);
  printf("; Xor32: 0x%x", after);
  before = OSAtomicXor32OrigBarrier(0xFF, &v);
  printf("; Xor32OrigBarrier: old 0x%x now 0x%x\n", before, v);
  volatile long l = 5;
  printf("CompareAndSwapLong: %d %d value %ld\n", OSAtomicCompareAndSwapLong(4, 9, &l), OSAtomicCompareAndSwapLong(5, 9, &l),
         l);
  struct item {
    int value;
    struct item *next;
  } a = {1, NULL}, b = {2, NULL}, c = {3, NULL};
  /* The queue is last in, first out, so the items come back as 3 2 1. Enqueue and dequeue must be
     given the same offset, as the link is stored inside the item. */
  OSQueueHead head = OS_ATOMIC_QUEUE_INIT;
  OSAtomicEnqueue(&head, &a, offsetof(struct item, next));
  OSAtomicEnqueue(&head, &b, offsetof(struct item, next));
  OSAtomicEnqueue(&head, &c, offsetof(struct item, next));
  printf("Dequeue order:");
  struct item *i;
  while ((i = OSAtomicDequeue(&head, offsetof(struct item, next))) != NULL) printf(" %d", i->value);
  printf(", then empty\n");

  sem_t s;
  int value = 7;
  errno = 0;
  printf("sem_init: %d errno %d, sem_getvalue: %d errno %d value %d, sem_destroy: %d errno %d\n", sem_init(&s, 0, 1), errno,
         sem_getvalue(&s, &value), errno, value, sem_destroy(&s), errno);
}

int main(void) {
  logs();
  notifications();
  atomics();
  return 0;
}
