/* One fatal image case per build (-DFATAL_<name>); "before" shows the program got that far. */
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <string.h>

static unsigned char bytes[64];

#ifdef FATAL_sequential
/* Whole 64 KiB steps, then one byte more than 512 MB in all. */
static unsigned long long delivered;
static size_t get_bytes(void *info, void *buffer, size_t count) {
    (void)info;
    (void)buffer;
    size_t n = delivered == 536870912ull ? 1 : count;
    delivered += n;
    return delivered > 536870913ull ? 0 : n;
}
#endif

int main(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, bytes, sizeof bytes, NULL);
    CGFloat decode[6] = {0, 1, 0, 1, 0, 1};
    (void)rgb, (void)p, (void)decode;
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_decode
    CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaLast, p, decode, false, 0);
#endif
#ifdef FATAL_png_decode
    CGImageCreateWithPNGDataProvider(p, decode, false, 0);
#endif
#ifdef FATAL_jpeg_decode
    CGImageCreateWithJPEGDataProvider(p, decode, false, 0);
#endif
#ifdef FATAL_bits_per_component
    CGImageCreate(2, 2, 16, 64, 16, rgb, kCGImageAlphaLast, p, NULL, false, 0);
#endif
#ifdef FATAL_rgb_16_bits
    CGImageCreate(2, 2, 8, 16, 4, rgb, kCGImageAlphaNone, p, NULL, false, 0);
#endif
#ifdef FATAL_draw_invalid
    CGImageRef img = CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaLast, p, NULL, false, 0);
    CGContextDrawImage((CGContextRef)rgb, CGRectMake(0, 0, 2, 2), img);
#endif
#ifdef FATAL_sequential
    CGDataProviderSequentialCallbacks callbacks = {0, get_bytes, NULL, NULL, NULL};
    CGDataProviderCreateSequential(NULL, &callbacks);
#endif
    printf("not reached\n");
    return 0;
}
