/* The C library's C99, POSIX and BSD functions beyond the common ones, against the results the
   C standard, POSIX and the BSD manual pages give: strings and memory, stdlib, the C locale's
   character classes, wide strings and characters, UTF-8 multibyte conversion, and the va_list
   and standard-input forms of stdio with duplicated descriptors. One line per case. The classification functions are called as functions (the header's inline forms left
   out), as code that takes their addresses does. */
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>
#include <fcntl.h>
#include <stdarg.h>
#include <unistd.h>

/* Exercises less common library functions in groups, from byte strings through wide and multibyte
   text to descriptors and number parsing. main holds the cases, and two small variadic wrappers
   exist because the va_list functions cannot be called without one. Inputs are chosen so that the
   limit, the terminator or the error path decides the result. Buffers are refilled with a marker
   or zeros between cases, so a stray or absent write shows in the output. */
int isblank(int); int iscntrl(int); int isgraph(int); int isascii(int); int toascii(int); int digittoint(int);
int ishexnumber(int); int isnumber(int);
intmax_t imaxabs(intmax_t);
intmax_t strtoimax(const char *, char **, int);
uintmax_t strtoumax(const char *, char **, int);
size_t malloc_good_size(size_t);

/* Hands its variable arguments to vasprintf, which allocates the text and stores it in *out. The
   caller must free it; the result is the length without the NUL. */
static int format_new(char **out, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vasprintf(out, fmt, ap);
  va_end(ap);
  return n;
}
/* The scanning counterpart: the arguments after fmt are pointers that vsscanf stores through, and
   their types must match the conversions. */
static int scan_list(const char *text, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = vsscanf(text, fmt, ap);
  va_end(ap);
  return n;
}

/* Prints wide characters as decimal codes, so 'a' shows as 97, and stops at the first NUL. The
   array passed in must therefore be terminated. */
static void units(const char *label, const wchar_t *w) {
  printf("%s:", label);
  for (; *w; w++) printf(" %d", (int)*w);
  printf("\n");
}

