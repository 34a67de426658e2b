/* Guest SDK: gettimeofday. */
#ifndef _VH_SYS_TIME_H
#define _VH_SYS_TIME_H
#include <sys/types.h>
/* Declares the microsecond clock, interval timers and file time setters, built on timeval. */
__BEGIN_DECLS
struct timeval { time_t tv_sec; suseconds_t tv_usec; };
struct timezone { int tz_minuteswest; int tz_dsttime; };
/* it_value is the time to the next expiry and it_interval the reload after it: a zero interval
   fires once, a zero value disarms. */
struct itimerval { struct timeval it_interval; struct timeval it_value; };
#define ITIMER_REAL 0
#define ITIMER_VIRTUAL 1
#define ITIMER_PROF 2
int getitimer(int, struct itimerval *);
int setitimer(int, const struct itimerval *, struct itimerval *);
int settimeofday(const struct timeval *, const void *);
int adjtime(const struct timeval *, struct timeval *);
int gettimeofday(struct timeval *, void *);
/* Takes two timevals, access then modification. */
int utimes(const char *, const struct timeval *);
int futimes(int, const struct timeval *);
__END_DECLS
#endif
