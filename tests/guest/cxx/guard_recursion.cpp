// A function-local static whose initialiser reaches itself again ends the run.
#include <stdio.h>

static int again();
static int make() { return again() + 1; }
static int again() {
    static int value = make();
    return value;
}

int main() {
    printf("start\n");
    fflush(stdout);
    printf("%d\n", again());
    return 0;
}
