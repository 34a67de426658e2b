/* CGGradientCreateWithColors: stops from an array of CGColors in order, evenly spaced without
   locations; an element that is not a colour gives a transparent stop. */
#include "bitmap.h"
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGFloat red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    CGColorRef r = CGColorCreate(rgb, red), b = CGColorCreate(rgb, blue);
    NSArray *colors = [NSArray arrayWithObjects:(id)r, (id)b, @"not a colour", nil];
    CGGradientRef g = CGGradientCreateWithColors(rgb, (CFArrayRef)colors, NULL);
    CGContextRef c = CGBitmapContextCreate(NULL, 4, 1, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(4, 0), 0);
    dump("colors-even", c);
    CGContextRelease(c);
    CGGradientRelease(g);
    CGFloat locs[3] = {1, 0, 0.5};
    g = CGGradientCreateWithColors(rgb, (CFArrayRef)colors, locs);
    c = CGBitmapContextCreate(NULL, 4, 1, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    CGContextDrawLinearGradient(c, g, CGPointMake(0, 0), CGPointMake(4, 0), 0);
    dump("colors-located", c);
    CGContextRelease(c);
    CGGradientRelease(g);
    return 0;
}
