/* Character classes, the C locale and wide strings from guest code, one line per case. */
#include <ctype.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* The library's own functions, past the header's inline table reads. */
int isalpha_call(int) __asm("_isalpha");
int isspace_call(int) __asm("_isspace");

/* Prints one line per character with the header's answers first. The last two digits stand
   together because they come from the library calls isalpha_call and isspace_call, to be read
   against the alpha and space columns. */
static void classes(const char *label, int c) {
  printf("%s alpha %d digit %d alnum %d space %d upper %d lower %d xdigit %d punct %d print %d graph %d cntrl %d "
         "blank %d ascii %d call %d%d\n",
         label, isalpha(c), isdigit(c), isalnum(c), isspace(c), isupper(c), islower(c), isxdigit(c), ispunct(c),
         isprint(c), isgraph(c), iscntrl(c), isblank(c), isascii(c), isalpha_call(c), isspace_call(c));
}

int main(void) {
  /* The second argument is a mask over the character's type bits: 0x10000 lets one bit through,
     ~0ul shows the whole entry. */
  printf("maskrune %#lx %#lx %#lx\n", __maskrune('a', 0x10000), __maskrune('a', ~0ul), __maskrune(0xC9, ~0ul));
  classes("0xC9", 0xC9);
  classes("-1", -1);
  classes("vt", '\v');
  classes("space", ' ');
  classes("del", 0x7F);
  classes("F", 'F');
  /* 0x1C1 lies past the 256-entry tables. A lookup that kept just the low byte would map it as
     0xC1, and -1 must not index a table at all. */
  printf("toupper %d %#x tolower %d %#x %c%c\n", toupper(-1), toupper(0x1C1), tolower(-1), tolower(0x1C1),
         toupper('q'), tolower('Q'));
  /* The magic field is eight bytes with no room for a terminator, so the precision in %.8s bounds
     the read. */
  printf("rune magic %.8s encoding %s type[9] %#lx maplower['A'] %c mapupper[0xE9] %#x\n", _DefaultRuneLocale.__magic,
         _DefaultRuneLocale.__encoding, _DefaultRuneLocale.__runetype[9], _DefaultRuneLocale.__maplower['A'],
         _DefaultRuneLocale.__mapupper[0xE9]);

  /* A NULL locale asks for the current name and changes nothing. The next line compares this
     pointer by identity, not by text. */
  char *c = setlocale(LC_ALL, NULL);
  printf("setlocale %s same %d %d %d en_US %p\n", c, c == setlocale(LC_CTYPE, ""), c == setlocale(LC_ALL, "POSIX"),
         c == setlocale(LC_ALL, "C"), (void *)setlocale(LC_ALL, "en_US"));
  struct lconv *lc = localeconv();
  printf("localeconv same %d decimal [%s] thousands [%s] grouping [%s] frac %d n_sign_posn %d\n", lc == localeconv(),
         lc->decimal_point, lc->thousands_sep, lc->grouping, lc->int_frac_digits, lc->int_n_sign_posn);

  /* 0x80000000 is negative in a signed 32-bit wchar_t, so the sign of the result tells a signed
     comparison from an unsigned one. */
  const wchar_t big[] = {(wchar_t)0x80000000, 0}, one[] = {1, 0};
  printf("wcscmp %d %d %d\n", wcscmp(big, one), wcscmp(one, big), wcscmp(L"abc", L"abc"));
  /* The limit of 2 stops before X and Y differ, and a limit of 0 compares nothing. wmemcmp does
     not stop at the null and reaches x against y. */
  printf("wcsncmp %d %d wmemcmp %d\n", wcsncmp(L"abX", L"abY", 2), wcsncmp(L"a", L"b", 0), wmemcmp(L"a\0x", L"a\0y", 3));
  const wchar_t *hay = L"hello world";
  printf("wcslen %zu wcschr %d %d %d wcsstr %d %d %d\n", wcslen(hay), (int)(wcschr(hay, L'o') - hay),
         (int)(wcschr(hay, 0) - hay), wcschr(hay, L'z') == NULL, (int)(wcsstr(hay, L"wor") - hay),
         wcsstr(hay, L"") == hay, wcsstr(hay, L"xyz") == NULL);
  wchar_t w[6] = {1, 2, 3, 4, 5, 6};
  /* Copies a and b, then pads with nulls up to the limit of 5, leaving the 6 in w[5] alone. */
  wcsncpy(w, L"ab", 5);
  printf("wcsncpy %d %d %d %d %d %d wcscpy %d\n", w[0], w[1], w[2], w[3], w[4], w[5], wcscpy(w, L"xy") == w && w[2] == 0);

  /* In UTF-8, 0xC3 opens a two-byte sequence that 0x28 cannot continue; a byte-by-byte conversion
     sees two characters. */
  const char bad[] = {(char)0xC3, 0x28, 0};
  wchar_t out[4] = {9, 9, 9, 9};
  size_t count = mbstowcs(NULL, bad, 0);
  size_t wrote = mbstowcs(out, bad, 4);
  printf("mbstowcs %zu %zu %#x %#x %d %d\n", count, wrote, out[0], out[1], out[2], out[3]);
  /* Puts the marker back: a conversion cut off at two elements writes no terminator, so the 9 must
     survive. */
  out[2] = 9;
  wrote = mbstowcs(out, "xyz", 2);
  printf("mbstowcs cut %zu %c%c %d\n", wrote, out[0], out[1], out[2]);
  const wchar_t e[] = {0xE9, 0}, bad_units[] = {0x110000, 0xD800, 0};
  char mb[4];
  memset(mb, '#', 4);
  /* There is room for one byte only, while 0xE9 takes two in UTF-8 and one in a single-byte
     encoding. The # after it shows what was left untouched. */
  size_t n1 = wcstombs(mb, e, 1);
  printf("wcstombs n1 %zu %02x %c\n", n1, (unsigned char)mb[0], mb[1]);
  memset(mb, '#', 4);
  size_t n2 = wcstombs(mb, e, 2);
  printf("wcstombs n2 %zu %02x %02x %c null %zu\n", n2, (unsigned char)mb[0], (unsigned char)mb[1], mb[2],
         wcstombs(NULL, e, 0));
  printf("wcstombs invalid units %zu\n", wcstombs(NULL, bad_units, 0));
  return 0;
}
