/* Guest SDK: locale. */
#ifndef _VH_LOCALE_H
#define _VH_LOCALE_H
#include <sys/cdefs.h>
/* Selects the program's locale by category and reports its number and money formats. The record
   from localeconv is shared storage, so copy what must outlive the next locale call. */
__BEGIN_DECLS
struct lconv {
  char *decimal_point, *thousands_sep, *grouping, *int_curr_symbol, *currency_symbol;
  char *mon_decimal_point, *mon_thousands_sep, *mon_grouping, *positive_sign, *negative_sign;
  /* These hold small numbers, not characters; CHAR_MAX means the locale gives no value. */
  char int_frac_digits, frac_digits, p_cs_precedes, p_sep_by_space, n_cs_precedes, n_sep_by_space;
  char p_sign_posn, n_sign_posn, int_p_cs_precedes, int_n_cs_precedes, int_p_sep_by_space;
  char int_n_sep_by_space, int_p_sign_posn, int_n_sign_posn;
};
#define LC_ALL 0
#define LC_COLLATE 1
#define LC_CTYPE 2
#define LC_MONETARY 3
#define LC_NUMERIC 4
#define LC_TIME 5
/* A null string only queries the current locale. */
char *setlocale(int, const char *);
struct lconv *localeconv(void);
__END_DECLS
#endif
