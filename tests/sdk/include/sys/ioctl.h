/* Guest SDK: ioctl and the descriptor requests apps use. */
#ifndef _VH_SYS_IOCTL_H
#define _VH_SYS_IOCTL_H
#include <sys/types.h>
__BEGIN_DECLS
#define FIONBIO 0x8004667e
#define FIONREAD 0x4004667f
int ioctl(int, unsigned long, ...);
__END_DECLS
#endif
