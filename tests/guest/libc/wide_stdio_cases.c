/* Wide stdio over UTF-8 streams, the wide printf and scanf forms, the whole-string conversions
   with their restart pointers, wcstok, wcsftime, wcsxfrm and strxfrm, the named classes and
   mappings with the BSD rune classes, and the C locale's objects and nl_langinfo. */
#include <ctype.h>
#include <errno.h>
#include <langinfo.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wchar.h>
#include <wctype.h>
#include <xlocale.h>

/* Checks that wide characters survive the trip to UTF-8 and back, through files, scans and
   whole-string conversions, then covers tokens, time, classes and locales. This helper prints the
   bytes of a terminated string in hex, so the stored encoding itself can be compared. main works
   through one temporary file first, where each read continues from the position the previous one
   left. Later cases reset the source pointer and errno before a call, because both carry over
   otherwise. */
static void hex(const char *name, const char *s) {
  printf("%s:", name);
  for (; *s; s++) printf(" %02x", (unsigned char)*s);
  printf("\n");
}

int main(void) {
  FILE *f = tmpfile();
  /* Mode 0 asks without changing anything, and an orientation that has been set is not altered by
     a later request. */
  printf("fwide new %d, set wide %d, then narrow asked %d\n", fwide(f, 0), fwide(f, 1), fwide(f, -1));
  fputwc(L'a', f);
  putwc(0xE9, f);
  fputwc(0x20AC, f);
  /* A surrogate has no UTF-8 form, so the call fails and the file gains no bytes from it. */
  printf("fputwc of a surrogate: %d errno %d\n", fputwc(0xD800, f), errno);
  /* The count is in wide characters and not bytes: this line has 17, with the narrow string
     decoded from UTF-8 into 6. */
  int n = fwprintf(f, L"|%ls|%d|%s|%lc|\n", L"\x3b1\x3b2", 42, "n\xc3\xa4rrow", (wint_t)0x1F600);
  printf("fwprintf count %d\n", n);
  /* The 0xff byte can occur nowhere in UTF-8; it is planted here for the failing read further
     down. */
  fputs("second\nbad\xff\n", f);
  rewind(f);
  char raw[64] = {0};
  /* Ten bytes cover 'a', the 2-byte and 3-byte characters, '|', the first Greek letter and half of
     the second. The zeroed array ends the dump there. */
  fread(raw, 1, 10, f);
  hex("bytes", raw);
  rewind(f);
  /* Separate initializers run in order, so c1, c2 and c3 receive 0x61, 0xe9 and 0x20ac. */
  wint_t c1 = fgetwc(f), c2 = getwc(f), c3 = fgetwc(f);
  printf("fgetwc %#x %#x %#x\n", c1, c2, c3);
  printf("ungetwc %#x, read back %#x\n", ungetwc(0x263A, f), fgetwc(f));
  wchar_t line[32];
  fgetws(line, 32, f);
  printf("fgetws %zu chars, [1] %#x, last %#x\n", wcslen(line), line[1], line[wcslen(line) - 1]);
  size_t len;
  /* The result points into the stream's own storage and is not terminated, so it needs len and
     must be used before the next read. For "second" and its newline len is 7. */
  wchar_t *wl = fgetwln(f, &len);
  printf("fgetwln %zu, first %lc\n", len, (wint_t)wl[0]);
  /* A size of 4 allows 3 characters and the NUL, which takes "bad" and leaves the stream right
     before the invalid byte. */
  fgetws(line, 4, f);
  printf("fgetws with n 4: %zu chars\n", wcslen(line));
  errno = 0;
  wint_t bad;
  /* WEOF stands for both the end of the file and an error, so errno, cleared above, has to tell
     which one ended the loop. */
  while ((bad = fgetwc(f)) != WEOF && bad != 0xFFFF) {}
  printf("invalid byte: WEOF, errno EILSEQ %d\n", errno == EILSEQ);
  fclose(f);
  wprintf(L"wprintf %ls %5.1f%%\n", L"w\xfc", 99.44);

  int a = 0, b = 0;
  /* %i reads the base from the prefix, so "-0x1f" gives -31. */
  printf("swscanf: %d", swscanf(L"12 -0x1f", L"%d %i", &a, &b));
  printf(" -> %d %d\n", a, b);
  /* The text conversions of the wide scans: %ls, %lc and %l[ store wide characters, %s, %c and %[
     their multibyte (UTF-8) form; widths and %n count characters. */
  wchar_t sw[16], sc[8];
  char sm[16];
  int sr, cnt = 0;
  /* %3lc stores exactly three characters and no terminator; the zero fill lets sc[3] show that a
     fourth was not written. */
  memset(sc, 0, sizeof sc);
  /* The count at %n is 9: five for the first word, the space and three more. %n does not add to
     the result, which is 2. */
  sr = swscanf(L"h\xe9llo w\x20acrld", L"%ls %3lc%n", sw, sc, &cnt);
  printf("swscanf %%ls %%3lc: %d [%ls] %zu, [%lc%lc%lc] %#x, n %d\n", sr, sw, wcslen(sw), (wint_t)sc[0], (wint_t)sc[1],
         (wint_t)sc[2], sc[3], cnt);
  memset(sm, 0, sizeof sm);
  /* The three characters become five bytes, c3 a9 74 c3 a9, so a buffer for a narrow conversion
     must be sized in bytes. */
  sr = swscanf(L"\xe9t\xe9 abc", L"%s", sm);
  printf("swscanf %%s: %d", sr);
  hex("", sm);
  sr = swscanf(L"\x3b1\x3b2\x3b3xyz", L"%l[\x3b1-\x3b3]%n", sw, &cnt);
  printf("swscanf %%l[range]: %d %zu chars, n %d\n", sr, wcslen(sw), cnt);
  memset(sm, 0, sizeof sm);
  sr = swscanf(L"key=\x20acval", L"%[^=]=%ls", sm, sc);
  printf("swscanf %%[^=]: %d [%s] then %%ls %lc\n", sr, sm, (wint_t)sc[0]);
  memset(sm, 0, sizeof sm);
  /* The width counts characters, so %2c writes six bytes here, without a NUL. %lc then receives
     the 'z'. */
  sr = swscanf(L"\x20ac\x20acz", L"%2c%lc", sm, sc);
  printf("swscanf %%2c: %d", sr);
  hex("", sm);
  printf("  then %%lc %#x\n", sc[0]);
  sr = sscanf("h\xc3\xa9! x", "%ls", sw);
  printf("sscanf %%ls: %d %zu chars, [1] %#x\n", sr, wcslen(sw), sw[1]);
  printf("wscanf on the empty input: %d\n", wscanf(L"%d", &a));
  f = tmpfile();
  fputs("7 8 rest", f);
  rewind(f);
  int x = 0, y = 0;
  printf("fwscanf %d: %d %d, then fgetwc %lc\n", fwscanf(f, L"%d %d", &x, &y), x, y, (wint_t)(fgetwc(f), fgetwc(f)));
  fclose(f);

  const wchar_t *src = L"h\xe9\x20ac!";
  char mb[16];
  const wchar_t *p = src;
  /* The result, 7 bytes for 1 + 2 + 3 + 1, leaves out the NUL. Reaching the terminator sets the
     source pointer to NULL, so p is reset before the next case. */
  size_t r = wcsrtombs(mb, &p, sizeof mb, NULL);
  printf("wcsrtombs %zu, src NULL %d\n", r, p == NULL);
  hex("  bytes", mb);
  p = src;
  /* Without a destination the call just measures, and the source pointer stays put. */
  printf("wcsrtombs without dst: %zu, src kept %d\n", wcsrtombs(NULL, &p, 0, NULL), p == src);
  p = src;
  memset(mb, 0, sizeof mb);
  /* The first two characters take 3 bytes and the next needs 3 more, so it is not split: the
     result is 3 and p stops at index 2. */
  r = wcsrtombs(mb, &p, 4, NULL);
  printf("wcsrtombs into 4 bytes: %zu, stopped at [%d]\n", r, (int)(p - src));
  p = src;
  /* Here the source count is the limit: two characters, again 3 bytes. */
  r = wcsnrtombs(mb, &p, 2, sizeof mb, NULL);
  printf("wcsnrtombs of 2 chars: %zu, at [%d]\n", r, (int)(p - src));
  /* The second element cannot be encoded, so the conversion returns -1 and leaves p on it, at
     index 1. */
  const wchar_t bad_w[] = {'a', 0xD800, 0};
  p = bad_w;
  errno = 0;
  printf("wcsrtombs of a surrogate: %d errno EILSEQ %d, at [%d]\n", (int)wcsrtombs(mb, &p, sizeof mb, NULL),
         errno == EILSEQ, (int)(p - bad_w));
  const char *ms = "a\xc3\xa9\xe2\x82\xac";
  wchar_t wide[8];
  const char *q = ms;
  r = mbsrtowcs(wide, &q, 8, NULL);
  printf("mbsrtowcs %zu: %#x %#x %#x, src NULL %d\n", r, wide[0], wide[1], wide[2], q == NULL);
  q = ms;
  printf("mbsrtowcs without dst %zu\n", mbsrtowcs(NULL, &q, 0, NULL));
  q = ms;
  r = mbsnrtowcs(wide, &q, 4, 8, NULL);
  printf("mbsnrtowcs of 4 bytes: %zu, at byte %d (the euro sign's sequence left whole)\n", r, (int)(q - ms));
  const char *invalid = "ok\xff";
  q = invalid;
  errno = 0;
  /* Two characters convert before the bad byte, yet the result is -1; the pointer, left at byte 2,
     shows how far it got. */
  r = mbsrtowcs(wide, &q, 8, NULL);
  printf("mbsrtowcs of an invalid byte: %d errno EILSEQ %d at byte %d\n", (int)r, errno == EILSEQ, (int)(q - invalid));

  wchar_t text[] = L"  one,two;;three  ";
  wchar_t *save, *tok;
  printf("wcstok:");
  /* wcstok writes NULs into text and keeps its place in save. Runs of delimiters count as one and
     leading ones are skipped, so the tokens are one, two and three. */
  for (tok = wcstok(text, L" ,;", &save); tok; tok = wcstok(NULL, L" ,;", &save)) printf(" [%ls]", tok);
  printf("\n");
  struct tm tm = {0};
  /* Years count from 1900 and months from 0, so this is 2012-03-07. tm_wday stays 0, and as
     wcsftime does not work out the weekday, %A prints Sunday. */
  tm.tm_year = 112, tm.tm_mon = 2, tm.tm_mday = 7, tm.tm_hour = 9, tm.tm_min = 5;
  wchar_t when[40];
  size_t wn = wcsftime(when, 40, L"%Y-%m-%d %H:%M \x2014 %A", &tm);
  printf("wcsftime %zu: %ls\n", wn, when);
  /* The date needs 10 characters and a NUL; when it does not fit, the result is 0. */
  printf("wcsftime too small: %zu\n", wcsftime(when, 5, L"%Y-%m-%d", &tm));
  wchar_t xf[8];
  /* The result is the length the whole transformed text needs, 10 for the second source, even
     though the limit is 4. */
  printf("wcsxfrm %zu %ls, short buffer %zu\n", wcsxfrm(xf, L"abc", 8), xf, wcsxfrm(xf, L"abcdefghij", 4));
  char sx[8];
  printf("strxfrm %zu %s, short buffer %zu\n", strxfrm(sx, "xyz", 8), sx, strxfrm(sx, "0123456789", 4));

  static const char *classes[] = {"alpha", "digit", "space", "upper", "xdigit", "punct", "rune", "ideogram", "nope"};
  static const wint_t chars[] = {'a', '7', ' ', 'Q', 'f', '!', 0x4E00};
  for (unsigned i = 0; i < sizeof classes / sizeof classes[0]; i++) {
    /* An unknown name gives 0, and iswctype with that class is false for every character. */
    wctype_t t = wctype(classes[i]);
    printf("wctype(%s) %s:", classes[i], t ? "known" : "0");
    for (unsigned k = 0; k < sizeof chars / sizeof chars[0]; k++) printf(" %d", iswctype(chars[k], t));
    printf("\n");
  }
  wctrans_t up = wctrans("toupper"), down = wctrans("tolower");
  errno = 0;
  /* A character without a mapping, such as '5', comes back unchanged, and an unknown mapping name
     gives 0. */
  printf("towctrans: %lc %lc %lc, wctrans(bad) %d errno %d\n", (wint_t)towctrans('q', up), (wint_t)towctrans('Q', down),
         (wint_t)towctrans('5', up), wctrans("title"), errno);
  printf("runes: iswhexnumber(F) %d iswnumber(9) %d iswnumber(x) %d iswrune(a) %d iswrune(0x4e00) %d iswideogram(0x4e00) %d "
         "iswphonogram(a) %d iswspecial(a) %d isrune(DEL) %d isideogram(A) %d isphonogram(A) %d isspecial(A) %d\n",
         iswhexnumber('F'), iswnumber('9'), iswnumber('x'), iswrune('a'), iswrune(0x4E00), iswideogram(0x4E00),
         iswphonogram('a'), iswspecial('a'), isrune(127), isideogram('A'), isphonogram('A'), isspecial('A'));

  locale_t c = newlocale(LC_ALL_MASK, "C", NULL);
  /* Cleared after the first newlocale, so the value printed belongs to the French request. */
  errno = 0;
  locale_t fr = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", NULL);
  printf("newlocale C %s, fr_FR %s errno %d\n", c ? "made" : "NULL", fr ? "made" : "NULL", errno);
  locale_t dup = duplocale(c);
  /* uselocale returns the locale that was in force before, and LC_GLOBAL_LOCALE means the thread
     had none of its own. A NULL argument asks without changing it. */
  printf("uselocale: before is global %d, then %d, query %s\n", uselocale(c) == LC_GLOBAL_LOCALE, uselocale(NULL) == c,
         querylocale(LC_CTYPE_MASK, c));
  /* The thread must let go of c before it is freed, or later calls would work with a released
     locale. */
  uselocale(LC_GLOBAL_LOCALE);
  printf("freelocale %d %d, again %d\n", freelocale(dup), freelocale(c), freelocale(c));
  /* The abbreviated day items are numbered in sequence from Sunday, so ABDAY_1 + 3 is Wednesday.
     The brackets make an empty thousands separator visible. */
  printf("nl_langinfo: %s | %s | %s | %s | %s | %s | %s | %s | [%s]\n", nl_langinfo(CODESET), nl_langinfo(D_T_FMT),
         nl_langinfo(DAY_1), nl_langinfo(ABDAY_1 + 3), nl_langinfo(MON_12), nl_langinfo(ABMON_1), nl_langinfo(RADIXCHAR),
         nl_langinfo(YESEXPR), nl_langinfo(THOUSEP));
  return 0;
}
