/* getopt, getopt_long, getopt_long_only and getsubopt over tables of argument vectors, with the
   optind, optarg and optopt values POSIX and the BSD manual pages document, and the err and
   warn family with the texts of signals, errors and modes. Warnings go to standard output
   (err_set_file) so they stand in order with the results. */
#include <err.h>
#include <errno.h>
#include <getopt.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Feeds fixed word lists to the option parsers, then prints signal, error and mode texts and ends
   through err. run_short and run_long each copy a null-terminated list into a local argv, reset
   the parser's global state, and print every option followed by where parsing stopped. main sends
   warnings to standard output before the first run, so that parser messages land between the
   results. The err call has to come last, as it exits the process after calling the hook set just
   before it. This limit counts the words of one list, without the closing null. */
#define MAXARGS 12

static void run_short(const char *name, const char *opts, const char **words) {
  char *argv[MAXARGS + 1];
  int argc = 0;
  while (words[argc]) argv[argc] = (char *)words[argc], argc++;
  argv[argc] = 0;
  /* The parser keeps its place in globals between calls; the BSD optreset together with optind
     makes it start afresh on the new vector. */
  optind = 1, optreset = 1;
  printf("%s:", name);
  int c;
  /* optarg may still hold an earlier option's value, so it is printed only if a colon follows the
     option's letter in opts. With "ab:c:" that holds for b and c, but not for a. */
  while ((c = getopt(argc, argv, opts)) != -1)
    printf(" [%c%s%s opt=%c ind=%d]", c, optarg && strchr(opts, c) && strchr(opts, c)[1] == ':' ? "=" : "",
           optarg && strchr(opts, c) && strchr(opts, c)[1] == ':' ? optarg : "", optopt, optind);
  printf(" end ind=%d", optind);
  for (int i = optind; i < argc; i++) printf(" '%s'", argv[i]);
  printf("\n");
}

static int verbose_flag;
/* verbose has a flag pointer, so the parser stores 1 in verbose_flag and returns 0; the other
   entries return their last field. color and colour differ only in name, so a prefix such as --col
   fits both with the same meaning. */
static const struct option longopts[] = {
    {"verbose", no_argument, &verbose_flag, 1},
    {"output", required_argument, 0, 'o'},
    {"color", optional_argument, 0, 'C'},
    {"colour", optional_argument, 0, 'C'},
    {"count", required_argument, 0, 'n'},
    {"all", no_argument, 0, 'a'},
    {0, 0, 0, 0}};

static void run_long(const char *name, const char *opts, const char **words, int long_only) {
  /* getopt_long may reorder this array. Working on a copy keeps the caller's list intact, which
     lets main run l2 three times from the same order. */
  char *argv[MAXARGS + 1];
  int argc = 0;
  while (words[argc]) argv[argc] = (char *)words[argc], argc++;
  argv[argc] = 0;
  optind = 1, optreset = 1, verbose_flag = 0;
  printf("%s:", name);
  /* -1 means that no long option was matched. A short option does not set index, so it is reset
     after each result or an old value would be printed. */
  int c, index = -1;
  while ((c = long_only ? getopt_long_only(argc, argv, opts, longopts, &index)
                        : getopt_long(argc, argv, opts, longopts, &index)) != -1) {
    /* 0 (a flag was stored) and 1 (a plain word, with a leading - in opts) are not printable and
       are shown as digits. */
    printf(" [%c", c == 0 ? '0' : c == 1 ? '1' : c);
    if (optarg) printf("=%s", optarg);
    if (c == '?' || c == ':') printf(" optopt=%d", optopt);
    else printf(" idx=%d", index);
    printf("]");
    index = -1;
  }
  printf(" end ind=%d verbose=%d argv:", optind, verbose_flag);
  for (int i = 1; i < argc; i++) printf(" %s", argv[i]);
  printf("\n");
}

static void on_exit_hook(int status) { printf("err_set_exit hook called with %d\n", status); }

