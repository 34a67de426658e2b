/* Guest SDK: UUIDs. */
#ifndef _VH_UUID_UUID_H
#define _VH_UUID_UUID_H
#include <sys/cdefs.h>
__BEGIN_DECLS
typedef unsigned char uuid_t[16];
void uuid_generate(uuid_t);
void uuid_generate_random(uuid_t);
void uuid_unparse_lower(const uuid_t, char *);
__END_DECLS
#endif
