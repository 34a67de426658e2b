/* A store to address 0x10, where nothing is mapped. */
#include "../core/out.h"

int main(int argc, char **argv) {
    (void)argv;
    volatile int *p = (volatile int *)(long)(0x10 + argc - 1);
    out_text(1, "storing\n");
    *p = 1;
    return 0;
}
