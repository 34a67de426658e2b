/* A crash inside guest code that a host function called back: the report names the faulting
   callback and the host function with its caller, and the run ends with status 101. */
#include <stdio.h>
#include <stdlib.h>

static const int *bad;

static int compare_crashing(const void *a, const void *b) { return *bad + *(const int *)a - *(const int *)b; }

int main(int argc, char **argv) {
    (void)argv;
    bad = (const int *)(0x40000010 + argc - 1);
    int pair[2] = {2, 1};
    printf("before\n");
    fflush(stdout);
    qsort(pair, 2, sizeof pair[0], compare_crashing);
    printf("not reached %d\n", pair[0]);
    return 0;
}
