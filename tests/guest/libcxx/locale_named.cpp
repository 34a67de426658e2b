// A locale name other than C and POSIX stops the run.
#include <stdio.h>

#include <locale>

int main() {
    printf("asking\n");
    fflush(stdout);
    std::locale l("en_US");
    printf("not reached %p\n", l.__locale_);
    return 0;
}
