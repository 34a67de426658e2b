/* Guest SDK: the dispatch interface (queues, delays, groups, semaphores, once, sources, data and I/O). */
#ifndef _VH_DISPATCH_H
#define _VH_DISPATCH_H
#include <stdint.h>
#include <stddef.h>
#include <sys/cdefs.h>
#include <time.h>
__BEGIN_DECLS
typedef struct dispatch_queue_s *dispatch_queue_t;
typedef struct dispatch_group_s *dispatch_group_t;
typedef struct dispatch_semaphore_s *dispatch_semaphore_t;
typedef struct dispatch_source_s *dispatch_source_t;
typedef const struct dispatch_source_type_s *dispatch_source_type_t;
typedef struct dispatch_queue_attr_s *dispatch_queue_attr_t;
typedef void *dispatch_object_t;
typedef long dispatch_once_t;
typedef uint64_t dispatch_time_t;
typedef void (^dispatch_block_t)(void);
typedef void (*dispatch_function_t)(void *);
#define DISPATCH_TIME_NOW ((dispatch_time_t)0)
#define DISPATCH_TIME_FOREVER (~0ull)
#define NSEC_PER_SEC 1000000000ull
#define NSEC_PER_MSEC 1000000ull
#define NSEC_PER_USEC 1000ull
#define DISPATCH_QUEUE_PRIORITY_HIGH 2
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
#define DISPATCH_QUEUE_PRIORITY_LOW (-2)
#define DISPATCH_QUEUE_PRIORITY_BACKGROUND (-32768)
#define DISPATCH_QUEUE_SERIAL ((dispatch_queue_attr_t)0)
extern struct dispatch_queue_attr_s _dispatch_queue_attr_concurrent;
#define DISPATCH_QUEUE_CONCURRENT (&_dispatch_queue_attr_concurrent)
extern struct dispatch_queue_s _dispatch_main_q;
#define dispatch_get_main_queue() (&_dispatch_main_q)
extern const struct dispatch_source_type_s _dispatch_source_type_timer;
#define DISPATCH_SOURCE_TYPE_TIMER (&_dispatch_source_type_timer)
extern const struct dispatch_source_type_s _dispatch_source_type_data_add, _dispatch_source_type_data_or;
#define DISPATCH_SOURCE_TYPE_DATA_ADD (&_dispatch_source_type_data_add)
#define DISPATCH_SOURCE_TYPE_DATA_OR (&_dispatch_source_type_data_or)

dispatch_queue_t dispatch_get_global_queue(long, unsigned long);
dispatch_queue_t dispatch_get_current_queue(void);
dispatch_queue_t dispatch_queue_create(const char *, dispatch_queue_attr_t);
const char *dispatch_queue_get_label(dispatch_queue_t);
void dispatch_set_target_queue(dispatch_object_t, dispatch_queue_t);
void dispatch_async(dispatch_queue_t, dispatch_block_t);
void dispatch_async_f(dispatch_queue_t, void *, dispatch_function_t);
void dispatch_sync(dispatch_queue_t, dispatch_block_t);
void dispatch_sync_f(dispatch_queue_t, void *, dispatch_function_t);
void dispatch_barrier_async(dispatch_queue_t, dispatch_block_t);
void dispatch_barrier_async_f(dispatch_queue_t, void *, dispatch_function_t);
void dispatch_barrier_sync(dispatch_queue_t, dispatch_block_t);
void dispatch_barrier_sync_f(dispatch_queue_t, void *, dispatch_function_t);
void dispatch_apply(size_t, dispatch_queue_t, void (^)(size_t));
void dispatch_apply_f(size_t, dispatch_queue_t, void *, void (*)(void *, size_t));
void *dispatch_get_context(dispatch_object_t);
void dispatch_set_context(dispatch_object_t, void *);
void dispatch_set_finalizer_f(dispatch_object_t, dispatch_function_t);
void dispatch_after(dispatch_time_t, dispatch_queue_t, dispatch_block_t);
void dispatch_after_f(dispatch_time_t, dispatch_queue_t, void *, dispatch_function_t);
void dispatch_once(dispatch_once_t *, dispatch_block_t);
void dispatch_once_f(dispatch_once_t *, void *, dispatch_function_t);
dispatch_time_t dispatch_time(dispatch_time_t, int64_t);
dispatch_time_t dispatch_walltime(const struct timespec *, int64_t);
void dispatch_retain(dispatch_object_t);
void dispatch_release(dispatch_object_t);
void dispatch_suspend(dispatch_object_t);
void dispatch_resume(dispatch_object_t);
void dispatch_queue_set_specific(dispatch_queue_t, const void *, void *, dispatch_function_t);
void *dispatch_queue_get_specific(dispatch_queue_t, const void *);
void *dispatch_get_specific(const void *);

