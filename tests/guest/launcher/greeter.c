/* Greets and ends with status 0. */
#include "../core/out.h"

int main(void) {
    out_text(1, "hello from the greeter\n");
    return 0;
}
