/* A store through a null pointer: the crash report and status 101. */
#include "out.h"

int main(int argc, char **argv) {
    (void)argv;
    volatile int *p = (volatile int *)(long)(argc - 1);
    out_text(1, "before\n");
    *p = 1;
    out_text(1, "after\n");
    return 0;
}