dispatch_group_t dispatch_group_create(void);
void dispatch_group_enter(dispatch_group_t);
void dispatch_group_leave(dispatch_group_t);
void dispatch_group_async(dispatch_group_t, dispatch_queue_t, dispatch_block_t);
void dispatch_group_async_f(dispatch_group_t, dispatch_queue_t, void *, dispatch_function_t);
long dispatch_group_wait(dispatch_group_t, dispatch_time_t);
void dispatch_group_notify(dispatch_group_t, dispatch_queue_t, dispatch_block_t);
void dispatch_group_notify_f(dispatch_group_t, dispatch_queue_t, void *, dispatch_function_t);

dispatch_semaphore_t dispatch_semaphore_create(long);
long dispatch_semaphore_signal(dispatch_semaphore_t);
long dispatch_semaphore_wait(dispatch_semaphore_t, dispatch_time_t);

dispatch_source_t dispatch_source_create(dispatch_source_type_t, uintptr_t, unsigned long, dispatch_queue_t);
void dispatch_source_set_timer(dispatch_source_t, dispatch_time_t, uint64_t, uint64_t);
void dispatch_source_set_event_handler(dispatch_source_t, dispatch_block_t);
void dispatch_source_set_cancel_handler(dispatch_source_t, dispatch_block_t);
void dispatch_source_cancel(dispatch_source_t);
unsigned long dispatch_source_get_data(dispatch_source_t);
void dispatch_source_set_event_handler_f(dispatch_source_t, dispatch_function_t);
void dispatch_source_set_cancel_handler_f(dispatch_source_t, dispatch_function_t);
long dispatch_source_testcancel(dispatch_source_t);
uintptr_t dispatch_source_get_handle(dispatch_source_t);
unsigned long dispatch_source_get_mask(dispatch_source_t);
void dispatch_source_merge_data(dispatch_source_t, unsigned long);
void dispatch_source_set_registration_handler(dispatch_source_t, dispatch_block_t);
void dispatch_source_set_registration_handler_f(dispatch_source_t, dispatch_function_t);
void dispatch_main(void);

extern const struct dispatch_source_type_s _dispatch_source_type_read, _dispatch_source_type_write,
    _dispatch_source_type_vnode, _dispatch_source_type_signal, _dispatch_source_type_proc,
    _dispatch_source_type_mach_recv, _dispatch_source_type_mach_send;
