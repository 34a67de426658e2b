/* Guest SDK: ctype, as plain library calls. */
#ifndef _VH_CTYPE_H
#define _VH_CTYPE_H
#include <sys/cdefs.h>
__BEGIN_DECLS
int isalpha(int); int isdigit(int); int isalnum(int); int isspace(int);
int isupper(int); int islower(int); int isxdigit(int); int ispunct(int);
int isprint(int); int isgraph(int); int iscntrl(int); int isascii(int);
int toupper(int); int tolower(int);
__END_DECLS
#endif
