/* A group that nobody leaves, waited for forever on the main thread with no other thread. */
#include <dispatch/dispatch.h>
#include <stdio.h>

int main(void) {
  dispatch_group_t g = dispatch_group_create();
  dispatch_group_enter(g);
  printf("waiting\n");
  fflush(stdout);
  dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
  printf("not reached\n");
  return 0;
}
