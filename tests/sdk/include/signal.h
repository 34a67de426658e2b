/* Guest SDK: signals, as far as apps install handlers and raise. */
#ifndef _VH_SIGNAL_H
#define _VH_SIGNAL_H
#include <sys/types.h>
__BEGIN_DECLS
typedef int sig_atomic_t;
typedef void (*sig_t)(int);
#define SIG_DFL ((sig_t)0)
#define SIG_IGN ((sig_t)1)
#define SIG_ERR ((sig_t)-1)
#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGILL 4
#define SIGTRAP 5
#define SIGABRT 6
#define SIGFPE 8
#define SIGKILL 9
#define SIGBUS 10
#define SIGSEGV 11
#define SIGPIPE 13
#define SIGALRM 14
#define SIGTERM 15
sig_t signal(int, sig_t);
int raise(int);
int kill(pid_t, int);
__END_DECLS
#endif
