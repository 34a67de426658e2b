/* Guest SDK: gettimeofday. */
#ifndef _VH_SYS_TIME_H
#define _VH_SYS_TIME_H
#include <sys/types.h>
__BEGIN_DECLS
struct timeval { time_t tv_sec; suseconds_t tv_usec; };
struct timezone { int tz_minuteswest; int tz_dsttime; };
int gettimeofday(struct timeval *, void *);
int utimes(const char *, const struct timeval *);
__END_DECLS
#endif
