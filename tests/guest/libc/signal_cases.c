/* Signals the process sends itself, the signal names and UUIDs, one line per case. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <uuid/uuid.h>

/* Sends signals to the process and prints what the handlers recorded, then checks signal masks,
   UUID text and generation, the 48-bit generator and the signal set functions. The handlers pass
   their findings to main through the static variables last_sig, last_a, last_b and calls. The
   generator also keeps hidden state between calls, so cases that compare two draws seed it again
   first. A result that a later call would overwrite is saved or printed before that call. */
double drand48(void);
void srand48(long);
long mrand48(void);
double erand48(unsigned short[3]);
long nrand48(unsigned short[3]);
long jrand48(unsigned short[3]);
unsigned short *seed48(unsigned short[3]);
void lcong48(unsigned short[7]);
long lrand48(void);

static int last_sig, last_a, last_b, calls;
/* Records the two pointers as numbers without following them, so a null one shows as 0. */
static void info_handler(int sig, struct __siginfo *info, void *ctx) {
  last_sig = sig, last_a = (int)(long)info, last_b = (int)(long)ctx, calls++;
}
static void plain_handler(int sig) { last_sig = sig, calls++; }
/* Stores the signal negated, so its trace differs from that of plain_handler. */
static void other_handler(int sig) { last_sig = -sig, calls++; }

