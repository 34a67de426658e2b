/* One store per build (-DFATAL_<name>) into what the guest may only read and run: each stops the
   app with the protection fault's report after "before", while the variables around stay
   writable. */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>

static int counter;

int main(void) {
    errno = 0;
    counter++;
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_trampoline)
    *(volatile unsigned *)0x0F000000 = 0xE7F000F0;
#elif defined(FATAL_text)
    volatile char *literal = (volatile char *)"a literal in the executable's text";
    literal[0] = 'A';
#elif defined(FATAL_constant_table)
    _DefaultRuneLocale.__runetype['a'] = 0;
#endif
    printf("not reached %d\n", counter);
    return 0;
}
