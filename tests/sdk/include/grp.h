/* Guest SDK: the records of groups. */
#ifndef _VH_GRP_H
#define _VH_GRP_H
#include <sys/types.h>
/* Declares group lookups; the _r forms fill a caller's record and buffer, whose strings live no
   longer than that buffer. */
__BEGIN_DECLS
struct group {
    char *gr_name;
    char *gr_passwd;
    gid_t gr_gid;
    char **gr_mem;
};
struct group *getgrgid(gid_t);
struct group *getgrnam(const char *);
int getgrgid_r(gid_t, struct group *, char *, size_t, struct group **);
int getgrnam_r(const char *, struct group *, char *, size_t, struct group **);
struct group *getgrent(void);
void setgrent(void);
void endgrent(void);
__END_DECLS
#endif
