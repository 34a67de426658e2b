/* The rest of stdio and stdlib's BSD names: the unlocked character forms, getw and putw, fgetln,
   fpurge, the buffering calls, dprintf, gets over the empty standard input, a64l and l64a
   (round trips and the documented digit order) and gcvt (as %g), one line per case. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* A memory file behind funopen: the app's own functions, called with its cookie. */
struct memfile {
  char data[64];
  /* 0 <= pos <= size <= 64 holds throughout: size is the end of the written bytes and pos the next
     one to read or write. The other two count calls. */
  int size, pos, reads, closed;
};
/* Returns what is left when less than n remains: with size 13 and pos 5, a request for 32 gives 8.
   At the end it returns 0, which stdio takes as end of file. */
static int mem_read(void *cookie, char *buf, int n) {
  struct memfile *m = cookie;
  m->reads++;
  int k = m->size - m->pos < n ? m->size - m->pos : n;
  memcpy(buf, m->data + m->pos, (size_t)k);
  m->pos += k;
  return k;
}
/* Clips at the end of data, so 10 bytes at pos 60 store 4 and report 4. Overwriting earlier bytes
   leaves size alone. */
static int mem_write(void *cookie, const char *buf, int n) {
  struct memfile *m = cookie;
  int k = (int)sizeof m->data - m->pos < n ? (int)sizeof m->data - m->pos : n;
  memcpy(m->data + m->pos, buf, (size_t)k);
  m->pos += k;
  if (m->pos > m->size) m->size = m->pos;
  return k;
}
/* A whence other than SEEK_SET and SEEK_CUR counts from the end. Targets outside 0 to size are
   refused with pos unchanged, so no gap can form. */
static fpos_t mem_seek(void *cookie, fpos_t offset, int whence) {
  struct memfile *m = cookie;
  fpos_t at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->pos + offset : m->size + offset;
  if (at < 0 || at > m->size) return -1;
  m->pos = (int)at;
  return at;
}
static int mem_close(void *cookie) {
  ((struct memfile *)cookie)->closed++;
  return 0;
}

int main(void) {
  struct memfile m = {{0}, 0, 0, 0, 0};
  FILE *mf = funopen(&m, mem_read, mem_write, mem_seek, mem_close);
  fprintf(mf, "line %d\nsecond", 1);
  /* No fflush comes before this, so size shows what the stream has already handed to mem_write of
     the 13 bytes. */
  printf("funopen write: size %d \"%.*s\"\n", m.size, m.size, m.data);
  printf("funopen ftell %ld, fseek to 5: %d, ftell %ld\n", ftell(mf), fseek(mf, 5, SEEK_SET), ftell(mf));
  char got[32];
  printf("fgets \"%s\"", fgets(got, sizeof got, mf));
  printf(", getc %c, ungetc then ftell %ld\n", getc(mf), (ungetc('x', mf), ftell(mf)));
  rewind(mf);
  printf("after rewind fread %zu, feof %d\n", fread(got, 1, sizeof got, mf), feof(mf) != 0);
  /* 100 lies beyond size, so mem_seek refuses. No descriptor stands behind a funopen stream, so
     fileno gives -1. */
  printf("fseek past the end: %d, fileno %d\n", fseek(mf, 100, SEEK_SET), fileno(mf));
  printf("fclose %d, close function ran %d\n", fclose(mf), m.closed);
  FILE *ro = funopen(&m, mem_read, NULL, NULL, NULL);
  printf("read-only: fputc %d, ferror %d, fseek %d\n", fputc('z', ro), ferror(ro) != 0, fseek(ro, 0, SEEK_SET));
  fclose(ro);
  printf("funopen with neither function: %s\n", funopen(&m, NULL, NULL, NULL, NULL) ? "FILE" : "NULL");

  FILE *f = tmpfile();
  putc_unlocked('h', f);
  putc_unlocked('i', f);
  putw(0x01020304, f);
  /* getw answers -1 at the end of the file, so a stored -1 could not be told apart from that; -2
     can. */
  putw(-2, f);
  fputs("\nsecond line\nlast", f);
  rewind(f);
  /* Initializers in one declaration run in order, unlike function arguments, so a gets the h and b
     the i. */
  int a = getc_unlocked(f), b = getc_unlocked(f);
  int w1 = getw(f), w2 = getw(f);
  printf("getc_unlocked %c%c, getw %#x %d\n", a, b, w1, w2);
  /* fgetln does not end its line with a NUL, so the length is what bounds the print. The last line
     has no newline to strip. */
  size_t len = 0;
  char *line;
  while ((line = fgetln(f, &len)) != NULL) printf("fgetln %zu \"%.*s\"\n", len, (int)(len && line[len - 1] == '\n' ? len - 1 : len), line);
  printf("fgetln at end: %s, feof %d\n", fgetln(f, &len) ? "line" : "NULL", feof(f) != 0);
  rewind(f);
  ungetc('Z', f);
  printf("fpurge %d drops the pushed-back byte: next %c\n", fpurge(f), getc(f));
  printf("getw at the end: %d, feof %d\n", (fseek(f, 0, SEEK_END), getw(f)), feof(f) != 0);
  char buf[64];
  /* The stream uses buf until fclose, so buf has to stay in scope that long. */
  setbuffer(f, buf, sizeof buf);
  printf("setlinebuf %d\n", setlinebuf(f));
  fclose(f);
  putchar_unlocked('o'), putchar_unlocked('k'), putchar_unlocked('\n');
  /* dprintf writes to the descriptor past stdout's buffer, so without the flush its text could
     appear before ok. */
  fflush(stdout);
  int n = dprintf(1, "dprintf %d %s\n", 42, "to fd 1");
  printf("dprintf returned %d\n", n);
  dprintf(2, "dprintf to fd 2\n");
  printf("dprintf to a closed descriptor: %d\n", dprintf(77, "x"));
  printf("getchar_unlocked on the empty input: %d\n", getchar_unlocked());
  /* gets must leave the buffer alone when input ends before the first character. */
  char in[16] = "untouched";
  printf("gets: %s, buffer %s\n", gets(in) ? "line" : "NULL", in);

  static const long values[] = {0, 1, 63, 64, 4095, 123456789, 0x7fffffff, -1};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; i++) {
    char text[8];
    /* l64a returns a static buffer that its next call overwrites, so the text is copied out. Six
       digits and a NUL cover 32 bits and fit in 8 bytes. */
    strcpy(text, l64a(values[i]));
    printf("l64a(%ld) = \"%s\", a64l back %ld\n", values[i], text, a64l(text));
  }
  /* The lowest digit comes first, with . as 0 and / as 1, so "/." is 1 + 0 * 64 = 1. */
  printf("a64l(\"/.\") = %ld, a64l(\"zz!\") = %ld, a64l(\"\") = %ld\n", a64l("/."), a64l("zz!"), a64l(""));
  static const struct { double v; int digits; } g[] = {
      {3.14159265, 3}, {1234567.0, 6}, {100.0, 6}, {0.0001, 3}, {0.00001234, 3}, {-0.5, 1}, {0.0, 4}, {1e21, 17}};
  for (unsigned i = 0; i < sizeof g / sizeof g[0]; i++) {
    char out[40];
    /* gcvt returns out, so it can stand as an argument. 1234567 at 6 digits gives 1.23457e+06. */
    printf("gcvt(%g, %d) = \"%s\"\n", g[i].v, g[i].digits, gcvt(g[i].v, g[i].digits, out));
  }
  return 0;
}
