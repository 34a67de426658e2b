/* Guest SDK: file-tree walks with a callback. */
#ifndef _VH_FTW_H
#define _VH_FTW_H
#include <sys/types.h>
#include <sys/stat.h>
/* Declares callback-driven tree walks; a nonzero return from the callback stops the walk. */
__BEGIN_DECLS
#define FTW_F 0
#define FTW_D 1
#define FTW_DNR 2
#define FTW_NS 3
#define FTW_SL 4
#define FTW_DP 5
#define FTW_SLN 6
#define FTW_PHYS 0x01
#define FTW_MOUNT 0x02
#define FTW_DEPTH 0x04
#define FTW_CHDIR 0x08
struct FTW {
    /* Offset of the last component in the path: 3 for "/a/b". The starting path has level 0. */
    int base;
    int level;
};
int ftw(const char *, int (*)(const char *, const struct stat *, int), int);
int nftw(const char *, int (*)(const char *, const struct stat *, int, struct FTW *), int, int);
__END_DECLS
#endif
