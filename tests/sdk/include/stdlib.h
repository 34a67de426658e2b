/* Guest SDK: stdlib. */
#ifndef _VH_STDLIB_H
#define _VH_STDLIB_H
#include <sys/types.h>
/* Declares memory allocation, process exit and environment, number parsing, random numbers,
   sorting and searching, temporary files and pseudo-terminals. Blocks from the allocation calls go
   back through free, and the sort and search routines share one comparator convention of negative,
   zero or positive. */
__BEGIN_DECLS
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#define RAND_MAX 0x7fffffff
typedef struct { int quot, rem; } div_t;
typedef struct { long quot, rem; } ldiv_t;
void *malloc(size_t);
void *calloc(size_t, size_t);
/* On failure the result is null and the old block is still owned, so assigning straight over the
   sole pointer leaks it. */
void *realloc(void *, size_t);
void free(void *);
/* Returns the error number directly. The alignment must be a power of two and a multiple of the
   pointer size. */
int posix_memalign(void **, size_t, size_t);
void abort(void) __dead2;
void exit(int) __dead2;
void _Exit(int) __dead2;
/* Handlers run in reverse order of registration. */
int atexit(void (*)(void));
char *getenv(const char *);
int setenv(const char *, const char *, int);
int unsetenv(const char *);
int atoi(const char *);
long atol(const char *);
long long atoll(const char *);
double atof(const char *);
/* The second argument receives the stopping point: if it equals the start, no digits were read.
   Overflow clamps the result and sets errno to ERANGE, so clear errno first. */
long strtol(const char *, char **, int);
unsigned long strtoul(const char *, char **, int);
long long strtoll(const char *, char **, int);
unsigned long long strtoull(const char *, char **, int);
double strtod(const char *, char **);
float strtof(const char *, char **);
size_t mbstowcs(wchar_t *, const char *, size_t);
int mbtowc(wchar_t *, const char *, size_t);
int wctomb(char *, wchar_t);
int mblen(const char *, size_t);
typedef struct { long long quot, rem; } lldiv_t;
lldiv_t lldiv(long long, long long);
int rand_r(unsigned *);
long double strtold(const char *, char **);
void _Exit(int);
size_t wcstombs(char *, const wchar_t *, size_t);
/* The attribute says the result depends on the argument alone, so repeated calls can be merged. */
int abs(int) __attribute__((__const__));
long labs(long) __attribute__((__const__));
long long llabs(long long);
div_t div(int, int);
ldiv_t ldiv(long, long);
void qsort(void *, size_t, size_t, int (*)(const void *, const void *));
/* The array must already be sorted by the same comparator. */
void *bsearch(const void *, const void *, size_t, size_t, int (*)(const void *, const void *));
int rand(void);
void srand(unsigned);
long random(void);
void srandom(unsigned);
uint32_t arc4random(void);
/* Returns a value below the bound without the bias of a plain modulo; a bound of 6 gives 0 to 5. */
uint32_t arc4random_uniform(uint32_t);
void arc4random_stir(void);
void arc4random_addrandom(unsigned char *, int);
char *initstate(unsigned, char *, size_t);
char *setstate(const char *);
/* Overwrites the trailing X characters of its argument, so pass a writable array, not a literal. */
int mkstemp(char *);
int system(const char *);
int mkstemps(char *, int);
char *mktemp(char *);
char *mkdtemp(char *);
int getsubopt(char **, char * const *, char **);
int heapsort(void *, size_t, size_t, int (*)(const void *, const void *));
/* Keeps equal elements in order, unlike qsort, but needs extra memory and can return -1. */
int mergesort(void *, size_t, size_t, int (*)(const void *, const void *));
int radixsort(const unsigned char **, int, const unsigned char *, unsigned);
int sradixsort(const unsigned char **, int, const unsigned char *, unsigned);
/* The context comes before the comparator and is also the comparator's first argument. */
void qsort_r(void *, size_t, size_t, void *, int (*)(void *, const void *, const void *));
void psort(void *, size_t, size_t, int (*)(const void *, const void *));
void psort_r(void *, size_t, size_t, void *, int (*)(void *, const void *, const void *));
#ifdef __BLOCKS__
/* The caret declares a block parameter, syntax the compiler accepts when __BLOCKS__ is defined. */
int atexit_b(void (^)(void));
void *bsearch_b(const void *, const void *, size_t, size_t, int (^)(const void *, const void *));
int heapsort_b(void *, size_t, size_t, int (^)(const void *, const void *));
int mergesort_b(void *, size_t, size_t, int (^)(const void *, const void *));
void psort_b(void *, size_t, size_t, int (^)(const void *, const void *));
void qsort_b(void *, size_t, size_t, int (^)(const void *, const void *));
#endif
long a64l(const char *);
char *l64a(long);
char *gcvt(double, int, char *);
/* With a null second argument the result is allocated and must be freed. */
char *realpath(const char *, char *);
void *valloc(size_t);
int posix_openpt(int);
int grantpt(int);
int unlockpt(int);
char *ptsname(int);
char *devname(dev_t, mode_t);
char *devname_r(dev_t, mode_t, char *, int);
int getloadavg(double[], int);
int putenv(char *);
const char *getprogname(void);
void setprogname(const char *);
__END_DECLS
#endif
