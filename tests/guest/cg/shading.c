/* Shadings over the app's functions, patterns (coloured and stencil, as fill and stroke and as
 * colours), the Lab colour space, data consumers and CGFont's tables: one line per case. */
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static CGColorSpaceRef rgb;

/* Red to blue as the input goes from 0 to 1, opaque; counts its calls. */
static int evaluations;
static void red_to_blue(void *info, const CGFloat *in, CGFloat *out) {
    (void)info;
    evaluations++;
    out[0] = 1 - in[0];
    out[1] = 0;
    out[2] = in[0];
    out[3] = 1;
}
/* Past its range: the outputs are clamped to it. */
static void too_bright(void *info, const CGFloat *in, CGFloat *out) {
    (void)info;
    (void)in;
    out[0] = 2;
    out[1] = -1;
    out[2] = 0.5f;
    out[3] = 1;
}
static int released[5];
static void release_info(void *info) { released[*(int *)info]++; }

static const CGFloat domain[2] = {0, 1};
static const CGFloat range[8] = {0, 1, 0, 1, 0, 1, 0, 1};
static int function_info = 0, pattern_info = 1, stencil_info = 2, consumer_info = 3, bright_info = 4;

static CGFunctionRef function_of(CGFunctionEvaluateCallback eval, void *info) {
    CGFunctionCallbacks cb = {0, eval, release_info};
    return CGFunctionCreate(info, 1, domain, 4, range, &cb);
}

static CGContextRef rgba_ctx(size_t w, size_t h) {
    return CGBitmapContextCreate(NULL, w, h, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
}
static void px(const char *label, CGContextRef c, size_t x, size_t row) {
    const unsigned char *p = (const unsigned char *)CGBitmapContextGetData(c) + row * CGBitmapContextGetBytesPerRow(c) + 4 * x;
    printf(" %s=%u,%u,%u,%u", label, p[0], p[1], p[2], p[3]);
}

static void shadings(void) {
    CGFunctionRef f = function_of(red_to_blue, &function_info);
    CGShadingRef axial = CGShadingCreateAxial(rgb, CGPointMake(0, 0), CGPointMake(10, 0), f, false, false);
    CGContextRef s = rgba_ctx(10, 1);
    CGContextDrawShading(s, axial);
    CGFloat comps[8] = {1, 0, 0, 1, 0, 0, 1, 1};
    CGGradientRef g = CGGradientCreateWithColorComponents(rgb, comps, NULL, 2);
    CGContextRef gc = rgba_ctx(10, 1);
    CGContextDrawLinearGradient(gc, g, CGPointMake(0, 0), CGPointMake(10, 0), 0);
    printf("axial shading");
    px("x0", s, 0, 0);
    px("x4", s, 4, 0);
    px("x9", s, 9, 0);
    printf(" same as the gradient %d, evaluated %d\n",
           memcmp(CGBitmapContextGetData(s), CGBitmapContextGetData(gc), 40) == 0, evaluations > 0);
    /* A second painting paints the same. */
    CGContextRef again = rgba_ctx(10, 1);
    CGContextDrawShading(again, axial);
    printf("axial shading painted again the same %d\n", memcmp(CGBitmapContextGetData(s), CGBitmapContextGetData(again), 40) == 0);
    CGContextRelease(again);
    CGContextRelease(s);
    CGContextRelease(gc);

    /* Without extends the outside stays untouched; with both it takes the end colours. */
    for (int extend = 0; extend < 2; extend++) {
        CGShadingRef sh = CGShadingCreateAxial(rgb, CGPointMake(2, 0), CGPointMake(4, 0), f, extend, extend);
        CGContextRef c = rgba_ctx(6, 1);
        CGContextDrawShading(c, sh);
        printf("axial extend %d", extend);
        px("x0", c, 0, 0);
        px("x5", c, 5, 0);
        printf("\n");
        CGContextRelease(c);
        CGShadingRelease(sh);
    }

    /* A radial shading from a point to a circle of radius 10: s = distance / 10. */
    CGShadingRef radial = CGShadingCreateRadial(rgb, CGPointMake(0, 0), 0, CGPointMake(0, 0), 10, f, false, false);
    CGContextRef r = rgba_ctx(10, 1);
    CGContextDrawShading(r, radial);
    printf("radial shading");
    px("x0", r, 0, 0);
    px("x4", r, 4, 0);
    printf("\n");
    CGContextRelease(r);
    CGShadingRelease(radial);

    /* Outputs past the range are clamped to it. */
    CGFunctionRef bright = function_of(too_bright, &bright_info);
    CGShadingRef clamped = CGShadingCreateAxial(rgb, CGPointMake(0, 0), CGPointMake(1, 0), bright, true, true);
    CGContextRef c = rgba_ctx(1, 1);
    CGContextDrawShading(c, clamped);
    printf("clamped to the range");
    px("x0", c, 0, 0);
    printf("\n");
    CGContextRelease(c);
    CGShadingRelease(clamped);
    CGFunctionRelease(bright);

    /* The function lives while a shading holds it; its info is released with its last reference. */
    CGShadingRelease(axial);
    CGGradientRelease(g);
    printf("function info kept while a shading held it %d, ", released[0] == 0);
    CGFunctionRelease(f);
    printf("released with its last reference %d; type ids %d %d; NULL callbacks NULL %d, not a function NULL %d\n", released[0],
           CFGetTypeID(f = function_of(red_to_blue, &function_info)) == CGFunctionGetTypeID(),
           CGShadingGetTypeID() != CGFunctionGetTypeID(), CGFunctionCreate(NULL, 1, domain, 4, range, NULL) == NULL,
           CGShadingCreateAxial(rgb, CGPointMake(0, 0), CGPointMake(1, 0), (CGFunctionRef)rgb, false, false) == NULL);
    CGFunctionRelease(f);
}

/* A 4 × 4 cell: its left half opaque red, its right half clear. */
static int draws;
static void draw_half(void *info, CGContextRef c) {
    (void)info;
    draws++;
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 4));
}
/* A stencil cell: its left quarter covered, in whatever colour (the fill colour is what shows). */
static void draw_stencil(void *info, CGContextRef c) {
    (void)info;
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 1, 4));
}

