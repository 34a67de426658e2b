/* Guest SDK: sysctl, with the names apps ask for. */
#ifndef _VH_SYS_SYSCTL_H
#define _VH_SYS_SYSCTL_H
#include <sys/types.h>
/* Reads or sets system values, named by a path of ints or by a string. */
__BEGIN_DECLS
#define CTL_KERN 1
#define CTL_HW 6
#define KERN_OSTYPE 1
#define KERN_OSRELEASE 2
#define HW_MACHINE 1
#define HW_MODEL 2
#define HW_NCPU 3
#define HW_PHYSMEM 5
#define HW_PAGESIZE 7
#define HW_MEMSIZE 24
int sysctl(int *, unsigned int, void *, size_t *, void *, size_t);
/* The size is the buffer's on entry and the data's on return; a null buffer asks for the size
   alone. */
int sysctlbyname(const char *, void *, size_t *, void *, size_t);
#define KERN_VERSION 4
#define KERN_HOSTNAME 10
#define KERN_BOOTTIME 21
#define KERN_PROC 14
#define KERN_PROC_PID 1
#define HW_AVAILCPU 25
#define CTL_NET 4
#define PF_ROUTE 17
#define NET_RT_IFLIST 3
/* Here the size counts ints, not bytes. */
int sysctlnametomib(const char *, int *, size_t *);
__END_DECLS
#endif
