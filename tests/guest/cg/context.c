/* Colour spaces, CGColors, bitmap context creation and the graphics state the app can read back. */
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <stdlib.h>

static void xform(const char *label, CGAffineTransform t) {
    printf("%s %a %a %a %a %a %a\n", label, t.a, t.b, t.c, t.d, t.tx, t.ty);
}

/* Whether every byte of the context's bitmap is zero. */
static int zeroed(CGContextRef c) {
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t n = CGBitmapContextGetBytesPerRow(c) * CGBitmapContextGetHeight(c);
    for (size_t i = 0; i < n; i++)
        if (p[i]) return 0;
    return 1;
}

static size_t row_bytes(CGColorSpaceRef space, uint32_t info) {
    CGContextRef c = CGBitmapContextCreate(NULL, 10, 2, 8, 0, space, info);
    size_t n = c ? CGBitmapContextGetBytesPerRow(c) : 0;
    CGContextRelease(c);
    return n;
}

int main(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB(), gray = CGColorSpaceCreateDeviceGray();
    printf("space-components %zu %zu %zu\n", CGColorSpaceGetNumberOfComponents(rgb),
           CGColorSpaceGetNumberOfComponents(gray), CGColorSpaceGetNumberOfComponents(NULL));
    printf("space-model %d %d %d\n", CGColorSpaceGetModel(rgb), CGColorSpaceGetModel(gray), CGColorSpaceGetModel(NULL));
    printf("space-retain %d %d\n", CGColorSpaceRetain(rgb) == rgb, CGColorSpaceRetain(NULL) == NULL);
    CGColorSpaceRelease(rgb);
    CGColorSpaceRelease(NULL);

    const CGFloat gray_parts[] = {0.5f, 0.25f}, rgba_parts[] = {1, 0.5f, 0, 1};
    CGColorRef gray_color = CGColorCreate(gray, gray_parts), null_space_color = CGColorCreate(NULL, rgba_parts);
    printf("color %d %d %zu %zu\n", gray_color != NULL, null_space_color != NULL,
           CGColorGetNumberOfComponents(gray_color), CGColorGetNumberOfComponents(null_space_color));
    CGColorSpaceRef s1 = CGColorGetColorSpace(gray_color), s2 = CGColorGetColorSpace(gray_color);
    printf("color-space %d %zu %d\n", s1 != s2, CGColorSpaceGetNumberOfComponents(s1), CGColorSpaceGetModel(s2));
    printf("color-retain %d %d\n", CGColorRetain(gray_color) == gray_color, CGColorRetain(NULL) == NULL);
    CGColorRelease(gray_color);
    CGColorRelease(NULL);

    CGContextRef c = CGBitmapContextCreate(NULL, 10, 10, 8, 0, rgb, kCGImageAlphaPremultipliedFirst);
    printf("create %zu %zu %zu %d %d\n", CGBitmapContextGetWidth(c), CGBitmapContextGetHeight(c),
           CGBitmapContextGetBytesPerRow(c), CGBitmapContextGetData(c) != NULL, zeroed(c));
    printf("create-null %d %d\n", CGBitmapContextCreate(NULL, 10, 10, 8, 0, rgb, kCGImageAlphaNone) == NULL,
           CGBitmapContextCreate(NULL, 10, 10, 8, 39, rgb, kCGImageAlphaPremultipliedLast) == NULL);
    CGContextRef wide = CGBitmapContextCreate(NULL, 10, 3, 8, 64, rgb, kCGImageAlphaPremultipliedLast);
    printf("stride %zu %d\n", CGBitmapContextGetBytesPerRow(wide), zeroed(wide));
    printf("pixel-size %zu %zu %zu %zu %zu\n", row_bytes(NULL, kCGImageAlphaPremultipliedLast), row_bytes(NULL, 0),
           row_bytes(gray, kCGImageAlphaNone), row_bytes(gray, kCGImageAlphaOnly),
           row_bytes(rgb, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little));
    CGContextRef empty = CGBitmapContextCreate(NULL, 0, 0, 8, 0, NULL, kCGImageAlphaOnly);
    printf("empty %d %d %zu\n", empty != NULL, CGBitmapContextGetData(empty) != NULL, CGBitmapContextGetBytesPerRow(empty));
    void *own = malloc(16 * 4);
    CGContextRef over = CGBitmapContextCreate(own, 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedLast);
    printf("app-memory %d\n", CGBitmapContextGetData(over) == own);
    printf("pixel-limit %d %d %d\n", CGBitmapContextCreate(NULL, 4097, 4096, 8, 0, NULL, kCGImageAlphaOnly) == NULL,
           CGBitmapContextCreate(own, 1 << 16, 1 << 16, 8, 0, rgb, kCGImageAlphaPremultipliedLast) == NULL,
           CGBitmapContextCreate(own, 16, 1 << 20, 8, 1 << 12, NULL, kCGImageAlphaOnly) == NULL);
    printf("not-context %zu %zu %zu %d\n", CGBitmapContextGetWidth((CGContextRef)rgb),
           CGBitmapContextGetHeight(NULL), CGBitmapContextGetBytesPerRow((CGContextRef)gray),
           CGBitmapContextGetData((CGContextRef)gray) == NULL);
    printf("retain %d %d\n", CGContextRetain(c) == c, CGContextRetain(NULL) == NULL);
    CGContextRelease(c);

    xform("ctm-default", CGContextGetCTM(c));
    CGContextRestoreGState(c);
    xform("restore-fresh", CGContextGetCTM(c));
    CGContextTranslateCTM(c, 10, 20);
    CGContextScaleCTM(c, 2, 3);
    xform("translate-scale", CGContextGetCTM(c));
    CGContextSaveGState(c);
    CGContextRotateCTM(c, 1.5707964f);
    CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, 1, 5, 5));
    xform("rotate-concat", CGContextGetCTM(c));
    CGContextSetTextPosition(c, 5, 7);
    xform("text-position", CGContextGetTextMatrix(c));
    CGContextRestoreGState(c);
    CGContextRestoreGState(c);
    xform("restored", CGContextGetCTM(c));
    xform("restored-text", CGContextGetTextMatrix(c));
    CGContextSetTextMatrix(c, CGAffineTransformMake(2, 0, 0, 2, 3, 4));
    CGPoint tp = CGContextGetTextPosition(c);
    printf("text-matrix %a %a\n", tp.x, tp.y);
    CGContextScaleCTM(c, 1.0f / 0.0f, 1);
    xform("scale-inf", CGContextGetCTM(c));

    /* Setters the app cannot read back still take their valid values without an error. */
    CGContextSetLineCap(c, 2);
    CGContextSetLineJoin(c, 2);
    CGContextSetTextDrawingMode(c, 3);
    CGContextSetInterpolationQuality(c, 4);
    CGContextSetShouldAntialias(c, true);
    CGContextSetAllowsAntialiasing(c, true);
    CGContextSetShouldSmoothFonts(c, false);
    CGContextFlush(c);
    CGContextSetFillColorWithColor((CGContextRef)rgb, NULL);
    CGContextSetStrokeColorWithColor(NULL, NULL);
    printf("setters ok\n");
    CGContextRelease(c);
    CGContextRelease(wide);
    CGContextRelease(over);
    free(own);
    return 0;
}
