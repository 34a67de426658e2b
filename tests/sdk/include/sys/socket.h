/* Guest SDK: BSD sockets. */
#ifndef _VH_SYS_SOCKET_H
#define _VH_SYS_SOCKET_H
#include <sys/types.h>
/* Declares the socket calls and the generic address and message records they pass, with the
   numbers for families, types and options. */
__BEGIN_DECLS
typedef unsigned int socklen_t;
typedef unsigned char sa_family_t;
/* Each family has its own address layout, passed as a pointer to this one; the socklen_t beside it
   gives the real size. The BSD length byte comes first, so the family is at offset 1. */
struct sockaddr {
    unsigned char sa_len;
    sa_family_t sa_family;
    char sa_data[14];
};
#define AF_UNSPEC 0
#define AF_UNIX 1
#define AF_INET 2
#define AF_LINK 18
#define AF_INET6 30
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define SO_RCVBUF 0x1002
int socket(int, int, int);
int connect(int, const struct sockaddr *, socklen_t);
int bind(int, const struct sockaddr *, socklen_t);
int listen(int, int);
/* The length is read as the buffer's size and written back as the address's size, so it must be
   set before each call. */
int accept(int, struct sockaddr *, socklen_t *);
ssize_t send(int, const void *, size_t, int);
ssize_t recv(int, void *, size_t, int);
ssize_t sendto(int, const void *, size_t, int, const struct sockaddr *, socklen_t);
ssize_t recvfrom(int, void *, size_t, int, struct sockaddr *, socklen_t *);
int shutdown(int, int);
int getpeername(int, struct sockaddr *, socklen_t *);
int getsockname(int, struct sockaddr *, socklen_t *);
int setsockopt(int, int, int, const void *, socklen_t);
int getsockopt(int, int, int, void *, socklen_t *);
int socketpair(int, int, int, int *);
struct iovec;
/* A message is gathered from or scattered into msg_iov; msg_iovlen counts its entries, not bytes. */
struct msghdr {
    void *msg_name;
    socklen_t msg_namelen;
    struct iovec *msg_iov;
    int msg_iovlen;
    void *msg_control;
    socklen_t msg_controllen;
    int msg_flags;
};
ssize_t sendmsg(int, const struct msghdr *, int);
ssize_t recvmsg(int, struct msghdr *, int);
__END_DECLS
#endif
