/* Guest SDK: uname. */
#ifndef _VH_SYS_UTSNAME_H
#define _VH_SYS_UTSNAME_H
#include <sys/cdefs.h>
/* Reports the system's names in five 256-byte arrays, 1280 bytes in the caller's record. */
__BEGIN_DECLS
struct utsname {
    char sysname[256];
    char nodename[256];
    char release[256];
    char version[256];
    char machine[256];
};
int uname(struct utsname *);
__END_DECLS
#endif
