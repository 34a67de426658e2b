/* Guest SDK: stat with the 64-bit inode layout that iPhone OS uses on ARM. */
#ifndef _VH_SYS_STAT_H
#define _VH_SYS_STAT_H
#include <sys/types.h>
#include <time.h>
/* Describes a file's metadata as the stat calls fill it in, with the mode bits that encode type
   and permissions and the calls that create files or change modes. Field order and widths are a
   binary contract with the callee. */
__BEGIN_DECLS
struct stat {
    dev_t st_dev;
    mode_t st_mode;
    nlink_t st_nlink;
    ino_t st_ino;
    uid_t st_uid;
    gid_t st_gid;
    dev_t st_rdev;
    struct timespec st_atimespec;
    struct timespec st_mtimespec;
    struct timespec st_ctimespec;
    struct timespec st_birthtimespec;
    off_t st_size;
    blkcnt_t st_blocks;
    blksize_t st_blksize;
    uint32_t st_flags;
    uint32_t st_gen;
    int32_t st_lspare;
    /* The spare fields count towards the size of the record, so they must stay. */
    int64_t st_qspare[2];
};
/* The older names reach only the whole seconds of each timespec. */
#define st_atime st_atimespec.tv_sec
#define st_mtime st_mtimespec.tv_sec
#define st_ctime st_ctimespec.tv_sec
/* The type is a number within this mask, not a set of flags: 0120000 for a link also contains the
   0100000 bit of a regular file, so mask first and then compare. */
#define S_IFMT 0170000
#define S_IFIFO 0010000
#define S_IFCHR 0020000
#define S_IFDIR 0040000
#define S_IFREG 0100000
#define S_IFLNK 0120000
#define S_ISDIR(m) (((m) & S_IFMT) == S_IFDIR)
#define S_ISREG(m) (((m) & S_IFMT) == S_IFREG)
#define S_ISLNK(m) (((m) & S_IFMT) == S_IFLNK)
#define S_IRWXU 0000700
#define S_IRUSR 0000400
#define S_IWUSR 0000200
#define S_IXUSR 0000100
#define UF_NODUMP 0x00000001
#define SF_IMMUTABLE 0x00020000
int chmod(const char *, mode_t);
int lchmod(const char *, mode_t);
int fchmod(int, mode_t);
int mknod(const char *, mode_t, dev_t);
int mkfifo(const char *, mode_t);
mode_t umask(mode_t);
int stat(const char *, struct stat *);
int fstat(int, struct stat *);
int lstat(const char *, struct stat *);
int mkdir(const char *, mode_t);
__END_DECLS
#endif
