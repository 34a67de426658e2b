/* Guest SDK: extended attributes. */
#ifndef _VH_SYS_XATTR_H
#define _VH_SYS_XATTR_H
#include <sys/types.h>
__BEGIN_DECLS
ssize_t getxattr(const char *, const char *, void *, size_t, uint32_t, int);
int setxattr(const char *, const char *, const void *, size_t, uint32_t, int);
__END_DECLS
#endif
