/* Guest SDK: locale objects. */
#ifndef _VH_XLOCALE_H
#define _VH_XLOCALE_H
#include <sys/cdefs.h>
/* Creates locale objects and selects one for the calling thread. */
__BEGIN_DECLS
typedef struct _xlocale *locale_t;
/* The union of the six category bits below. */
#define LC_ALL_MASK 0x3f
#define LC_COLLATE_MASK 0x01
#define LC_CTYPE_MASK 0x02
#define LC_MESSAGES_MASK 0x04
#define LC_MONETARY_MASK 0x08
#define LC_NUMERIC_MASK 0x10
#define LC_TIME_MASK 0x20
#define LC_GLOBAL_LOCALE ((locale_t)-1)
locale_t newlocale(int, const char *, locale_t);
locale_t duplocale(locale_t);
int freelocale(locale_t);
/* Returns the previous locale; a null argument only asks for the current one. */
locale_t uselocale(locale_t);
const char *querylocale(int, locale_t);
__END_DECLS
#endif
