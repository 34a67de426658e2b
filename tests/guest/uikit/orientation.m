/* UIImages made from a CGImage with a scale and an orientation: the pixels they draw under every
   orientation (a 2 x 1 image P Q and a 3 x 2 image a b c / d e f), the CGImage they hand back,
   the scale, and what the initialisers retain and release. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static CGColorSpaceRef rgb;

/* An image whose pixel i is red 10 * (i + 1), opaque. */
static CGImageRef numbered_image(size_t w, size_t h) {
    unsigned char *bytes = calloc(w * h, 4);
    for (size_t i = 0; i < w * h; i++) bytes[i * 4] = (unsigned char)(10 * (i + 1)), bytes[i * 4 + 3] = 255;
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, bytes, w * h * 4, NULL);
    CGImageRef cg = CGImageCreate(w, h, 8, 32, w * 4, rgb, kCGImageAlphaLast, p, NULL, false, 0);
    CGDataProviderRelease(p);
    return cg;
}

/* The drawn image's size and rows, each pixel as the letter of its number ("PQ" or "a".."f"). */
static void show_drawn(const char *label, UIImage *img, const char *letters) {
    CGSize s = [img size];
    UIGraphicsBeginImageContextWithOptions(s, NO, 1.0);
    [img drawAtPoint:CGPointZero];
    CGContextRef c = UIGraphicsGetCurrentContext();
    printf("%s: %g x %g:", label, s.width, s.height);
    for (size_t y = 0; y < CGBitmapContextGetHeight(c); y++) {
        const unsigned char *p = (const unsigned char *)CGBitmapContextGetData(c) + y * CGBitmapContextGetBytesPerRow(c);
        printf(" ");
        for (size_t x = 0; x < CGBitmapContextGetWidth(c); x++, p += 4) {
            unsigned n = (p[0] + 5) / 10;
            putchar(p[3] == 255 && n >= 1 && n <= 6 && p[0] == n * 10 ? letters[n - 1] : '?');
        }
    }
    printf("\n");
    UIGraphicsEndImageContext();
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    rgb = CGColorSpaceCreateDeviceRGB();
    CGImageRef pq = numbered_image(2, 1), grid = numbered_image(3, 2);
    for (int o = 0; o < 8; o++) {
        char label[64];
        snprintf(label, sizeof label, "P Q orientation %d", o);
        show_drawn(label, [UIImage imageWithCGImage:pq scale:1 orientation:o], "PQ");
    }
    for (int o = 0; o < 8; o++) {
        char label[64];
        snprintf(label, sizeof label, "abc/def orientation %d", o);
        show_drawn(label, [UIImage imageWithCGImage:grid scale:1 orientation:o], "abcdef");
    }

    UIImage *right = [UIImage imageWithCGImage:grid scale:2 orientation:UIImageOrientationRight];
    CGSize s = [right size];
    printf("orientation 3 at scale 2: CGImage is the source %d, orientation %ld, size %g x %g, scale %g\n",
           [right CGImage] == grid, (long)[right imageOrientation], s.width, s.height, [right scale]);
    UIImage *up = [UIImage imageWithCGImage:grid scale:0 orientation:UIImageOrientationUp];
    printf("orientation 0 at scale 0: the same CGImage %d, orientation %ld, scale %g\n", [up CGImage] == grid,
           (long)[up imageOrientation], [up scale]);
    UIImage *plain = [[UIImage alloc] initWithCGImage:pq];
    printf("initWithCGImage: the same CGImage %d, scale %g, orientation %ld\n", [plain CGImage] == pq, [plain scale],
           (long)[plain imageOrientation]);
    [plain release];
    printf("nil CGImage: init %p, class method %p\n", (void *)[[UIImage alloc] initWithCGImage:NULL],
           (void *)[UIImage imageWithCGImage:NULL scale:1 orientation:2]);

    NSUInteger pq_base = [(id)pq retainCount], grid_base = [(id)grid retainCount];
    UIImage *twice = [[UIImage alloc] initWithCGImage:pq scale:1 orientation:UIImageOrientationDown];
    printf("oriented: the source +%lu", (unsigned long)([(id)pq retainCount] - pq_base));
    [twice initWithCGImage:grid scale:1 orientation:UIImageOrientationLeft];
    printf("; again with another: the first +%lu, the second +%lu, CGImage the second %d\n",
           (unsigned long)([(id)pq retainCount] - pq_base), (unsigned long)([(id)grid retainCount] - grid_base),
           [twice CGImage] == grid);
    show_drawn("the second initialiser's pixels", twice, "abcdef");
    [twice release];
    printf("released: the second +%lu\n", (unsigned long)([(id)grid retainCount] - grid_base));
    CGImageRelease(pq);
    CGImageRelease(grid);
    [pool drain];
    return 0;
}
