// A random_device token other than the two device paths stops the run.
#include <stdio.h>

#include <random>
#include <string>

int main() {
    printf("asking\n");
    fflush(stdout);
    std::random_device d(std::string("/dev/hwrng"));
    printf("not reached %u\n", d());
    return 0;
}
