/* Users and groups, processes, limits, timers and signal waits, one line per case, as a
   sandboxed app on the phone gets them. */
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/sysctl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define HOME "/var/mobile/Applications/A1B2C3D4-0000-4000-8000-7B35D2F04C18"

static void users(void) {
  /* The record belongs to the library and must not be freed. A home folder equal to HOME prints as
     <home>, which keeps the long container path out of the output. */
  struct passwd *pw = getpwuid(getuid());
  printf("getpwuid(getuid()): %s uid %u gid %u dir %s shell %s gecos %s\n", pw->pw_name, pw->pw_uid, pw->pw_gid,
         strcmp(pw->pw_dir, HOME) == 0 ? "<home>" : pw->pw_dir, pw->pw_shell, pw->pw_gecos);
  printf("getpwnam root: uid %u dir %s; missing: %s\n", getpwnam("root")->pw_uid, getpwnam("root")->pw_dir,
         getpwnam("nobody-here") ? "found" : "NULL");
  /* Compares addresses, not contents: 1 means both lookups hand out the same record. */
  printf("getpwuid the same record each call: %d\n", getpwuid(501) == getpwnam("mobile"));
  /* res starts as a non-NULL marker, so a NULL seen later was stored by the call. */
  struct passwd rec, *res = (struct passwd *)1;
  char buf[256];
  /* The reentrant form places its strings in buf, so rec is only usable while buf is intact. The
     range test on pw_dir checks that the string really lies there. */
  int r = getpwuid_r(501, &rec, buf, sizeof buf, &res);
  printf("getpwuid_r: %d %s in buffer %d\n", r, res ? res->pw_name : "NULL",
         res && res->pw_dir >= buf && res->pw_dir < buf + sizeof buf);
  /* Eight bytes cannot hold the record's strings. These _r calls return the error number directly,
     so r is printed rather than errno. */
  r = getpwuid_r(501, &rec, buf, 8, &res);
  printf("getpwuid_r small buffer: %d result %s\n", r, res ? "set" : "NULL");
  r = getpwnam_r("nobody-here", &rec, buf, sizeof buf, &res);
  printf("getpwnam_r missing: %d result %s\n", r, res ? "set" : "NULL");
  setpwent();
  int users = 0, saw_mobile = 0;
  while ((pw = getpwent()) != NULL) {
    users++;
    saw_mobile |= strcmp(pw->pw_name, "mobile") == 0;
  }
  endpwent();
  /* endpwent closes the walk, so this call should begin again at the first record instead of
     continuing at the end. */
  pw = getpwent();
  printf("getpwent: %d users, mobile among them %d, first again after endpwent: %s\n", users, saw_mobile,
         pw ? pw->pw_name : "NULL");

  struct group *g = getgrgid(getgid());
  printf("getgrgid(getgid()): %s gid %u member %s\n", g->gr_name, g->gr_gid, g->gr_mem[0]);
  /* gr_mem is an array ended by a NULL pointer, so index 1 tells whether wheel has a second
     member. */
  printf("getgrnam wheel: %u member %s then %s; missing: %s\n", getgrnam("wheel")->gr_gid, getgrnam("wheel")->gr_mem[0],
         getgrnam("wheel")->gr_mem[1] ? "more" : "NULL", getgrnam("none") ? "found" : "NULL");
  struct group grec, *gres;
  r = getgrnam_r("mobile", &grec, buf, sizeof buf, &gres);
  printf("getgrnam_r: %d %s %u %s\n", r, gres->gr_name, gres->gr_gid, gres->gr_mem[0]);
  printf("getgrgid_r small buffer: %d\n", getgrgid_r(501, &grec, buf, 4, &gres));
  int groups = 0;
  setgrent();
  while (getgrent()) groups++;
  endgrent();
  printf("getgrent: %d groups\n", groups);
  /* n is the capacity on the way in and the number of groups on the way out, so it is set again
     before the second call. The base group 20 is added to the groups found for the name. */
  int list[4], n = 4;
  r = getgrouplist("mobile", 20, list, &n);
  printf("getgrouplist mobile base 20: %d count %d: %d %d\n", r, n, list[0], list[1]);
  n = 1;
  printf("getgrouplist without room: %d count %d\n", getgrouplist("mobile", 20, list, &n), n);
  gid_t gl[4];
  /* A count of 0 only asks how many groups there are and leaves gl unwritten. */
  printf("getgroups count %d, list %d: %u\n", getgroups(0, gl), getgroups(4, gl), gl[0]);
  errno = 0;
  printf("initgroups: %d errno %d\n", initgroups("mobile", 501), errno);
  printf("setuid 501: %d, setuid 0: %d errno %d, seteuid 501 %d, setgid 501 %d, setegid 0 %d\n", setuid(501),
         setuid(0), errno, seteuid(501), setgid(501), setegid(0));
  char login[16];
  /* A length of 3 has room for two characters and the terminator. */
  printf("getlogin: %s, getlogin_r: %d %s, small: %d\n", getlogin(), getlogin_r(login, sizeof login), login,
         getlogin_r(login, 3));
}