int main(void) {
  struct sigaction sa, old;
  memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = info_handler;
  sa.sa_flags = SA_SIGINFO;
  /* The 7s show whether the handler overwrote both values. */
  last_a = last_b = 7;
  int r = sigaction(SIGUSR1, &sa, NULL);
  /* raise gets its own statement because the arguments of printf have no fixed order, and the
     handler's variables must be read after it has run. */
  int rr = raise(SIGUSR1);
  printf("sigaction SA_SIGINFO then raise %d %d handler (%d, %d, %d) calls %d\n", r, rr, last_sig, last_a, last_b, calls);
  /* The default action for SIGCHLD is to ignore it, so the process goes on. Signal 0 delivers
     nothing, and 32 lies past the last signal, 31. */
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
  /* signal returns the handler it replaces, which here is the plain_handler set before. */
  sig_t back = signal(SIGINT, other_handler);
  printf("sigaction sees signal %d signal sees signal %d", old.sa_handler == plain_handler, back == plain_handler);
  sa.sa_handler = SIG_IGN;
  /* sa_handler shares its storage with sa_sigaction, so the flag that marks the three-argument
     form has to be cleared along with the change. */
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

  /* Signal n is bit n - 1, so 0x5 blocks signals 1 and 3. The next call unblocks 3, and its oset
     receives the mask from before that change. */
  sigset_t set = 0x5, oset = 99;
  sigprocmask(SIG_BLOCK, &set, NULL);
  set = 0x4;
  sigprocmask(SIG_UNBLOCK, &set, &oset);
  printf("sigprocmask old %#x", oset);
  errno = 0;
  r = sigprocmask(7, &set, &oset);
  printf(" how 7 %d errno %d oset %#x\n", r, errno, oset);
  /* oss starts with non-zero fields, so zeros printed afterwards were written by the call. */
  stack_t ss = {(void *)0x1000, 8192, 0}, oss = {(void *)1, 1, 1};
  sigaltstack(&ss, &oss);
  printf("sigaltstack first %p %zu %d", oss.ss_sp, oss.ss_size, oss.ss_flags);
  /* A null new stack changes nothing and just reports the current one. */
  sigaltstack(NULL, &oss);
  printf(" then %p %zu %d\n", oss.ss_sp, oss.ss_size, oss.ss_flags);

  printf("sys_signame [%s] [%s] [%s] [%s] aligned %d\n", sys_signame[0], sys_signame[11], sys_signame[26],
         sys_signame[31], ((unsigned long)sys_signame[1] & 15) == 0);

  uuid_t u;
  char text[40];
  for (int i = 0; i < 16; i++) u[i] = (unsigned char)i;
  memset(text, '#', sizeof text);
  uuid_unparse_lower(u, text);
  /* The text takes 36 characters and a NUL at index 36, so the # at index 37 has to survive. */
  printf("uuid_unparse_lower %s nul %d\n", text, text[36] == 0 && text[37] == '#');
  int versions = 0, variants = 0;
  for (int i = 0; i < 20; i++) {
    uuid_generate(u);
    uuid_unparse_lower(u, text);
    /* With groups of 8-4-4-4-12, index 14 is the version digit and index 19 the variant digit. A
       random UUID has version 4, and variant bits 10 make the other digit 8, 9, a or b. */
    versions += text[14] == '4';
    variants += strchr("89ab", text[19]) != NULL;
  }
  printf("uuid_generate version digits %d/20 variant digits %d/20\n", versions, variants);
  srand48(1);
  double first = drand48();
  /* The same seed would repeat first. A different value after uuid_generate shows that it drew
     from this same generator. */
  srand48(1);
  uuid_generate(u);
  printf("uuid_generate moves drand48 %d\n", drand48() != first);

  /* The 48-bit generator: X' = (aX + c) mod 2^48 with a = 0x5DEECE66D and c = 0xB by default. */
  unsigned short state[3] = {0x330E, 0x1234, 0xABCD};
  double e = erand48(state);
  printf("erand48 %.6f state %04x %04x %04x\n", e, state[0], state[1], state[2]);
  /* Each call advances the array it is given, so the three functions get equal fresh copies to
     start from the same state. */
  unsigned short again[3] = {0x330E, 0x1234, 0xABCD};
  long n = nrand48(again);
  unsigned short third[3] = {0x330E, 0x1234, 0xABCD};
  long j = jrand48(third);
  printf("nrand48 %ld is the top 31 bits, jrand48 %ld the top 32 as signed\n", n, j);
  srand48(7);
  long m = mrand48();
  srand48(7);
  long l = lrand48();
  /* From one seed both take the same step: mrand48 returns the top 32 bits and lrand48 the top 31,
     hence the shift by one. */
  printf("mrand48 after srand48(7) %ld, lrand48 %ld, the same bits %d\n", m, l, (unsigned long)l == ((unsigned long)m >> 1));
  unsigned short seed[3] = {1, 2, 3};
  unsigned short *previous = seed48(seed);
  /* Printed before the second seed48, which writes the replaced state, now 1, 2, 3, into the
     library's buffer again. */
  printf("seed48 gives the state it replaced %04x %04x %04x", previous[0], previous[1], previous[2]);
  previous = seed48(seed);
  printf(", then %04x %04x %04x\n", previous[0], previous[1], previous[2]);
  /* Three words of X, three of the multiplier, low word first, then the constant. X goes from 1 to
     8 to 29, and the top 31 of 48 bits are 0 both times. */
  unsigned short params[7] = {1, 0, 0, 3, 0, 0, 5};
  lcong48(params);
  printf("lcong48 X=1 a=3 c=5: lrand48 %ld %ld\n", lrand48(), lrand48());
  /* Seeding also restores the default multiplier and constant that lcong48 replaced. */
  srand48(0);

  /* UUID text and comparisons. */
  uuid_t parsed, copy;
  int ok = uuid_parse("0F1e2d3C-4b5a-6978-8796-a5b4c3d2e1f0", parsed);
  uuid_unparse(parsed, text);
  printf("uuid_parse %d, uuid_unparse %s", ok, text);
  uuid_unparse_upper(parsed, text);
  printf(" upper %s\n", text);
  printf("uuid_parse refuses: short %d, no hyphen %d, bad digit %d, trailing %d\n",
         uuid_parse("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f", copy), uuid_parse("0f1e2d3c04b5a-6978-8796-a5b4c3d2e1f0", copy),
         uuid_parse("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg", copy), uuid_parse("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f00", copy));
  uuid_copy(copy, parsed);
  /* Saved now because the next line raises the last byte of copy from F0 to F2, which makes it the
     greater one. */
  int same = uuid_compare(copy, parsed);
  copy[15] = 0xF2;
  printf("uuid_copy compares equal %d, then greater %d, smaller %d; ", same, uuid_compare(copy, parsed) > 0,
         uuid_compare(parsed, copy) < 0);
  int null_before = uuid_is_null(copy);
  uuid_clear(copy);
  uuid_generate_time(u);
  printf("uuid_is_null %d, after uuid_clear %d, of generate_time %d\n", null_before, uuid_is_null(copy), uuid_is_null(u));

  /* Signal sets, through the functions rather than the header's macros. */
  sigset_t signals = 0x1234;
  /* The parentheses stop a function-like macro from expanding, since the name is not directly
     followed by an opening one. */
  int r1 = (sigemptyset)(&signals);
  printf("sigemptyset %d -> %#x", r1, signals);
  /* Signal 2 is bit 1 and signal 31 is bit 30, so the set becomes 0x40000002, and 0x40000000 once
     2 is removed. */
  int r2 = (sigaddset)(&signals, SIGINT), r3 = (sigaddset)(&signals, 31);
  printf("; sigaddset 2 and 31 %d %d -> %#x", r2, r3, signals);
  int r4 = (sigdelset)(&signals, SIGINT);
  printf("; sigdelset 2 %d -> %#x; member 31 %d, 2 %d\n", r4, signals, (sigismember)(&signals, 31), (sigismember)(&signals, SIGINT));
  errno = 0;
  int bad_add = (sigaddset)(&signals, 0);
  /* Saved before the further calls in the printf can change errno. */
  int bad_errno = errno;
  printf("sigaddset 0 %d errno %d, 32 %d; sigismember 40 %d; ", bad_add, bad_errno, (sigaddset)(&signals, 32),
         (sigismember)(&signals, 40));
  (sigfillset)(&signals);
  sigset_t pending = 7;
  int pending_result = sigpending(&pending);
  printf("sigfillset -> %#x; sigpending %d -> %#x\n", signals, pending_result, pending);
  return 0;
}
