/* Guest SDK: the rune-locale record, as far as the ctype inlines read it. */
#ifndef _VH_RUNETYPE_H
#define _VH_RUNETYPE_H
#include <sys/cdefs.h>
__BEGIN_DECLS
typedef struct {
  char __magic[8];
  char __encoding[32];
  void *__sgetrune;
  void *__sputrune;
  int __invalid_rune;
  unsigned long __runetype[256];
  int __maplower[256];
  int __mapupper[256];
} _RuneLocale;
#define _RUNE_MAGIC_A "RuneMagA"
extern _RuneLocale _DefaultRuneLocale;
__END_DECLS
#endif