static CGPatternRef pattern_of(CGPatternDrawPatternCallback draw, bool colored, void *info) {
    CGPatternCallbacks cb = {0, draw, release_info};
    return CGPatternCreate(info, CGRectMake(0, 0, 4, 4), CGAffineTransformIdentity, 4, 4,
                           kCGPatternTilingConstantSpacing, colored, &cb);
}

static void row(const char *label, CGContextRef c, size_t n) {
    const unsigned char *p = CGBitmapContextGetData(c);
    printf("%s", label);
    for (size_t x = 0; x < n; x++) printf(" %u/%u", p[4 * x], p[4 * x + 3]);
    printf("\n");
}

static void patterns(void) {
    CGPatternRef colored = pattern_of(draw_half, true, &pattern_info);
    CGColorSpaceRef coloured_space = CGColorSpaceCreatePattern(NULL);
    CGContextRef c = rgba_ctx(12, 1);
    CGContextSetFillColorSpace(c, coloured_space);
    CGFloat alpha = 1;
    CGContextSetFillPattern(c, colored, &alpha);
    CGContextFillRect(c, CGRectMake(0, 0, 12, 1));
    row("coloured pattern tiles every 4 (red/alpha)", c, 12);
    /* Half the alpha, and the tile is drawn once for the pattern and its cell size. */
    memset(CGBitmapContextGetData(c), 0, 48);
    alpha = 0.5f;
    CGContextSetFillPattern(c, colored, &alpha);
    CGContextFillRect(c, CGRectMake(0, 0, 4, 1));
    row("coloured pattern at alpha 0.5", c, 4);
    printf("pattern cell drawn %s\n", draws >= 1 ? "at least once" : "never");
    /* A colour setter ends the pattern. */
    CGContextSetRGBFillColor(c, 0, 1, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 12, 1));
    row("plain colour after the pattern (red/alpha)", c, 2);
    CGContextRelease(c);

    /* A stencil pattern takes the components' colour through the tile's coverage. */
    CGPatternRef stencil = pattern_of(draw_stencil, false, &stencil_info);
    CGColorSpaceRef stencil_space = CGColorSpaceCreatePattern(rgb);
    c = rgba_ctx(8, 1);
    CGContextSetFillColorSpace(c, stencil_space);
    CGFloat green[4] = {0, 1, 0, 1};
    CGContextSetFillPattern(c, stencil, green);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 1));
    const unsigned char *p = CGBitmapContextGetData(c);
    printf("stencil pattern green where covered: x0 %u,%u,%u,%u x1 %u x4 %u,%u,%u,%u\n", p[0], p[1], p[2], p[3], p[7],
           p[16], p[17], p[18], p[19]);
    CGContextRelease(c);

    /* Strokes take the stroke pattern. */
    c = rgba_ctx(8, 3);
    CGContextSetStrokeColorSpace(c, coloured_space);
    alpha = 1;
    CGContextSetStrokePattern(c, colored, &alpha);
    CGContextSetLineWidth(c, 1);
    CGContextMoveToPoint(c, 0, 1.5f);
    CGContextAddLineToPoint(c, 8, 1.5f);
    CGContextStrokePath(c);
    p = (const unsigned char *)CGBitmapContextGetData(c) + CGBitmapContextGetBytesPerRow(c);
    printf("stroke pattern: x0 %u/%u x2 %u/%u x4 %u/%u\n", p[0], p[3], p[8], p[11], p[16], p[19]);
    CGContextRelease(c);

    /* A pattern colour: its pattern, and filling with it as with the pattern itself. */
    CGColorRef pc = CGColorCreateWithPattern(stencil_space, stencil, green);
    c = rgba_ctx(8, 1);
    CGContextSetFillColorWithColor(c, pc);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 1));
    p = CGBitmapContextGetData(c);
    printf("pattern colour: its pattern %d, x0 %u,%u,%u,%u x1 %u; plain colour's pattern NULL %d, not a pattern NULL %d\n",
           CGColorGetPattern(pc) == stencil, p[0], p[1], p[2], p[3], p[7], CGColorGetPattern(CGColorCreate(rgb, green)) == NULL,
           CGColorCreateWithPattern(stencil_space, (CGPatternRef)rgb, green) == NULL);
    CGContextRelease(c);
    CGPatternRelease(stencil);
    printf("stencil info kept by its colour %d, ", released[2] == 0);
    CGColorRelease(pc);
    printf("released with it %d\n", released[2]);
    CGPatternRelease(colored);
    printf("coloured pattern info released %d, type id %d\n", released[1],
           CGPatternGetTypeID() != CGShadingGetTypeID());
    CGColorSpaceRelease(coloured_space);
    CGColorSpaceRelease(stencil_space);
}

