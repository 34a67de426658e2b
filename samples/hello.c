/* The bundled sample app: prints a greeting and ends with status 0. */
#include <stdio.h>

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    printf("Hello from vornhaven!\n");
    return 0;
}
