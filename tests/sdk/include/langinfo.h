/* Guest SDK: nl_langinfo. */
#ifndef _VH_LANGINFO_H
#define _VH_LANGINFO_H
#include <sys/cdefs.h>
/* Declares locale string lookup by item number. Consecutive names are reached by adding to the
   first: MON_1 + 2 is 23, the third month. */
__BEGIN_DECLS
typedef int nl_item;
#define CODESET 0
#define D_T_FMT 1
#define D_FMT 2
#define T_FMT 3
#define T_FMT_AMPM 4
#define AM_STR 5
#define PM_STR 6
#define DAY_1 7
#define ABDAY_1 14
#define MON_1 21
#define MON_12 32
#define ABMON_1 33
#define ABMON_12 44
#define RADIXCHAR 50
#define THOUSEP 51
#define YESEXPR 52
#define NOEXPR 53
#define CRNCYSTR 56
#define D_MD_ORDER 57
char *nl_langinfo(nl_item);
__END_DECLS
#endif
