/* Guest SDK: asynchronous reads (the fields the system reads, at their offsets). */
#ifndef _VH_AIO_H
#define _VH_AIO_H
#include <sys/types.h>
__BEGIN_DECLS
struct aiocb {
    int aio_fildes;
    off_t aio_offset __attribute__((packed, aligned(4)));
    volatile void *aio_buf;
    size_t aio_nbytes;
    int aio_reqprio;
    int aio_sigevent[5];
    int aio_lio_opcode;
};
int aio_read(struct aiocb *);
int aio_error(const struct aiocb *);
ssize_t aio_return(struct aiocb *);
__END_DECLS
#endif
