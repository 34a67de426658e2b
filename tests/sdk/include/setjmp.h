/* Guest SDK: setjmp. ARM keeps r4-r14, the VFP callee-saved registers and the signal mask. */
#ifndef _VH_SETJMP_H
#define _VH_SETJMP_H
#include <sys/cdefs.h>
__BEGIN_DECLS
#define _JBLEN (10 + 16 + 2)
typedef int jmp_buf[_JBLEN];
typedef int sigjmp_buf[_JBLEN + 1];
int setjmp(jmp_buf) __attribute__((__returns_twice__));
void longjmp(jmp_buf, int) __dead2;
int _setjmp(jmp_buf) __attribute__((__returns_twice__));
void _longjmp(jmp_buf, int) __dead2;
int sigsetjmp(sigjmp_buf, int) __attribute__((__returns_twice__));
void siglongjmp(sigjmp_buf, int) __dead2;
__END_DECLS
#endif
