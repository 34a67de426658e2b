/* Guest SDK: Ethernet addresses. */
#ifndef _VH_NETINET_IF_ETHER_H
#define _VH_NETINET_IF_ETHER_H
#include <sys/types.h>
__BEGIN_DECLS
struct ether_addr {
    u_char octet[6];
};
char *ether_ntoa(const struct ether_addr *);
__END_DECLS
#endif
