/* Printing a bitmap context's bytes, and the alpha-only contexts whose bytes are the coverage. */
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>

/* The context's bytes, rows from the top of memory, "|" between rows. */
static inline void dump(const char *label, CGContextRef c) {
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t row = CGBitmapContextGetBytesPerRow(c), h = CGBitmapContextGetHeight(c);
    printf("%s", label);
    for (size_t y = 0; y < h; y++) {
        printf(y ? " |" : "");
        for (size_t i = 0; i < row; i++) printf(" %u", p[y * row + i]);
    }
    printf("\n");
}

static inline CGContextRef alpha_ctx(size_t w, size_t h) { return CGBitmapContextCreate(NULL, w, h, 8, 0, NULL, 7); }
