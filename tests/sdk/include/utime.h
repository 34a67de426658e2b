/* Guest SDK: file times. */
#ifndef _VH_UTIME_H
#define _VH_UTIME_H
#include <sys/types.h>
/* Sets a file's access and modification times, in whole seconds. */
__BEGIN_DECLS
struct utimbuf {
    time_t actime;
    time_t modtime;
};
int utime(const char *, const struct utimbuf *);
__END_DECLS
#endif
