/* Guest SDK: Mach semaphores. */
#ifndef _VH_MACH_SEMAPHORE_H
#define _VH_MACH_SEMAPHORE_H
#include <mach/port.h>
/* Creates, signals and waits on kernel semaphores, each owned by the task that created it. */
typedef mach_port_t semaphore_t;
typedef struct { unsigned int tv_sec; int tv_nsec; } mach_timespec_t;
#define SYNC_POLICY_FIFO 0
__BEGIN_DECLS
kern_return_t semaphore_create(task_t, semaphore_t *, int, int);
kern_return_t semaphore_destroy(task_t, semaphore_t);
kern_return_t semaphore_signal(semaphore_t);
kern_return_t semaphore_signal_all(semaphore_t);
kern_return_t semaphore_wait(semaphore_t);
/* The time is an interval from now, not a deadline; on expiry the result is
   KERN_OPERATION_TIMED_OUT. */
kern_return_t semaphore_timedwait(semaphore_t, mach_timespec_t);
__END_DECLS
#endif
