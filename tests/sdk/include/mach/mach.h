/* Guest SDK: the Mach calls on threads. */
#ifndef _VH_MACH_MACH_H
#define _VH_MACH_MACH_H
#include <mach/port.h>
#include <mach/semaphore.h>
/* Covers the kernel's Mach interface: messages and ports, threads, tasks, virtual memory,
   exceptions, host facts and clocks. Calls act on port names and return a status, with results
   written through pointers. The info, state and policy calls share one pattern: a flavor number
   picks the structure, which is passed as an array of 32-bit words along with a count of those
   words. Flavor, structure and count must therefore agree. */
typedef int *thread_info_t;
typedef unsigned int mach_msg_type_number_t;
typedef unsigned int thread_flavor_t;
typedef unsigned int thread_policy_flavor_t;
typedef int *thread_policy_t;
#define THREAD_BASIC_INFO 3
/* Counts words, not bytes: the two time pairs give 4 and the remaining fields 6. */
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
/* The count is in and out: set it to the buffer's capacity in words before each call, and read
   back how many were filled. */
kern_return_t thread_info(thread_act_t, thread_flavor_t, thread_info_t, mach_msg_type_number_t *);
kern_return_t thread_policy_set(thread_act_t, thread_policy_flavor_t, thread_policy_t, mach_msg_type_number_t);
__END_DECLS
typedef unsigned int mach_msg_bits_t;
typedef unsigned int mach_msg_size_t;
typedef int mach_msg_id_t;
typedef int mach_msg_option_t;
typedef unsigned int mach_msg_timeout_t;
typedef kern_return_t mach_msg_return_t;
typedef mach_port_t mach_port_name_t;
typedef unsigned int mach_port_right_t;
typedef int mach_port_delta_t;
typedef unsigned int mach_msg_type_name_t;
typedef mach_port_t host_t;
typedef mach_port_t thread_t;
typedef thread_act_t *thread_act_array_t;
typedef unsigned int vm_address_t;
typedef unsigned int vm_size_t;
typedef unsigned int vm_offset_t;
typedef unsigned int exception_mask_t;
typedef int exception_behavior_t;
typedef int thread_state_flavor_t;
typedef unsigned int *thread_state_t;
typedef int *host_info_t;
typedef int host_flavor_t;
typedef int *task_info_t;
typedef unsigned int task_flavor_t;
/* Every message starts with these 24 bytes, and the body follows directly. The remote port is
   where a message goes; the local port usually names where a reply should come. */
typedef struct {
  mach_msg_bits_t msgh_bits;
  mach_msg_size_t msgh_size;
  mach_port_t msgh_remote_port;
  mach_port_t msgh_local_port;
  mach_msg_size_t msgh_reserved;
  mach_msg_id_t msgh_id;
} mach_msg_header_t;
typedef struct {
  unsigned char mig_vers, if_vers, reserved1, mig_encoding, int_rep, char_rep, float_rep, reserved2;
} NDR_record_t;
#define MACH_PORT_NULL 0
#define MACH_PORT_RIGHT_RECEIVE 1
#define MACH_MSG_TYPE_MAKE_SEND 20
/* The options are bits that combine: send, then receive with a timeout is 0x1 | 0x2 | 0x100 =
   0x103. Without the timeout bit the timeout argument is ignored for receiving. */
#define MACH_SEND_MSG 0x1
#define MACH_RCV_MSG 0x2
#define MACH_RCV_TIMEOUT 0x100
#define MACH_MSG_SUCCESS 0
#define MACH_SEND_INVALID_DEST 0x10000003
#define MACH_RCV_INVALID_NAME 0x10004002
#define MACH_RCV_TIMED_OUT 0x10004003
#define MACH_RCV_TOO_LARGE 0x10004004
#define KERN_INVALID_ADDRESS 1
#define KERN_NO_SPACE 3
#define KERN_INVALID_NAME 15
#define KERN_INVALID_VALUE 18
#define ARM_THREAD_STATE 1
/* Matches arm_thread_state_t: 13 general registers plus sp, lr, pc and cpsr make 17 words. */
#define ARM_THREAD_STATE_COUNT 17
#define HOST_BASIC_INFO 1
#define HOST_VM_INFO 2
#define TASK_BASIC_INFO 4
/* One suspend count, two sizes, two time pairs and a policy: 1 + 2 + 4 + 1 = 8 words. */
#define TASK_BASIC_INFO_COUNT 8
#define MACH_TASK_BASIC_INFO 20
#define MACH_TASK_BASIC_INFO_COUNT 12
#define EXCEPTION_DEFAULT 1
/* Masks are single bits, so watching both of these exceptions takes 0x2 | 0x4 = 0x6. */
#define EXC_MASK_BAD_ACCESS 0x2
#define EXC_MASK_BAD_INSTRUCTION 0x4
/* Ten four-byte fields put max_mem at offset 40, so the structure takes 48 bytes, or 12 words. */
struct host_basic_info {
  int max_cpus, avail_cpus;
  unsigned int memory_size;
  int cpu_type, cpu_subtype, cpu_threadtype, physical_cpu, physical_cpu_max, logical_cpu, logical_cpu_max;
  unsigned long long max_mem;
} __attribute__((aligned(4)));
struct task_basic_info {
  int suspend_count;
  vm_size_t virtual_size, resident_size;
  int user_time[2], system_time[2];
  int policy;
};
typedef struct { unsigned int r[13], sp, lr, pc, cpsr; } arm_thread_state_t;
extern NDR_record_t NDR_record;
extern vm_size_t vm_page_size;
__BEGIN_DECLS
mach_msg_return_t mach_msg(mach_msg_header_t *, mach_msg_option_t, mach_msg_size_t, mach_msg_size_t, mach_port_name_t,
                           mach_msg_timeout_t, mach_port_name_t);
