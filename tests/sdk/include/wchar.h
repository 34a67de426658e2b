/* Guest SDK: wide-character strings (32-bit signed units). */
#ifndef _VH_WCHAR_H
#define _VH_WCHAR_H
#include <sys/types.h>
/* Declares the wide-character counterparts of the string, conversion, classification and stdio
   functions. Lengths are counted in wchar_t units rather than bytes, and the restartable multibyte
   functions carry partial characters between calls in an mbstate_t. */
__BEGIN_DECLS
size_t wcslen(const wchar_t *);
int wcscmp(const wchar_t *, const wchar_t *);
int wcsncmp(const wchar_t *, const wchar_t *, size_t);
int wmemcmp(const wchar_t *, const wchar_t *, size_t);
wchar_t *wcscpy(wchar_t *, const wchar_t *);
/* Writes no terminator when the source fills all n units, and pads with nulls when it is shorter. */
wchar_t *wcsncpy(wchar_t *, const wchar_t *, size_t);
wchar_t *wcschr(const wchar_t *, wchar_t);
wchar_t *wcsstr(const wchar_t *, const wchar_t *);
/* Returns a negative value when the text does not fit, unlike snprintf, so the result cannot be
   used to size a buffer. */
int swprintf(wchar_t *, size_t, const wchar_t *, ...);
typedef int wint_t;
/* The long long member is there for its alignment. A zeroed object is the initial state. */
typedef union { char __mbstate8[128]; long long __align; } mbstate_t;
#define WEOF ((wint_t)-1)
wchar_t *wcscat(wchar_t *, const wchar_t *);
/* The count limits what is appended, and a terminator is written beyond it. */
wchar_t *wcsncat(wchar_t *, const wchar_t *, size_t);
wchar_t *wcsrchr(const wchar_t *, wchar_t);
size_t wcsspn(const wchar_t *, const wchar_t *);
size_t wcscspn(const wchar_t *, const wchar_t *);
wchar_t *wcspbrk(const wchar_t *, const wchar_t *);
size_t wcsnlen(const wchar_t *, size_t);
/* The size is that of the whole destination. The result is the source's length, so a value at or
   above the size means truncation. */
size_t wcslcpy(wchar_t *, const wchar_t *, size_t);
size_t wcslcat(wchar_t *, const wchar_t *, size_t);
/* The copy is allocated and the caller must free it. */
wchar_t *wcsdup(const wchar_t *);
int wcscasecmp(const wchar_t *, const wchar_t *);
int wcsncasecmp(const wchar_t *, const wchar_t *, size_t);
int wcscoll(const wchar_t *, const wchar_t *);
wchar_t *wmemchr(const wchar_t *, wchar_t, size_t);
/* Three units copy 12 bytes with a 32-bit wchar_t. */
wchar_t *wmemcpy(wchar_t *, const wchar_t *, size_t);
wchar_t *wmemmove(wchar_t *, const wchar_t *, size_t);
wchar_t *wmemset(wchar_t *, wchar_t, size_t);
/* Gives the number of columns, 0 for the null character and -1 for one that cannot be printed. */
int wcwidth(wchar_t);
int wcswidth(const wchar_t *, size_t);
/* (size_t)-1 reports an invalid sequence and (size_t)-2 an incomplete one held in the state. Both
   are huge as unsigned values, so test for them before adding the result to a pointer. */
size_t mbrtowc(wchar_t *, const char *, size_t, mbstate_t *);
size_t mbrlen(const char *, size_t, mbstate_t *);
size_t wcrtomb(char *, wchar_t, mbstate_t *);
int mbsinit(const mbstate_t *);
wint_t btowc(int);
int wctob(wint_t);
int iswalnum(wint_t); int iswalpha(wint_t); int iswblank(wint_t); int iswcntrl(wint_t); int iswdigit(wint_t);
int iswgraph(wint_t); int iswlower(wint_t); int iswprint(wint_t); int iswpunct(wint_t); int iswspace(wint_t);
int iswupper(wint_t); int iswxdigit(wint_t); wint_t towlower(wint_t); wint_t towupper(wint_t);
/* The second argument receives the place where parsing stopped; if it equals the start, no number
   was found. */
float wcstof(const wchar_t *, wchar_t **);
double wcstod(const wchar_t *, wchar_t **);
long double wcstold(const wchar_t *, wchar_t **);
long wcstol(const wchar_t *, wchar_t **, int);
unsigned long wcstoul(const wchar_t *, wchar_t **, int);
long long wcstoll(const wchar_t *, wchar_t **, int);
unsigned long long wcstoull(const wchar_t *, wchar_t **, int);
#include <stdarg.h>
#include <stdio.h>
/* Enough for the pointer that wcsftime takes, without including time.h. */
struct tm;
wint_t fgetwc(FILE *); wint_t getwc(FILE *); wint_t getwchar(void);
wint_t fputwc(wchar_t, FILE *); wint_t putwc(wchar_t, FILE *); wint_t putwchar(wchar_t);
wint_t ungetwc(wint_t, FILE *);
wchar_t *fgetws(wchar_t *, int, FILE *);
/* The line is not null-terminated; its length comes back through the second argument. */
wchar_t *fgetwln(FILE *, size_t *);
int fwide(FILE *, int);
int fwprintf(FILE *, const wchar_t *, ...);
int wprintf(const wchar_t *, ...);
int vfwprintf(FILE *, const wchar_t *, va_list);
int vwprintf(const wchar_t *, va_list);
int fwscanf(FILE *, const wchar_t *, ...);
int wscanf(const wchar_t *, ...);
int vfwscanf(FILE *, const wchar_t *, va_list);
int vwscanf(const wchar_t *, va_list);
int swscanf(const wchar_t *, const wchar_t *, ...);
int vswscanf(const wchar_t *, const wchar_t *, va_list);
/* The third argument keeps the position between calls, so separate strings can be split at the
   same time. */
wchar_t *wcstok(wchar_t *, const wchar_t *, wchar_t **);
size_t wcsftime(wchar_t *, size_t, const wchar_t *, const struct tm *);
size_t wcsxfrm(wchar_t *, const wchar_t *, size_t);
/* Advances the source pointer as it converts and sets it to null once the terminator has been
   converted. */
size_t wcsrtombs(char *, const wchar_t **, size_t, mbstate_t *);
size_t wcsnrtombs(char *, const wchar_t **, size_t, size_t, mbstate_t *);
size_t mbsrtowcs(wchar_t *, const char **, size_t, mbstate_t *);
size_t mbsnrtowcs(wchar_t *, const char **, size_t, size_t, mbstate_t *);
__END_DECLS
#endif
