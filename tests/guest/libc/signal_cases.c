/* Signals the process sends itself, the signal names and UUIDs, one line per case. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uuid/uuid.h>

double drand48(void);
void srand48(long);

static int last_sig, last_a, last_b, calls;
static void info_handler(int sig, struct __siginfo *info, void *ctx) {
  last_sig = sig, last_a = (int)(long)info, last_b = (int)(long)ctx, calls++;
}
static void plain_handler(int sig) { last_sig = sig, calls++; }
static void other_handler(int sig) { last_sig = -sig, calls++; }

int main(void) {
  struct sigaction sa, old;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = info_handler;
  sa.sa_flags = SA_SIGINFO;
  last_a = last_b = 7;
  int r = sigaction(SIGUSR1, &sa, NULL);
  int rr = raise(SIGUSR1);
  printf("sigaction SA_SIGINFO then raise %d %d handler (%d, %d, %d) calls %d\n", r, rr, last_sig, last_a, last_b, calls);
  printf("raise SIGCHLD %d raise 0 %d errno %d raise 32 %d\n", raise(SIGCHLD), raise(0), errno, raise(32));

  errno = 0;
  printf("kill own pid sig 0 %d pid 77 %d errno %d", kill(4242, 0), kill(77, SIGTERM), errno);
  errno = 0;
  printf(" sig 32 %d errno %d sig -1 %d\n", kill(0, 32), errno, kill(-1, -1));

  calls = 0;
  sig_t prev = signal(SIGINT, plain_handler);
  printf("signal then kill %d", kill(4242, SIGINT));
  printf(" handler %d", last_sig);
  printf(" then raise %d handler %d calls %d previous %d\n", raise(SIGINT), last_sig, calls, prev == SIG_DFL);
  /* One table: each setter answers what the other stored. */
  sigaction(SIGINT, NULL, &old);
  sig_t back = signal(SIGINT, other_handler);
  printf("sigaction sees signal %d signal sees signal %d", old.sa_handler == plain_handler, back == plain_handler);
  sa.sa_handler = SIG_IGN;
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, &old);
  printf(" signal sees sigaction %d ignored %d %d\n", signal(SIGINT, SIG_DFL) == SIG_IGN, old.sa_handler == other_handler,
         (sigaction(SIGINT, &sa, NULL), raise(SIGINT)));
  errno = 0;
  printf("signal SIGKILL %d errno %d signal 0 %d\n", signal(SIGKILL, plain_handler) == SIG_ERR, errno,
         signal(0, plain_handler) == SIG_ERR);
  memset(&old, 0x55, sizeof old);
  errno = 0;
  printf("sigaction SIGKILL query %d zero %d set %d errno %d\n", sigaction(SIGKILL, NULL, &old),
         old.sa_handler == 0 && old.sa_mask == 0 && old.sa_flags == 0, sigaction(SIGKILL, &sa, NULL), errno);

  sigset_t set = 0x5, oset = 99;
  sigprocmask(SIG_BLOCK, &set, NULL);
  set = 0x4;
  sigprocmask(SIG_UNBLOCK, &set, &oset);
  printf("sigprocmask old %#x", oset);
  errno = 0;
  r = sigprocmask(7, &set, &oset);
  printf(" how 7 %d errno %d oset %#x\n", r, errno, oset);
  stack_t ss = {(void *)0x1000, 8192, 0}, oss = {(void *)1, 1, 1};
  sigaltstack(&ss, &oss);
  printf("sigaltstack first %p %zu %d", oss.ss_sp, oss.ss_size, oss.ss_flags);
  sigaltstack(NULL, &oss);
  printf(" then %p %zu %d\n", oss.ss_sp, oss.ss_size, oss.ss_flags);

  printf("sys_signame [%s] [%s] [%s] [%s] aligned %d\n", sys_signame[0], sys_signame[11], sys_signame[26],
         sys_signame[31], ((unsigned long)sys_signame[1] & 15) == 0);

  uuid_t u;
  char text[40];
  for (int i = 0; i < 16; i++) u[i] = (unsigned char)i;
  memset(text, '#', sizeof text);
  uuid_unparse_lower(u, text);
  printf("uuid_unparse_lower %s nul %d\n", text, text[36] == 0 && text[37] == '#');
  int versions = 0, variants = 0;
  for (int i = 0; i < 20; i++) {
    uuid_generate(u);
    uuid_unparse_lower(u, text);
    versions += text[14] == '4';
    variants += strchr("89ab", text[19]) != NULL;
  }
  printf("uuid_generate version digits %d/20 variant digits %d/20\n", versions, variants);
  srand48(1);
  double first = drand48();
  srand48(1);
  uuid_generate(u);
  printf("uuid_generate moves drand48 %d\n", drand48() != first);
  return 0;
}
