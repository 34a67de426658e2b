/* Shadows, gradients and the blend mode, printed as bitmap bytes. */
#include "bitmap.h"
#include <stdio.h>

static void shadows(CGColorSpaceRef rgb) {
    /* Blur 0: an unblurred copy at the rounded offset, one third of the state's alpha, under the shape. */
    CGContextRef c = alpha_ctx(5, 5);
    CGContextSetShadow(c, CGSizeMake(0.5, -0.5), 0);
    CGContextFillRect(c, CGRectMake(1, 2, 2, 2));
    dump("shadow-blur-0", c);
    CGContextRelease(c);
    c = alpha_ctx(5, 5);
    CGContextSetAlpha(c, 0.5);
    CGContextSetShadow(c, CGSizeMake(2, 0), 0);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 1));
    dump("shadow-state-alpha", c);
    CGContextRelease(c);
    /* Blur 1: E = 1, a pad of 2 and three box passes of width 3. */
    c = alpha_ctx(7, 7);
    CGContextSetShadow(c, CGSizeMake(0, 0), 1);
    CGContextSetGrayFillColor(c, 0, 0);
    CGContextFillRect(c, CGRectMake(3, 3, 1, 1));
    dump("shadow-blur-1", c);
    CGContextRelease(c);
    /* A long blur leaves cells below 0.002 unpainted far from the shape. */
    c = alpha_ctx(40, 1);
    CGContextSetShadow(c, CGSizeMake(0, 0), 16);
    CGContextSetGrayFillColor(c, 0, 0);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    const unsigned char *p = CGBitmapContextGetData(c);
    int last = -1;
    for (int x = 0; x < 40; x++)
        if (p[x]) last = x;
    printf("shadow-threshold last %d first %u\n", last, p[0]);
    CGContextRelease(c);
    /* NULL turns it off; a colour of alpha 0 keeps it on but paints nothing. */
    c = alpha_ctx(4, 1);
    CGContextSetShadow(c, CGSizeMake(2, 0), 0);
    CGContextSetShadowWithColor(c, CGSizeMake(2, 0), 0, NULL);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    CGFloat none[4] = {1, 0, 0, 0};
    CGColorRef clear = CGColorCreate(rgb, none);
    CGContextSetShadowWithColor(c, CGSizeMake(1, 0), 0, clear);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    dump("shadow-off", c);
    CGFloat red[4] = {1, 0, 0, 1};
    CGColorRef r = CGColorCreate(rgb, red);
    CGContextRef q = CGBitmapContextCreate(NULL, 3, 1, 8, 0, rgb, 1);
    CGContextSetShadowWithColor(q, CGSizeMake(1, 0), 0, r);
    CGContextSetGrayFillColor(q, 0, 0.5);
    CGContextFillRect(q, CGRectMake(0, 0, 1, 1));
    dump("shadow-red", q);
    CGContextRelease(q);
    CGContextRelease(c);
    CGColorRelease(clear);
    CGColorRelease(r);
}

static void gradients(CGColorSpaceRef rgb, CGColorSpaceRef gray) {
    CGFloat comps[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    CGFloat locs[2] = {0, 1};
    CGGradientRef g = CGGradientCreateWithColorComponents(rgb, comps, locs, 2);
    CGContextRef c = CGBitmapContextCreate(NULL, 10, 1, 8, 0, rgb, 1);
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(10, 0), 0);
    const unsigned char *p = CGBitmapContextGetData(c);
    printf("axial x=4.5 %u %u %u %u\n", p[16], p[17], p[18], p[19]);
    CGContextRelease(c);
    /* Options 0 leave the outside untouched, options 3 extend the end colours. */
    for (unsigned opt = 0; opt < 4; opt += 3) {
        char label[32];
        c = CGBitmapContextCreate(NULL, 6, 1, 8, 0, rgb, 1);
        CGContextDrawLinearGradient(c, g, CGPointMake(2, 0), CGPointMake(4, 0), opt);
        snprintf(label, sizeof label, "axial-options-%u", opt);
        dump(label, c);
        CGContextRelease(c);
    }
    c = CGBitmapContextCreate(NULL, 2, 1, 8, 0, rgb, 1);
    CGContextDrawLinearGradient(c, g, CGPointMake(1, 0), CGPointMake(1, 0), 3);
    dump("axial-zero-length", c);
    CGContextRelease(c);
    CGGradientRelease(g);

    /* Stops out of order are sorted; two at one location make a hard edge. */
    CGFloat hard[12] = {0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1};
    CGFloat hard_locs[3] = {0.5, 0, 0.5};
    g = CGGradientCreateWithColorComponents(rgb, hard, hard_locs, 3);
    c = CGBitmapContextCreate(NULL, 4, 1, 8, 0, rgb, 1);
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(4, 0), 0);
    dump("hard-stops", c);
    CGContextRelease(c);
    CGGradientRelease(g);

    /* Radial from radius 0 to a concentric radius 10: s = distance / 10; gray reads 2 floats a stop. */
    CGFloat gcomps[4] = {0, 1, 1, 1};
    g = CGGradientCreateWithColorComponents(gray, gcomps, NULL, 2);
    c = CGBitmapContextCreate(NULL, 12, 1, 8, 0, gray, 0);
    CGContextDrawRadialGradient(c, g, CGPointMake(0, 0.5), 0, CGPointMake(0, 0.5), 10, 0);
    dump("radial", c);
    CGContextRelease(c);
    /* A clip byte scales the gradient. */
    c = CGBitmapContextCreate(NULL, 2, 1, 8, 0, gray, 0);
    CGContextClipToRect(c, CGRectMake(0, 0, 1.5, 1));
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(0.0001, 0), 3);
    dump("clipped-gradient", c);
    CGContextRelease(c);
    CGGradientRelease(g);

    c = alpha_ctx(1, 1);
    CGContextSetBlendMode(c, kCGBlendModeNormal);
    CGContextSetBlendMode(c, kCGBlendModeNormal);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 1));
    dump("blend-normal", c);
    CGContextRelease(c);
}

int main(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB(), gray = CGColorSpaceCreateDeviceGray();
    shadows(rgb);
    gradients(rgb, gray);
    return 0;
}
