/* Painting into bitmap contexts: coverage, blending in every layout, filling, stroking,
   clipping and clearing, printed as the bitmaps' bytes. */
#include "bitmap.h"
#include <stdio.h>
#include <string.h>

static CGColorSpaceRef rgb, gray;

/* One pixel of the layout, painted over the given bytes. */
static void blend(const char *label, CGColorSpaceRef space, uint32_t info, const unsigned char *start, CGFloat r,
                  CGFloat g, CGFloat b, CGFloat a, CGRect rect) {
    CGContextRef c = CGBitmapContextCreate(NULL, 1, 1, 8, 0, space, info);
    memcpy(CGBitmapContextGetData(c), start, CGBitmapContextGetBytesPerRow(c));
    CGContextSetRGBFillColor(c, r, g, b, a);
    CGContextFillRect(c, rect);
    dump(label, c);
    CGContextRelease(c);
}

static void square_path(CGContextRef c, CGFloat x0, CGFloat y0, CGFloat x1, CGFloat y1, int reverse) {
    CGContextMoveToPoint(c, x0, y0);
    if (reverse) {
        CGContextAddLineToPoint(c, x0, y1);
        CGContextAddLineToPoint(c, x1, y1);
        CGContextAddLineToPoint(c, x1, y0);
    } else {
        CGContextAddLineToPoint(c, x1, y0);
        CGContextAddLineToPoint(c, x1, y1);
        CGContextAddLineToPoint(c, x0, y1);
    }
}

static void coverage(void) {
    CGContextRef c = alpha_ctx(4, 4);
    CGContextFillRect(c, CGRectMake(1, 1, 2, 2));
    dump("unit-square", c);
    CGContextRelease(c);
    c = alpha_ctx(4, 4);
    CGContextFillRect(c, CGRectMake(0.5, 0.5, 2, 2));
    dump("half-pixel-square", c);
    CGContextRelease(c);
    c = alpha_ctx(10, 8);
    CGContextFillRect(c, CGRectMake(2, 2, 13, 3));
    dump("off-right", c);
    CGContextRelease(c);
    c = alpha_ctx(10, 8);
    CGContextFillRect(c, CGRectMake(-3, 2, 7, 3));
    dump("off-left", c);
    CGContextRelease(c);
    c = alpha_ctx(3, 3);
    CGContextFillRect(c, CGRectMake(-5, -5, 4, 4));
    dump("outside", c);
    CGContextRelease(c);
    /* Two passes of 50 % accumulate. */
    c = alpha_ctx(1, 1);
    CGContextSetGrayFillColor(c, 0, 0.5);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    dump("alpha-twice", c);
    CGContextRelease(c);
}

/* Nested squares in both directions and a five-pointed star under both rules, and DrawPath. */
static void rules(void) {
    static const char *names[] = {"same", "opposite"};
    for (int rev = 0; rev < 2; rev++) {
        char label[64];
        CGContextRef c = alpha_ctx(6, 6);
        square_path(c, 0, 0, 6, 6, 0);
        square_path(c, 2, 2, 4, 4, rev);
        CGContextFillPath(c);
        snprintf(label, sizeof label, "nonzero-%s", names[rev]);
        dump(label, c);
        CGContextRelease(c);
        c = alpha_ctx(6, 6);
        square_path(c, 0, 0, 6, 6, 0);
        square_path(c, 2, 2, 4, 4, rev);
        CGContextEOFillPath(c);
        snprintf(label, sizeof label, "evenodd-%s", names[rev]);
        dump(label, c);
        CGContextRelease(c);
    }
    /* The star's points in drawing order 0, 2, 4, 1, 3: its centre winds twice. */
    static const CGPoint star[5] = {{8, 15}, {12.7, 1.5}, {0.4, 10.5}, {15.6, 10.5}, {3.3, 1.5}};
    for (int mode = 0; mode < 5; mode++) {
        CGContextRef c = alpha_ctx(16, 16);
        CGContextAddLines(c, star, 5);
        CGContextClosePath(c);
        CGContextSetGrayStrokeColor(c, 0, 0.5);
        CGContextDrawPath(c, mode);
        const unsigned char *p = CGBitmapContextGetData(c);
        /* Centre (8, 8), the tip (8, 13) and a point outside (1, 1); memory row 15 - y. */
        printf("star-mode-%d %u %u %u\n", mode, p[(15 - 8) * 16 + 8], p[(15 - 13) * 16 + 8], p[(15 - 1) * 16 + 1]);
        CGContextRelease(c);
    }
    /* A path-consuming call takes the path: the stroke after the fill draws nothing. */
    CGContextRef c = alpha_ctx(4, 4);
    CGContextAddRect(c, CGRectMake(1, 1, 1, 1));
    CGContextFillPath(c);
    CGContextStrokePath(c);
    dump("fill-then-stroke", c);
    CGContextRelease(c);
}

