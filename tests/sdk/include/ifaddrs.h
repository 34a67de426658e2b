/* Guest SDK: the interface list. */
#ifndef _VH_IFADDRS_H
#define _VH_IFADDRS_H
#include <sys/socket.h>
/* Declares a linked list of interface addresses; freeifaddrs on the head releases the whole list,
   so copy what must outlive it. */
__BEGIN_DECLS
struct ifaddrs {
    struct ifaddrs *ifa_next;
    char *ifa_name;
    unsigned int ifa_flags;
    struct sockaddr *ifa_addr;
    struct sockaddr *ifa_netmask;
    struct sockaddr *ifa_dstaddr;
    void *ifa_data;
};
int getifaddrs(struct ifaddrs **);
void freeifaddrs(struct ifaddrs *);
__END_DECLS
#endif