static void lab(void) {
    const CGFloat white[3] = {0.9642f, 1, 0.8249f}, black[3] = {0, 0, 0}, ranges[4] = {-100, 100, -100, 100};
    CGColorSpaceRef space = CGColorSpaceCreateLab(white, black, ranges);
    const CGFloat l100[4] = {100, 0, 0, 1}, l0[4] = {0, 0, 0, 0.5f};
    CGColorRef w = CGColorCreate(space, l100), k = CGColorCreate(space, l0);
    const CGFloat *wc = CGColorGetComponents(w), *kc = CGColorGetComponents(k);
    printf("lab: components %zu, model %d, L 100 white %d, L 0 black %d alpha %g, no white point NULL %d\n",
           CGColorSpaceGetNumberOfComponents(space), CGColorSpaceGetModel(space),
           wc[0] > 0.999f && wc[1] > 0.999f && wc[2] > 0.999f, kc[0] == 0 && kc[1] == 0 && kc[2] == 0, kc[3],
           CGColorSpaceCreateLab(NULL, black, ranges) == NULL);
    CGColorRelease(w);
    CGColorRelease(k);
    CGColorSpaceRelease(space);
}

static size_t put_bytes(void *info, const void *buffer, size_t count) {
    (void)info;
    (void)buffer;
    return count;
}

