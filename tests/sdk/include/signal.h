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
#define SIGURG 16
#define SIGSTOP 17
#define SIGTSTP 18
#define SIGCONT 19
#define SIGCHLD 20
#define SIGIO 23
#define SIGWINCH 28
#define SIGINFO 29
#define SIGUSR1 30
#define SIGUSR2 31
#define NSIG 32
typedef unsigned int sigset_t;
#define SA_ONSTACK 0x0001
#define SA_RESTART 0x0002
#define SA_SIGINFO 0x0040
#define SIG_BLOCK 1
#define SIG_UNBLOCK 2
#define SIG_SETMASK 3
#define sigemptyset(set) (*(set) = 0, 0)
#define sigaddset(set, signo) (*(set) |= 1u << ((signo) - 1), 0)
struct __siginfo;
struct sigaction {
  union {
    void (*__sa_handler)(int);
    void (*__sa_sigaction)(int, struct __siginfo *, void *);
  } __sigaction_u;
  sigset_t sa_mask;
  int sa_flags;
};
#define sa_handler __sigaction_u.__sa_handler
#define sa_sigaction __sigaction_u.__sa_sigaction
typedef struct { void *ss_sp; size_t ss_size; int ss_flags; } stack_t;
extern const char *const sys_signame[NSIG];
int sigsuspend(const sigset_t *);
int sigwait(const sigset_t *, int *);
int siginterrupt(int, int);
int killpg(pid_t, int);
int sigaction(int, const struct sigaction *, struct sigaction *);
int sigprocmask(int, const sigset_t *, sigset_t *);
int pthread_sigmask(int, const sigset_t *, sigset_t *);
int (sigemptyset)(sigset_t *);
int (sigfillset)(sigset_t *);
int (sigaddset)(sigset_t *, int);
int (sigdelset)(sigset_t *, int);
int (sigismember)(const sigset_t *, int);
int sigpending(sigset_t *);
int sigaltstack(const stack_t *, stack_t *);
sig_t signal(int, sig_t);
int raise(int);
int kill(pid_t, int);
void psignal(unsigned, const char *);
extern const char *const sys_siglist[];
__END_DECLS
#endif