static void layouts(void) {
    static const unsigned char white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0};
    CGRect px = CGRectMake(0, 0, 1, 1), half = CGRectMake(0, 0, 0.5, 1);
    blend("premul-half-black", rgb, 1, white, 0, 0, 0, 0.5, px);
    for (uint32_t info = 0; info < 8; info++)
        for (uint32_t order = 0; order <= 0x2000; order += 0x2000) {
            char label[64];
            snprintf(label, sizeof label, "opaque-info-%u-%s", info, order ? "little" : "big");
            if (info == 0) {
                blend(label, gray, info | order, clear, 0.2, 0.4, 0.6, 1, px);
                continue;
            }
            blend(label, rgb, info | order, clear, 0.2, 0.4, 0.6, 1, px);
            snprintf(label, sizeof label, "half-info-%u-%s", info, order ? "little" : "big");
            blend(label, rgb, info | order, white, 1, 0, 0, 1, half);
        }
    blend("straight-red-over-clear", rgb, 3, clear, 1, 0, 0, 1, half);
    blend("gray-red", gray, 0, clear, 1, 0, 0, 1, px);
    blend("gray-alpha-red", gray, 1, clear, 1, 0, 0, 1, half);
    /* Device row 0 is the last row in memory. */
    CGContextRef c = alpha_ctx(2, 2);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    dump("row-0-last", c);
    CGContextSetAlpha(c, 0.5);
    CGContextFillRect(c, CGRectMake(1, 1, 1, 1));
    dump("state-alpha", c);
    CGContextRelease(c);
}

