/* Guest SDK: Mach port names and return codes. */
#ifndef _VH_MACH_PORT_H
#define _VH_MACH_PORT_H
#include <stdint.h>
#include <sys/cdefs.h>
/* Defines port names and status codes. Tasks and threads share the same integer type, so the
   compiler will not catch one passed for the other. */
typedef unsigned int mach_port_t;
typedef mach_port_t task_t;
typedef mach_port_t thread_act_t;
typedef int kern_return_t;
#define KERN_SUCCESS 0
#define KERN_INVALID_ARGUMENT 4
#define KERN_OPERATION_TIMED_OUT 49
__BEGIN_DECLS
extern mach_port_t mach_task_self_;
#define mach_task_self() mach_task_self_
__END_DECLS
#endif
