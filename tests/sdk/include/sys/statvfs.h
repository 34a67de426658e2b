/* Guest SDK: statvfs. */
#ifndef _VH_SYS_STATVFS_H
#define _VH_SYS_STATVFS_H
#include <sys/types.h>
/* Reports a file system's capacity, with 32-bit block counts. */
__BEGIN_DECLS
struct statvfs {
    unsigned long f_bsize;
    unsigned long f_frsize;
    /* Counted in f_frsize units: 2000000 blocks of 4096 bytes exceed 32 bits, so widen before
       multiplying. */
    unsigned int f_blocks;
    unsigned int f_bfree;
    unsigned int f_bavail;
    unsigned int f_files;
    unsigned int f_ffree;
    unsigned int f_favail;
    unsigned long f_fsid;
    unsigned long f_flag;
    unsigned long f_namemax;
};
int statvfs(const char *, struct statvfs *);
__END_DECLS
#endif
