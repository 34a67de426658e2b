/* With the trace flag every stat and lstat writes one line to standard error. */
#include <stdio.h>
#include <sys/stat.h>

int main(void) {
  struct stat st;
  printf("%d %d %d\n", stat("/var/mobile", &st), lstat("/var/mobile/none", &st), stat((const char *)8, &st));
  return 0;
}
