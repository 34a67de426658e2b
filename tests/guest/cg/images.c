/* Images from C: CGImage creation and getters, data providers, drawing images into bitmap
 * contexts, and CGLayer; one line per case. */
#include <CoreFoundation/CFRunLoop.h>
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static CGColorSpaceRef rgb;

/* A w × h image over the bytes (not copied: the provider names them). */
static CGImageRef image_of(const unsigned char *bytes, size_t w, size_t h, size_t bpp, CGColorSpaceRef space,
                           CGBitmapInfo info, size_t length) {
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, bytes, length, NULL);
    CGImageRef img = CGImageCreate(w, h, 8, bpp, w * bpp / 8, space, info, p, NULL, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(p);
    return img;
}

static CGContextRef rgba_ctx(size_t w, size_t h, CGBitmapInfo info) {
    return CGBitmapContextCreate(NULL, w, h, 8, 0, rgb, info);
}

static void print_pixel(const char *label, CGContextRef c, size_t x, size_t row) {
    const unsigned char *p = (const unsigned char *)CGBitmapContextGetData(c) + row * CGBitmapContextGetBytesPerRow(c) + x * 4;
    printf("%s %u %u %u %u\n", label, p[0], p[1], p[2], p[3]);
}

static unsigned char ramp[10 * 10 * 4];

/* The 10 × 10 ramp drawn into a fresh 10 × 10 premultiplied context: whether its memory equals
 * the image's bytes, and memory row 0's pixel 5. */
static void draw_ramp(const char *label, CGImageRef img, CGFloat width, CGAffineTransform *ctm) {
    CGContextRef c = rgba_ctx(10, 10, kCGImageAlphaPremultipliedLast);
    if (ctm) CGContextConcatCTM(c, *ctm);
    CGContextDrawImage(c, CGRectMake(0, 0, width, 10), img);
    int exact = memcmp(CGBitmapContextGetData(c), ramp, sizeof ramp) == 0;
    const unsigned char *p = (const unsigned char *)CGBitmapContextGetData(c) + 5 * 4;
    printf("%s exact %d row0 x5 %u %u %u %u\n", label, exact, p[0], p[1], p[2], p[3]);
    CGContextRelease(c);
}

static int released;
static void *released_info;
static const void *released_data;
static size_t released_size;
static void on_release(void *info, const void *data, size_t size) {
    released++;
    released_info = info, released_data = data, released_size = size;
}

static int chunks_left, info_released;
static size_t get_bytes(void *info, void *buffer, size_t count) {
    (void)info;
    if (chunks_left == 0) return 0;
    chunks_left--;
    memset(buffer, 'a' + chunks_left, 10);
    return count < 10 ? count : 10;
}
static void release_info(void *info) { (void)info; info_released++; }

