/* Guest SDK: whole-file locks. */
#ifndef _VH_SYS_FILE_H
#define _VH_SYS_FILE_H
#include <sys/cdefs.h>
/* Declares flock and its modes; LOCK_EX | LOCK_NB (0x06) fails instead of waiting. */
__BEGIN_DECLS
#define LOCK_SH 0x01
#define LOCK_EX 0x02
#define LOCK_NB 0x04
#define LOCK_UN 0x08
int flock(int, int);
__END_DECLS
#endif
