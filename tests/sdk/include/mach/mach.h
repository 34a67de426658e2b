/* Guest SDK: the Mach calls on threads. */
#ifndef _VH_MACH_MACH_H
#define _VH_MACH_MACH_H
#include <mach/port.h>
#include <mach/semaphore.h>
typedef int *thread_info_t;
typedef unsigned int mach_msg_type_number_t;
typedef unsigned int thread_flavor_t;
typedef unsigned int thread_policy_flavor_t;
typedef int *thread_policy_t;
#define THREAD_BASIC_INFO 3
#define THREAD_BASIC_INFO_COUNT 10
#define TH_STATE_RUNNING 1
struct thread_basic_info {
  int user_time[2];
  int system_time[2];
  int cpu_usage;
  int policy;
  int run_state;
  int flags;
  int suspend_count;
  int sleep_time;
};
__BEGIN_DECLS
mach_port_t mach_thread_self(void);
kern_return_t thread_info(thread_act_t, thread_flavor_t, thread_info_t, mach_msg_type_number_t *);
kern_return_t thread_policy_set(thread_act_t, thread_policy_flavor_t, thread_policy_t, mach_msg_type_number_t);
__END_DECLS
#endif
