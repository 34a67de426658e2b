/* A bad pointer handed to a host function that the CPU answers without stopping (strlen): the
   crash report names the host function and its caller, and the run ends with status 101. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    (void)argv;
    const char *bad = (const char *)(0x40000010 + argc - 1);
    printf("short %d\n", (int)strlen("abc"));
    fflush(stdout);
    printf("not reached %d\n", (int)strlen(bad));
    return 0;
}
