/* Guest SDK: a little of the dispatch interface (queues, once, delays). */
#ifndef _VH_DISPATCH_H
#define _VH_DISPATCH_H
#include <stdint.h>
#include <sys/cdefs.h>
__BEGIN_DECLS
typedef struct dispatch_queue_s *dispatch_queue_t;
typedef void *dispatch_object_t;
typedef long dispatch_once_t;
typedef uint64_t dispatch_time_t;
typedef void (^dispatch_block_t)(void);
#define DISPATCH_TIME_NOW ((dispatch_time_t)0)
#define DISPATCH_TIME_FOREVER (~0ull)
#define NSEC_PER_SEC 1000000000ull
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
#define DISPATCH_QUEUE_SERIAL ((void *)0)
extern struct dispatch_queue_s _dispatch_main_q;
#define dispatch_get_main_queue() (&_dispatch_main_q)
dispatch_queue_t dispatch_get_global_queue(long, unsigned long);
dispatch_queue_t dispatch_queue_create(const char *, void *);
void dispatch_async(dispatch_queue_t, dispatch_block_t);
void dispatch_sync(dispatch_queue_t, dispatch_block_t);
void dispatch_after(dispatch_time_t, dispatch_queue_t, dispatch_block_t);
void dispatch_once(dispatch_once_t *, dispatch_block_t);
dispatch_time_t dispatch_time(dispatch_time_t, int64_t);
void dispatch_retain(dispatch_object_t);
void dispatch_release(dispatch_object_t);
__END_DECLS
#endif
