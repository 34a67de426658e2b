/* Calling an import that no host function answers stops with its name and the caller. */
#include "out.h"

typedef struct ALCdevice ALCdevice;
ALCdevice *alcOpenDevice(const char *);

int main(void) {
    out_text(1, "calling\n");
    return alcOpenDevice("x") != 0;
}
