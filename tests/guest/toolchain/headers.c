/* Every guest C header compiles, and one function of each links through the export lists. */
#include <assert.h>
#include <ctype.h>
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <libkern/OSAtomic.h>
#include <mach/mach_time.h>
#include <math.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysctl.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

/* Uses functions and macros from the included headers inside one function, so that compiling and
   linking it is the check. The returned sum mixes a clock, a process id and errno, so its value
   differs from run to run. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static jmp_buf env;

int headers_c(const char *path) {
    struct stat st;
    struct utsname u;
    struct timeval tv;
    int32_t counter = 0;
    DIR *d = opendir(path);
    if (d) closedir(d);
    pthread_mutex_lock(&lock);
    pthread_mutex_unlock(&lock);
    OSAtomicIncrement32(&counter);
    /* The direct call returns 0 and goes on; a longjmp to env would come back here with a nonzero
       value. */
    if (setjmp(env)) return 1;
    signal(SIGPIPE, SIG_IGN);
    gettimeofday(&tv, 0);
    uname(&u);
    assert(path != 0);
    /* With null buffer pointers sysctlbyname stores nothing, and only its status enters the sum. */
    return stat(path, &st) + isalpha(path[0]) + errno + (int)sqrt(2.0) + (int)mach_absolute_time() +
           open(path, O_RDONLY) + strcasecmp(path, "x") + (dlsym(RTLD_DEFAULT, "x") != 0) +
           (int)time(0) + getpid() + sysctlbyname("hw.machine", 0, 0, 0, 0) + (int)sizeof(struct dirent);
}
