// std::terminate() ends the run with its own text.
#include <exception>
#include <stdio.h>

int main() {
    printf("terminating\n");
    fflush(stdout);
    std::terminate();
}
