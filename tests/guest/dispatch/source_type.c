/* A source of a type that is no source type. */
#include <dispatch/dispatch.h>
#include <stdio.h>

static const int not_a_type[4];

int main(void) {
  printf("timer type accepted %d\n",
         dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, 0) != 0);
  fflush(stdout);
  dispatch_source_create((dispatch_source_type_t)not_a_type, 0, 0, 0);
  printf("not reached\n");
  return 0;
}
