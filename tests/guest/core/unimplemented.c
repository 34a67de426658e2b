/* Calling an import that no host function answers stops with its name and the caller. */
#include "out.h"

/* Exported by the test SDK's system library and answered by nothing, now or later. */
int vh_test_never_implemented(const char *);

int main(void) {
    out_text(1, "calling\n");
    return vh_test_never_implemented("x") != 0;
}
