/* Prints once, marks that in the sandbox file Documents/looping (for a test to wait on), then
   sleeps for ever. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include "../core/out.h"

int main(void) {
    out_text(1, "looping\n");
    char path[256];
    snprintf(path, sizeof path, "%s/Documents/looping", getenv("HOME"));
    close(open(path, O_WRONLY | O_CREAT, 0644));
    for (;;) sleep(1);
}
