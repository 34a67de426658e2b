/* The UIGraphics context stack from the app's side: nil entries, the one reference a pushed
   context holds, pops on an empty stack. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned count(CGContextRef c) { return (unsigned)[(id)c retainCount]; }

int main(void) {
    printf("empty stack: current %p\n", (void *)UIGraphicsGetCurrentContext());
    UIGraphicsPopContext();
    printf("pop on empty stack: current %p\n", (void *)UIGraphicsGetCurrentContext());

    UIGraphicsPushContext(NULL);
    printf("pushed NULL: current %p\n", (void *)UIGraphicsGetCurrentContext());
    UIGraphicsPopContext();
    printf("popped NULL: current %p\n", (void *)UIGraphicsGetCurrentContext());

    unsigned char *pixels = calloc(4 * 4, 4);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(pixels, 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedLast);
    CGContextRef d = CGBitmapContextCreate(NULL, 2, 2, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    unsigned before = count(c);
    UIGraphicsPushContext(c);
    printf("push: current is it %d, count +%u\n", UIGraphicsGetCurrentContext() == c, count(c) - before);
    UIGraphicsPushContext(d);
    UIGraphicsPushContext(NULL);
    printf("push d, NULL: current %p\n", (void *)UIGraphicsGetCurrentContext());
    UIGraphicsPopContext();
    printf("pop NULL: current is d %d\n", UIGraphicsGetCurrentContext() == d);
    UIGraphicsPopContext();
    printf("pop d: current is c %d\n", UIGraphicsGetCurrentContext() == c);
    UIGraphicsPopContext();
    printf("pop c: count +%u, current %p\n", count(c) - before, (void *)UIGraphicsGetCurrentContext());
    UIGraphicsPopContext();
    printf("extra pop: count +%u\n", count(c) - before);

    /* UIRectFill paints the app's own bitmap in the fill colour, and nothing with NULL on top. */
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    UIGraphicsPushContext(c);
    UIRectFill(CGRectMake(0, 0, 2, 4));
    UIGraphicsPushContext(NULL);
    UIRectFill(CGRectMake(0, 0, 4, 4));
    UIGraphicsPopContext();
    UIGraphicsPopContext();
    printf("fill: pixel 0 %02x%02x%02x%02x, pixel 3 %02x%02x%02x%02x\n", pixels[0], pixels[1], pixels[2],
           pixels[3], pixels[12], pixels[13], pixels[14], pixels[15]);
    CGContextRelease(d);
    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
    free(pixels);
    return 0;
}
