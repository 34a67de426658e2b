// A C++ exception that no handler catches ends the emulation with the terminate text.
#include <stdio.h>

struct Boom {
    int why;
};

int main() {
    printf("throwing\n");
    fflush(stdout);
    throw Boom{3};
}
