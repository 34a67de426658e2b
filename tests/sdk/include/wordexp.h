/* Guest SDK: wordexp. */
#ifndef _VH_WORDEXP_H
#define _VH_WORDEXP_H
#include <sys/cdefs.h>
#include <sys/types.h>
/* Expands text into words as a shell would, with flags going in and an error code coming out. */
__BEGIN_DECLS
typedef struct {
  size_t we_wordc;
  char **we_wordv;
  /* With WRDE_DOOFFS, this many null slots precede the words in we_wordv. */
  size_t we_offs;
} wordexp_t;
#define WRDE_APPEND 0x01
#define WRDE_DOOFFS 0x02
#define WRDE_NOCMD 0x04
#define WRDE_REUSE 0x08
#define WRDE_SHOWERR 0x10
#define WRDE_UNDEF 0x20
#define WRDE_BADCHAR 1
#define WRDE_BADVAL 2
#define WRDE_CMDSUB 3
#define WRDE_NOSPACE 4
#define WRDE_NOSYS 5
#define WRDE_SYNTAX 6
int wordexp(const char *, wordexp_t *, int);
void wordfree(wordexp_t *);
__END_DECLS
#endif
