/* Guest SDK: wide-character classes and mappings by name. */
#ifndef _VH_WCTYPE_H
#define _VH_WCTYPE_H
#include <wchar.h>
/* Looks up character classes and mappings by name, then applies the handle to a character. */
__BEGIN_DECLS
typedef unsigned long wctype_t;
typedef int wctrans_t;
/* An unknown name gives 0, which iswctype matches to no character. */
wctype_t wctype(const char *);
int iswctype(wint_t, wctype_t);
wctrans_t wctrans(const char *);
wint_t towctrans(wint_t, wctrans_t);
int iswhexnumber(wint_t); int iswideogram(wint_t); int iswnumber(wint_t); int iswphonogram(wint_t);
int iswrune(wint_t); int iswspecial(wint_t);
__END_DECLS
#endif
