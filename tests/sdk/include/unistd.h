/* Guest SDK: unistd. */
#ifndef _VH_UNISTD_H
#define _VH_UNISTD_H
#include <sys/types.h>
/* Declares the POSIX calls for descriptors, paths, identities and processes, with the selector
   numbers for access, sysconf, pathconf and confstr. Descriptors link the file calls together, and
   the exec family shares environ. */
__BEGIN_DECLS
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#define F_OK 0
#define X_OK 1
#define W_OK 2
#define R_OK 4
#define _SC_PAGESIZE 29
ssize_t read(int, void *, size_t);
/* May write fewer bytes than asked, so a caller must loop on the rest. */
ssize_t write(int, const void *, size_t);
off_t lseek(int, off_t, int);
int close(int);
int unlink(const char *);
/* Modes combine as bits: R_OK | W_OK is 6, while F_OK is 0 and tests only existence. */
int access(const char *, int);
int rmdir(const char *);
char *getcwd(char *, size_t);
char *getwd(char *);
int chdir(const char *);
int dup(int);
int dup2(int, int);
int pipe(int[2]);
int isatty(int);
long sysconf(int);
int getpagesize(void);
pid_t getpid(void);
unsigned sleep(unsigned);
int usleep(useconds_t);
/* Ends the process without running atexit handlers or flushing stdio buffers. */
void _exit(int) __dead2;
/* Adds no null byte; the return value is the only length. */
ssize_t readlink(const char *, char *, size_t);
int symlink(const char *, const char *);
int link(const char *, const char *);
int ftruncate(int, off_t);
int fsync(int);
pid_t getppid(void);
uid_t getuid(void);
uid_t geteuid(void);
gid_t getgid(void);
gid_t getegid(void);
int gethostname(char *, size_t);
int getopt(int, char * const [], const char *);
/* State that getopt shares with its caller: optarg is the current option's argument and optind the
   next index to scan. */
extern char *optarg;
extern int opterr, optind, optopt, optreset;
#define _PC_LINK_MAX 1
#define _PC_NAME_MAX 4
#define _PC_PATH_MAX 5
#define _PC_PIPE_BUF 6
/* Reads at the given offset and leaves the descriptor's own position alone. */
ssize_t pread(int, void *, size_t, off_t);
ssize_t pwrite(int, const void *, size_t, off_t);
int truncate(const char *, off_t);
int chown(const char *, uid_t, gid_t);
/* Changes a symbolic link itself, where chown follows it. */
int lchown(const char *, uid_t, gid_t);
int fchown(int, uid_t, gid_t);
int fchdir(int);
/* A result of -1 means either an error or no limit; clear errno first to tell them apart. */
long pathconf(const char *, int);
long fpathconf(int, int);
void sync(void);
char *ctermid(char *);
char *ttyname(int);
int ttyname_r(int, char *, size_t);
int chflags(const char *, unsigned int);
int lchflags(const char *, unsigned int);
int fchflags(int, unsigned int);
int getgrouplist(const char *, int, int *, int *);
int getgroups(int, gid_t[]);
int initgroups(const char *, int);
char *getlogin(void);
int getlogin_r(char *, size_t);
int setuid(uid_t);
int seteuid(uid_t);
int setgid(gid_t);
int setegid(gid_t);
#define _CS_PATH 1
#define _CS_DARWIN_USER_DIR 65536
#define _CS_DARWIN_USER_TEMP_DIR 65537
#define _CS_DARWIN_USER_CACHE_DIR 65538
extern char **environ;
pid_t fork(void);
pid_t vfork(void);
int execve(const char *, char *const[], char *const[]);
int execv(const char *, char *const[]);
int execvp(const char *, char *const[]);
/* The argument list must end with a null char pointer, or the callee reads past it. execle expects
   the environment after that null. */
int execl(const char *, const char *, ...);
int execle(const char *, const char *, ...);
int execlp(const char *, const char *, ...);
int daemon(int, int);
pid_t getpgid(pid_t);
pid_t getpgrp(void);
int setpgid(pid_t, pid_t);
pid_t getsid(pid_t);
pid_t setsid(void);
int nice(int);
unsigned alarm(unsigned);
useconds_t ualarm(useconds_t, useconds_t);
int pause(void);
int getdtablesize(void);
/* Returns the size needed including the null byte, so a result above the buffer size means the
   text was cut. */
size_t confstr(int, char *, size_t);
__END_DECLS
#endif
