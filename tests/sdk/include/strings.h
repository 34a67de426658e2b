/* Guest SDK: strings. */
#ifndef _VH_STRINGS_H
#define _VH_STRINGS_H
#include <sys/types.h>
/* Declares the BSD byte routines, case-insensitive comparisons and bit searches. */
__BEGIN_DECLS
void bzero(void *, size_t);
/* Source comes first, the reverse of memmove; overlap is allowed. */
void bcopy(const void *, void *, size_t);
int bcmp(const void *, const void *, size_t);
int strcasecmp(const char *, const char *);
int strncasecmp(const char *, const char *, size_t);
char *index(const char *, int);
char *rindex(const char *, int);
/* Bits are numbered from 1, so 0 means none is set: ffs(8) is 4. */
int ffs(int); int ffsl(long); int fls(int); int flsl(long);
__END_DECLS
#endif
