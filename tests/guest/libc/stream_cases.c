/* Streams in the sandbox, the formatted entry points, syslog, the environment and a few string
   and number services from guest code, one line per case. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs straight through main, printing the results of library calls so that the output can be
   compared line by line. The early cases share one small file, p.txt, whose bytes fix the expected
   positions, and the exclusive-open case later needs that file to exist. The buffer buf is reused
   from case to case, so its contents depend on the call just before. The last cases redirect
   stdout to a file, which is why the closing line goes to stderr. */
#define DOC "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/Documents/"
/* Wide string literals have this built-in type, so the hand-written swprintf and swscanf
   prototypes accept them without a cast. */
typedef __WCHAR_TYPE__ wchar_t;
int fnmatch(const char *, const char *, int);
#define FNM_PATHNAME 2
#define FNM_PERIOD 4
void syslog(int, const char *, ...);
#define LOG_ERR 3
int swprintf(wchar_t *, size_t, const wchar_t *, ...);
int swscanf(const wchar_t *, const wchar_t *, ...);
int strerror_r(int, char *, size_t);
const char *getprogname(void);
int fgetpos(FILE *, fpos_t *);
int fsetpos(FILE *, const fpos_t *);
char *strtok_r(char *, const char *, char **);
int setenv(const char *, const char *, int);
char *ecvt(double, int, int *, int *);
char *fcvt(double, int, int *, int *);
char *strnstr(const char *, const char *, size_t);
size_t strlcat(char *, const char *, size_t);
size_t malloc_size(const void *);

/* The empty assembly statement claims to read and rewrite s, so the compiler must forget which
   literal it came from. Without it a call such as strnstr on constants could be worked out or
   diagnosed at compile time instead of reaching the library. */
static const char *opaque(const char *s) {
  __asm__("" : "+r"(s));
  return s;
}

char *tmpnam(char *);

