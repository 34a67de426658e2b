/* Guest SDK: select and its descriptor sets. */
#ifndef _VH_SYS_SELECT_H
#define _VH_SYS_SELECT_H
#include <sys/time.h>
/* Holds a descriptor set as 1024 bits in 32 words, which select and pselect take by pointer. */
__BEGIN_DECLS
#define FD_SETSIZE 1024
typedef struct fd_set {
    int32_t fds_bits[FD_SETSIZE / 32];
} fd_set;
/* Descriptor 37 is bit 5 of word 1. Nothing checks n, so it must lie in 0 to 1023; it is also
   evaluated twice. */
#define FD_SET(n, p) ((p)->fds_bits[(n) / 32] |= (int32_t)(1u << ((n) % 32)))
#define FD_ISSET(n, p) (((p)->fds_bits[(n) / 32] & (int32_t)(1u << ((n) % 32))) != 0)
int select(int, fd_set *, fd_set *, fd_set *, struct timeval *);
struct timespec;
int pselect(int, fd_set *, fd_set *, fd_set *, const struct timespec *, const unsigned int *);
__END_DECLS
#endif
