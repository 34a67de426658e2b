/* Calls that end the emulation with their text and status 101; FATAL_<name> picks one. */
#include <mach/mach.h>
#include <netdb.h>
#include <stdio.h>
#include <sys/socket.h>

/* Prints one line, then makes the single call its FATAL_ macro selects; the last line appears only
   if that call returns. The first line is flushed because buffered text could be lost when the
   process ends abruptly. With no macro defined, both lines are printed and the result is 0. */
int main(void) {
  printf("before\n");
  fflush(stdout);
#if defined(FATAL_freeaddrinfo_twice)
  struct addrinfo *res;
  getaddrinfo("localhost", "80", NULL, &res);
  freeaddrinfo(res);
  freeaddrinfo(res);
#elif defined(FATAL_accept_main)
  int s = socket(AF_INET, SOCK_STREAM, 0);
  accept(s, NULL, NULL);
#elif defined(FATAL_recvfrom_main)
  char b[4];
  recvfrom(socket(AF_INET, SOCK_DGRAM, 0), b, 4, 0, NULL, NULL);
#elif defined(FATAL_mach_msg_main)
  mach_port_t port;
  mach_port_allocate(mach_task_self(), MACH_PORT_RIGHT_RECEIVE, &port);
  mach_msg_header_t h;
  /* The new port has no message queued and no timeout option is given, so this receive has nothing
     to end it. */
  mach_msg(&h, MACH_RCV_MSG, 0, sizeof h, port, 0, 0);
#elif defined(FATAL_host_info)
  int info[12];
  mach_msg_type_number_t count = 12;
  host_info(mach_host_self(), 5, info, &count);
#elif defined(FATAL_task_info)
  int info[12];
  mach_msg_type_number_t count = 12;
  task_info(mach_task_self(), 3, info, &count);
#elif defined(FATAL_thread_state_flavor)
  unsigned state[17];
  mach_msg_type_number_t count = 17;
  thread_get_state(mach_thread_self(), 9, state, &count);
#elif defined(FATAL_thread_set_state)
  unsigned state[17];
  thread_set_state(mach_thread_self(), 1, state, 17);
#elif defined(FATAL_suspend_main)
  thread_suspend(mach_thread_self());
#endif
  printf("not reached\n");
  return 0;
}
