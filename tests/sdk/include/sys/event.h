/*
 * Declares the kernel event queue interface: filters, action flags, event records and the calls
 * that use them. A program creates a queue with kqueue, fills records with EV_SET, and passes them
 * to kevent, which applies the changes and can wait for events in the same call.
 */
#ifndef _SYS_EVENT_H_
#define _SYS_EVENT_H_
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#define EVFILT_READ (-1)
#define EVFILT_WRITE (-2)
#define EVFILT_AIO (-3)
#define EVFILT_VNODE (-4)
#define EVFILT_PROC (-5)
#define EVFILT_SIGNAL (-6)
#define EVFILT_TIMER (-7)
#define EVFILT_MACHPORT (-8)
#define EVFILT_FS (-9)
#define EVFILT_USER (-10)

/* Actions combine in one change: EV_ADD | EV_CLEAR is 0x21. EV_CLEAR resets the state after
   delivery, EV_DISPATCH disables the event and EV_ONESHOT removes it. */
#define EV_ADD 0x0001
#define EV_DELETE 0x0002
#define EV_ENABLE 0x0004
#define EV_DISABLE 0x0008
#define EV_RECEIPT 0x0040
#define EV_ONESHOT 0x0010
#define EV_CLEAR 0x0020
#define EV_DISPATCH 0x0080
#define EV_EOF 0x8000
/* On a returned record, data holds the error number. With EV_RECEIPT this flag also marks success,
   with data 0. */
#define EV_ERROR 0x4000

/* Timer units; without one, data counts milliseconds. */
#define NOTE_SECONDS 0x00000001
#define NOTE_USECONDS 0x00000002
#define NOTE_NSECONDS 0x00000004
#define NOTE_ABSOLUTE 0x00000008

#define NOTE_TRIGGER 0x01000000
#define NOTE_FFNOP 0x00000000
/* The top two bits choose how EVFILT_USER merges the low 24: NOTE_FFOR | 0x5 is 0x80000005 and ORs
   in 5. */
#define NOTE_FFAND 0x40000000
#define NOTE_FFOR 0x80000000
#define NOTE_FFCOPY 0xc0000000
#define NOTE_FFCTRLMASK 0xc0000000
#define NOTE_FFLAGSMASK 0x00ffffff

#define KEVENT_FLAG_IMMEDIATE 0x000001

struct kevent {
  /* Together with filter, identifies the registration; for read and write filters it is a
     descriptor. */
  uintptr_t ident;
  int16_t filter;
  uint16_t flags;
  uint32_t fflags;
  intptr_t data;
  void *udata;
};

struct kevent64_s {
  uint64_t ident;
  int16_t filter;
  uint16_t flags;
  uint32_t fflags;
  int64_t data;
  uint64_t udata;
  uint64_t ext[2];
};

/* Stores the record pointer once, so an argument such as p++ advances once. The do-while makes the
   macro a single statement after an if. */
#define EV_SET(kevp, a, b, c, d, e, f) do { \
  struct kevent *__kevp__ = (kevp); \
  __kevp__->ident = (a); __kevp__->filter = (b); __kevp__->flags = (c); \
  __kevp__->fflags = (d); __kevp__->data = (e); __kevp__->udata = (f); \
} while (0)

#define EV_SET64(kevp, a, b, c, d, e, f, g, h) do { \
  struct kevent64_s *__kevp__ = (kevp); \
  __kevp__->ident = (a); __kevp__->filter = (b); __kevp__->flags = (c); \
  __kevp__->fflags = (d); __kevp__->data = (e); __kevp__->udata = (f); \
  __kevp__->ext[0] = (g); __kevp__->ext[1] = (h); \
} while (0)

int kqueue(void);
/* A null timeout waits indefinitely, a zeroed one polls, and a result of 0 means time ran out. */
int kevent(int, const struct kevent *, int, struct kevent *, int, const struct timespec *);
int kevent64(int, const struct kevent64_s *, int, struct kevent64_s *, int, unsigned int, const struct timespec *);

#endif
