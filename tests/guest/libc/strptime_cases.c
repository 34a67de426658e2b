/* strptime in the C locale against the documented results: each case reads a text by a format
   into a zeroed struct tm and prints how much it read (or NULL) and the fields; then the
   reentrant and shared text forms of ctime and asctime. The zone is UTC. */
#include <stdio.h>
#include <string.h>
#include <time.h>

static const struct {
  const char *text, *format;
} kCases[] = {
    {"2012-03-04 05:06:07", "%Y-%m-%d %H:%M:%S"},
    {"Tue, 15 Nov 1994 08:12:31 GMT", "%a, %d %b %Y %H:%M:%S %Z"},
    {"tuesday 15 NOVEMBER 1994", "%A %d %B %Y"},
    {"12/31/99", "%D"},
    {"01/02/03", "%x"},
    {"11:59:59 PM", "%r"},
    {"12:00:00 AM", "%I:%M:%S %p"},
    {"13:00 PM", "%H:%M %p"},
    {"  7", "%e"},
    {"1234567890", "%s"},
    {"2012-03-04T05:06:07+0130", "%Y-%m-%dT%H:%M:%S%z"},
    {"2012-03-04T00:10:00+0100", "%Y-%m-%dT%H:%M:%S%z"},
    {"24:00", "%H:%M"},
    {"2012-13-01", "%Y-%m-%d"},
    {"2012-02-00", "%Y-%m-%d"},
    {"2012 060", "%Y %j"},
    {"march 5", "%B %d"},
    {"2012-03-04 rest", "%Y-%m-%d"},
    {"20 12", "%C %y"},
    {"68 69", "%y"},
    {"69", "%y"},
    {"100%", "%d%%"},
    {"Thu Jan  1 00:00:00 1970", "%c"},
    {"   2012", " %Y"},
    {"2012", "   %Y"},
    {"x", "%d"},
    {"3", "%u"},
    {"7", "%u"},
    {"12:30", "%R"},
    {"23:59:60", "%T"},
    {"5 PST", "%d %Z"},
    {"", "%Y"},
    {"", ""},
};

int main(void) {
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; i++) {
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    const char *end = strptime(kCases[i].text, kCases[i].format, &tm);
    printf("\"%s\" by \"%s\": ", kCases[i].text, kCases[i].format);
    if (!end) printf("NULL\n");
    else
      printf("read %d, %d-%02d-%02d %02d:%02d:%02d wday %d yday %d\n", (int)(end - kCases[i].text), tm.tm_year + 1900,
             tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday, tm.tm_yday);
  }
  /* Fields the format does not name keep their values. */
  struct tm kept;
  memset(&kept, 0, sizeof kept);
  kept.tm_year = 99, kept.tm_hour = 7;
  strptime("15", "%M", &kept);
  printf("kept fields: year %d hour %d min %d\n", kept.tm_year + 1900, kept.tm_hour, kept.tm_min);

  time_t zero = 0, t = 1234567890;
  char buf[26], buf2[26];
  printf("ctime %s", ctime(&zero));
  char *shared = ctime(&t);
  printf("ctime and asctime share a buffer %d\n", shared == asctime(gmtime(&t)));
  printf("ctime_r returns its buffer %d: %s", ctime_r(&t, buf) == buf, buf);
  printf("the shared buffer is untouched by ctime_r %d\n", strcmp(shared, "Fri Feb 13 23:31:30 2009\n") == 0);
  printf("asctime_r %s", asctime_r(gmtime(&zero), buf2));
  return 0;
}
