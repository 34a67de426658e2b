/* Guest SDK: the BSD err and warn family. */
#ifndef _VH_ERR_H
#define _VH_ERR_H
#include <stdarg.h>
#include <stdio.h>
#include <sys/cdefs.h>
__BEGIN_DECLS
void err(int, const char *, ...) __dead2 __printflike(2, 3);
void verr(int, const char *, va_list) __dead2 __printflike(2, 0);
void errx(int, const char *, ...) __dead2 __printflike(2, 3);
void verrx(int, const char *, va_list) __dead2 __printflike(2, 0);
void warn(const char *, ...) __printflike(1, 2);
void vwarn(const char *, va_list) __printflike(1, 0);
void warnx(const char *, ...) __printflike(1, 2);
void vwarnx(const char *, va_list) __printflike(1, 0);
void err_set_file(void *);
void err_set_exit(void (*)(int));
__END_DECLS
#endif
