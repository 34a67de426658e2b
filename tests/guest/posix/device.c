/* The answers that depend on the device: the same program runs as an iPhone and as an iPad app. */
#include <stdio.h>
#include <string.h>
#include <sys/sysctl.h>
#include <sys/utsname.h>
#include <unistd.h>

int main(void) {
  size_t size = 0;
  sysctlbyname("hw.machine", NULL, &size, NULL, 0);
  char machine[32], model[32], host[32], kern_host[32];
  sysctlbyname("hw.machine", machine, &size, NULL, 0);
  size_t model_size = sizeof model, kern_size = sizeof kern_host;
  sysctlbyname("hw.model", model, &model_size, NULL, 0);
  sysctlbyname("kern.hostname", kern_host, &kern_size, NULL, 0);
  gethostname(host, sizeof host);
  struct utsname u;
  uname(&u);
  printf("hw.machine size %u '%s', hw.model '%s', kern.hostname '%s', gethostname '%s', uname %s %s\n",
         (unsigned)size, machine, model, kern_host, host, u.nodename, u.machine);
  printf("gethostname size 6: %d\n", gethostname(host, 6));
  return 0;
}
