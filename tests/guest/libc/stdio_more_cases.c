/* The rest of stdio and stdlib's BSD names: the unlocked character forms, getw and putw, fgetln,
   fpurge, the buffering calls, dprintf, gets over the empty standard input, a64l and l64a
   (round trips and the documented digit order) and gcvt (as %g), one line per case. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  FILE *f = tmpfile();
  putc_unlocked('h', f);
  putc_unlocked('i', f);
  putw(0x01020304, f);
  putw(-2, f);
  fputs("\nsecond line\nlast", f);
  rewind(f);
  int a = getc_unlocked(f), b = getc_unlocked(f);
  int w1 = getw(f), w2 = getw(f);
  printf("getc_unlocked %c%c, getw %#x %d\n", a, b, w1, w2);
  size_t len = 0;
  char *line;
  while ((line = fgetln(f, &len)) != NULL) printf("fgetln %zu \"%.*s\"\n", len, (int)(len && line[len - 1] == '\n' ? len - 1 : len), line);
  printf("fgetln at end: %s, feof %d\n", fgetln(f, &len) ? "line" : "NULL", feof(f) != 0);
  rewind(f);
  ungetc('Z', f);
  printf("fpurge %d drops the pushed-back byte: next %c\n", fpurge(f), getc(f));
  printf("getw at the end: %d, feof %d\n", (fseek(f, 0, SEEK_END), getw(f)), feof(f) != 0);
  char buf[64];
  setbuffer(f, buf, sizeof buf);
  printf("setlinebuf %d\n", setlinebuf(f));
  fclose(f);
  putchar_unlocked('o'), putchar_unlocked('k'), putchar_unlocked('\n');
  fflush(stdout);
  int n = dprintf(1, "dprintf %d %s\n", 42, "to fd 1");
  printf("dprintf returned %d\n", n);
  dprintf(2, "dprintf to fd 2\n");
  printf("dprintf to a closed descriptor: %d\n", dprintf(77, "x"));
  printf("getchar_unlocked on the empty input: %d\n", getchar_unlocked());
  char in[16] = "untouched";
  printf("gets: %s, buffer %s\n", gets(in) ? "line" : "NULL", in);

  static const long values[] = {0, 1, 63, 64, 4095, 123456789, 0x7fffffff, -1};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; i++) {
    char text[8];
    strcpy(text, l64a(values[i]));
    printf("l64a(%ld) = \"%s\", a64l back %ld\n", values[i], text, a64l(text));
  }
  printf("a64l(\"/.\") = %ld, a64l(\"zz!\") = %ld, a64l(\"\") = %ld\n", a64l("/."), a64l("zz!"), a64l(""));
  static const struct { double v; int digits; } g[] = {
      {3.14159265, 3}, {1234567.0, 6}, {100.0, 6}, {0.0001, 3}, {0.00001234, 3}, {-0.5, 1}, {0.0, 4}, {1e21, 17}};
  for (unsigned i = 0; i < sizeof g / sizeof g[0]; i++) {
    char out[40];
    printf("gcvt(%g, %d) = \"%s\"\n", g[i].v, g[i].digits, gcvt(g[i].v, g[i].digits, out));
  }
  return 0;
}
