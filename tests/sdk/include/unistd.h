/* Guest SDK: unistd. */
#ifndef _VH_UNISTD_H
#define _VH_UNISTD_H
#include <sys/types.h>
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
ssize_t write(int, const void *, size_t);
off_t lseek(int, off_t, int);
int close(int);
int unlink(const char *);
int access(const char *, int);
int rmdir(const char *);
char *getcwd(char *, size_t);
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
void _exit(int) __dead2;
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
extern char *optarg;
extern int opterr, optind, optopt, optreset;
__END_DECLS
#endif
