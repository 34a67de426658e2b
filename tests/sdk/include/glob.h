/* Guest SDK: glob. */
#ifndef _VH_GLOB_H
#define _VH_GLOB_H
#include <sys/cdefs.h>
#include <sys/types.h>
/* Declares pathname matching into a glob_t, which the caller later empties with globfree. */
__BEGIN_DECLS
struct stat;
typedef struct {
  size_t gl_pathc;
  int gl_matchc;
  /* With GLOB_DOOFFS, this many null slots precede the paths. For 2 slots and 3 matches, gl_pathc
     is 3 and the paths are gl_pathv[2] to gl_pathv[4]. */
  size_t gl_offs;
  int gl_flags;
  char **gl_pathv;
  int (*gl_errfunc)(const char *, int);
  void (*gl_closedir)(void *);
  struct dirent *(*gl_readdir)(void *);
  void *(*gl_opendir)(const char *);
  int (*gl_lstat)(const char *, struct stat *);
  int (*gl_stat)(const char *, struct stat *);
} glob_t;
#define GLOB_APPEND 0x0001
#define GLOB_DOOFFS 0x0002
#define GLOB_ERR 0x0004
#define GLOB_MARK 0x0008
#define GLOB_NOCHECK 0x0010
#define GLOB_NOSORT 0x0020
#define GLOB_MAGCHAR 0x0100
#define GLOB_NOMAGIC 0x0200
#define GLOB_NOESCAPE 0x2000
#define GLOB_NOSPACE (-1)
#define GLOB_ABORTED (-2)
#define GLOB_NOMATCH (-3)
int glob(const char *, int, int (*)(const char *, int), glob_t *);
void globfree(glob_t *);
__END_DECLS
#endif
