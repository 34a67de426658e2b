/* Guest SDK: waiting for child processes (an app never has one). */
#ifndef _VH_SYS_WAIT_H
#define _VH_SYS_WAIT_H
#include <sys/types.h>
__BEGIN_DECLS
#define WNOHANG 0x1
#define WUNTRACED 0x2
#define WEXITED 0x4
#define P_ALL 0
#define P_PID 1
#define P_PGID 2
typedef int idtype_t;
typedef unsigned int id_t;
struct rusage;
struct __siginfo;
pid_t wait(int *);
pid_t waitpid(pid_t, int *, int);
pid_t wait3(int *, int, struct rusage *);
pid_t wait4(pid_t, int *, int, struct rusage *);
int waitid(idtype_t, id_t, struct __siginfo *, int);
__END_DECLS
#endif
