/* Guest SDK: the C runtime's start-up globals. */
#ifndef _VH_CRT_EXTERNS_H
#define _VH_CRT_EXTERNS_H
#include <sys/cdefs.h>
__BEGIN_DECLS
int *_NSGetArgc(void);
char ***_NSGetArgv(void);
char ***_NSGetEnviron(void);
char **_NSGetProgname(void);
__END_DECLS
#endif