static void consumers(void) {
    CGDataConsumerCallbacks cb = {put_bytes, release_info};
    CGDataConsumerRef c = CGDataConsumerCreate(&consumer_info, &cb);
    printf("consumer: type id %d, NULL callbacks NULL %d, ", CFGetTypeID(c) == CGDataConsumerGetTypeID(),
           CGDataConsumerCreate(NULL, NULL) == NULL);
    CGDataConsumerRetain(c);
    CGDataConsumerRelease(c);
    printf("info kept while retained %d, ", released[3] == 0);
    CGDataConsumerRelease(c);
    printf("released with the last reference %d\n", released[3]);

    CFMutableDataRef data = CFDataCreateMutable(NULL, 0);
    CGDataConsumerRef dc = CGDataConsumerCreateWithCFData(data);
    printf("data consumer %d, NULL data NULL %d\n", dc != NULL, CGDataConsumerCreateWithCFData(NULL) == NULL);
    CGDataConsumerRelease(dc);
    CFRelease(data);

    char path[512];
    snprintf(path, sizeof path, "%s/Documents/consumed.bin", getenv("HOME"));
    CFStringRef s = CFStringCreateWithCString(NULL, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(NULL, s, kCFURLPOSIXPathStyle, false);
    CGDataConsumerRef uc = CGDataConsumerCreateWithURL(url);
    CGDataConsumerRelease(uc);
    FILE *f = fopen(path, "rb");
    CFURLRef outside = CFURLCreateWithFileSystemPath(NULL, CFSTR("/etc/consumed.bin"), kCFURLPOSIXPathStyle, false);
    printf("url consumer %d makes its file %d; outside the app's folders NULL %d, NULL %d\n", uc != NULL, f != NULL,
           CGDataConsumerCreateWithURL(outside) == NULL, CGDataConsumerCreateWithURL(NULL) == NULL);
    if (f) fclose(f);
    CFRelease(url);
    CFRelease(outside);
    CFRelease(s);
}

static int has_tag(CFArrayRef tags, uint32_t tag) {
    for (CFIndex i = 0; i < CFArrayGetCount(tags); i++)
        if ((uint32_t)(uintptr_t)CFArrayGetValueAtIndex(tags, i) == tag) return 1;
    return 0;
}

static void fonts(void) {
    CGFontRef font = CGFontCreateWithFontName(CFSTR("Helvetica"));
    CFArrayRef tags = CGFontCopyTableTags(font);
    CFDataRef head = CGFontCopyTableForTag(font, 'head');
    CGFontRef copy = CGFontCreateCopyWithVariations(font, NULL);
    CGFloat stem = CGFontGetStemV(font);
    printf("font: tables head %d glyf %d cmap %d, no such table %d, head readable %d, stem %s, "
           "Type 42 subset %d, Type 1 subset %d, axes NULL %d, variations NULL %d, copy the same font %d\n",
           has_tag(tags, 'head'), has_tag(tags, 'glyf'), has_tag(tags, 'cmap'), has_tag(tags, 'zzzz'), head != NULL,
           stem > 0 && stem < CGFontGetUnitsPerEm(font) / 4 ? "a thin positive width" : "wrong",
           CGFontCanCreatePostScriptSubset(font, kCGFontPostScriptFormatType42),
           CGFontCanCreatePostScriptSubset(font, kCGFontPostScriptFormatType1), CGFontCopyVariationAxes(font) == NULL,
           CGFontCopyVariations(font) == NULL, copy == font);
    CFRelease(tags);
    CFRelease(head);
    CGFontRelease(copy);
    CGFontRelease(font);
}

int main(void) {
    rgb = CGColorSpaceCreateDeviceRGB();
    shadings();
    patterns();
    lab();
    consumers();
    fonts();
    return 0;
}
