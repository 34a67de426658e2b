/* UIImage and the UIGraphics image contexts from the app's side: loading by name with the cache
   and the "@2x" rule, files and data, wrapping CGImages, caps and stretching, pattern tiles, PNG
   and JPEG representations, and image contexts. One line per case. The bundle holds Icon.png
   (4 x 2 red), Icon@2x.png (8 x 4 green), Plain.png (6 x 3 blue), Tile.png (2 x 2: red, green /
   blue, yellow), Broken@2x.jpg (no image), Broken.jpg (a PNG) and Backdrop@2x.png (4 x 2 in the
   phone's optimised CgBI form, every pixel stored B 64, G 32, R 128, A 128). */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char bundle_dir[512];

static NSString *bundle_file(const char *name) {
    char path[600];
    snprintf(path, sizeof path, "%s/%s", bundle_dir, name);
    return [NSString stringWithUTF8String:path];
}

static void print_size(const char *label, UIImage *img) {
    CGSize s = [img size];
    printf("%s: size %g x %g scale %g\n", label, s.width, s.height, [img scale]);
}

/* A letter for each pixel of memory row `row` of a context: r, g, b, y(ellow), w(hite), . (clear),
   ? (other). */
static void print_row(const char *label, CGContextRef c, size_t row) {
    const unsigned char *p = (const unsigned char *)CGBitmapContextGetData(c) + row * CGBitmapContextGetBytesPerRow(c);
    printf("%s ", label);
    for (size_t x = 0; x < CGBitmapContextGetWidth(c); x++, p += 4) {
        char ch = '?';
        if (p[3] == 0) ch = '.';
        else if (p[0] == 255 && p[1] == 0 && p[2] == 0) ch = 'r';
        else if (p[0] == 0 && p[1] == 255 && p[2] == 0) ch = 'g';
        else if (p[0] == 0 && p[1] == 0 && p[2] == 255) ch = 'b';
        else if (p[0] == 255 && p[1] == 255 && p[2] == 0) ch = 'y';
        else if (p[0] == 255 && p[1] == 255 && p[2] == 255) ch = 'w';
        putchar(ch);
    }
    putchar('\n');
}

/* Every row of the context, as "<label> row <n> ...". */
static void print_rows(const char *label, CGContextRef c) {
    for (size_t r = 0; r < CGBitmapContextGetHeight(c); r++) {
        char text[48];
        snprintf(text, sizeof text, "%s row %lu", label, (unsigned long)r);
        print_row(text, c, r);
    }
}

static CGColorSpaceRef rgb;

static UIImage *image_of_bytes(const unsigned char *bytes, size_t w, size_t h) {
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, bytes, w * h * 4, NULL);
    CGImageRef cg = CGImageCreate(w, h, 8, 32, w * 4, rgb, kCGImageAlphaLast, p, NULL, false, 0);
    CGDataProviderRelease(p);
    UIImage *img = [UIImage imageWithCGImage:cg];
    CGImageRelease(cg);
    return img;
}

