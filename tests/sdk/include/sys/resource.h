/* Guest SDK: resource limits, usage and priorities. */
#ifndef _VH_SYS_RESOURCE_H
#define _VH_SYS_RESOURCE_H
#include <sys/types.h>
#include <sys/time.h>
/* Lays out the records that the limit and usage calls exchange with a caller, and the numbers that
   pick a limit, a process group or a priority target. */
__BEGIN_DECLS
typedef unsigned long long rlim_t;
struct rlimit {
    rlim_t rlim_cur;
    rlim_t rlim_max;
};
/* The cast makes the shift 64-bit, since a plain int cannot be shifted by 63. The result is
   0x7fffffffffffffff, which stays positive even when read as a signed value. */
#define RLIM_INFINITY (((rlim_t)1 << 63) - 1)
#define RLIMIT_CPU 0
#define RLIMIT_FSIZE 1
#define RLIMIT_DATA 2
#define RLIMIT_STACK 3
#define RLIMIT_CORE 4
#define RLIMIT_NOFILE 8
struct rusage {
    struct timeval ru_utime;
    struct timeval ru_stime;
    long ru_maxrss, ru_ixrss, ru_idrss, ru_isrss, ru_minflt, ru_majflt, ru_nswap;
    long ru_inblock, ru_oublock, ru_msgsnd, ru_msgrcv, ru_nsignals, ru_nvcsw, ru_nivcsw;
};
#define RUSAGE_SELF 0
#define RUSAGE_CHILDREN -1
#define PRIO_PROCESS 0
#define PRIO_PGRP 1
#define PRIO_USER 2
int getrlimit(int, struct rlimit *);
int setrlimit(int, const struct rlimit *);
int getrusage(int, struct rusage *);
typedef unsigned int id_t;
int getpriority(int, id_t);
int setpriority(int, id_t, int);
__END_DECLS
#endif
