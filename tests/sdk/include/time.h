/* Guest SDK: time. */
#ifndef _VH_TIME_H
#define _VH_TIME_H
#include <sys/types.h>
/* Converts between seconds since 1970, broken-down calendar time and text. */
__BEGIN_DECLS
#define CLOCKS_PER_SEC 1000000
struct tm {
    /* Months count from 0 and years from 1900, so March 2012 is tm_mon 2 and tm_year 112. */
    int tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
    long tm_gmtoff;
    char *tm_zone;
};
struct timespec { time_t tv_sec; long tv_nsec; };
time_t time(time_t *);
clock_t clock(void);
struct tm *localtime(const time_t *);
/* The _r form fills the caller's record, while localtime returns shared storage that a later call
   may overwrite. */
struct tm *localtime_r(const time_t *, struct tm *);
struct tm *gmtime(const time_t *);
struct tm *gmtime_r(const time_t *, struct tm *);
/* Reads the fields as local time and normalises them; timegm reads them as UTC. */
time_t mktime(struct tm *);
time_t timegm(struct tm *);
size_t strftime(char *, size_t, const char *, const struct tm *);
double difftime(time_t, time_t);
char *ctime(const time_t *);
char *asctime(const struct tm *);
/* The buffer needs at least 26 bytes. */
char *ctime_r(const time_t *, char *);
char *asctime_r(const struct tm *, char *);
char *strptime(const char *, const char *, struct tm *);
int nanosleep(const struct timespec *, struct timespec *);
extern char *tzname[2];
extern int daylight;
extern long timezone;
void tzset(void);
time_t timelocal(struct tm *);
time_t time2posix(time_t);
time_t posix2time(time_t);
__END_DECLS
#endif
