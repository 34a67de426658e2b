/* NSString's UIKit sizing and drawing with the pinned regular face (nil fonts are 12 points):
   sizes of the edge cases, drawing without a context, and golden hashes of one line drawn
   into UIKit-style flipped contexts at scale 1 and 2. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static NSString *str(const char *s) { return [NSString stringWithUTF8String:s]; }

static void print_size(const char *label, CGSize s) { printf("%s: %g x %g\n", label, s.width, s.height); }

/* A bitmap context with the flip and scale of a UIKit image context of w × h points. */
static CGContextRef flipped_context(CGColorSpaceRef rgb, int w, int h, CGFloat scale) {
    CGContextRef c = CGBitmapContextCreate(NULL, w * scale, h * scale, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    CGContextTranslateCTM(c, 0, h * scale);
    CGContextScaleCTM(c, scale, -scale);
    return c;
}

/* FNV-1a of the pixels, the painted count, and the rows (from the top) and columns holding ink. */
static void print_pixels(const char *label, CGContextRef c) {
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t w = CGBitmapContextGetWidth(c), h = CGBitmapContextGetHeight(c);
    unsigned long long hash = 1469598103934665603ULL;
    unsigned painted = 0;
    int top = -1, bottom = -1, left = -1, right = -1;
    for (size_t y = 0; y < h; y++)
        for (size_t x = 0; x < w; x++) {
            const unsigned char *q = p + 4 * (y * w + x);
            for (int k = 0; k < 4; k++) hash = (hash ^ q[k]) * 1099511628211ULL;
            if (q[3]) {
                painted++;
                if (top < 0) top = (int)y;
                bottom = (int)y;
                if (left < 0 || (int)x < left) left = (int)x;
                if ((int)x > right) right = (int)x;
            }
        }
    printf("%s: %u pixels painted, ink rows %d..%d, columns %d..%d, hash %016llx\n", label, painted, top, bottom,
           left, right, hash);
}

/* Whether the top half of the ink holds more pixels than the bottom half: a "T" is upright. */
static void print_upright(const char *label, CGContextRef c) {
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t w = CGBitmapContextGetWidth(c), h = CGBitmapContextGetHeight(c);
    int top = -1, bottom = -1;
    for (size_t y = 0; y < h; y++)
        for (size_t x = 0; x < w; x++)
            if (p[4 * (y * w + x) + 3]) {
                if (top < 0) top = (int)y;
                bottom = (int)y;
            }
    unsigned upper = 0, lower = 0;
    for (size_t y = 0; y < h; y++)
        for (size_t x = 0; x < w; x++)
            if (p[4 * (y * w + x) + 3] > 128) {
                if (y * 2 < (size_t)(top + bottom)) upper++;
                else lower++;
            }
    printf("%s: bar above stem %d\n", label, upper > lower);
}

int main(void) {
    id nilfont = nil;
    print_size("sizeWithFont: Hello", [str("Hello") sizeWithFont:nilfont]);
    print_size("sizeWithFont: empty", [str("") sizeWithFont:nilfont]);
    print_size("sizeWithFont: a newline", [str("a\n") sizeWithFont:nilfont]);
    print_size("sizeWithFont: non-UIFont font", [str("Hello") sizeWithFont:(UIFont *)str("x")]);
    print_size("sizeWithFont: bare UIFont", [str("Hello") sizeWithFont:[[[UIFont alloc] init] autorelease]]);
    print_size("sizeWithFont: two-byte character", [str("\xC3\xA9") sizeWithFont:nilfont]);
    /* A label's word at the default 17 points, in the text face of the phone's widths. */
    print_size("sizeWithFont: Settings at 17", [str("Settings") sizeWithFont:[UIFont systemFontOfSize:17]]);
    print_size("constrained: word wider", [str("Extraordinary") sizeWithFont:nilfont constrainedToSize:CGSizeMake(40, 1000)]);
    print_size("constrained: wrapped",
               [str("Hello there world") sizeWithFont:nilfont constrainedToSize:CGSizeMake(60, 1000)]);
    print_size("constrained: height below a line",
               [str("Hello there world") sizeWithFont:nilfont constrainedToSize:CGSizeMake(60, 3)]);
    print_size("constrained with mode", [str("Hello there world") sizeWithFont:nilfont
                                                             constrainedToSize:CGSizeMake(60, 30)
                                                                 lineBreakMode:UILineBreakModeTailTruncation]);
    print_size("forWidth: first line", [str("Hello\r\nworld") sizeWithFont:nilfont forWidth:1000
                                                             lineBreakMode:UILineBreakModeWordWrap]);
    print_size("forWidth: narrower", [str("Hello") sizeWithFont:nilfont forWidth:10.5f
                                                   lineBreakMode:UILineBreakModeWordWrap]);
    print_size("forWidth: empty", [str("") sizeWithFont:nilfont forWidth:100 lineBreakMode:0]);

    /* Without a context the size is what drawing would have used. */
    CGRect box = CGRectMake(0, 0, 60, 30);
    print_size("drawInRect without a context", [str("Hello there world") drawInRect:box withFont:nilfont]);
    print_size("drawAtPoint without a context", [str("Hello there world, never wrapped") drawAtPoint:CGPointZero
                                                                                               withFont:nilfont]);

    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = flipped_context(rgb, 60, 40, 1);
    UIGraphicsPushContext(c);
    print_size("drawInRect with a context", [str("Hello there world") drawInRect:box withFont:nilfont]);
    UIGraphicsPopContext();
    print_pixels("drawInRect lines", c);
    CGContextRelease(c);

    for (int scale = 1; scale <= 2; scale++) {
        c = flipped_context(rgb, 60, 20, scale);
        CGContextSetRGBFillColor(c, 0, 0, 0, 1);
        UIGraphicsPushContext(c);
        CGSize s = [str("Hello") drawAtPoint:CGPointMake(2, 2) withFont:nilfont];
        UIGraphicsPopContext();
        char label[64];
        snprintf(label, sizeof label, "Hello at scale %d (%g x %g)", scale, s.width, s.height);
        print_pixels(label, c);
        CGContextRelease(c);

        c = flipped_context(rgb, 20, 20, scale);
        UIGraphicsPushContext(c);
        [str("T") drawAtPoint:CGPointMake(2, 2) withFont:nilfont];
        UIGraphicsPopContext();
        snprintf(label, sizeof label, "T at scale %d", scale);
        print_upright(label, c);
        CGContextRelease(c);
    }

    /* Alignment: right puts the advance width against the right edge. */
    c = flipped_context(rgb, 60, 20, 1);
    UIGraphicsPushContext(c);
    [str("i") drawInRect:CGRectMake(0, 0, 60, 20) withFont:nilfont lineBreakMode:0 alignment:UITextAlignmentRight];
    UIGraphicsPopContext();
    print_pixels("i aligned right", c);
    CGContextRelease(c);
    c = flipped_context(rgb, 60, 20, 1);
    UIGraphicsPushContext(c);
    print_size("empty string drawn", [str("") drawInRect:CGRectMake(0, 0, 60, 20) withFont:nilfont]);
    UIGraphicsPopContext();
    print_pixels("empty string", c);
    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
    return 0;
}
