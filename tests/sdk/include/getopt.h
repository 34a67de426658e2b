/* Guest SDK: getopt_long and getopt_long_only. */
#ifndef _VH_GETOPT_H
#define _VH_GETOPT_H
#include <sys/cdefs.h>
#include <unistd.h>
/* Declares long-option parsing over an option table that must end with an all-zero entry. */
__BEGIN_DECLS
#define no_argument 0
#define required_argument 1
#define optional_argument 2
struct option {
  const char *name;
  int has_arg;
  /* When null, the call returns val; otherwise val is stored here and 0 is returned. */
  int *flag;
  int val;
};
int getopt_long(int, char * const *, const char *, const struct option *, int *);
int getopt_long_only(int, char * const *, const char *, const struct option *, int *);
__END_DECLS
#endif
