/* Guest SDK: wide-character strings (32-bit signed units). */
#ifndef _VH_WCHAR_H
#define _VH_WCHAR_H
#include <sys/types.h>
__BEGIN_DECLS
size_t wcslen(const wchar_t *);
int wcscmp(const wchar_t *, const wchar_t *);
int wcsncmp(const wchar_t *, const wchar_t *, size_t);
int wmemcmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *wcscpy(wchar_t *, const wchar_t *);
wchar_t *wcsncpy(wchar_t *, const wchar_t *, size_t);
wchar_t *wcschr(const wchar_t *, wchar_t);
wchar_t *wcsstr(const wchar_t *, const wchar_t *);
int swprintf(wchar_t *, size_t, const wchar_t *, ...);
__END_DECLS
#endif
