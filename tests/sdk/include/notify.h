/* Guest SDK: notifications between parts of the system (within the app here). */
#ifndef _VH_NOTIFY_H
#define _VH_NOTIFY_H
#include <stdint.h>
#include <sys/cdefs.h>
#include <dispatch/dispatch.h>
__BEGIN_DECLS
#define NOTIFY_STATUS_OK 0
#define NOTIFY_STATUS_INVALID_NAME 1
#define NOTIFY_STATUS_INVALID_TOKEN 2
#define NOTIFY_STATUS_INVALID_SIGNAL 5
#define NOTIFY_STATUS_FAILED 1000000
#define NOTIFY_REUSE 0x00000001
typedef void (^notify_handler_t)(int token);
uint32_t notify_post(const char *);
uint32_t notify_register_check(const char *, int *);
uint32_t notify_register_signal(const char *, int, int *);
uint32_t notify_register_mach_port(const char *, unsigned int *, int, int *);
uint32_t notify_register_file_descriptor(const char *, int *, int, int *);
uint32_t notify_register_dispatch(const char *, int *, dispatch_queue_t, notify_handler_t);
uint32_t notify_check(int, int *);
uint32_t notify_cancel(int);
uint32_t notify_suspend(int);
uint32_t notify_resume(int);
uint32_t notify_set_state(int, uint64_t);
uint32_t notify_get_state(int, uint64_t *);
__END_DECLS
#endif