static const unsigned char gray_trns_png[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x03, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3e, 0x8b, 0x4b, 0x68, 0x00, 0x00, 0x00, 0x02, 0x74,
    0x52, 0x4e, 0x53, 0x00, 0x05, 0x06, 0xf9, 0x39, 0xb7, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c,
    0x63, 0x60, 0x65, 0x63, 0x07, 0x00, 0x00, 0x26, 0x00, 0x13, 0x5a, 0x6a, 0xff, 0xd2, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

static void getters(const char *label, CGImageRef img) {
    printf("%s %lu x %lu bpc %lu bpp %lu row %lu alpha %u\n", label, (unsigned long)CGImageGetWidth(img),
           (unsigned long)CGImageGetHeight(img), (unsigned long)CGImageGetBitsPerComponent(img),
           (unsigned long)CGImageGetBitsPerPixel(img), (unsigned long)CGImageGetBytesPerRow(img),
           CGImageGetAlphaInfo(img));
}

int main(void) {
    rgb = CGColorSpaceCreateDeviceRGB();

    /* Getters: an alpha-only image, a grey PNG with tRNS, NULL. */
    static unsigned char alpha_bytes[6] = {0, 50, 100, 150, 200, 250};
    CGImageRef alpha_img = image_of(alpha_bytes, 3, 2, 8, NULL, kCGImageAlphaOnly, 6);
    getters("alpha-only", alpha_img);
    CGDataProviderRef png = CGDataProviderCreateWithData(NULL, gray_trns_png, sizeof gray_trns_png, NULL);
    CGImageRef gray_img = CGImageCreateWithJPEGDataProvider(png, NULL, false, 0);
    getters("gray png with tRNS", gray_img);
    getters("NULL", NULL);
    printf("gray space is shared %d, NULL gets the RGB space %d, not the gray one %d\n",
           CGImageGetColorSpace(gray_img) == CGImageGetColorSpace(gray_img),
           CGImageGetColorSpace(NULL) == CGImageGetColorSpace(alpha_img),
           CGImageGetColorSpace(NULL) != CGImageGetColorSpace(gray_img));
    unsigned char garbage[4] = {1, 2, 3, 4};
    CGDataProviderRef junk = CGDataProviderCreateWithData(NULL, garbage, 4, NULL);
    printf("undecodable data gives NULL %d, a non-provider gives NULL %d\n",
           CGImageCreateWithPNGDataProvider(junk, NULL, false, 0) == NULL,
           CGImageCreateWithPNGDataProvider((CGDataProviderRef)rgb, NULL, false, 0) == NULL);
    CGDataProviderRelease(junk);
    CGDataProviderRelease(png);

    /* Sub-rectangles of a 20 × 20 image. */
    static unsigned char big[20 * 20 * 4];
    CGImageRef img20 = image_of(big, 20, 20, 32, rgb, kCGImageAlphaNoneSkipLast, sizeof big);
    CGImageRef a = CGImageCreateWithImageInRect(img20, CGRectMake(-5, -5, 10, 10));
    CGImageRef b = CGImageCreateWithImageInRect(img20, CGRectMake(0.5, 0.5, 1, 1));
    CGImageRef n = CGImageCreateWithImageInRect(img20, CGRectMake(0, 10, -5, -5));
    printf("in rect (-5,-5,10,10) %lux%lu, (0.5,0.5,1,1) %lux%lu, (0,10,-5,-5) %lux%lu, (30,0,5,5) NULL %d\n",
           (unsigned long)CGImageGetWidth(a), (unsigned long)CGImageGetHeight(a), (unsigned long)CGImageGetWidth(b),
           (unsigned long)CGImageGetHeight(b), (unsigned long)CGImageGetWidth(n), (unsigned long)CGImageGetHeight(n),
           CGImageCreateWithImageInRect(img20, CGRectMake(30, 0, 5, 5)) == NULL);
    CGImageRelease(a);
    CGImageRelease(b);
    CGImageRelease(n);
    CGImageRelease(img20);

    /* Exact copies and sampling. */
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            unsigned char *p = ramp + (y * 10 + x) * 4;
            p[0] = x * 20, p[1] = y * 20, p[2] = 100, p[3] = 255;
        }
    CGImageRef img = image_of(ramp, 10, 10, 32, rgb, kCGImageAlphaNoneSkipLast, sizeof ramp);
    draw_ramp("1:1", img, 10, NULL);
    draw_ramp("10.05 wide", img, 10.05f, NULL);
    draw_ramp("10.2 wide", img, 10.2f, NULL);
    CGAffineTransform turn = CGAffineTransformMakeRotation(3.14159265f / 2);
    turn.tx = 10;
    draw_ramp("rotated", img, 10, &turn);
    CGContextRef c = rgba_ctx(10, 10, kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(c, CGRectMake(0, 0, 10, 10), img);
    print_pixel("device y 9 (memory row 0) x 2", c, 2, 0);
    print_pixel("device y 0 (memory row 9) x 2", c, 2, 9);
    CGContextRelease(c);

    /* Opacity, colour weighting, layouts. */
    static unsigned char red[4] = {255, 0, 0, 255};
    CGImageRef red_img = image_of(red, 1, 1, 32, rgb, kCGImageAlphaNoneSkipLast, 4);
    c = rgba_ctx(1, 1, kCGImageAlphaPremultipliedLast);
    CGContextSetAlpha(c, 0.5f);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), red_img);
    print_pixel("alpha 0.5 over nothing", c, 0, 0);
    CGContextRelease(c);
    static unsigned char clear_red[8] = {0, 0, 0, 0, 255, 0, 0, 255};
    CGImageRef half = image_of(clear_red, 2, 1, 32, rgb, kCGImageAlphaLast, 8);
    c = rgba_ctx(1, 1, kCGImageAlphaLast);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), half);
    print_pixel("half-way from clear to red, straight", c, 0, 0);
    CGContextRelease(c);
    c = rgba_ctx(1, 1, kCGImageAlphaNoneSkipLast);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), half);
    print_pixel("the same into a skip byte", c, 0, 0);
    CGContextRelease(c);
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
    c = CGBitmapContextCreate(NULL, 1, 1, 8, 0, gray, kCGImageAlphaNone);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), red_img);
    printf("red into gray %u\n", *(unsigned char *)CGBitmapContextGetData(c));
    CGContextRelease(c);
    c = rgba_ctx(2, 1, kCGImageAlphaPremultipliedLast);
    CGContextClipToRect(c, CGRectMake(1, 0, 1, 1));
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 1), red_img);
    print_pixel("clipped out", c, 0, 0);
    print_pixel("clipped in", c, 1, 0);
    CGContextRelease(c);

    /* Raw layouts: premultiplied first, 32-bit little-endian; a provider shorter than the layout. */
    static unsigned char bgra[4] = {0, 0, 64, 128};
    CGImageRef le = image_of(bgra, 1, 1, 32, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, 4);
    c = rgba_ctx(1, 1, kCGImageAlphaLast);
    CGContextDrawImage(c, CGRectMake(0, 0, 1, 1), le);
    print_pixel("0x2002 pixel (B 0, G 0, R 64, A 128)", c, 0, 0);
    CGContextRelease(c);
    static unsigned char shortdata[12] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    CGImageRef cut = image_of(shortdata, 2, 2, 32, rgb, kCGImageAlphaLast, 12);
    c = rgba_ctx(2, 2, kCGImageAlphaPremultipliedLast);
    memset(CGBitmapContextGetData(c), 7, 16);
    CGContextDrawImage(c, CGRectMake(0, 0, 2, 2), cut);
    print_pixel("short provider, third pixel", c, 0, 1);
    print_pixel("short provider, past the end", c, 1, 1);
    CGContextRelease(c);
    getters("alpha info 6 image", image_of(shortdata, 1, 1, 32, rgb, kCGImageAlphaNoneSkipFirst, 4));

    /* Bitmap snapshots. */
    c = rgba_ctx(2, 1, kCGImageAlphaNoneSkipLast);
    CGImageRef snap = CGBitmapContextCreateImage(c);
    getters("snapshot of an RGB context", snap);
    CGContextRelease(c);
    c = CGBitmapContextCreate(NULL, 3, 1, 8, 0, gray, kCGImageAlphaNone);
    getters("snapshot of a gray context", CGBitmapContextCreateImage(c));
    CGContextRelease(c);
    c = CGBitmapContextCreate(NULL, 3, 1, 8, 0, NULL, kCGImageAlphaOnly);
    getters("snapshot of an alpha context", CGBitmapContextCreateImage(c));
    printf("snapshot of a non-context NULL %d\n", CGBitmapContextCreateImage((CGContextRef)rgb) == NULL);
    CGContextRelease(c);

    /* Data providers. */
    static unsigned char owned[5];
    CGDataProviderRef p = CGDataProviderCreateWithData((void *)0x1234, owned, 5, on_release);
    CGDataProviderRetain(p);
    CGDataProviderRelease(p);
    printf("release callback after one of two releases: %d\n", released);
    CGDataProviderRelease(p);
    printf("release callback at the last release: %d, info %p, data matches %d, size %lu\n", released,
           released_info, released_data == owned, (unsigned long)released_size);
    chunks_left = 3;
    CGDataProviderSequentialCallbacks callbacks = {0, get_bytes, NULL, NULL, release_info};
    CGDataProviderRef seq = CGDataProviderCreateSequential(NULL, &callbacks);
    printf("copy of a provider non-NULL %d, of a non-provider NULL %d\n", CGDataProviderCopyData(seq) != NULL,
           CGDataProviderCopyData((CGDataProviderRef)rgb) == NULL);
    CGImageRef stream = CGImageCreate(30, 1, 8, 8, 30, NULL, kCGImageAlphaOnly, seq, NULL, false, 0);
    c = CGBitmapContextCreate(NULL, 30, 1, 8, 0, NULL, kCGImageAlphaOnly);
    CGContextDrawImage(c, CGRectMake(0, 0, 30, 1), stream);
    const unsigned char *sb = CGBitmapContextGetData(c);
    printf("sequential bytes %c %c %c\n", sb[0], sb[10], sb[20]);
    CGContextRelease(c);
    CGImageRelease(stream);
    CGDataProviderRelease(seq);
    printf("sequential release info %d, NULL callbacks give NULL %d\n", info_released,
           CGDataProviderCreateSequential(NULL, NULL) == NULL);

    /* Providers over files, through the guest file system only, and an image's own provider. */
    char path[512];
    snprintf(path, sizeof path, "%s/Documents/gray.png", getenv("HOME"));
    FILE *f = fopen(path, "wb");
    fwrite(gray_trns_png, 1, sizeof gray_trns_png, f);
    fclose(f);
    CGDataProviderRef fp = CGDataProviderCreateWithFilename(path);
    CGImageRef fimg = CGImageCreateWithPNGDataProvider(fp, NULL, false, 0);
    getters("png from a file", fimg);
    CFStringRef cpath = CFStringCreateWithCString(NULL, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(NULL, cpath, kCFURLPOSIXPathStyle, false);
    CGDataProviderRef up = CGDataProviderCreateWithURL(url);
    CFDataRef ud = CGDataProviderCopyData(up);
    snprintf(path, sizeof path, "%s/Documents/none.png", getenv("HOME"));
    printf("url provider %ld bytes, same as written %d; missing file NULL %d, outside the sandbox NULL %d, NULL %d\n",
           (long)CFDataGetLength(ud), memcmp(CFDataGetBytePtr(ud), gray_trns_png, sizeof gray_trns_png) == 0,
           CGDataProviderCreateWithFilename(path) == NULL, CGDataProviderCreateWithFilename("/etc/passwd") == NULL,
           CGDataProviderCreateWithURL(NULL) == NULL);
    CFRelease(ud);
    CGDataProviderRelease(up);
    CGDataProviderRelease(fp);
    CGDataProviderRef own = CGImageGetDataProvider(fimg);
    CFDataRef pixels = CGDataProviderCopyData(own);
    const unsigned char *px = CFDataGetBytePtr(pixels);
    printf("gray image's provider: same each time %d, %ld bytes %u %u %u %u %u %u, non-image NULL %d\n",
           own == CGImageGetDataProvider(fimg), (long)CFDataGetLength(pixels), px[0], px[1], px[2], px[3], px[4], px[5],
           CGImageGetDataProvider((CGImageRef)rgb) == NULL);
    CFRelease(pixels);
    CGImageRelease(fimg);
    static unsigned char rgba2[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CGImageRef rimg = image_of(rgba2, 2, 1, 32, rgb, kCGImageAlphaLast, 8);
    pixels = CGDataProviderCopyData(CGImageGetDataProvider(rimg));
    px = CFDataGetBytePtr(pixels);
    printf("rgba image's provider %ld bytes %u %u %u %u %u %u %u %u\n", (long)CFDataGetLength(pixels), px[0], px[1],
           px[2], px[3], px[4], px[5], px[6], px[7]);
    CFRelease(pixels);
    CGImageRelease(rimg);

    /* Layers. */
    CGContextRef target = rgba_ctx(20, 10, kCGImageAlphaPremultipliedLast);
    printf("layer (0, 10) NULL %d, (-1, -1) NULL %d, NULL context NULL %d, non-context NULL %d\n",
           CGLayerCreateWithContext(target, CGSizeMake(0, 10), NULL) == NULL,
           CGLayerCreateWithContext(target, CGSizeMake(-1, -1), NULL) == NULL,
           CGLayerCreateWithContext(NULL, CGSizeMake(5, 5), NULL) == NULL,
           CGLayerCreateWithContext((CGContextRef)rgb, CGSizeMake(5, 5), NULL) == NULL);
    CGLayerRef layer = CGLayerCreateWithContext(target, CGSizeMake(10.2f, 3.5f), NULL);
    CGContextRef lc = CGLayerGetContext(layer);
    CGSize ls = CGLayerGetSize(layer);
    printf("layer context %lux%lu, size %.2f x %.2f, non-layer size %.1f\n", (unsigned long)CGBitmapContextGetWidth(lc),
           (unsigned long)CGBitmapContextGetHeight(lc), ls.width, ls.height, CGLayerGetSize(NULL).width);
    CGContextSetRGBFillColor(lc, 0, 0, 1, 1);
    CGContextFillRect(lc, CGRectMake(0, 0, 11, 4));
    CGContextDrawLayerAtPoint(target, CGPointMake(2, 1), layer);
    print_pixel("layer at (2, 1): device (2, 1)", target, 2, 8);
    print_pixel("layer at (2, 1): device (1, 1)", target, 1, 8);
    print_pixel("layer at (2, 1): device (12, 4)", target, 12, 5);
    CGContextFillRect(lc, CGRectMake(0, 0, 11, 4));
    CGContextSetRGBFillColor(lc, 1, 0, 0, 1);
    CGContextFillRect(lc, CGRectMake(0, 0, 11, 4));
    CGContextDrawLayerInRect(target, CGRectMake(0, 0, 1, 1), layer);
    print_pixel("redrawn layer, a fresh snapshot", target, 0, 9);
    CGContextDrawLayerInRect(target, CGRectMake(0, 0, 1, 1), NULL);
    CGLayerRelease(layer);
    CGContextRelease(target);
    printf("done\n");
    return 0;
}
