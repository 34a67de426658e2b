/* Prints once, then sleeps for ever. */
#include <unistd.h>
#include "../core/out.h"

int main(void) {
    out_text(1, "looping\n");
    for (;;) sleep(1);
}