#define DISPATCH_SOURCE_TYPE_READ (&_dispatch_source_type_read)
#define DISPATCH_SOURCE_TYPE_WRITE (&_dispatch_source_type_write)
#define DISPATCH_SOURCE_TYPE_VNODE (&_dispatch_source_type_vnode)
#define DISPATCH_SOURCE_TYPE_SIGNAL (&_dispatch_source_type_signal)
#define DISPATCH_SOURCE_TYPE_PROC (&_dispatch_source_type_proc)
#define DISPATCH_SOURCE_TYPE_MACH_RECV (&_dispatch_source_type_mach_recv)
#define DISPATCH_SOURCE_TYPE_MACH_SEND (&_dispatch_source_type_mach_send)
#define DISPATCH_VNODE_DELETE 0x1
#define DISPATCH_VNODE_WRITE 0x2
#define DISPATCH_VNODE_EXTEND 0x4
#define DISPATCH_VNODE_ATTRIB 0x8
#define DISPATCH_VNODE_LINK 0x10
#define DISPATCH_VNODE_RENAME 0x20
#define DISPATCH_VNODE_REVOKE 0x40
#define DISPATCH_PROC_EXIT 0x80000000
#define DISPATCH_PROC_FORK 0x40000000
#define DISPATCH_PROC_EXEC 0x20000000
#define DISPATCH_PROC_SIGNAL 0x08000000

/* data objects */
typedef struct dispatch_data_s *dispatch_data_t;
extern struct dispatch_data_s _dispatch_data_empty;
#define dispatch_data_empty (&_dispatch_data_empty)
extern const dispatch_block_t _dispatch_data_destructor_free;
#define DISPATCH_DATA_DESTRUCTOR_DEFAULT NULL
#define DISPATCH_DATA_DESTRUCTOR_FREE (_dispatch_data_destructor_free)
typedef _Bool (^dispatch_data_applier_t)(dispatch_data_t, size_t, const void *, size_t);
dispatch_data_t dispatch_data_create(const void *, size_t, dispatch_queue_t, dispatch_block_t);
size_t dispatch_data_get_size(dispatch_data_t);
dispatch_data_t dispatch_data_create_map(dispatch_data_t, const void **, size_t *);
dispatch_data_t dispatch_data_create_concat(dispatch_data_t, dispatch_data_t);
dispatch_data_t dispatch_data_create_subrange(dispatch_data_t, size_t, size_t);
_Bool dispatch_data_apply(dispatch_data_t, dispatch_data_applier_t);
dispatch_data_t dispatch_data_copy_region(dispatch_data_t, size_t, size_t *);

/* I/O channels */
typedef struct dispatch_io_s *dispatch_io_t;
typedef unsigned long dispatch_io_type_t;
typedef unsigned long dispatch_io_close_flags_t;
typedef unsigned long dispatch_io_interval_flags_t;
typedef int dispatch_fd_t;
typedef void (^dispatch_io_handler_t)(_Bool, dispatch_data_t, int);
#define DISPATCH_IO_STREAM 0
#define DISPATCH_IO_RANDOM 1
#define DISPATCH_IO_STOP 0x1
#define DISPATCH_IO_STRICT_INTERVAL 0x1
void dispatch_read(dispatch_fd_t, size_t, dispatch_queue_t, void (^)(dispatch_data_t, int));
void dispatch_write(dispatch_fd_t, dispatch_data_t, dispatch_queue_t, void (^)(dispatch_data_t, int));
dispatch_io_t dispatch_io_create(dispatch_io_type_t, dispatch_fd_t, dispatch_queue_t, void (^)(int));
dispatch_io_t dispatch_io_create_with_path(dispatch_io_type_t, const char *, int, unsigned short, dispatch_queue_t,
                                           void (^)(int));
void dispatch_io_read(dispatch_io_t, long long, size_t, dispatch_queue_t, dispatch_io_handler_t);
void dispatch_io_write(dispatch_io_t, long long, dispatch_data_t, dispatch_queue_t, dispatch_io_handler_t);
void dispatch_io_close(dispatch_io_t, dispatch_io_close_flags_t);
void dispatch_io_barrier(dispatch_io_t, dispatch_block_t);
dispatch_fd_t dispatch_io_get_descriptor(dispatch_io_t);
void dispatch_io_set_high_water(dispatch_io_t, size_t);
void dispatch_io_set_low_water(dispatch_io_t, size_t);
void dispatch_io_set_interval(dispatch_io_t, uint64_t, dispatch_io_interval_flags_t);
__END_DECLS
#endif
