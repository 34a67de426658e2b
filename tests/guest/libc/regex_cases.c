/* POSIX regular expressions: a table of pattern, flags and subject with the match and group
   offsets POSIX defines (leftmost, then longest), the compile errors, and regerror's texts. */
#include <regex.h>
#include <stdio.h>
#include <string.h>

/* Compiles, runs and frees a table of patterns, printing the match and group offsets for each. It
   then tries single flags on one reused regex_t, and last feeds broken patterns to regcomp to
   print the texts regerror gives. A compiled expression has to be freed before the same regex_t is
   compiled again, which sets the order of calls in main. */
static const struct {
  const char *pattern;
  int cflags;
  const char *subject;
} cases[] = {
    {"b+", REG_EXTENDED, "aabbbcc"},
    {"a(b*)c", REG_EXTENDED, "xxabbbcyy"},
    {"(wee|week)(knights|night)", REG_EXTENDED, "weeknights"},
    {"^[0-9]{2,3}$", REG_EXTENDED, "123"},
    {"^[0-9]{2,3}$", REG_EXTENDED, "1234"},
    {"hello", REG_EXTENDED | REG_ICASE, "Say HeLLo"},
    {"hello", REG_EXTENDED, "Say HeLLo"},
    {"a\\(b*\\)c", REG_BASIC, "abbc"},
    {"a+", REG_BASIC, "aa+"},
    {"\\(a\\)\\1", REG_BASIC, "xaay"},
    {"^b", REG_EXTENDED | REG_NEWLINE, "a\nb"},
    {"^b", REG_EXTENDED, "a\nb"},
    {"a.b", REG_EXTENDED | REG_NEWLINE, "a\nb"},
    {"a.b", REG_EXTENDED, "a\nb"},
    {"[[:upper:]][[:digit:]]+", REG_EXTENDED, "ab C42 d"},
    {"(x)?y", REG_EXTENDED, "y"},
    {"x*", REG_EXTENDED, "abc"},
};

int main(void) {
  for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    regex_t re;
    int rc = regcomp(&re, cases[i].pattern, cases[i].cflags);
    if (rc != 0) {
      printf("%u: regcomp %d\n", i, rc);
      /* A failed regcomp leaves nothing to run or free, so the row ends here. */
      continue;
    }
    /* Slot 0 is the whole match and later slots are the groups. Slots without a match hold -1, so
       (x)?y on "y" gives (0,1) and then (-1,-1) pairs. */
    regmatch_t m[5];
    rc = regexec(&re, cases[i].subject, 5, m, 0);
    printf("%u: /%s/ nsub %zu: ", i, cases[i].pattern, re.re_nsub);
    if (rc == REG_NOMATCH) printf("no match");
    else
      for (int k = 0; k < 5; k++) printf("(%lld,%lld)", m[k].rm_so, m[k].rm_eo);
    printf("\n");
    regfree(&re);
  }

  regex_t re;
  regcomp(&re, "o", REG_EXTENDED | REG_NOSUB);
  regmatch_t untouched = {77, 77};
  printf("REG_NOSUB: match %d, pmatch untouched %d, nsub %zu\n", regexec(&re, "foo", 1, &untouched, 0),
         untouched.rm_so == 77, re.re_nsub);
  regfree(&re);
  regcomp(&re, "^a", REG_EXTENDED);
  /* REG_NOTBOL says the subject does not begin a line, so ^a fails on "abc" with it and matches
     without it. */
  printf("REG_NOTBOL: %d, plain %d\n", regexec(&re, "abc", 0, NULL, REG_NOTBOL), regexec(&re, "abc", 0, NULL, 0));
  regfree(&re);
  regcomp(&re, "c$", REG_EXTENDED);
  printf("REG_NOTEOL: %d\n", regexec(&re, "abc", 0, NULL, REG_NOTEOL));
  regfree(&re);
  regcomp(&re, "b+", REG_EXTENDED);
  /* REG_STARTEND reads the range from the match array and writes the result back there, with
     offsets still counted from the start of the string. In [3,8) the b's run from 4 to 8, so the
     answer is (4,8) and the b at index 8 stays out. */
  regmatch_t range[1] = {{3, 8}};
  int rc = regexec(&re, "bbxabbbbb", 1, range, REG_STARTEND);
  printf("REG_STARTEND [3,8): %d (%lld,%lld)\n", rc, range[0].rm_so, range[0].rm_eo);
  regfree(&re);
  regcomp(&re, "a.c", REG_NOSPEC);
  printf("REG_NOSPEC: a.c in abc %d, in a.c %d\n", regexec(&re, "abc", 0, NULL, 0), regexec(&re, "xa.cx", 0, NULL, 0));
  regfree(&re);
  const char pat[] = "ab|cd";
  /* The end pointer must be set before regcomp, because REG_PEND makes it, rather than the NUL,
     end the pattern. Here "ab" is compiled and the |cd branch is cut off. */
  re.re_endp = pat + 2;
  regcomp(&re, pat, REG_EXTENDED | REG_PEND);
  printf("REG_PEND (\"ab\"): on cd %d, on ab %d\n", regexec(&re, "cd", 0, NULL, 0), regexec(&re, "ab", 0, NULL, 0));
  regfree(&re);

  static const struct { const char *pattern; int cflags; } bad[] = {
      {"a(b", REG_EXTENDED}, {"[abc", REG_EXTENDED}, {"a{2,1}", REG_EXTENDED}, {"*a", REG_EXTENDED},
      {"a\\", REG_EXTENDED}, {"[[:nope:]]", REG_EXTENDED}, {"\\(a\\)\\2", REG_BASIC}, {"[z-a]", REG_EXTENDED}};
  for (unsigned i = 0; i < sizeof bad / sizeof bad[0]; i++) {
    int code = regcomp(&re, bad[i].pattern, bad[i].cflags);
    char text[64];
    /* The return value is the size of the whole message with its NUL, even when the buffer is too
       small, as with the 8 bytes further down. */
    size_t need = regerror(code, &re, text, sizeof text);
    printf("regcomp(%s) = %d: %s (%zu)\n", bad[i].pattern, code, text, need);
    if (code == 0) regfree(&re);
  }
  char small[8];
  size_t need = regerror(REG_NOMATCH, NULL, small, sizeof small);
  printf("regerror into 8 bytes: \"%s\", needs %zu\n", small, need);
  char name[64];
  /* REG_ITOA asks for the name of the error code instead of its message. */
  regerror(REG_EBRACK | REG_ITOA, NULL, name, sizeof name);
  printf("REG_ITOA: %s; unknown code: ", name);
  regerror(99, NULL, name, sizeof name);
  printf("%s\n", name);
  return 0;
}
