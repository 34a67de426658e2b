/* Clocks, sleeps and calendar time from guest code, one line per case. The zone is UTC. */
#include <errno.h>
#include <limits.h>
#include <mach/mach_time.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static void show(const char *label, const struct tm *tm) {
  printf("%s %d-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d gmtoff %ld zone %s\n", label, tm->tm_year + 1900,
         tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec, tm->tm_wday, tm->tm_yday, tm->tm_isdst,
         tm->tm_gmtoff, tm->tm_zone);
}

/* A sleep lasts at least what it asks and may run over on a loaded machine: a span of tenths of
   a second from `want` up to twice as long (up to a second for no sleep) reads as `want`. */
static long tenths(long got, long want) { return got >= want && got < (want ? 2 * want : 10) ? want : got; }

static void *sleeper(void *arg) {
  (void)arg;
  for (;;) usleep(1000);
  return 0;
}

int main(void) {
  static const time_t times[] = {0, -1, INT_MAX, INT_MIN};
  for (int i = 0; i < 4; i++) {
    char label[32];
    snprintf(label, sizeof label, "gmtime %ld", (long)times[i]);
    show(label, gmtime(&times[i]));
  }
  time_t t = 1234567890;
  struct tm *g = gmtime(&t);
  struct tm copy = *g;
  struct tm *l = localtime(&t);
  printf("localtime same address %d same fields %d\n", g == l, memcmp(&copy, l, sizeof copy) == 0);
  struct tm mine;
  printf("gmtime_r returns its argument %d\n", gmtime_r(&t, &mine) == &mine);

  struct tm feb = {0};
  feb.tm_year = 100, feb.tm_mon = 1, feb.tm_mday = 30, feb.tm_wday = 6, feb.tm_isdst = 1;
  printf("mktime 2000-02-30 %ld", (long)mktime(&feb));
  show("", &feb);
  struct tm late = {0};
  late.tm_year = 70, late.tm_mday = 1, late.tm_hour = 25;
  printf("mktime hour 25 %ld timegm %ld\n", (long)mktime(&late), (long)timegm(&late));
  struct tm months = {0};
  months.tm_year = 99, months.tm_mon = 14, months.tm_mday = 1;
  printf("mktime month 14 of 1999 %ld\n", (long)mktime(&months));

  t = 0;
  printf("asctime %s", asctime(gmtime(&t)));
  struct tm odd = *gmtime(&t);
  odd.tm_mon = 12, odd.tm_wday = -1;
  printf("asctime %s", asctime(&odd));

  /* 2021-01-05 00:07:09, a Tuesday, day 4 of the year. */
  struct tm fixed = {9, 7, 0, 5, 0, 121, 2, 4, 0, 0, 0};
  const char *conversions = "aAbBcCdDeFgGhHIjklmMnprRsStTuUVwWxXyYzZ%Q";
  char out[128];
  for (const char *c = conversions; *c; c++) {
    char format[3] = {'%', *c, 0};
    size_t n = strftime(out, sizeof out, format, &fixed);
    printf("strftime %%%c %zu [%s]\n", *c, n, out);
  }
  size_t n = strftime(out, sizeof out, "%Ey %Od %E 100%", &fixed);
  printf("strftime modifiers %zu [%s]\n", n, out);
  memset(out, '#', sizeof out);
  n = strftime(out, 10, "%Y-%m-%d", &fixed); /* 10 bytes and the NUL: one byte short */
  printf("strftime short %zu untouched %d\n", n, out[0] == '#' && out[9] == '#');
  n = strftime(out, 11, "%Y-%m-%d", &fixed);
  printf("strftime exact %zu [%s]\n", n, out);
  struct tm newyear = {0, 0, 0, 1, 0, 121, 5, 0, 0, 0, 0};
  strftime(out, sizeof out, "%V %G %U %W %u", &newyear);
  printf("strftime 2021-01-01 [%s]\n", out);

  time_t now = 0;
  time_t r = time(&now);
  struct timeval tv = {0, 0};
  struct timezone tz = {5, 5};
  int g_rc = gettimeofday(&tv, &tz);
  printf("time %d %d gettimeofday %d %d %d %d\n", r == now, r > 1600000000, g_rc, tv.tv_sec >= now,
         tv.tv_usec >= 0 && tv.tv_usec < 1000000, tz.tz_minuteswest == 0 && tz.tz_dsttime == 0);
  mach_timebase_info_data_t base = {0, 0};
  printf("timebase %d %u/%u difftime %.1f\n", mach_timebase_info(&base), base.numer, base.denom, difftime(5, -2));

  clock_t c0 = clock();
  uint64_t m0 = mach_absolute_time();
  /* A negative tv_sec and a tv_nsec outside 0..999999999 are refused at once, the remainder
     untouched; a time_t is signed, so 0xFFFFFFFF seconds is -1. */
  struct timespec bad[] = {{-1, 0}, {(time_t)0xFFFFFFFF, 0}, {0, 1500000000}, {0, -1}};
  printf("nanosleep refused:");
  for (int i = 0; i < 4; i++) {
    struct timespec left = {7, 7};
    errno = 0;
    int rc = nanosleep(&bad[i], &left);
    printf(" %d/%d/%ld", rc, errno, (long)left.tv_sec);
  }
  printf(" clock tenths %ld\n", tenths((long)(clock() - c0) / 100000, 0));
  c0 = clock();
  m0 = mach_absolute_time();
  struct timespec req = {1, 500000000}, rem = {7, 7};
  int ns_rc = nanosleep(&req, &rem);
  clock_t c1 = clock();
  uint64_t m1 = mach_absolute_time();
  printf("nanosleep %d rem %ld %ld clock tenths %ld mach tenths %ld\n", ns_rc, (long)rem.tv_sec, rem.tv_nsec,
         tenths((long)(c1 - c0) / 100000, 15), tenths((long)((m1 - m0) / 100000000), 15));
  unsigned s_rc = sleep(1);
  printf("sleep %u clock tenths %ld\n", s_rc, tenths((long)(clock() - c1) / 100000, 10));

  pthread_t th;
  void *result = 0;
  pthread_create(&th, 0, sleeper, 0);
  usleep(3000);
  pthread_cancel(th);
  pthread_join(th, &result);
  printf("usleep on a cancelled thread ends it with %ld\n", (long)result);
  return 0;
}