/* The cases count on the calls being refused. A fork that worked would leave two processes
   printing every later line, daemon(0, 0) would end the parent and send the child's output to
   /dev/null, and an exec that worked would never return to the loop. */
static void processes(void) {
  errno = 0;
  printf("fork: %d errno %d\n", fork(), errno);
  errno = 0;
  printf("vfork: %d errno %d\n", vfork(), errno);
  errno = 0;
  printf("daemon: %d errno %d\n", daemon(0, 0), errno);
  char *argv[] = {"sh", NULL};
  static const struct {
    const char *label;
    int which;
    const char *path;
  } execs[] = {{"execv missing program", 0, "/bin/sh"},
               {"execv the app's own executable", 0, HOME "/PosixSystem.app/PosixSystem"},
               {"execvp by name", 1, "sh"},
               {"execl a folder", 2, HOME "/Documents"},
               {"execve empty path", 3, ""}};
  for (unsigned i = 0; i < sizeof execs / sizeof execs[0]; i++) {
    errno = 0;
    /* which picks the exec variant: 0 execv, 1 execvp, 2 execl, anything else execve. Only execvp
       searches PATH, which is why it gets the bare name "sh". execl is variadic, so its closing
       NULL needs the cast to a pointer. */
    int r = execs[i].which == 0   ? execv(execs[i].path, argv)
            : execs[i].which == 1 ? execvp(execs[i].path, argv)
            : execs[i].which == 2 ? execl(execs[i].path, "x", (char *)NULL)
                                  : execve(execs[i].path, argv, NULL);
    printf("%s: %d errno %d\n", execs[i].label, r, errno);
  }
  /* 77 is a marker that lets a pid stored by posix_spawn be told from an untouched one. The spawn
     calls return their error number instead of setting errno. */
  pid_t pid = 77;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  printf("posix_spawnattr_init %d, file_actions_init %d\n", posix_spawnattr_init(&attr),
         posix_spawn_file_actions_init(&actions));
  printf("posix_spawn: %d pid %d, posix_spawnp: %d\n", posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, NULL), pid,
         posix_spawnp(&pid, "sh", NULL, NULL, argv, NULL));
  printf("destroy %d %d, again %d\n", posix_spawnattr_destroy(&attr), posix_spawn_file_actions_destroy(&actions),
         posix_spawnattr_destroy(&attr));
  errno = 0;
  /* The comma expression drops the result of the second popen and passes on the errno it left. */
  printf("popen: %s errno %d, bad mode errno %d\n", popen("ls", "r") ? "FILE" : "NULL", errno,
         (popen("ls", "x"), errno));
  FILE *f = fopen(HOME "/Documents/p", "w");
  /* f comes from fopen, so pclose has no child process to wait for. The fclose below counts on the
     stream still being open after this. */
  printf("pclose of a plain stream: %d errno %d\n", pclose(f), errno);
  fclose(f);
  int status = 0;
  errno = 0;
  /* With no child, these calls fail at once. Had a spawn above succeeded, wait would block until
     that child ended. */
  printf("wait %d errno %d, waitpid %d, wait3 %d, wait4 %d, waitid %d, errno %d\n", wait(&status), errno,
         waitpid(-1, &status, WNOHANG), wait3(&status, 0, NULL), wait4(5, &status, 0, NULL),
         waitid(P_ALL, 0, NULL, WEXITED), errno);
  /* Results are compared with the pid, which changes on every run, so that the printed line stays
     the same. An argument of 0 means the calling process. */
  printf("getpgrp is the pid %d, getpgid(0) %d, getsid(0) %d, getpgid(1) %d errno %d\n", getpgrp() == getpid(),
         getpgid(0) == getpid(), getsid(0) == getpid(), getpgid(1), errno);
  printf("setpgid(0,0): %d errno %d, setsid: %d errno %d\n", setpgid(0, 0), errno, setsid(), errno);
  /* Signal 0 delivers nothing; it only checks that the group exists and may be signalled. */
  printf("killpg own group, signal 0: %d; another group: %d errno %d\n", killpg(getpgrp(), 0), killpg(999, 0), errno);
  printf("nice(0) %d, nice(5) %d, nice(-1) %d errno %d, getpriority %d\n", nice(0), nice(5), nice(-1), errno,
         getpriority(PRIO_PROCESS, 0));
  /* nice adds to the current value, while setpriority sets an absolute one. Lower numbers mean
     higher priority, so going from 10 to 3 asks for more, which normally needs privileges. */
  printf("setpriority 10: %d then 3: %d errno %d, another process: %d errno %d\n", setpriority(PRIO_PROCESS, 0, 10),
         setpriority(PRIO_PROCESS, 0, 3), errno, setpriority(PRIO_PROCESS, 999, 10), errno);
}

