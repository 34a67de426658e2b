/* Guest SDK: the monotonic clock. */
#ifndef _VH_MACH_TIME_H
#define _VH_MACH_TIME_H
#include <stdint.h>
#include <sys/cdefs.h>
/* Reads a tick counter, with the ratio that turns ticks into nanoseconds. */
__BEGIN_DECLS
typedef struct { uint32_t numer; uint32_t denom; } mach_timebase_info_data_t;
uint64_t mach_absolute_time(void);
int mach_timebase_info(mach_timebase_info_data_t *);
__END_DECLS
#endif