int main(int argc, char **argv) {
    (void)argc;
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    rgb = CGColorSpaceCreateDeviceRGB();
    strncpy(bundle_dir, argv[0], sizeof bundle_dir - 1);
    *strrchr(bundle_dir, '/') = 0;

    /* Names and the cache. */
    UIImage *icon = [UIImage imageNamed:@"Icon"];
    print_size("Icon (the @2x file first)", icon);
    printf("Icon again is the same object %d\n", [UIImage imageNamed:@"Icon"] == icon);
    UIImage *icon_png = [UIImage imageNamed:@"Icon.png"];
    printf("Icon.png is another object %d, also @2x: scale %g\n", icon_png != icon && icon_png != nil, [icon_png scale]);
    print_size("Plain (no @2x file)", [UIImage imageNamed:@"Plain"]);
    printf("Broken.jpg (a broken @2x file first) nil %d, Missing nil %d, nil name nil %d\n",
           [UIImage imageNamed:@"Broken.jpg"] == nil, [UIImage imageNamed:@"Missing"] == nil,
           [UIImage imageNamed:nil] == nil);
    UIImage *backdrop = [UIImage imageNamed:@"Backdrop"];
    print_size("Backdrop (CgBI, @2x only)", backdrop);
    CGContextRef straight = CGBitmapContextCreate(NULL, 4, 2, 8, 0, rgb, kCGImageAlphaLast);
    CGContextDrawImage(straight, CGRectMake(0, 0, 4, 2), [backdrop CGImage]);
    const unsigned char *bp = CGBitmapContextGetData(straight);
    printf("Backdrop pixel %u %u %u %u\n", bp[0], bp[1], bp[2], bp[3]);
    CGContextRelease(straight);
    for (int i = 0; i < 5; i++) [icon release];
    print_size("Icon after five releases", icon);
    printf("Icon's count is untracked %d\n", [icon retainCount] == (NSUInteger)-1);

    /* Files and data. */
    print_size("Icon@2x.png from a file", [UIImage imageWithContentsOfFile:bundle_file("Icon@2x.png")]);
    UIImage *plain = [[UIImage alloc] initWithContentsOfFile:bundle_file("Plain.png")];
    print_size("Plain.png by init", plain);
    printf("missing file nil %d\n", [UIImage imageWithContentsOfFile:bundle_file("Nope.png")] == nil);
    id receiver = [UIImage alloc];
    void *freed = receiver;
    printf("failed init nil %d\n", [receiver initWithContentsOfFile:bundle_file("Nope.png")] == nil);
    id next = [UIImage alloc];
    printf("the failed receiver was freed: the next alloc reuses it %d\n", (void *)next == freed);
    [next release];
    NSData *junk = [NSData dataWithBytes:"\xff\xd8junk" length:6];
    printf("undecodable data: imageWithData nil %d, initWithData nil %d\n", [UIImage imageWithData:junk] == nil,
           [[UIImage alloc] initWithData:junk] == nil);

    /* CGImage wrapping. */
    UIImage *none = [UIImage imageWithCGImage:NULL];
    print_size("imageWithCGImage:NULL", none);
    printf("its CGImage NULL %d; Plain's CGImage is %lu wide\n", [none CGImage] == NULL,
           (unsigned long)CGImageGetWidth([plain CGImage]));

    /* Representations. */
    NSData *png = UIImagePNGRepresentation(plain);
    UIImage *back = [UIImage imageWithData:png];
    print_size("PNG representation read back", back);
    printf("same pixels: its PNG is the same file %d\n", [UIImagePNGRepresentation(back) isEqual:png]);
    printf("PNG of an image without CGImage NULL %d\n", UIImagePNGRepresentation(none) == nil);
    NSData *low = UIImageJPEGRepresentation(plain, -1), *q0 = UIImageJPEGRepresentation(plain, 0);
    NSData *q1 = UIImageJPEGRepresentation(plain, 1), *q5 = UIImageJPEGRepresentation(plain, 2);
    const unsigned char *jb = [low bytes];
    printf("JPEG starts FF D8 %d, ends FF D9 %d; quality -1 as 0.0 %d; 1.0 as 2.0 %d; 1.0 larger %d\n",
           jb[0] == 0xFF && jb[1] == 0xD8, jb[[low length] - 2] == 0xFF && jb[[low length] - 1] == 0xD9,
           [low isEqual:q0], [q1 isEqual:q5], [q1 length] > [low length]);
    print_size("JPEG read back", [UIImage imageWithData:q1]);
    CGDataProviderRef jp = CGDataProviderCreateWithCFData((CFDataRef)q1);
    CGImageRef jcg = CGImageCreateWithPNGDataProvider(jp, NULL, false, 0);
    printf("JPEG through the PNG provider function: bpp %lu row %lu alpha %u\n",
           (unsigned long)CGImageGetBitsPerPixel(jcg), (unsigned long)CGImageGetBytesPerRow(jcg),
           CGImageGetAlphaInfo(jcg));
    CGImageRelease(jcg);
    CGDataProviderRelease(jp);
    unsigned char *wide = calloc(70000, 4);
    printf("JPEG of a 70000-wide image NULL %d\n", UIImageJPEGRepresentation(image_of_bytes(wide, 70000, 1), 0.5) == nil);
    free(wide);

    /* Caps. */
    UIImage *nocaps = [plain stretchableImageWithLeftCapWidth:-3 topCapHeight:0];
    printf("caps -3, 0: left %ld top %ld, same CGImage %d\n", (long)[nocaps leftCapWidth], (long)[nocaps topCapHeight],
           [nocaps CGImage] == [plain CGImage]);
    UIImage *capped = [plain stretchableImageWithLeftCapWidth:2 topCapHeight:1];
    printf("caps 2, 1: left %ld top %ld; the receiver keeps none: %ld\n", (long)[capped leftCapWidth],
           (long)[capped topCapHeight], (long)[plain leftCapWidth]);

    /* Drawing without a context does nothing. */
    [plain drawAtPoint:CGPointMake(0, 0)];
    printf("drawing without a context: current %p\n", (void *)UIGraphicsGetCurrentContext());

    /* A 3 x 3 image (corners r, edges g, centre b) stretched with caps 1, 1 into 5 x 5. */
    unsigned char nine[9 * 4];
    for (int i = 0; i < 9; i++) {
        int x = i % 3, y = i / 3, corner = (x != 1) && (y != 1), centre = x == 1 && y == 1;
        unsigned char *p = nine + i * 4;
        p[0] = corner ? 255 : 0, p[1] = !corner && !centre ? 255 : 0, p[2] = centre ? 255 : 0, p[3] = 255;
    }
    UIImage *stretchy = [image_of_bytes(nine, 3, 3) stretchableImageWithLeftCapWidth:1 topCapHeight:1];
    UIGraphicsBeginImageContext(CGSizeMake(5, 5));
    [stretchy drawInRect:CGRectMake(0, 0, 5, 5)];
    print_rows("stretched", UIGraphicsGetCurrentContext());
    UIGraphicsEndImageContext();

    /* Pattern tiles: a 2 x 2 image into 5 x 3. */
    UIImage *tile = [UIImage imageNamed:@"Tile"];
    UIGraphicsBeginImageContext(CGSizeMake(5, 3));
    [tile drawAsPatternInRect:CGRectMake(0, 0, 5, 3)];
    print_rows("pattern", UIGraphicsGetCurrentContext());
    UIGraphicsEndImageContext();

    /* Image contexts. */
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(100, 50), NO, 0.0);
    CGContextRef c = UIGraphicsGetCurrentContext();
    printf("(100, 50) at scale 0: %lu x %lu pixels, ctm %g %g %g %g %g %g\n", (unsigned long)CGBitmapContextGetWidth(c),
           (unsigned long)CGBitmapContextGetHeight(c), CGContextGetCTM(c).a, CGContextGetCTM(c).b, CGContextGetCTM(c).c,
           CGContextGetCTM(c).d, CGContextGetCTM(c).tx, CGContextGetCTM(c).ty);
    [tile drawInRect:CGRectMake(10, 10, 20, 20) blendMode:kCGBlendModeNormal alpha:0.5];
    CGAffineTransform after = CGContextGetCTM(c);
    printf("drawing kept the CTM %d\n", after.d == -2 && after.ty == 100);
    UIImage *taken = UIGraphicsGetImageFromCurrentImageContext();
    UIImage *again = UIGraphicsGetImageFromCurrentImageContext();
    print_size("taken", taken);
    printf("two takes differ %d with equal pixels %d, alpha info %u\n", taken != again,
           [UIImagePNGRepresentation(taken) isEqual:UIImagePNGRepresentation(again)],
           CGImageGetAlphaInfo([taken CGImage]));
    UIGraphicsEndImageContext();
    printf("ended: current %p\n", (void *)UIGraphicsGetCurrentContext());

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(0, 0), NO, 1.0);
    c = UIGraphicsGetCurrentContext();
    printf("(0, 0): %lu x %lu\n", (unsigned long)CGBitmapContextGetWidth(c), (unsigned long)CGBitmapContextGetHeight(c));
    UIGraphicsBeginImageContext(CGSizeMake(10.2f, 3));
    CGContextRef inner = UIGraphicsGetCurrentContext();
    printf("(10.2, 3) at scale 1: %lu x %lu\n", (unsigned long)CGBitmapContextGetWidth(inner),
           (unsigned long)CGBitmapContextGetHeight(inner));
    CGContextSetRGBFillColor(inner, 1, 1, 1, 1);
    UIRectFill(CGRectMake(0, 0, 10, 1));
    UIImage *top = UIGraphicsGetImageFromCurrentImageContext();
    CGContextRef check = CGBitmapContextCreate(NULL, 11, 3, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(check, CGRectMake(0, 0, 11, 3), [top CGImage]);
    print_row("taken image, top row", check, 0);
    print_row("taken image, second row", check, 1);
    CGContextRelease(check);
    UIGraphicsEndImageContext();
    printf("nested end: the outer one is current %d\n", UIGraphicsGetCurrentContext() == c);
    UIGraphicsEndImageContext();
    UIGraphicsEndImageContext();
    printf("end without a begin: current %p, take nil %d\n", (void *)UIGraphicsGetCurrentContext(),
           UIGraphicsGetImageFromCurrentImageContext() == nil);
    UIGraphicsBeginImageContext(CGSizeMake(5000, 5000));
    printf("beyond the pixel limit: current %p, take nil %d\n", (void *)UIGraphicsGetCurrentContext(),
           UIGraphicsGetImageFromCurrentImageContext() == nil);
    [plain drawAtPoint:CGPointMake(0, 0)];
    UIGraphicsEndImageContext();
    [plain release];
    [pool release];
    printf("done\n");
    return 0;
}