int main(void) {
  /* strings and memory */
  char text[] = "a,b,,c", *rest = text, *tok;
  /* strsep writes a NUL over the comma it finds, so text has to be a writable array. Two commas in
     a row give an empty field, so the output is [a] [b] [] [c], and rest becomes NULL after the
     last field. */
  printf("strsep:");
  while ((tok = strsep(&rest, ",")) != NULL) printf(" [%s]", tok);
  printf(" then %s\n", rest == NULL ? "NULL" : "not NULL");
  char buf[16];
  memset(buf, 'x', sizeof buf);
  /* The source is shorter than the limit, so bytes 3 to 5 are filled with NULs and the returned
     pointer is at the first of them, offset 3. Byte 6 keeps its 'x'. */
  char *end = stpncpy(buf, "abc", 6);
  printf("stpncpy: end at %d, padded %d %d %d, untouched %c\n", (int)(end - buf), buf[3], buf[4], buf[5], buf[6]);
  memset(buf, 'x', sizeof buf);
  /* Here the limit cuts the source, so no NUL is written and the result points just past the third
     byte. */
  end = stpncpy(buf, "abcdef", 3);
  printf("stpncpy short: end at %d, no NUL after it %c\n", (int)(end - buf), buf[3]);
  /* memccpy stops after copying the 'o' and adds no NUL. The zero fill is what terminates "hello"
     for the printf. */
  memset(buf, 0, sizeof buf);
  char *after = memccpy(buf, "hello world", 'o', 11);
  printf("memccpy: copied \"%s\", after at %d", buf, (int)(after - buf));
  printf("; without the byte %s\n", memccpy(buf, "abc", 'z', 3) == NULL ? "NULL" : "not NULL");
  const char hay[] = "needle in a haystack";
  /* "hay" starts at offset 12; the same search limited to the first 5 bytes cannot reach it. */
  printf("memmem: %d, empty needle %d, absent %s\n", (int)((char *)memmem(hay, sizeof hay - 1, "hay", 3) - hay),
         (int)((char *)memmem(hay, 5, "", 0) - hay), memmem(hay, 5, "hay", 3) ? "found" : "NULL");
  char over[] = "abcdef";
  /* bcopy takes the source first, the reverse of memmove, and must cope with overlap: "abc" copied
     to offset 2 gives "ababcf". */
  bcopy(over, over + 2, 3);
  printf("bcopy overlapping: %s\n", over);
  char swapped[6] = {0};
  /* Bytes are exchanged in pairs, giving "badc". The fifth has no partner, and the zeroed buffer
     shows what becomes of its place. */
  swab("abcde", swapped, 5);
  printf("swab odd count: %.4s, fifth byte %d\n", swapped, swapped[4]);
  printf("index %d, rindex %d, index of NUL at the end %d\n", (int)(index("banana", 'n') - "banana"),
         (int)(rindex("banana", 'n') - "banana"), index("ab", 0) != NULL);
  /* Bit positions count from 1, and 0 means no bit is set. For 12, binary 1100, the lowest is 3
     and the highest 4. */
  printf("ffs(0) %d, ffs(1) %d, ffs(0x80000000) %d, fls(0) %d, fls(1) %d, fls(0x80000000) %d, ffsl(12) %d, flsl(12) %d\n",
         ffs(0), ffs(1), ffs((int)0x80000000), fls(0), fls(1), fls((int)0x80000000), ffsl(12), flsl(12));
  unsigned char pattern[16];
  /* The length need not be a multiple of the pattern: 10 bytes give "wxyzwxyzwx". No NUL is added,
     hence the precision in the printf. */
  memset_pattern4(pattern, "wxyz", 10);
  printf("memset_pattern4 over 10 bytes: %.10s\n", pattern);
  memset_pattern8(pattern, "12345678", 11);
  printf("memset_pattern8 over 11 bytes: %.11s\n", pattern);

  /* stdlib */
  printf("llabs %lld, imaxabs %lld\n", llabs(-9000000000LL), (long long)imaxabs(-5));
  /* Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2 is -3
     with remainder -1. */
  ldiv_t ld = ldiv(-7, 2);
  lldiv_t lld = lldiv(-9000000001LL, 1000000000LL);
  printf("ldiv(-7, 2) %ld %ld, lldiv %lld %lld\n", ld.quot, ld.rem, lld.quot, lld.rem);
  /* rand_r keeps its state in the caller's variable, so two equal seeds must produce equal values
     independently. */
  unsigned seed = 1, seed2 = 1;
  int r1 = rand_r(&seed), r2 = rand_r(&seed2);
  printf("rand_r: the same seed gives the same value %d, the seed moved %d\n", r1 == r2, seed != 1);
  setenv("VH_TEST", "one", 1);
  setenv("VH_TEST", "two", 0);
  printf("setenv without overwrite keeps %s", getenv("VH_TEST"));
  printf(", unsetenv %d -> %s", unsetenv("VH_TEST"), getenv("VH_TEST") ? "still set" : "gone");
  /* This variable is expected from the starting environment instead of from setenv. HOME could not
     be used in its place, since the file path further down is built from it. */
  printf(", unsetenv of a start variable %d -> %s", unsetenv("TMPDIR"), getenv("TMPDIR") ? "still set" : "gone");
  errno = 0;
  /* A name that is empty or contains '=' is refused with -1 and EINVAL. */
  printf(", bad names %d %d errno %d\n", unsetenv("A=B"), setenv("", "x", 1), errno);
  char *stop;
  printf("strtoimax %lld, strtoumax %llu, strtold %g", (long long)strtoimax("-42x", &stop, 10),
         (unsigned long long)strtoumax("ff", NULL, 16), (double)strtold("2.5e3", NULL));
  /* Printed in a statement of its own, after strtoimax has stored the pointer; parsing -42 stops
     at the 'x'. */
  printf(", stop at %c\n", *stop);
  printf("malloc_good_size 1 %u, 17 %u\n", (unsigned)malloc_good_size(1), (unsigned)malloc_good_size(17));

  /* the C locale's classes, called as functions */
  printf("isblank tab %d space %d letter %d; iscntrl 0x7f %d 'a' %d; isgraph space %d '~' %d\n", isblank('\t'),
         isblank(' '), isblank('a'), iscntrl(0x7f), iscntrl('a'), isgraph(' '), isgraph('~'));
  /* toascii keeps the low 7 bits, turning 0xC1 into 65. digittoint gives 15 for 'f' and 0 for 'g',
     which is no hexadecimal digit. */
  printf("isascii 127 %d 128 %d; toascii 0xC1 %d; digittoint 'f' %d '7' %d 'g' %d; ishexnumber 'F' %d; isnumber '5' %d\n",
         isascii(127), isascii(128), toascii(0xC1), digittoint('f'), digittoint('7'), digittoint('g'), ishexnumber('F'),
         isnumber('5'));
  printf("iswalpha 'a' %d 0xE9 %d; iswdigit '3' %d; iswspace '\\n' %d; iswupper 'Q' %d; iswpunct '!' %d; iswxdigit 'c' %d\n",
         iswalpha('a'), iswalpha(0xE9), iswdigit('3'), iswspace('\n'), iswupper('Q'), iswpunct('!'), iswxdigit('c'));
  printf("towupper 'a' %d, towlower 'Z' %d, towupper 0xE9 %d, towupper WEOF %d\n", towupper('a'), towlower('Z'),
         towupper(0xE9), towupper(WEOF));
  /* A control character such as tab has no width and gives -1, which also makes the width of a
     whole string holding it -1. NUL has width 0. */
  printf("wcwidth 'a' %d NUL %d tab %d; wcswidth of \"abc\" %d, with a tab %d, of 2 units %d\n", wcwidth(L'a'), wcwidth(0),
         wcwidth(L'\t'), wcswidth(L"abc", 10), wcswidth(L"a\tb", 10), wcswidth(L"abc", 2));

  /* wide strings */
  wchar_t w[32] = L"ab";
  wcscat(w, L"cd");
  /* The count limits the characters taken from the source, and a NUL is added after them, so w
     becomes "abcdef". */
  wcsncat(w, L"efgh", 2);
  units("wcscat then wcsncat 2", w);
  printf("wcsrchr %d, wcsspn %u, wcscspn %u, wcspbrk %d, wcsnlen %u %u\n", (int)(wcsrchr(L"abcabc", L'b') - L"abcabc"),
         (unsigned)wcsspn(L"aabbc", L"ab"), (unsigned)wcscspn(L"abcde", L"dc"), (int)(wcspbrk(L"abcde", L"ed") - L"abcde"),
         (unsigned)wcsnlen(L"abcdef", 3), (unsigned)wcsnlen(L"ab", 10));
  wchar_t small[4];
  /* The result is the full source length, 6, which tells the caller that the copy was cut to 3
     units and a NUL. */
  size_t want = wcslcpy(small, L"abcdef", 4);
  printf("wcslcpy into 4: wants %u, holds %u units\n", (unsigned)want, (unsigned)wcslen(small));
  want = wcslcat(small, L"xyz", 6);
  units("wcslcat into 6", small);
  printf("wcslcat wants %u\n", (unsigned)want);
  /* The copy is allocated with malloc, so it is released with free once printed. */
  wchar_t *twin = wcsdup(L"dup");
  units("wcsdup", twin);
  free(twin);
  printf("wcscasecmp equal %d, less %d; wcsncasecmp over 2 %d; wcscoll %d\n", wcscasecmp(L"HeLLo", L"hello"),
         wcscasecmp(L"abc", L"ABD") < 0, wcsncasecmp(L"abX", L"ABy", 2), wcscoll(L"a", L"b") < 0);
  wchar_t m[6] = L"abcde";
  /* The ranges overlap, so the source must be read as it was before the move: "abcde" becomes
     "aabce". */
  wmemmove(m + 1, m, 3);
  units("wmemmove overlapping", m);
  wmemset(m, L'z', 2);
  /* The two units land at 3 and 4, leaving the NUL at 5 in place for units. The text is then
     "zzbQR". */
  wmemcpy(m + 3, L"QR", 2);
  units("wmemset 2 then wmemcpy 2", m);
  printf("wmemchr %d, absent %s\n", (int)(wmemchr(L"abc", L'c', 3) - L"abc"), wmemchr(L"abc", L'c', 2) ? "found" : "NULL");

  /* multibyte: UTF-8 */
  wchar_t wc = 0;
  printf("mbtowc of e-acute %d -> U+%04X; of NUL %d; mblen of a 3-byte character %d; NULL state %d\n",
         mbtowc(&wc, "\xC3\xA9", 2), (unsigned)wc, mbtowc(&wc, "", 1), mblen("\xE2\x82\xAC", 3), mbtowc(NULL, NULL, 0));
  errno = 0;
  /* The three failures differ: a byte that cannot start a character, a sequence that ends too
     early, and a 2-byte spelling of a character that fits in one byte. mbtowc reports -1 for each
     of them. */
  printf("mbtowc of a lone continuation byte %d errno %d; of a cut character %d; of an overlong form %d\n",
         mbtowc(&wc, "\x80", 1), errno, mbtowc(&wc, "\xE2\x82", 2), mbtowc(&wc, "\xC0\xAF", 2));
  mbstate_t state;
  /* An all-zero mbstate_t is the initial conversion state. */
  memset(&state, 0, sizeof state);
  /* The bytes are valid but incomplete, so the result is (size_t)-2, shown as -2, and the state
     remembers them. */
  size_t first = mbrtowc(&wc, "\xF0\x9F", 2, &state);
  printf("mbrtowc of half a 4-byte character %d, mbsinit %d", (int)first, mbsinit(&state));
  /* Completing the character returns 2, the bytes used by this call and not the 4 of the whole
     sequence. The state is then initial again. */
  size_t second = mbrtowc(&wc, "\x98\x80", 2, &state);
  printf(", then the rest %d -> U+%X, mbsinit %d\n", (int)second, (unsigned)wc, mbsinit(&state));
  printf("mbrlen of 'a' %d, of nothing %d\n", (int)mbrlen("a", 1, NULL), (int)mbrlen("a", 0, &state));
  memset(&state, 0, sizeof state);
  char out[8];
  /* The encoding is E2 82 AC, so the result is 3. */
  int n = wctomb(out, 0x20AC);
  printf("wctomb of U+20AC %d bytes %02X %02X %02X; NULL %d; of a surrogate %d\n", n, (unsigned char)out[0],
         (unsigned char)out[1], (unsigned char)out[2], wctomb(NULL, L'a'), wctomb(out, 0xD800));
  /* With a NULL buffer the character argument is ignored and the call acts as if writing a NUL, so
     it gives 1. */
  printf("wcrtomb of U+1F600 %d, NULL buffer %d, of NUL %d\n", (int)wcrtomb(out, 0x1F600, &state),
         (int)wcrtomb(NULL, L'a', &state), (int)wcrtomb(out, 0, &state));
  /* 0xC3 opens a longer sequence and is no character by itself, while U+00E9 needs two bytes, so
     both directions fail. */
  printf("btowc 'A' %d 0xC3 %d EOF %d; wctob 'A' %d 0xE9 %d\n", btowc('A'), btowc(0xC3), btowc(EOF), wctob(L'A'), wctob(0xE9));

  /* stdio and descriptors */
  char *made = NULL;
  int made_length = format_new(&made, "%s-%d", "v", 42);
  printf("vasprintf %d \"%s\"\n", made_length, made);
  free(made);
  int a = 0, b = 0;
  printf("vsscanf %d -> %d %d; scanf from the standard input %d; getchar %d\n", scan_list("7 8", "%d %d", &a, &b), a, b,
         scanf("%d", &a), getchar());
  setbuf(stdout, NULL);
  char path[512];
  snprintf(path, sizeof path, "%s/Documents/dup.txt", getenv("HOME"));
  /* Truncating clears what an earlier run left, so the read below finds exactly 4 bytes. */
  int fd = open(path, O_CREAT | O_RDWR | O_TRUNC, 0644);
  /* The duplicate refers to the same open file and shares its offset. "cd" written through
     descriptor 40 therefore lands after "ab" instead of over it. */
  int copy = dup(fd);
  write(copy, "ab", 2);
  int chosen = dup2(fd, 40);
  write(chosen, "cd", 2);
  /* Closing these two leaves the file open through descriptor 40. */
  close(fd);
  close(copy);
  char back[8] = {0};
  lseek(chosen, 0, SEEK_SET);
  /* One byte is held back so that the zero-filled array stays terminated for the %s. */
  int got = (int)read(chosen, back, sizeof back - 1);
  printf("dup %s, dup2 to 40 %d, both share the file position: read %d \"%s\"\n", copy > fd ? "above" : "not above", chosen,
         got, back);
  errno = 0;
  /* A closed source gives -1, while duplicating an open descriptor onto itself returns it without
     closing it. */
  printf("dup2 of a closed descriptor %d errno %d; dup2 onto itself %d\n", dup2(fd, 41), errno, dup2(chosen, chosen));
  close(chosen);
  errno = 0;
  /* The result is stored first so that errno is read after the call has finished. */
  int tty = isatty(1);
  printf("isatty(1) %d errno %d", tty, errno);
  errno = 0;
  tty = isatty(99);
  printf(", isatty(99) %d errno %d\n", tty, errno);
  printf("sysconf pagesize %ld, processors %ld, open max %ld, clock ticks %ld, unknown %ld errno %d\n", sysconf(29),
         sysconf(58), sysconf(5), sysconf(3), sysconf(9999), errno);

  /* Wide numbers: leading white space, signs, base prefixes, the end pointer and ERANGE. */
  wchar_t *wide_end = NULL;
  const wchar_t *number = L"  -0x1Fz";
  /* Base 0 takes the base from the prefix, so this is -31. The end is at 7, on the 'z', counting
     the two spaces. */
  long long ll = wcstoll(number, &wide_end, 0);
  printf("wcstoll %lld end at %d", ll, (int)(wide_end - number));
  errno = 0;
  ll = wcstoll(L"99999999999999999999", &wide_end, 10);
  printf("; too large %lld errno %d", ll, errno);
  errno = 0;
  /* A minus sign is accepted for unsigned conversions: the value is negated in 64 bits, giving the
     maximum without ERANGE. */
  unsigned long long ull = wcstoull(L"-1", NULL, 10);
  printf("; wcstoull(-1) %llu errno %d\n", ull, errno);
  errno = 0;
  /* The text is 2^32, one more than a 32-bit unsigned long can hold; whether it is clamped depends
     on the width of long. */
  unsigned long ul = wcstoul(L"4294967296", NULL, 10);
  printf("wcstoul over 32 bits %lu errno %d", ul, errno);
  /* The first character is no digit, so the value is 0 and the end pointer is set back to the
     start of the text. */
  const wchar_t *none = L"\u00e9 12";
  ull = wcstoull(none, &wide_end, 10);
  printf(", no digits %llu end at the start %d; octal %llu\n", ull, wide_end == none, wcstoull(L"0755", NULL, 0));
  const wchar_t *real = L"\t2.5e3\u00e9";
  /* The tab counts toward the end offset, so parsing 2500 stops at 6, on the accented letter. */
  double dv = wcstod(real, &wide_end);
  printf("wcstod %g end at %d, hex %g, inf %g, wcstold %g\n", dv, (int)(wide_end - real), wcstod(L"0x1p4", NULL),
         wcstod(L"-inf", NULL), (double)wcstold(L"0.125", NULL));
  errno = 0;
  /* One below LLONG_MIN, so the result is clamped to LLONG_MIN with ERANGE. */
  long long big = strtoll("-9223372036854775809", NULL, 10);
  printf("strtoll under the range %lld errno %d", big, errno);
  errno = 0;
  long above_range = strtol("2147483648", NULL, 10);
  printf(", strtol over %ld errno %d\n", above_range, errno);
  return 0;
}
