/* Guest SDK: path components. */
#ifndef _VH_LIBGEN_H
#define _VH_LIBGEN_H
#include <sys/cdefs.h>
__BEGIN_DECLS
char *basename(char *);
char *dirname(char *);
__END_DECLS
#endif
