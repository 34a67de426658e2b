/* Guest SDK: extended attributes. */
#ifndef _VH_SYS_XATTR_H
#define _VH_SYS_XATTR_H
#include <sys/types.h>
/* Reads, writes, lists and removes named attributes by path or by open descriptor. */
__BEGIN_DECLS
ssize_t getxattr(const char *, const char *, void *, size_t, uint32_t, int);
int setxattr(const char *, const char *, const void *, size_t, uint32_t, int);
#define XATTR_NOFOLLOW 0x0001
/* Create fails if the attribute exists and replace fails if it does not; with neither flag both
   cases succeed. */
#define XATTR_CREATE 0x0002
#define XATTR_REPLACE 0x0004
/* Names come back one after another, each ended by a null byte. */
ssize_t listxattr(const char *, char *, size_t, int);
int removexattr(const char *, const char *, int);
ssize_t fgetxattr(int, const char *, void *, size_t, uint32_t, int);
int fsetxattr(int, const char *, const void *, size_t, uint32_t, int);
int fremovexattr(int, const char *, int);
ssize_t flistxattr(int, char *, size_t, int);
__END_DECLS
#endif
