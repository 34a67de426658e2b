/* Guest SDK: stdio. FILE is opaque; the streams are the library's own variables. */
#ifndef _VH_STDIO_H
#define _VH_STDIO_H
#include <sys/types.h>
#include <stdarg.h>
/* Declares buffered stream input and output, formatted printing and scanning, and temporary files.
   FILE stays incomplete, so streams are handled by pointer: fopen, fdopen or popen yields one, the
   read and write calls share its buffer and position, and fclose or pclose flushes and releases
   it. The format attributes let the compiler check arguments against format strings. */
__BEGIN_DECLS
typedef struct __sFILE FILE;
typedef long long fpos_t;
/* The standard names are macros over these pointer variables, so stdin expands to a run-time value
   and cannot initialise a static object in C. */
extern FILE *__stdinp;
extern FILE *__stdoutp;
extern FILE *__stderrp;
#define stdin __stdinp
#define stdout __stdoutp
#define stderr __stderrp
#define EOF (-1)
#define BUFSIZ 1024
#define FILENAME_MAX 1024
#define SEEK_SET 0
#define SEEK_CUR 1
#define SEEK_END 2
#define _IOFBF 0
#define _IOLBF 1
#define _IONBF 2
int printf(const char *, ...) __printflike(1, 2);
int fprintf(FILE *, const char *, ...) __printflike(2, 3);
int sprintf(char *, const char *, ...) __printflike(2, 3);
/* Returns the length the full text needed, not what was stored: size 4 with "hello" stores "hel"
   and returns 5. A result at or above the size means truncation. */
int snprintf(char *, size_t, const char *, ...) __printflike(3, 4);
/* Allocates the result, which the caller releases with free; a negative return means there is no
   string to use. */
int asprintf(char **, const char *, ...) __printflike(2, 3);
/* The zero in the attribute checks the format string alone, since the arguments are hidden inside
   the va_list. */
int vprintf(const char *, va_list) __printflike(1, 0);
int vfprintf(FILE *, const char *, va_list) __printflike(2, 0);
int vsprintf(char *, const char *, va_list) __printflike(2, 0);
int vsnprintf(char *, size_t, const char *, va_list) __printflike(3, 0);
int vasprintf(char **, const char *, va_list) __printflike(2, 0);
int scanf(const char *, ...) __scanflike(1, 2);
int fscanf(FILE *, const char *, ...) __scanflike(2, 3);
int sscanf(const char *, const char *, ...) __scanflike(2, 3);
int vsscanf(const char *, const char *, va_list) __scanflike(2, 0);
int puts(const char *);
int fputs(const char *, FILE *);
int putchar(int);
int fputc(int, FILE *);
int putc(int, FILE *);
int getchar(void);
/* Returns the byte as an unsigned char widened to int. Keep it in an int, or byte 0xff becomes
   indistinguishable from EOF. */
int fgetc(FILE *);
int getc(FILE *);
char *fgets(char *, int, FILE *);
/* Grows the buffer with realloc and updates both pointer and capacity, so start with null and 0
   and free it even after a -1 result. */
ssize_t getline(char **, size_t *, FILE *);
ssize_t getdelim(char **, size_t *, int, FILE *);
int ungetc(int, FILE *);
FILE *fopen(const char *, const char *);
FILE *fdopen(int, const char *);
FILE *freopen(const char *, const char *, FILE *);
int fclose(FILE *);
/* Counts whole items, not bytes. A short count covers both end of file and error, which feof and
   ferror tell apart. */
size_t fread(void *, size_t, size_t, FILE *);
size_t fwrite(const void *, size_t, size_t, FILE *);
int fseek(FILE *, long, int);
long ftell(FILE *);
void rewind(FILE *);
int fflush(FILE *);
void flockfile(FILE *);
int ftrylockfile(FILE *);
void funlockfile(FILE *);
int feof(FILE *);
int ferror(FILE *);
void clearerr(FILE *);
int fileno(FILE *);
int setvbuf(FILE *, char *, int, size_t);
void setbuf(FILE *, char *);
void perror(const char *);
int remove(const char *);
int rename(const char *, const char *);
FILE *tmpfile(void);
char *tmpnam(char *);
char *tempnam(const char *, const char *);
#define L_tmpnam 1024
extern const char *const sys_errlist[];
extern const int sys_nerr;
int getc_unlocked(FILE *);
int getchar_unlocked(void);
int putc_unlocked(int, FILE *);
int putchar_unlocked(int);
char *gets(char *);
int getw(FILE *);
int putw(int, FILE *);
/* The line is not terminated, so use the returned length. It points into the stream's buffer and
   is lost at the next operation. */
char *fgetln(FILE *, size_t *);
int fpurge(FILE *);
void setbuffer(FILE *, char *, int);
int setlinebuf(FILE *);
int dprintf(int, const char *, ...) __printflike(2, 3);
int vdprintf(int, const char *, va_list) __printflike(2, 0);
FILE *popen(const char *, const char *);
int pclose(FILE *);
FILE *funopen(const void *, int (*)(void *, char *, int), int (*)(void *, const char *, int),
               fpos_t (*)(void *, fpos_t, int), int (*)(void *));
__END_DECLS
#endif
