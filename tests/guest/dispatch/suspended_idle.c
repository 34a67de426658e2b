/* The ordering of the busy-worker case of dispatch.m that a stalled main thread can meet, forced:
   the item ends and its worker leaves before the queue is suspended, so the idle suspended queue
   holds the next item, and a wait for it on the main thread with no other thread is a deadlock. */
#include <dispatch/dispatch.h>
#include <stdio.h>

static void item(void *name) { printf("%s ran\n", (const char *)name); }

int main(void) {
  dispatch_queue_t q = dispatch_queue_create("suspended when idle", 0);
  dispatch_group_t g = dispatch_group_create();
  dispatch_group_async_f(g, q, "A", item);
  dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
  dispatch_suspend(q);
  dispatch_group_async_f(g, q, "B", item);
  printf("B submitted to the suspended idle queue\n");
  fflush(stdout);
  dispatch_group_wait(g, DISPATCH_TIME_FOREVER);
  printf("not reached\n");
  return 0;
}