kern_return_t mach_port_allocate(task_t, mach_port_right_t, mach_port_name_t *);
kern_return_t mach_port_insert_right(task_t, mach_port_name_t, mach_port_t, mach_msg_type_name_t);
/* The delta is signed and applies to one kind of right; -1 on a receive right destroys it. */
kern_return_t mach_port_mod_refs(task_t, mach_port_name_t, mach_port_right_t, mach_port_delta_t);
kern_return_t mach_port_deallocate(task_t, mach_port_name_t);
mach_port_t mig_get_reply_port(void);
void mig_dealloc_reply_port(mach_port_t);
void mig_put_reply_port(mach_port_t);
/* The kernel allocates the array in the caller's address space. The caller deallocates each thread
   port and then the array itself with vm_deallocate. */
kern_return_t task_threads(task_t, thread_act_array_t *, mach_msg_type_number_t *);
/* Suspensions are counted, so each one needs a matching resume before the thread runs again. */
kern_return_t thread_suspend(thread_act_t);
kern_return_t thread_resume(thread_act_t);
kern_return_t thread_get_state(thread_act_t, thread_state_flavor_t, thread_state_t, mach_msg_type_number_t *);
kern_return_t thread_set_state(thread_act_t, thread_state_flavor_t, thread_state_t, mach_msg_type_number_t);
kern_return_t vm_deallocate(task_t, vm_address_t, vm_size_t);
/* Copies into a buffer the caller already owns, unlike vm_read, which returns newly mapped memory
   that must be deallocated. */
kern_return_t vm_read_overwrite(task_t, vm_address_t, vm_size_t, vm_address_t, vm_size_t *);
kern_return_t task_set_exception_ports(task_t, exception_mask_t, mach_port_t, exception_behavior_t, thread_state_flavor_t);
/* Installs the new handler and returns the previous ones in parallel arrays, so they can be
   restored later. */
kern_return_t task_swap_exception_ports(task_t, exception_mask_t, mach_port_t, exception_behavior_t,
                                        thread_state_flavor_t, exception_mask_t *, mach_msg_type_number_t *,
                                        mach_port_t *, exception_behavior_t *, thread_state_flavor_t *);
kern_return_t task_info(task_t, task_flavor_t, task_info_t, mach_msg_type_number_t *);
char *mach_error_string(kern_return_t);
host_t mach_host_self(void);
kern_return_t host_info(host_t, host_flavor_t, host_info_t, mach_msg_type_number_t *);
kern_return_t host_statistics(host_t, host_flavor_t, host_info_t, mach_msg_type_number_t *);
kern_return_t host_page_size(host_t, vm_size_t *);
/* The address is in and out: with VM_FLAGS_ANYWHERE the kernel chooses and stores it, and with
   VM_FLAGS_FIXED the given address is used. */
kern_return_t vm_allocate(task_t, vm_address_t *, vm_size_t, int);
kern_return_t vm_protect(task_t, vm_address_t, vm_size_t, int, int);
kern_return_t vm_read(task_t, vm_address_t, vm_size_t, vm_address_t *, mach_msg_type_number_t *);
kern_return_t vm_write(task_t, vm_address_t, vm_address_t, mach_msg_type_number_t);
kern_return_t mach_port_destroy(task_t, mach_port_name_t);
typedef mach_port_t clock_serv_t;
typedef int clock_id_t;
#define SYSTEM_CLOCK 0
#define CALENDAR_CLOCK 1
#define VM_FLAGS_FIXED 0
#define VM_FLAGS_ANYWHERE 1
#define VM_PROT_READ 1
#define VM_PROT_WRITE 2
#define THREAD_EXTENDED_POLICY 1
#define THREAD_TIME_CONSTRAINT_POLICY 2
#define THREAD_PRECEDENCE_POLICY 3
kern_return_t host_get_clock_service(host_t, clock_id_t, clock_serv_t *);
kern_return_t clock_get_time(clock_serv_t, mach_timespec_t *);
/* The last argument is also in and out: set it to zero to ask for the current policy, or nonzero
   for the defaults. */
kern_return_t thread_policy_get(thread_act_t, thread_policy_flavor_t, thread_policy_t, mach_msg_type_number_t *, int *);
__END_DECLS
#endif
