/* Guest SDK: interface flags and names. */
#ifndef _VH_NET_IF_H
#define _VH_NET_IF_H
#include <sys/types.h>
__BEGIN_DECLS
#define IFF_UP 0x1
#define IFF_BROADCAST 0x2
#define IFF_LOOPBACK 0x8
#define IFF_RUNNING 0x40
#define IF_NAMESIZE 16
unsigned int if_nametoindex(const char *);
char *if_indextoname(unsigned int, char *);
struct if_nameindex {
    unsigned int if_index;
    char *if_name;
};
struct if_nameindex *if_nameindex(void);
void if_freenameindex(struct if_nameindex *);
__END_DECLS
#endif