/* volatile because a signal handler changes it behind the main flow. It is never reset, so later
   checks use the running total: 1 after ualarm, 3 after the two interval signals. */
static volatile int alarms;
static void on_alarm(int sig) { alarms += sig == SIGALRM; }
static volatile int usr1;
static void on_usr1(int sig) { usr1 += sig == SIGUSR1; }
/* The 10 ms sleep gives the main thread time to reach sigsuspend. kill addresses the whole
   process, not one thread. */
static void *send_usr1(void *arg) {
  (void)arg;
  usleep(10000);
  kill(getpid(), SIGUSR1);
  return NULL;
}

/* The cases share state, so their order matters: rl carries values from one limit call to the
   next, and alarm, ualarm and ITIMER_REAL act on the same timer, which has to be disarmed between
   cases. */
static void limits_and_time(void) {
  struct rlimit rl;
  static const struct {
    const char *name;
    int resource;
  } limits[] = {{"NOFILE", RLIMIT_NOFILE}, {"STACK", RLIMIT_STACK}, {"CORE", RLIMIT_CORE}, {"CPU", RLIMIT_CPU}};
  for (unsigned i = 0; i < sizeof limits / sizeof limits[0]; i++) {
    getrlimit(limits[i].resource, &rl);
    printf("getrlimit %s: cur ", limits[i].name);
    /* When the limit is infinite the format has no conversion, and the extra argument is simply
       ignored. */
    printf(rl.rlim_cur == RLIM_INFINITY ? "inf" : "%llu", rl.rlim_cur);
    printf(" max ");
    printf(rl.rlim_max == RLIM_INFINITY ? "inf\n" : "%llu\n", rl.rlim_max);
  }
  getrlimit(RLIMIT_NOFILE, &rl);
  printf("open files %llu/%llu, getdtablesize %d\n", rl.rlim_cur, rl.rlim_max, getdtablesize());
  /* Only the soft limit changes; rlim_max still holds the value just read. If accepted, 100 stays
     in force for the rest of the run. */
  rl.rlim_cur = 100;
  printf("setrlimit lower: %d", setrlimit(RLIMIT_NOFILE, &rl));
  getrlimit(RLIMIT_NOFILE, &rl);
  printf(" now %llu; above the hard limit: ", rl.rlim_cur);
  rl.rlim_max = 100000;
  printf("%d errno %d; soft above hard: ", setrlimit(RLIMIT_NOFILE, &rl), errno);
  /* A soft limit may not exceed the hard one, so 300 over 200 is an invalid pair. */
  rl.rlim_cur = 300;
  rl.rlim_max = 200;
  printf("%d errno %d; bad resource: %d errno %d\n", setrlimit(RLIMIT_NOFILE, &rl), errno, getrlimit(99, &rl), errno);
  struct rusage ru;
  memset(&ru, 0xff, sizeof ru);
  printf("getrusage self: %d, children: %d utime of children %ld, bad who: %d errno %d\n", getrusage(RUSAGE_SELF, &ru),
         getrusage(RUSAGE_CHILDREN, &ru), (long)ru.ru_utime.tv_sec, getrusage(5, &ru), errno);
  /* Only two averages are requested, so the third must still print as 9.0. */
  double loads[3] = {9, 9, 9};
  printf("getloadavg(2): %d %.1f %.1f %.1f\n", getloadavg(loads, 2), loads[0], loads[1], loads[2]);
  struct timeval tv = {0, 0};
  /* tv is zero, so a process allowed to set the clock would move it to 1970. The case counts on
     being refused. */
  printf("settimeofday: %d errno %d, adjtime: %d errno %d\n", settimeofday(&tv, NULL), errno, adjtime(&tv, NULL), errno);
  tzset();
  printf("tzname %s/\"%s\" daylight %d timezone %ld\n", tzname[0], tzname[1], daylight, timezone);
  struct tm tm = {0};
  /* Years count from 1900 and months from 0, so 101 and 8 mean September 2001. In UTC, 01:00 on
     the 9th is 999997200, which is 2800 seconds before 1000000000. */
  tm.tm_year = 101;
  tm.tm_mon = 8;
  tm.tm_mday = 9;
  tm.tm_hour = 1;
  time_t t = timelocal(&tm);
  printf("timelocal 2001-09-09 01:00: %ld, time2posix %ld posix2time %ld\n", (long)t, (long)time2posix(t),
         (long)posix2time(t));
  char text[64];
  size_t len = confstr(_CS_PATH, text, sizeof text);
  printf("confstr PATH: %lu %s\n", (unsigned long)len, text);
  len = confstr(_CS_DARWIN_USER_TEMP_DIR, text, sizeof text);
  /* The expected path has 66 characters, but text keeps at most 63 and a terminator. Comparing 63
     characters lets the cut path still match. */
  printf("confstr temp dir: %s\n", strncmp(text, HOME "/tmp/", sizeof text - 1) == 0 ? "<home>/tmp/" : text);
  /* Five bytes hold four characters and the terminator, yet confstr returns the size the full
     string needs, so a len above 5 reveals the cut. */
  len = confstr(_CS_PATH, text, 5);
  printf("confstr cut: %lu \"%s\", unknown: %lu errno %d\n", (unsigned long)len, text,
         (unsigned long)confstr(12345, text, sizeof text), errno);
  int mib[4];
  /* Counts array elements, not bytes: capacity on the way in, number of parts on the way out. */
  size_t mlen = 4;
  printf("sysctlnametomib hw.ncpu: %d %d.%d len %lu; missing: %d errno %d\n", sysctlnametomib("hw.ncpu", mib, &mlen),
         mib[0], mib[1], (unsigned long)mlen, sysctlnametomib("no.such", mib, &mlen), errno);

  struct itimerval it = {{0, 0}, {0, 0}}, old;
  printf("alarm(5): %u, alarm(0) after: %u\n", alarm(5), alarm(0));
  /* Microseconds must stay below 1000000, so this is the first invalid value. */
  it.it_value.tv_usec = 1000000;
  printf("setitimer bad microseconds: %d errno %d, bad timer %d\n", setitimer(ITIMER_REAL, &it, NULL), errno,
         getitimer(7, &old));
  it.it_value.tv_sec = 3;
  it.it_value.tv_usec = 0;
  it.it_interval.tv_sec = 1;
  setitimer(ITIMER_VIRTUAL, &it, NULL);
  getitimer(ITIMER_VIRTUAL, &old);
  printf("virtual timer kept: %ld/%ld\n", (long)old.it_value.tv_sec, (long)old.it_interval.tv_sec);
  /* A zero it_value disarms the timer, even though it_interval is still 1 second. */
  it.it_value.tv_sec = 0;
  setitimer(ITIMER_VIRTUAL, &it, NULL);
  /* The handler has to be in place before the timer starts, since the default action of SIGALRM
     ends the process. */
  signal(SIGALRM, on_alarm);
  ualarm(20000, 0);
  errno = 0;
  /* pause returns only after a handler has run, and then with -1 and EINTR. The ualarm interval is
     0, so one signal arrives, after 20 ms. */
  int r = pause();
  printf("pause until ualarm: %d errno %d, handler ran %d, timer now %u\n", r, errno, alarms, alarm(0));
  it.it_value.tv_sec = 0;
  it.it_value.tv_usec = 10000;
  /* The interval's tv_sec is still 1 from the virtual timer, so the first signal comes after 10 ms
     and the second 1.01 s later. Each pause waits for one. */
  it.it_interval.tv_usec = 10000;
  setitimer(ITIMER_REAL, &it, NULL);
  pause();
  pause();
  getitimer(ITIMER_REAL, &old);
  printf("interval timer fires twice: %d, still armed %d\n", alarms, old.it_interval.tv_usec == 10000);
  /* Disarmed here so that a further interval signal cannot reach sigwait or raise the count. */
  it.it_value.tv_usec = 0;
  setitimer(ITIMER_REAL, &it, &old);
  /* sigset_t is a plain bit mask on this platform, with signal n at bit n - 1: SIGALRM is 14, so
     bit 13 is set. */
  sigset_t set = 1u << (SIGALRM - 1);
  int sig = 0;
  alarm(1);
  /* sigwait takes the signal itself instead of letting the handler run, so alarms should stay at
     3. */
  r = sigwait(&set, &sig);
  printf("sigwait SIGALRM: %d sig %d, handler not run %d\n", r, sig, alarms == 3);
  signal(SIGUSR1, on_usr1);
  pthread_t th;
  pthread_create(&th, NULL, send_usr1, NULL);
  /* An empty mask blocks nothing while waiting, so SIGUSR1 can get through. sigsuspend then
     returns -1 with EINTR once the handler is done. */
  sigset_t none = 0;
  r = sigsuspend(&none);
  pthread_join(th, NULL);
  printf("sigsuspend until another thread's signal: %d errno %d, handler %d\n", r, errno, usr1);
  printf("siginterrupt: %d, bad signal: %d\n", siginterrupt(SIGUSR1, 1), siginterrupt(99, 1));
  struct timespec ts = {0, 2000000};
  fd_set rd;
  FD_SET(0, &rd);
  printf("pselect timeout: %d, bad nanoseconds: ", pselect(1, &rd, NULL, NULL, &ts, NULL));
  /* Nanoseconds must stay below 1000000000, so this is the first invalid value, unlike the 2 ms
     timeout before it. */
  ts.tv_nsec = 1000000000;
  printf("%d errno %d\n", pselect(1, &rd, NULL, NULL, &ts, NULL), errno);
}

int main(void) {
  users();
  processes();
  limits_and_time();
  return 0;
}
