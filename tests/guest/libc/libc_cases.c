/* scanf, number parsing, strings, allocation, sorting, random numbers, stdio and setjmp from
   guest code, one line per case. */
#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Calls one group of C library functions after another and prints tagged results to compare with
   known output. Later steps build on earlier ones: bsearch needs the array qsort has ordered, the
   random cases switch between two states, and the read cases use the file that fwrite made. errno
   is cleared or set by hand before several calls, because a successful call need not reset it. The
   end jumps twice through one static jmp_buf, then returns 3 with text still lacking a newline,
   which exit has to flush. */
size_t malloc_size(const void *);
double drand48(void);
long lrand48(void);
char *tmpnam(char *);

/* Compares instead of subtracting, so values far apart cannot overflow. The second branch yields 1
   or 0. */
static int by_value(const void *a, const void *b) {
  int x = *(const int *)a, y = *(const int *)b;
  return x < y ? -1 : x > y;
}

/* Hides a constant from the compiler, so the call reaches the library. */
static const char *opaque(const char *s) {
  __asm__("" : "+r"(s));
  return s;
}

static jmp_buf jump;
static void jump_back(int v) { longjmp(jump, v); }

int main(void) {
  int a = 0, b = 0;
  char s[32] = {0};
  long long ll = 0;
  float f = 0;
  int r = sscanf("42 abc", "%d %s", &a, s);
  printf("scanf1 %d %d %s\n", r, a, s);
  /* %i takes the base from the prefix: 0x1A is 26 and 017 is octal 15. */
  r = sscanf("0x1A 017", "%i %i", &a, &b);
  printf("scanf2 %d %d %d\n", r, a, b);
  /* The width stops the first number at 123 and leaves 45 for the second. */
  r = sscanf("12345", "%3d%d", &a, &b);
  printf("scanf3 %d %d %d\n", r, a, b);
  /* Empty input gives EOF, while text that does not match gives 0 conversions. */
  printf("scanf4 %d %d\n", sscanf("", "%d", &a), sscanf("abc", "%d", &a));
  r = sscanf("99999999999999999999 3.5e2x", "%lld %f", &ll, &f);
  printf("scanf5 %d %lld %g\n", r, ll, f);
  r = sscanf("abc123", "%[a-z]%d", s, &a);
  printf("scanf6 %d %s %d\n", r, s, a);

  char *end;
  errno = 0;
  long v = strtol(" \t-42abc", &end, 10);
  printf("strtol1 %ld [%s]\n", v, end);
  /* One more than a 32-bit long can hold: there the result is clamped and errno is set, while a
     64-bit long takes it as it is. */
  v = strtol("2147483648", &end, 10);
  printf("strtol2 %ld %d\n", v, errno);
  /* Base 0 reads 010 as 8 and stops 0x1G after the 1; in base 36, zz is 35*36+35 = 1295. */
  printf("strtol3 %ld %ld %ld\n", strtol("010", 0, 0), strtol("0x1G", 0, 0), strtol("zz", 0, 36));
  errno = 0;
  printf("strtoul %lu %lu %d\n", strtoul("-1", 0, 10), strtoul("4294967296", 0, 10), errno);
  /* An exponent without digits is not consumed, so "1e" parses as 1 and end points at the e. The
     comma makes sure end is read after the call. */
  printf("strtod %g %g %g [%s]\n", strtod("0x1p-2", 0), strtod(".5", 0), strtod("-inf", 0), (strtod("1e", &end), end));
  printf("atoi %d\n", atoi("4294967297"));

  char d[16];
  printf("str1 %d %d %d %d\n", strcmp(opaque("abc"), opaque("abz")), strcmp(opaque("ab"), opaque("abc")),
         strncmp(opaque("a"), opaque("b"), 0), strcasecmp(opaque("ABC"), opaque("abc")));
  /* Bytes compare as unsigned, so 0x10 is below 0x80; signed chars would turn the order round. */
  printf("str2 %d\n", memcmp(opaque("\x10"), opaque("\x80"), 1));
  /* Four characters and a null fit, giving "trun", but the return value is the full source length,
     14. */
  printf("str3 %lu %s\n", (unsigned long)strlcpy(d, "truncated text", 5), d);
  /* strtok writes nulls into its input, hence the array. Runs of separators count as one, so the
     tokens are a, b and c. */
  char toks[] = "  a,b,,c ";
  char *t = strtok(toks, " ,");
  printf("str4");
  while (t) {
    printf(" [%s]", t);
    t = strtok(0, " ,");
  }
  printf("\n");
  /* strerror may reuse one buffer, so each text is printed before the next call. */
  printf("str5 [%s]", strerror(2));
  printf(" [%s]", strerror(34));
  printf(" [%s]\n", strerror(100));
  printf("str6 %s %s\n", strstr("haystack", "st"), strrchr("a/b/c", '/'));

  void *p0 = malloc(0), *p1 = malloc(0), *p2 = malloc(100), *p3 = malloc(70000);
  printf("malloc %d %lu %lu %lu\n", p0 != p1, (unsigned long)malloc_size(p0), (unsigned long)malloc_size(p2),
         (unsigned long)malloc_size(p3));
  void *al = 0;
  posix_memalign(&al, 4096, 10);
  printf("memalign %d %lu\n", ((unsigned long)al & 4095) == 0, (unsigned long)malloc_size(al));
  free(al);
  /* Dirties the block before freeing it, so a calloc that hands it out again without clearing
     shows up as nonzero. */
  memset(p2, 0x55, 100);
  free(p2);
  unsigned char *z = calloc(1, 100);
  int dirty = 0;
  for (int i = 0; i < 128; i++) dirty |= z[i];
  printf("calloc %d\n", dirty);

  int values[20] = {5, 3, 19, 1, 8, 13, 2, 21, 34, 0, 7, 6, 11, 4, 17, 9, 12, 10, 15, 14};
  qsort(values, 20, sizeof(int), by_value);
  printf("qsort");
  for (int i = 0; i < 20; i++) printf(" %d", values[i]);
  printf("\n");
  int key = 13;
  int *hit = bsearch(&key, values, 20, sizeof(int), by_value);
  printf("bsearch %d\n", hit ? (int)(hit - values) : -1);

  printf("rand %d %d\n", rand(), rand());
  printf("rand48 %.7f %ld\n", drand48(), lrand48());
  /* random() over a state array of the app's: seeded by initstate, switched by setstate, each
     state going on where it stopped; srandom seeds the current one; under 8 bytes is refused. */
  static char state1[64], small[7];
  srandom(5);
  /* Returns the state in use until now, which is kept so that the built-in sequence can be resumed
     later. */
  char *builtin = initstate(1, state1, sizeof state1);
  long r1 = random(), r2 = random();
  char *back = setstate(builtin);
  long b1 = random();
  setstate(state1);
  long r3 = random();
  /* Seeds state1 with 1 as initstate did, so r4 should equal r1, while r3 was the third number of
     that sequence. */
  srandom(1);
  long r4 = random();
  printf("initstate %d %ld %ld, setstate gives it back %d, built-in %ld, resumed %ld, reseeded %ld\n", builtin != 0, r1,
         r2, back == state1, b1, r3, r4);
  printf("initstate of 7 bytes %d, setstate of garbage %d, still current %ld\n", initstate(9, small, 7) == 0,
         (memset(small, 0x7f, sizeof small), setstate(small)) == 0, random());
  setstate(builtin);
  div_t q = div(7, -2);
  printf("div %d %d %d\n", q.quot, q.rem, abs(-2147483647 - 1));

  FILE *w = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/t.txt", "w");
  printf("fopen w %d\n", w != 0);
  /* Writes three items of four bytes, so the file holds "0123456789ab" and the result is 3, not
     12. */
  printf("fwrite %lu\n", (unsigned long)fwrite("0123456789abcdef", 4, 3, w));
  fclose(w);
  FILE *g = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/t.txt", "r");
  printf("fileno %d %d %d %d\n", fileno(g), fileno(stdin), fileno(stdout), fileno(stderr));
  fseek(g, 10, SEEK_SET);
  ungetc('x', g);
  /* Pushed-back characters return newest first, so y is read before x, and each moves the position
     back by one from 10. */
  ungetc('y', g);
  printf("ftell %ld %c\n", ftell(g), fgetc(g));
  /* Seeking drops any pushed-back character. The read at the end then sets the end-of-file mark,
     and ungetc clears it again. */
  fseek(g, 0, SEEK_END);
  printf("eof %d %d %d\n", fgetc(g), feof(g), (ungetc('q', g), feof(g)));
  fclose(g);
  FILE *again = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/t.txt", "r");
  printf("reuse %d\n", again == g);
  fclose(again);
  errno = 0;
  printf("fclose twice %d %d\n", fclose(again), errno);
  errno = 0;
  FILE *ro = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/LibcCases.app/new.txt", "w");
  printf("bundle w %d %d\n", ro == 0, errno);
  ro = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/LibcCases.app/Info.plist", "r+");
  printf("bundle r+ %d %d\n", ro == 0, errno);
  ro = fopen("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/LibcCases.app/Info.plist", "rb");
  printf("bundle rb %d\n", ro != 0);
  printf("bad mode %d %d\n", fopen("/tmp/x", "x") == 0, errno);
  printf("seek stdout %d %d\n", fseek(stdout, 0, SEEK_SET), errno);
  char *n1 = tmpnam(0);
  printf("tmpnam %s\n", strstr(n1, "/tmp/tmp.000001.") ? "000001" : n1);
  errno = 2;
  perror("open");
  errno = 14;
  perror(0);

  /* longjmp turns a value of 0 into 1, so j is 1 on the second return and the inner round runs;
     there 5 arrives unchanged. */
  int j = setjmp(jump);
  if (j == 0) jump_back(0);
  printf("longjmp %d\n", j);
  if (j == 1) {
    int k = setjmp(jump);
    if (k == 0) jump_back(5);
    printf("longjmp %d\n", k);
  }
  printf("no newline at the end");
  return 3;
}
