/* One store per build (-DFATAL_<name>) into what the guest may only read and run, by the app's
   own instruction or by a library function writing for it: each stops the app with the
   protection fault's report after "before", while the variables around stay writable. */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int counter;
/* Sizes the compiler cannot see, so that the calls stay calls; 128 bytes go past the guest
   copy's short path to the host's. */
__attribute__((unused)) static size_t size_of(size_t n) {
    volatile size_t v = n;
    return v;
}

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
#elif defined(FATAL_memcpy_trampoline)
    static char bytes[128];
    bytes[size_of(1)] = 1;
    memcpy((void *)0x0F000000, bytes, size_of(128));
#elif defined(FATAL_memmove_short)
    static char bytes[8];
    memmove((void *)0x0F000000, bytes, size_of(8));
#elif defined(FATAL_memset_constant_table)
    memset((void *)&_DefaultRuneLocale.__runetype['a'], 0, size_of(128));
#elif defined(FATAL_strcat_text)
    /* the first byte written is the NUL's place, 8 bytes on */
    char *volatile dst = (char *)"eight ch";
    const char *volatile src = "x";
    strcat(dst, src);
#elif defined(FATAL_strlcpy_text)
    strlcpy((char *)"a literal in the text", "written", size_of(8));
#elif defined(FATAL_snprintf_text)
    snprintf((char *)"a literal in the text", size_of(8), "%d", 42);
#elif defined(FATAL_strtok_text)
    /* the classic mistake: tokenising a literal ends the first token with a store into it */
    strtok((char *)"first,second", ",");
#elif defined(FATAL_fread_text)
    static const char text_bytes[] = "read-only bytes of the executable";
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/bytes", getenv("HOME"));
    FILE *f = fopen(path, "w+");
    fputs("abcdefgh", f);
    rewind(f);
    fread((void *)text_bytes, 1, size_of(8), f);
#endif
    printf("not reached %d\n", counter);
    return 0;
}
