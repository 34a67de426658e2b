/* dispatch_main parks the main thread and keeps the main queue, delayed work and workers going
   until the app ends the process. */
#include <dispatch/dispatch.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
  dispatch_queue_t main_q = dispatch_get_main_queue();
  dispatch_async(main_q, ^{ printf("main queue work ran\n"); });
  /* The worker queues the delayed work after its own, so the order holds however late it runs. */
  dispatch_async(dispatch_get_global_queue(0, 0), ^{
    dispatch_async(main_q, ^{ printf("work a worker queued for the main queue ran\n"); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 30 * NSEC_PER_MSEC), main_q, ^{
      printf("delayed work ran, the app exits\n");
      exit(3);
    });
  });
  dispatch_main();
  printf("not reached\n");
  return 0;
}
