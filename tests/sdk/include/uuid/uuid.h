/* Guest SDK: UUIDs. */
#ifndef _VH_UUID_UUID_H
#define _VH_UUID_UUID_H
#include <sys/cdefs.h>
/* Creates, compares and converts 16-byte UUIDs. As uuid_t is an array, it cannot be assigned and
   is copied with uuid_copy. */
__BEGIN_DECLS
typedef unsigned char uuid_t[16];
void uuid_generate(uuid_t);
void uuid_generate_random(uuid_t);
/* The buffer needs 37 bytes: 36 characters and the null. */
void uuid_unparse_lower(const uuid_t, char *);
void uuid_unparse_upper(const uuid_t, char *);
void uuid_unparse(const uuid_t, char *);
void uuid_generate_time(uuid_t);
/* Returns 0 on success and -1 for malformed text. */
int uuid_parse(const char *, uuid_t);
void uuid_clear(uuid_t);
void uuid_copy(uuid_t, const uuid_t);
int uuid_compare(const uuid_t, const uuid_t);
int uuid_is_null(const uuid_t);
__END_DECLS
#endif
