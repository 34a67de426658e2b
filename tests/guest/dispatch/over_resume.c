/* A queue resumed without a matching suspend. */
#include <dispatch/dispatch.h>
#include <stdio.h>

int main(void) {
  dispatch_queue_t q = dispatch_queue_create("never suspended", 0);
  dispatch_suspend(q);
  dispatch_resume(q);
  printf("balanced resume ok\n");
  fflush(stdout);
  dispatch_resume(q);
  printf("not reached\n");
  return 0;
}