static void strokes(void) {
    CGContextRef c = alpha_ctx(6, 6);
    CGContextSetLineWidth(c, 0.1);
    CGContextMoveToPoint(c, 0, 3);
    CGContextAddLineToPoint(c, 6, 3);
    CGContextStrokePath(c);
    dump("thin-line", c);
    CGContextRelease(c);
    /* An open corner: the miter is square, the bevel cuts the corner, the round join a 12-gon. */
    for (int join = 0; join < 3; join++) {
        char label[32];
        c = alpha_ctx(8, 8);
        CGContextSetLineWidth(c, 4);
        CGContextSetLineJoin(c, join);
        CGContextMoveToPoint(c, 0, 4);
        CGContextAddLineToPoint(c, 4, 4);
        CGContextAddLineToPoint(c, 4, 0);
        CGContextStrokePath(c);
        snprintf(label, sizeof label, "corner-join-%d", join);
        dump(label, c);
        CGContextRelease(c);
    }
    /* Segments meeting at 10 degrees: the miter falls back to a bevel, so the tip stays empty. */
    c = alpha_ctx(40, 8);
    CGContextSetLineWidth(c, 2);
    CGContextMoveToPoint(c, 0, 2);
    CGContextAddLineToPoint(c, 30, 2);
    CGContextAddLineToPoint(c, 0, 2 + 30 * 0.17632698);
    CGContextStrokePath(c);
    const unsigned char *p = CGBitmapContextGetData(c);
    printf("sharp-miter %u %u\n", p[(7 - 2) * 40 + 29], p[(7 - 2) * 40 + 33]);
    CGContextRelease(c);
    /* Two points, flat ends at the end points whatever the cap. */
    c = alpha_ctx(8, 3);
    CGContextSetLineCap(c, 2);
    CGContextSetLineWidth(c, 2);
    CGContextMoveToPoint(c, 2, 1.5);
    CGContextAddLineToPoint(c, 6, 1.5);
    CGContextStrokePath(c);
    dump("flat-ends", c);
    CGContextRelease(c);
    /* StrokeRect joins all four corners; the open 4-point path only its two inner corners. */
    c = alpha_ctx(8, 8);
    CGContextSetLineWidth(c, 2);
    CGContextStrokeRect(c, CGRectMake(2, 2, 4, 4));
    dump("stroke-rect", c);
    CGContextRelease(c);
    c = alpha_ctx(8, 8);
    CGContextSetLineWidth(c, 2);
    CGContextMoveToPoint(c, 2, 2);
    CGContextAddLineToPoint(c, 6, 2);
    CGContextAddLineToPoint(c, 6, 6);
    CGContextAddLineToPoint(c, 2, 6);
    CGContextStrokePath(c);
    dump("open-rect", c);
    CGContextRelease(c);
    c = alpha_ctx(6, 4);
    CGPoint segs[3] = {{0, 1}, {6, 1}, {0, 3}};
    CGContextSetLineWidth(c, 2);
    CGContextStrokeLineSegments(c, segs, 3);
    dump("segments-odd", c);
    CGContextStrokeRectWithWidth(c, CGRectMake(0, 0, 0, 0), 9);
    CGContextRelease(c);
}

static void clips(void) {
    CGContextRef c = alpha_ctx(4, 4);
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    CGContextClip(c);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    dump("empty-clip", c);
    CGRect box = CGContextGetClipBoundingBox(c);
    printf("empty-clip-box %a %a %a %a\n", box.origin.x, box.origin.y, box.size.width, box.size.height);
    CGContextRestoreGState(c);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    dump("restored-clip", c);
    CGContextRelease(c);

    c = alpha_ctx(4, 4);
    CGContextClipToRect(c, CGRectMake(0.5, 0, 3, 4));
    CGContextClipToRect(c, CGRectMake(0, 0.5, 4, 2));
    CGContextFillRect(c, CGRectMake(0, 0, 4, 4));
    dump("clip-overlap", c);
    box = CGContextGetClipBoundingBox(c);
    printf("clip-overlap-box %a %a %a %a\n", box.origin.x, box.origin.y, box.size.width, box.size.height);
    CGContextRelease(c);

    c = alpha_ctx(10, 6);
    CGContextTranslateCTM(c, 0, 6);
    CGContextScaleCTM(c, 2, -2);
    box = CGContextGetClipBoundingBox(c);
    printf("flipped-box %a %a %a %a\n", box.origin.x, box.origin.y, box.size.width, box.size.height);
    CGContextClipToRect(c, CGRectMake(1, 0, 2, 1));
    box = CGContextGetClipBoundingBox(c);
    printf("flipped-clip-box %a %a %a %a\n", box.origin.x, box.origin.y, box.size.width, box.size.height);
    CGContextRelease(c);

    /* Clearing by pixel centres; a clip byte below 128 keeps the pixel. */
    c = alpha_ctx(4, 2);
    memset(CGBitmapContextGetData(c), 200, 8);
    CGContextClearRect(c, CGRectMake(0.5, 0, 2, 1));
    dump("clear-half-pixels", c);
    CGContextClipToRect(c, CGRectMake(0, 1, 3.4, 1));
    CGContextClearRect(c, CGRectMake(0, 0, 4, 2));
    dump("clear-in-clip", c);
    CGContextRelease(c);
}

int main(void) {
    rgb = CGColorSpaceCreateDeviceRGB();
    gray = CGColorSpaceCreateDeviceGray();
    coverage();
    rules();
    layouts();
    strokes();
    clips();
    return 0;
}
