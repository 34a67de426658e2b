/* Linker check program for the old-style output: a data pointer to an imported variable. */
#include <stdio.h>

FILE **stdout_ref = &__stdoutp;

int main(void) {
    fprintf(*stdout_ref, "old style %d\n", 3);
    return 0;
}
