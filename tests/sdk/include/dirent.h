/* Guest SDK: directories, with the 64-bit inode entry layout. */
#ifndef _VH_DIRENT_H
#define _VH_DIRENT_H
#include <sys/types.h>
__BEGIN_DECLS
struct dirent {
    uint64_t d_ino;
    uint64_t d_seekoff;
    uint16_t d_reclen;
    uint16_t d_namlen;
    uint8_t d_type;
    char d_name[1024];
};
#define DT_UNKNOWN 0
#define DT_DIR 4
#define DT_REG 8
#define DT_LNK 10
typedef struct _vh_dir DIR;
DIR *opendir(const char *);
struct dirent *readdir(DIR *);
int closedir(DIR *);
int readdir_r(DIR *, struct dirent *, struct dirent **);
void rewinddir(DIR *);
DIR *fdopendir(int);
int dirfd(DIR *);
long telldir(DIR *);
void seekdir(DIR *, long);
int scandir(const char *, struct dirent ***, int (*)(struct dirent *), int (*)(const void *, const void *));
int alphasort(const void *, const void *);
__END_DECLS
#endif
