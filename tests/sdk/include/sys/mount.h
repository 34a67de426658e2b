/* Guest SDK: statfs with the 64-bit inode layout. */
#ifndef _VH_SYS_MOUNT_H
#define _VH_SYS_MOUNT_H
#include <sys/types.h>
/* Declares file system statistics by path, by descriptor or for the mounted set. */
__BEGIN_DECLS
typedef struct { int32_t val[2]; } fsid_t;
/* The layout is a binary contract: f_mntonname starts at byte 88, so field order and widths must
   stay fixed. */
struct statfs {
    uint32_t f_bsize;
    int32_t f_iosize;
    uint64_t f_blocks;
    uint64_t f_bfree;
    uint64_t f_bavail;
    uint64_t f_files;
    uint64_t f_ffree;
    fsid_t f_fsid;
    uid_t f_owner;
    uint32_t f_type;
    uint32_t f_flags;
    uint32_t f_fssubtype;
    char f_fstypename[16];
    char f_mntonname[1024];
    char f_mntfromname[1024];
    uint32_t f_reserved[8];
} __attribute__((aligned(4)));
int statfs(const char *, struct statfs *);
#define MNT_NOWAIT 2
int fstatfs(int, struct statfs *);
/* The size is in bytes, the result a count of entries; a null buffer just returns the count. */
int getfsstat(struct statfs *, int, int);
__END_DECLS
#endif
