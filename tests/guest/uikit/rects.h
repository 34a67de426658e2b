// A rectangle as "x y width height" for one output line; four texts may be in use at once.
#include <stdio.h>

static const char *rect_text(CGRect r) {
    static char b[4][64];
    static int n;
    char *t = b[n++ & 3];
    snprintf(t, 64, "%g %g %g %g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return t;
}
