/* Calls an import of the test SDK that no host function answers. */
#include "../core/out.h"

int vh_test_never_implemented(const char *);

int main(void) {
    out_text(1, "calling\n");
    return vh_test_never_implemented("x") != 0;
}
