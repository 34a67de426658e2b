/* Guest SDK: poll. */
#ifndef _VH_POLL_H
#define _VH_POLL_H
#include <sys/types.h>
__BEGIN_DECLS
struct pollfd {
    int fd;
    short events;
    short revents;
};
#define POLLIN 0x1
#define POLLOUT 0x4
#define POLLNVAL 0x20
int poll(struct pollfd *, unsigned int, int);
__END_DECLS
#endif
