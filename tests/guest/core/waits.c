/* Says it is running, then waits for its standard input to end: the test that reads the
   process's map of loaded objects meanwhile knows when the start is over. */
#include <stdio.h>
#include <unistd.h>

int main(void) {
    char c;
    printf("running\n");
    fflush(stdout);
    while (read(0, &c, 1) == 1) {
    }
    printf("done\n");
    return 0;
}
