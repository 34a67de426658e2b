/* wordexp's expansions (no command is ever run) and glob over a folder of the sandbox: *, ? and brackets per component, sorting, hidden names,
   GLOB_MARK, GLOB_NOCHECK, GLOB_NOMAGIC, GLOB_APPEND and GLOB_DOOFFS, no match, and nothing
   found outside the places guest paths reach. */
#include <glob.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wordexp.h>

/* Builds a small folder tree under HOME, expands patterns in it with glob, then runs a table of
   strings through wordexp. main changes into the folder first, so the relative patterns and the
   wildcards in the wordexp table meet the files touched here. One glob_t serves every glob case
   and is printed by show, with globfree between cases where nothing is to be appended. Paths that
   depend on the sandbox's location are printed by their ending or with HOME in place of the
   prefix, which keeps the output the same everywhere. */
static void touch(const char *path) {
  FILE *f = fopen(path, "w");
  if (f) fclose(f);
}

/* The glob call sits in the argument list, so g is filled before this body runs. The loop also
   covers the gl_offs reserved slots, which hold null pointers and print as (null). */
static void show(const char *name, int rc, glob_t *g) {
  printf("%s: %d, pathc %zu matchc %d magchar %d:", name, rc, g->gl_pathc, g->gl_matchc, (g->gl_flags & GLOB_MAGCHAR) != 0);
  for (size_t i = 0; i < g->gl_offs + g->gl_pathc; i++) printf(" %s", g->gl_pathv[i] ? g->gl_pathv[i] : "(null)");
  printf("\n");
}

int main(void) {
  char base[512];
  snprintf(base, sizeof base, "%s/tmp/globtest", getenv("HOME"));
  mkdir(base, 0755);
  chdir(base);
  mkdir("sub", 0755);
  mkdir("sub2", 0755);
  touch("b.txt"), touch("a.txt"), touch("c.dat"), touch(".hidden.txt"), touch("sub/x1.txt"), touch("sub2/x2.txt");
  /* The brackets are part of the name, so only an escaped pattern matches it; unescaped, [lit]
     stands for one character. */
  touch("[lit].txt");

  glob_t g;
  memset(&g, 0, sizeof g);
  show("*.txt", glob("*.txt", 0, NULL, &g), &g);
  globfree(&g);
  show("?.*", glob("?.*", 0, NULL, &g), &g);
  globfree(&g);
  show("[ab].txt", glob("[ab].txt", 0, NULL, &g), &g);
  globfree(&g);
  show(".h*", glob(".h*", 0, NULL, &g), &g);
  globfree(&g);
  show("sub*/x?.txt", glob("sub*/x?.txt", 0, NULL, &g), &g);
  globfree(&g);
  show("s* with GLOB_MARK", glob("s*", GLOB_MARK, NULL, &g), &g);
  globfree(&g);
  show("\\[lit\\].txt escaped", glob("\\[lit\\].txt", 0, NULL, &g), &g);
  globfree(&g);
  show("*.none", glob("*.none", 0, NULL, &g), &g);
  show("*.none GLOB_NOCHECK", glob("*.none", GLOB_NOCHECK, NULL, &g), &g);
  globfree(&g);
  /* The file does not exist, but the pattern has no wildcard, so GLOB_NOMAGIC gives back the
     pattern itself. */
  show("plain GLOB_NOMAGIC", glob("missing.txt", GLOB_NOMAGIC, NULL, &g), &g);
  globfree(&g);
  show("literal existing", glob("c.dat", 0, NULL, &g), &g);
  globfree(&g);
  /* Reserves two leading slots. Both calls pass GLOB_DOOFFS and g is not freed between them, so
     the list reads null, null, a.txt, c.dat. */
  g.gl_offs = 2;
  glob("a.*", GLOB_DOOFFS, NULL, &g);
  show("GLOB_DOOFFS then APPEND", glob("c.*", GLOB_DOOFFS | GLOB_APPEND, NULL, &g), &g);
  globfree(&g);
  char absolute[600];
  snprintf(absolute, sizeof absolute, "%s/sub/*.txt", base);
  int rc = glob(absolute, 0, NULL, &g);
  /* 11 is the length of "/sub/x1.txt". The count and length are tested first, so the comparison
     never starts before the string. */
  printf("absolute: %d, %zu, ends with /sub/x1.txt %d\n", rc, g.gl_pathc,
         g.gl_pathc == 1 && strlen(g.gl_pathv[0]) > 11 && !strcmp(g.gl_pathv[0] + strlen(g.gl_pathv[0]) - 11, "/sub/x1.txt"));
  globfree(&g);
  memset(&g, 0, sizeof g);
  printf("outside the sandbox: /etc/*: %d, /*/*/passwd: %d\n", glob("/etc/*", 0, NULL, &g), glob("/*/*/passwd", 0, NULL, &g));

  /* The double space shows splitting: unquoted, the value gives three words, while inside double
     quotes it stays whole. */
  setenv("GREETING", "hello  big world", 1);
  setenv("EMPTY", "", 1);
  static const struct { const char *words; int flags; } w[] = {
      {"one two  three", 0},
      {"'single quoted' \"double $GREETING\" x\\ y", 0},
      {"$GREETING!", 0},
      {"${GREETING}s \"\" $EMPTY end", 0},
      {"[ab].txt *.dat \\*.txt '*.txt'", 0},
      {"$UNSET_NAME here", 0},
      {"$UNSET_NAME", WRDE_UNDEF},
      {"echo $(rm -rf x)", 0},
      {"`id`", WRDE_NOCMD},
      {"a | b", 0},
      {"\"open", 0},
      {"~/Documents", 0},
  };
  for (unsigned i = 0; i < sizeof w / sizeof w[0]; i++) {
    wordexp_t we;
    memset(&we, 0, sizeof we);
    int rc = wordexp(w[i].words, &we, w[i].flags);
    printf("wordexp(%s) = %d:", w[i].words, rc);
    /* The word list is read only after success; on an error the line ends at the colon. */
    for (size_t k = 0; rc == 0 && k < we.we_wordc; k++) {
      const char *word = we.we_wordv[k];
      const char *home = getenv("HOME");
      if (!strncmp(word, home, strlen(home))) printf(" [HOME%s]", word + strlen(home));
      else printf(" [%s]", word);
    }
    printf("\n");
    if (rc == 0) wordfree(&we);
  }
  wordexp_t we;
  /* One slot is reserved, so the words sit at 1 to 3 and the null at 4, while we_wordc counts just
     the three words. */
  we.we_offs = 1;
  wordexp("a b", &we, WRDE_DOOFFS);
  wordexp("c", &we, WRDE_DOOFFS | WRDE_APPEND);
  printf("DOOFFS and APPEND: wordc %zu, [0] %s, %s %s %s, end %s\n", we.we_wordc, we.we_wordv[0] ? "set" : "NULL",
         we.we_wordv[1], we.we_wordv[2], we.we_wordv[3], we.we_wordv[4] ? "set" : "NULL");
  wordfree(&we);
  return 0;
}