int main(void) {
  err_set_file(stdout);
  opterr = 1;
  const char *s1[] = {"prog", "-a", "-b", "x", "-cfoo", "file", "-a", 0};
  run_short("plain", "ab:c:", s1);
  const char *s2[] = {"prog", "-ab", "-bval", "--", "-a", 0};
  run_short("grouped and --", "ab:", s2);
  const char *s3[] = {"prog", "-z", "-a", 0};
  run_short("unknown", "a", s3);
  const char *s4[] = {"prog", "-a", "-b", 0};
  run_short("missing argument", "ab:", s4);
  /* The leading colon makes a missing argument return ':' instead of '?' and silences the message. */
  run_short("missing argument, leading colon", ":ab:", s4);
  const char *s5[] = {"prog", "-", "-a", 0};
  run_short("lone dash", "a", s5);
  const char *s6[] = {"prog", "-xvalue", "-x", 0};
  run_short("optional argument", "x::", s6);
  opterr = 0;
  run_short("unknown, opterr 0", "a", s3);
  opterr = 1;

  const char *l1[] = {"prog", "--verbose", "--output=out.txt", "--count", "3", "file", "-a", "--colour", 0};
  run_long("long", "ao:n:", l1, 0);
  const char *l2[] = {"prog", "one", "-a", "two", "--out", "x", "three", 0};
  run_long("permuted, prefix", "ao:", l2, 0);
  /* With + parsing stops at the first plain word, here "one", so -a and --out stay unread. */
  run_long("no permutation with +", "+ao:", l2, 0);
  run_long("non-options as 1 with -", "-ao:", l2, 0);
  const char *l3[] = {"prog", "--col", "--nope", "--all=yes", "--output", 0};
  run_long("errors", "a", l3, 0);
  const char *l4[] = {"prog", "--color=red", "--colo", "-n5", "--", "--all", 0};
  run_long("optional and --", "n:", l4, 0);
  const char *l5[] = {"prog", "-all", "-output", "f", "-a", "-verb", 0};
  run_long("long_only", "ao:", l5, 1);

  char subs[] = "ro,rw=yes,,size=10k,other";
  char *const tokens[] = {"ro", "rw", "size", 0};
  char *p = subs, *value;
  printf("getsubopt:");
  /* getsubopt moves p past each item and writes nulls over the separators, which is why subs is a
     writable array. */
  while (*p) {
    int i = getsubopt(&p, tokens, &value);
    printf(" [%d %s]", i, value ? value : "-");
  }
  printf("\n");

  static const int sigs[] = {SIGSEGV, SIGTERM, SIGUSR2, SIGABRT, 0, 99};
  for (unsigned i = 0; i < sizeof sigs / sizeof sigs[0]; i++) printf("strsignal(%d) = %s\n", sigs[i], strsignal(sigs[i]));
  printf("sys_siglist[SIGINT] = %s, sys_siglist[SIGKILL] = %s\n", sys_siglist[SIGINT], sys_siglist[SIGKILL]);
  printf("sys_nerr = %d, sys_errlist[ENOENT] = %s, sys_errlist[EACCES] = %s\n", sys_nerr, sys_errlist[ENOENT],
         sys_errlist[EACCES]);
  /* Among these, 041777 and 041776 differ only in execute for others, which decides between t and
     T for the sticky bit. */
  static const int modes[] = {0100644, 040755, 0120777, 0104755, 042710, 041777, 041776, 020600, 0};
  for (unsigned i = 0; i < sizeof modes / sizeof modes[0]; i++) {
    /* strmode fills eleven characters and a null, exactly this size. */
    char text[12];
    strmode(modes[i], text);
    printf("strmode(%o) = \"%s\"\n", modes[i], text);
  }
  psignal(SIGINT, "psignal");
  psignal(SIGHUP, "");
  psignal(77, 0);

  /* errno is set right before each warn, since warn appends its text and the calls in between may
     change it. warnx leaves it out. */
  errno = ENOENT;
  warn("warn %d", 1);
  errno = EACCES;
  warn(NULL);
  warnx("warnx %s", "two");
  err_set_file(NULL);
  warnx("to standard error");
  err_set_file(stdout);
  err_set_exit(on_exit_hook);
  errno = ENOTDIR;
  err(4, "err with status %d", 4);
}