int main(void) {
  FILE *w = fopen(DOC "p.txt", "w");
  /* Offsets used below: 'a' is 0, the newline 2, 'c' 3, 'd' 4, and the file ends without a
     newline. */
  fputs("ab\ncd 12 34", w);
  fclose(w);
  FILE *g = fopen(DOC "p.txt", "r");
  char buf[16];
  /* A size of 1 leaves room for the NUL alone, so no character of the file is consumed. */
  printf("fgets1 %p\n", fgets(buf, 1, g));
  printf("fgets2 [%s]\n", fgets(buf, 10, g) ? buf : "null");
  /* An item size of 0 makes fread return 0 and leave the stream where it was. */
  printf("fread0 %lu\n", (unsigned long)fread(buf, 0, 5, g));
  fpos_t pos;
  printf("fgetpos %d %lld\n", fgetpos(g, &pos), (long long)pos);
  int x = 0;
  /* Offset 3 is the start of "cd 12 34". The starred %*s skips "cd" without counting as an
     assignment, so reading 12 gives a result of 1, and the next fgetc returns the space, 32. */
  fseek(g, 3, SEEK_SET);
  printf("fscanf %d %d\n", fscanf(g, "%*s %d", &x), x);
  printf("after %d\n", fgetc(g));
  rewind(g);
  printf("rewind %d\n", fgetc(g));
  /* fpos_t is a plain integer on this platform, so a position can be assigned directly; 4 selects
     'd'. */
  pos = 4;
  printf("fsetpos %d %c\n", fsetpos(g, &pos), fgetc(g));
  fclose(g);
  /* The x in the mode demands that the file be new. As p.txt was written above, the open fails and
     errno tells why. */
  FILE *ex = fopen(DOC "p.txt", "wx");
  printf("wx %d %d\n", ex == 0, errno);
  /* DOC ends in a slash and names a directory, which cannot be opened for appending. */
  FILE *dir = fopen(DOC, "a");
  printf("dir a %d %d\n", dir == 0, errno);
  printf("fclose null %d %d\n", fclose(0), errno);
  printf("ftell stdout %ld\n", ftell(stdout));
  printf("remove bundle %d %d\n",
         remove("/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18/LibcStreams.app/Info.plist"), errno);
  printf("rename bad %d %d\n", rename((const char *)16, DOC "p.txt"), errno);
  /* With a null argument tmpnam returns its own static buffer, so both pointers are equal and the
     second name has replaced the first. */
  char *t1 = tmpnam(0), *t2 = tmpnam(0);
  printf("tmpnam %d %d\n", t1 == t2, strstr(t2, "/tmp/tmp.000002.") != 0);
  /* stdin is open for reading, so the write stores nothing and sets the error indicator, which
     clearerr then resets. The line is finished by the printf after it. */
  printf("fwrite stdin %lu %d", (unsigned long)fwrite("x", 1, 1, stdin), ferror(stdin));
  clearerr(stdin);
  printf(" %d\n", ferror(stdin));

  /* The result is the length the full text would need, 5, while the 4 bytes hold "hel" and the
     NUL. */
  printf("snprintf %d", snprintf(buf, 4, "%s", "hello"));
  printf(" [%s] %d\n", buf, snprintf(0, 0, "hello"));
  char *as = 0;
  printf("asprintf %d %d\n", asprintf(&as, "%s", ""), as && as[0] == 0);
  wchar_t wb[8];
  /* Unlike snprintf, swprintf returns a negative value when the text and its NUL do not fit: "abc"
     needs 4 units, so 3 fails and 4 gives 3. */
  printf("swprintf %d %d\n", swprintf(wb, 3, L"abc"), swprintf(wb, 4, L"abc"));
  int si = 0;
  printf("swscanf %d %d\n", swscanf(L" 77", L"%d", &si), si);

  printf("getenv %d\n", getenv("HOME") != 0);
  setenv("VH_X", "1", 0);
  /* An overwrite flag of 0 keeps the existing value, so "1" is printed. */
  setenv("VH_X", "2", 0);
  printf("setenv %s\n", getenv("VH_X"));
  char *rp = malloc(10);
  printf("realloc %d %d\n", realloc(rp, 0) == rp, realloc(rp, 16) == rp);
  free(rp);
  free(rp);
  char eb[64];
  printf("strerror_r %d %d\n", strerror_r(100, eb, 5), strerror_r(100, eb, 64));
  char *save = 0;
  printf("strtok_r %p %p\n", strtok_r(0, " ", &save), save);
  /* In order: a star crosses a slash; with FNM_PATHNAME it may not; FNM_PERIOD keeps a star off a
     leading dot; a negated set accepts 'b'; an unclosed bracket stands for itself. */
  printf("fnmatch %d %d %d %d %d\n", fnmatch("*.c", "dir/a.c", 0), fnmatch("*.c", "dir/a.c", FNM_PATHNAME),
         fnmatch("*", ".profile", FNM_PERIOD), fnmatch("[!a]x", "bx", 0), fnmatch("[a", "[a", 0));
  printf("strnstr %p\n", strnstr(opaque("abcdef"), opaque("abc"), 2));
  /* The array has no NUL within its 4 bytes, so strlcat finds no room, leaves 'd' in place and
     returns 4 + 2 = 6. */
  char lc[4] = {'a', 'b', 'c', 'd'};
  printf("strlcat %lu %c\n", (unsigned long)strlcat(lc, "xy", 4), lc[3]);
  int dp, sg;
  char *e = ecvt(0.0, 3, &dp, &sg);
  /* The digits are printed before fcvt is called because both functions may return the same static
     storage. */
  printf("ecvt [%s] %d %d", e, dp, sg);
  e = fcvt(0.0, 3, &dp, &sg);
  printf(" fcvt [%s] %d %d\n", e, dp, sg);
  errno = 0;
  /* 1e40 is beyond the largest float, about 3.4e38, so the result is infinity with ERANGE. errno
     is cleared first because a successful call would not reset it. */
  float fl = strtof("1e40", 0);
  printf("strtof %f %d\n", fl, errno);
  printf("strtoll %lld %llu\n", strtoll("99999999999999999999", 0, 10), strtoull("-1", 0, 10));
  /* getline and getdelim: a buffer of the app's heap grown to the next power of two that holds
     the record and its NUL, over long, empty and unterminated lines and the end of the stream. */
  FILE *lw = fopen(DOC "lines.txt", "w");
  fputs("short\n\n", lw);
  /* With its newline this record is 5001 characters, and 5002 bytes with the NUL, so the capacity
     has to reach 8192. The same buffer then serves the shorter record after it. */
  for (int i = 0; i < 5000; i++) fputc('x', lw);
  fputs("\nunterminated", lw);
  fclose(lw);
  FILE *lr = fopen(DOC "lines.txt", "r");
  char *line = NULL;
  size_t cap = 0;
  ssize_t got;
  while ((got = getline(&line, &cap, lr)) != -1)
    printf("getline %ld cap %lu strlen %lu first %d last %d\n", (long)got, (unsigned long)cap,
           (unsigned long)strlen(line), line[0], line[got - 1]);
  printf("getline at the end %ld, NUL %d, feof %d\n", (long)got, line[0], feof(lr));
  fclose(lr);
  lw = fopen(DOC "fields.txt", "w");
  /* Split at commas this gives "a,", "," and "bc": the delimiter stays in the record, and the last
     one ends at the end of the file. */
  fputs("a,,bc", lw);
  fclose(lw);
  lr = fopen(DOC "fields.txt", "r");
  while ((got = getdelim(&line, &cap, ',', lr)) != -1) printf("getdelim %ld [%s] cap %lu\n", (long)got, line, (unsigned long)cap);
  free(line);
  rewind(lr);
  /* The first field "a," needs 3 bytes with its NUL, so getdelim must enlarge a block that came
     from malloc. cap has to state the block's true size, or the function would write past it. */
  line = malloc(2);
  cap = 2;
  got = getdelim(&line, &cap, ',', lr);
  printf("getdelim into malloc(2): %ld [%s] cap %lu, malloc_size covers it %d\n", (long)got, line, (unsigned long)cap,
         malloc_size(line) >= cap);
  free(line);
  fclose(lr);
  lw = fopen(DOC "empty.txt", "w");
  fclose(lw);
  lr = fopen(DOC "empty.txt", "r");
  line = NULL;
  cap = 0;
  got = getline(&line, &cap, lr);
  printf("getline of an empty file %ld, buffer %d cap %lu NUL %d\n", (long)got, line != NULL, (unsigned long)cap,
         line ? line[0] : -1);
  free(line);
  errno = 0;
  printf("getline without a buffer pointer %ld errno %d\n", (long)getline(NULL, &cap, lr), errno);
  fclose(lr);
  syslog(LOG_ERR, "x");
  syslog(LOG_ERR, "y\n");
  printf("%s\n", getprogname());
  fflush(stdout);
  /* Without a newline the text could stay in the buffer, so the flush puts it out ahead of the
     stderr line. */
  printf("partial");
  fflush(stdout);
  fprintf(stderr, "[after partial]\n");
  /* freopen keeps the same FILE and changes what it is attached to, so plain printf now writes to
     out.txt. */
  FILE *re = freopen(DOC "out.txt", "w", stdout);
  printf("to file\n");
  /* The descriptor number must be read before fclose, after which the stream can no longer be
     used. */
  int fn = fileno(stdout);
  fclose(re);
  FILE *rd = fopen(DOC "out.txt", "r");
  fgets(buf, 16, rd);
  fprintf(stderr, "freopen %d %s", fn, buf);
  return 0;
}
