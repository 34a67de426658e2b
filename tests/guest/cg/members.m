/* Core Graphics members apps call beside the drawing: rectangle division and the dictionary forms,
   path building, copies, comparison and walking, the CMYK, indexed and pattern colour spaces, and
   the type ids CFGetTypeID agrees with. One line per case. */
#import <Foundation/Foundation.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static void rect(const char *what, CGRect r) {
    printf("%s %g, %g, %g, %g\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static double r2(double v) {
    double r = round(v * 100) / 100;
    return r == 0 ? 0 : r;
}

static void geometry(void) {
    static const char *edges[] = {"min x", "min y", "max x", "max y"};
    for (int e = 0; e < 4; e++) {
        CGRect slice, rest;
        CGRectDivide(CGRectMake(0, 0, 100, 50), &slice, &rest, 30, e);
        printf("divide by 30 from %s: slice %g %g %g %g, remainder %g %g %g %g\n", edges[e], slice.origin.x,
               slice.origin.y, slice.size.width, slice.size.height, rest.origin.x, rest.origin.y, rest.size.width,
               rest.size.height);
    }
    CGRect slice, rest;
    CGRectDivide(CGRectMake(100, 0, -100, 50), &slice, &rest, 150, CGRectMinXEdge);
    printf("divide a negative-width rectangle by more than its width: slice %g %g %g %g, remainder %g %g %g %g\n",
           slice.origin.x, slice.origin.y, slice.size.width, slice.size.height, rest.origin.x, rest.origin.y,
           rest.size.width, rest.size.height);
    CGRectDivide(CGRectMake(0, 0, 10, 10), &slice, &rest, -5, CGRectMaxYEdge);
    printf("divide by a negative amount: slice height %g, remainder height %g\n", slice.size.height, rest.size.height);

    CFDictionaryRef d = CGRectCreateDictionaryRepresentation(CGRectMake(1, 2, 3, 4));
    NSDictionary *n = (NSDictionary *)d;
    printf("rect dictionary: %u keys, X %g Y %g Width %g Height %g\n", (unsigned)[n count],
           [[n objectForKey:@"X"] floatValue], [[n objectForKey:@"Y"] floatValue], [[n objectForKey:@"Width"] floatValue],
           [[n objectForKey:@"Height"] floatValue]);
    CGRect back = CGRectZero;
    bool ok = CGRectMakeWithDictionaryRepresentation(d, &back);
    printf("rect from it: %d, %g %g %g %g\n", ok, back.origin.x, back.origin.y, back.size.width, back.size.height);
    CGPoint p = {7, 7};
    printf("point from a rect's dictionary: %d %g %g; size from it: %d\n", CGPointMakeWithDictionaryRepresentation(d, &p),
           p.x, p.y, CGSizeMakeWithDictionaryRepresentation(d, &(CGSize){0, 0}));
    CFRelease(d);
    CFDictionaryRef pd = CGPointCreateDictionaryRepresentation(CGPointMake(5, 6));
    CGSize s = {9, 9};
    bool size_ok = CGSizeMakeWithDictionaryRepresentation(pd, &s);
    printf("size from a point's dictionary: %d, left as it was %g %g; from NULL: %d\n", size_ok, s.width, s.height,
           CGPointMakeWithDictionaryRepresentation(NULL, &p));
    CFRelease(pd);
    CFDictionaryRef sd = CGSizeCreateDictionaryRepresentation(CGSizeMake(8, 9));
    printf("size dictionary: Width %g Height %g\n", [[(NSDictionary *)sd objectForKey:@"Width"] floatValue],
           [[(NSDictionary *)sd objectForKey:@"Height"] floatValue]);
    CFRelease(sd);
}

static char walk[512];
static void walker(void *info, const CGPathElement *e) {
    static const char *names[] = {"move", "line", "quad", "curve", "close"};
    char one[64];
    if (e->type == kCGPathElementCloseSubpath)
        snprintf(one, sizeof one, " %s", names[e->type]);
    else
        snprintf(one, sizeof one, " %s %g %g", names[e->type], r2(e->points[0].x), r2(e->points[0].y));
    strncat(walk, one, sizeof walk - strlen(walk) - 1);
    (*(int *)info)++;
}
static void apply(const char *what, CGPathRef path) {
    int count = 0;
    walk[0] = 0;
    CGPathApply(path, &count, walker);
    printf("%s (%d):%s\n", what, count, walk);
}

static void paths(void) {
    CGMutablePathRef lines = CGPathCreateMutable();
    CGPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
    CGPathAddLines(lines, NULL, pts, 3);
    apply("lines", lines);
    CGAffineTransform shift = CGAffineTransformMakeTranslation(5, 5);
    CGPathRef moved = CGPathCreateCopyByTransformingPath(lines, &shift);
    apply("the lines moved by 5 5", moved);
    printf("equal: to itself %d, to a copy %d, to the moved copy %d, NULL to NULL %d\n", CGPathEqualToPath(lines, lines),
           CGPathEqualToPath(lines, CGPathCreateCopy(lines)), CGPathEqualToPath(lines, moved),
           CGPathEqualToPath(NULL, NULL));

    CGMutablePathRef box = CGPathCreateMutable();
    CGPathAddRect(box, NULL, CGRectMake(1, 2, 3, 4));
    apply("a rectangle", box);
    CGRect found = CGRectZero;
    printf("is rect: the rectangle %d", CGPathIsRect(box, &found));
    rect(",", found);
    CGMutablePathRef two = CGPathCreateMutable();
    CGRect rects[] = {CGRectMake(0, 0, 2, 2), CGRectMake(5, 5, 1, 1)};
    CGPathAddRects(two, NULL, rects, 2);
    printf("is rect: two rectangles %d, the lines %d, NULL %d\n", CGPathIsRect(two, NULL), CGPathIsRect(lines, NULL),
           CGPathIsRect(NULL, NULL));
    rect("two rectangles' box", CGPathGetBoundingBox(two));

    CGMutablePathRef arc = CGPathCreateMutable();
    CGPathAddRelativeArc(arc, NULL, 0, 0, 10, 0, M_PI_2);
    CGPoint end = CGPathGetCurrentPoint(arc);
    CGRect arc_box = CGPathGetBoundingBox(arc);
    printf("relative arc of a quarter turn: ends at %g %g, box %g %g %g %g\n", r2(end.x), r2(end.y), r2(arc_box.origin.x),
           r2(arc_box.origin.y), r2(arc_box.size.width), r2(arc_box.size.height));
    CGMutablePathRef back_arc = CGPathCreateMutable();
    CGPathAddRelativeArc(back_arc, NULL, 0, 0, 10, 0, -M_PI_2);
    end = CGPathGetCurrentPoint(back_arc);
    printf("relative arc of a quarter turn back: ends at %g %g\n", r2(end.x), r2(end.y));
    CGPathRef ellipse = CGPathCreateWithEllipseInRect(CGRectMake(0, 0, 20, 10), NULL);
    CGRect eb = CGPathGetBoundingBox(ellipse);
    printf("ellipse path: box %g %g %g %g, holds the centre %d, not the corner %d\n", r2(eb.origin.x), r2(eb.origin.y),
           r2(eb.size.width), r2(eb.size.height), CGPathContainsPoint(ellipse, NULL, CGPointMake(10, 5), false),
           !CGPathContainsPoint(ellipse, NULL, CGPointMake(0.5f, 0.5f), false));

    CGMutablePathRef line = CGPathCreateMutable();
    CGPathMoveToPoint(line, NULL, 0, 0);
    CGPathAddLineToPoint(line, NULL, 10, 0);
    CGFloat pattern[] = {2, 3};
    CGPathRef dashes = CGPathCreateCopyByDashingPath(line, NULL, 0, pattern, 2);
    apply("dashes 2 on 3 off along 10", dashes);
    CGPathRef shifted = CGPathCreateCopyByDashingPath(line, NULL, 1, pattern, 2);
    apply("the same from phase 1", shifted);
    CGPathRef stroke = CGPathCreateCopyByStrokingPath(line, NULL, 2, kCGLineCapButt, kCGLineJoinMiter, 10);
    CGRect sb = CGPathGetBoundingBox(stroke);
    printf("stroked 2 wide: box %g %g %g %g, holds 5 0.5 %d, not 5 2 %d\n", r2(sb.origin.x), r2(sb.origin.y),
           r2(sb.size.width), r2(sb.size.height), CGPathContainsPoint(stroke, NULL, CGPointMake(5, 0.5f), false),
           !CGPathContainsPoint(stroke, NULL, CGPointMake(5, 2), false));
    CGPathRelease(lines);
    CGPathRelease(moved);
    CGPathRelease(box);
    CGPathRelease(two);
    CGPathRelease(arc);
    CGPathRelease(back_arc);
    CGPathRelease(ellipse);
    CGPathRelease(line);
    CGPathRelease(dashes);
    CGPathRelease(shifted);
    CGPathRelease(stroke);
}

static void colors(void) {
    CGColorSpaceRef cmyk = CGColorSpaceCreateDeviceCMYK();
    CGFloat red_ink[] = {0, 1, 1, 0, 1};
    CGColorRef red = CGColorCreate(cmyk, red_ink);
    const CGFloat *c = CGColorGetComponents(red);
    printf("CMYK: model %d, components %u; 0 1 1 0 is red: %g %g %g %g\n", CGColorSpaceGetModel(cmyk),
           (unsigned)CGColorSpaceGetNumberOfComponents(cmyk), c[0], c[1], c[2], c[3]);
    CGColorRelease(red);
    CGColorSpaceRelease(cmyk);

    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    const unsigned char table[] = {255, 0, 0, 0, 0, 255};
    CGColorSpaceRef indexed = CGColorSpaceCreateIndexed(rgb, 1, table);
    unsigned char read[6] = {0};
    CGColorSpaceGetColorTable(indexed, read);
    CGFloat second[] = {1, 0.5f};
    CGColorRef blue = CGColorCreate(indexed, second);
    c = CGColorGetComponents(blue);
    printf("indexed: model %d, components %u, entries %u, base is the RGB space %d, table %u %u %u %u %u %u, "
           "index 1 at half alpha %g %g %g %g\n",
           CGColorSpaceGetModel(indexed), (unsigned)CGColorSpaceGetNumberOfComponents(indexed),
           (unsigned)CGColorSpaceGetColorTableCount(indexed), CGColorSpaceGetBaseColorSpace(indexed) == rgb, read[0],
           read[1], read[2], read[3], read[4], read[5], c[0], c[1], c[2], c[3]);
    printf("indexed with 257 entries: %s; the RGB space's table has %u entries and no base %d\n",
           CGColorSpaceCreateIndexed(rgb, 256, table) ? "made" : "NULL", (unsigned)CGColorSpaceGetColorTableCount(rgb),
           CGColorSpaceGetBaseColorSpace(rgb) == NULL);
    CGColorRelease(blue);
    CGColorSpaceRef pattern = CGColorSpaceCreatePattern(NULL);
    CGColorSpaceRef uncoloured = CGColorSpaceCreatePattern(rgb);
    printf("pattern: model %d, components %u, base %s; over RGB: components %u, base is it %d\n",
           CGColorSpaceGetModel(pattern), (unsigned)CGColorSpaceGetNumberOfComponents(pattern),
           CGColorSpaceGetBaseColorSpace(pattern) ? "set" : "NULL",
           (unsigned)CGColorSpaceGetNumberOfComponents(uncoloured), CGColorSpaceGetBaseColorSpace(uncoloured) == rgb);
    CGColorSpaceRelease(pattern);
    CGColorSpaceRelease(uncoloured);
    CGColorSpaceRelease(indexed);
    const struct { const char *name; CFStringRef key; } named[] = {
        {"gray", kCGColorSpaceGenericGray}, {"sRGB", kCGColorSpaceSRGB}, {"linear", kCGColorSpaceGenericRGBLinear},
        {"CMYK", kCGColorSpaceGenericCMYK}};
    for (size_t i = 0; i < sizeof named / sizeof named[0]; i++) {
        CGColorSpaceRef space = CGColorSpaceCreateWithName(named[i].key);
        printf("named %s: model %d, components %u\n", named[i].name, CGColorSpaceGetModel(space),
               (unsigned)CGColorSpaceGetNumberOfComponents(space));
        CGColorSpaceRelease(space);
    }
    const CGFloat white[] = {0.9505f, 1, 1.089f}, none[] = {0, 0, 0}, gammas[] = {1.8f, 1.8f, 1.8f};
    const CGFloat matrix[] = {0.4497f, 0.2446f, 0.0252f, 0.3163f, 0.672f, 0.1412f, 0.1845f, 0.0833f, 0.9227f};
    CGColorSpaceRef cgray = CGColorSpaceCreateCalibratedGray(white, none, 1.8f);
    CGColorSpaceRef crgb = CGColorSpaceCreateCalibratedRGB(white, none, gammas, matrix);
    CGColorSpaceRef icc = CGColorSpaceCreateICCBased(3, NULL, NULL, rgb);
    printf("calibrated gray: model %d, components %u; RGB: model %d, components %u; ICC RGB model %d, two "
           "components %s, unknown name %s, profile of device RGB %s\n",
           CGColorSpaceGetModel(cgray), (unsigned)CGColorSpaceGetNumberOfComponents(cgray), CGColorSpaceGetModel(crgb),
           (unsigned)CGColorSpaceGetNumberOfComponents(crgb), CGColorSpaceGetModel(icc),
           CGColorSpaceCreateICCBased(2, NULL, NULL, NULL) ? "made" : "NULL",
           CGColorSpaceCreateWithName(CFSTR("NoSuchSpace")) ? "made" : "NULL",
           CGColorSpaceCopyICCProfile(rgb) ? "set" : "NULL");
    CGColorSpaceRelease(cgray);
    CGColorSpaceRelease(crgb);
    CGColorSpaceRelease(icc);

    /* Each object's CFGetTypeID is its family's GetTypeID, and the families differ. */
    CGFloat black[] = {0, 0, 0, 1};
    CGColorRef color = CGColorCreate(rgb, black);
    CGMutablePathRef path = CGPathCreateMutable();
    unsigned char px[16];
    CGContextRef ctx = CGBitmapContextCreate(px, 2, 2, 8, 8, rgb, kCGImageAlphaPremultipliedLast);
    CGFloat stops[] = {0, 0, 0, 1, 1, 1, 1, 1};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(rgb, stops, NULL, 2);
    CGLayerRef layer = CGLayerCreateWithContext(ctx, CGSizeMake(1, 1), NULL);
    CGDataProviderRef provider = CGDataProviderCreateWithData(NULL, px, sizeof px, NULL);
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaPremultipliedLast, provider, NULL, false,
                                     kCGRenderingIntentDefault);
    printf("type ids: color %d, space %d, path %d, context %d, gradient %d, layer %d, provider %d, image %d; "
           "%d of them differ from the next\n",
           CFGetTypeID(color) == CGColorGetTypeID(), CFGetTypeID(rgb) == CGColorSpaceGetTypeID(),
           CFGetTypeID(path) == CGPathGetTypeID(), CFGetTypeID(ctx) == CGContextGetTypeID(),
           CFGetTypeID(gradient) == CGGradientGetTypeID(), CFGetTypeID(layer) == CGLayerGetTypeID(),
           CFGetTypeID(provider) == CGDataProviderGetTypeID(), CFGetTypeID(image) == CGImageGetTypeID(),
           (CGColorGetTypeID() != CGColorSpaceGetTypeID()) + (CGColorSpaceGetTypeID() != CGPathGetTypeID()) +
               (CGPathGetTypeID() != CGContextGetTypeID()) + (CGContextGetTypeID() != CGGradientGetTypeID()) +
               (CGGradientGetTypeID() != CGLayerGetTypeID()) + (CGLayerGetTypeID() != CGDataProviderGetTypeID()) +
               (CGDataProviderGetTypeID() != CGImageGetTypeID()) + (CGImageGetTypeID() != CGFontGetTypeID()) +
               (CGFontGetTypeID() != CFStringGetTypeID()));
    printf("CGGradientRetain answers the gradient %d\n", CGGradientRetain(gradient) == gradient);
    CGGradientRelease(gradient);
    CGGradientRelease(gradient);
    CGImageRelease(image);
    CGDataProviderRelease(provider);
    CGLayerRelease(layer);
    CGContextRelease(ctx);
    CGPathRelease(path);
    CGColorRelease(color);
    CGColorSpaceRelease(rgb);
}

static unsigned char bits[16 * 16 * 4];
static CGContextRef bitmap16(void) {
    memset(bits, 0, sizeof bits);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef ctx = CGBitmapContextCreate(bits, 16, 16, 8, 64, rgb, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(rgb);
    return ctx;
}
/* Device pixel (x, y), y up as the context counts. */
static void px(const char *what, int x, int y) {
    const unsigned char *p = bits + ((15 - y) * 16 + x) * 4;
    printf("  %s (%d, %d): %u %u %u %u\n", what, x, y, p[0], p[1], p[2], p[3]);
}
static int released = 0;
static void release_data(void *info, void *data) { released = (info == (void *)0x1234) + (data == bits); }

static void contexts(void) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef ctx = CGBitmapContextCreateWithData(bits, 16, 16, 8, 64, rgb, kCGImageAlphaPremultipliedFirst |
                                                     kCGBitmapByteOrder32Little, release_data, (void *)0x1234);
    printf("bitmap: alpha info %u, bitmap info 0x%x, bits per component %u, per pixel %u, its colour space %d\n",
           CGBitmapContextGetAlphaInfo(ctx), CGBitmapContextGetBitmapInfo(ctx),
           (unsigned)CGBitmapContextGetBitsPerComponent(ctx), (unsigned)CGBitmapContextGetBitsPerPixel(ctx),
           CGBitmapContextGetColorSpace(ctx) == rgb);
    CGContextRelease(ctx);
    printf("release callback: %d of info and data\n", released);
    CGColorSpaceRelease(rgb);

    ctx = bitmap16();
    CGContextTranslateCTM(ctx, 10, 0);
    CGContextScaleCTM(ctx, 2, 2);
    CGPoint d = CGContextConvertPointToDeviceSpace(ctx, CGPointMake(1, 1));
    CGPoint u = CGContextConvertPointToUserSpace(ctx, d);
    CGSize ds = CGContextConvertSizeToDeviceSpace(ctx, CGSizeMake(3, 4));
    CGRect dr = CGContextConvertRectToDeviceSpace(ctx, CGRectMake(0, 0, 1, 2));
    CGRect ur = CGContextConvertRectToUserSpace(ctx, dr);
    CGAffineTransform t = CGContextGetUserSpaceToDeviceSpaceTransform(ctx);
    printf("conversions: point %g %g and back %g %g, size %g %g and back %g %g, rect %g %g %g %g and back %g %g %g %g, "
           "transform %g %g %g %g %g %g\n",
           d.x, d.y, u.x, u.y, ds.width, ds.height, CGContextConvertSizeToUserSpace(ctx, ds).width,
           CGContextConvertSizeToUserSpace(ctx, ds).height, dr.origin.x, dr.origin.y, dr.size.width, dr.size.height,
           ur.origin.x, ur.origin.y, ur.size.width, ur.size.height, t.a, t.b, t.c, t.d, t.tx, t.ty);

    printf("path: empty %d", CGContextIsPathEmpty(ctx));
    CGRect two[] = {CGRectMake(0, 0, 1, 1), CGRectMake(2, 2, 1, 1)};
    CGContextAddRects(ctx, two, 2);
    CGRect box = CGContextGetPathBoundingBox(ctx);
    CGPoint cur = CGContextGetPathCurrentPoint(ctx);
    printf(", after two rectangles %d, box %g %g %g %g, current point %g %g, holds 2.5 2.5 %d, not 1.5 1.5 %d\n",
           CGContextIsPathEmpty(ctx), box.origin.x, box.origin.y, box.size.width, box.size.height, cur.x, cur.y,
           CGContextPathContainsPoint(ctx, CGPointMake(2.5f, 2.5f), kCGPathFill),
           !CGContextPathContainsPoint(ctx, CGPointMake(1.5f, 1.5f), kCGPathFill));
    CGPathRef copy = CGContextCopyPath(ctx);
    CGRect cb = CGPathGetBoundingBox(copy);
    printf("copied path in user space: box %g %g %g %g\n", cb.origin.x, cb.origin.y, cb.size.width, cb.size.height);
    CGPathRelease(copy);
    CGContextSetLineWidth(ctx, 1);
    printf("stroke contains 1.2 0.5 %d (fill does not %d); ", CGContextPathContainsPoint(ctx, CGPointMake(1.2f, 0.5f), kCGPathStroke),
           !CGContextPathContainsPoint(ctx, CGPointMake(1.2f, 0.5f), kCGPathFill));
    CGContextReplacePathWithStrokedPath(ctx);
    box = CGContextGetPathBoundingBox(ctx);
    printf("stroked path box %g %g %g %g\n", box.origin.x, box.origin.y, box.size.width, box.size.height);
    CGContextSetInterpolationQuality(ctx, 3);
    printf("interpolation quality %d\n", CGContextGetInterpolationQuality(ctx));
    CGContextRelease(ctx);

    ctx = bitmap16();
    CGContextSetCMYKFillColor(ctx, 0, 1, 1, 0, 1);
    CGRect rects[] = {CGRectMake(0, 0, 2, 2), CGRectMake(4, 0, 2, 2)};
    CGContextFillRects(ctx, rects, 2);
    printf("CMYK fill of two rectangles:\n");
    px("first", 1, 1);
    px("between", 3, 1);
    px("second", 5, 1);
    CGContextClipToRects(ctx, rects, 2);
    CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 16, 16));
    printf("filled everywhere after clipping to them:\n");
    px("in the clip", 5, 1);
    px("outside", 3, 1);
    CGContextRelease(ctx);

    ctx = bitmap16();
    CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
    CGFloat dash[] = {2, 2};
    CGContextSetLineDash(ctx, 0, dash, 2);
    CGContextMoveToPoint(ctx, 0, 8.5f);
    CGContextAddLineToPoint(ctx, 16, 8.5f);
    CGContextStrokePath(ctx);
    printf("dashed 2 on 2 off:\n");
    px("on", 1, 8);
    px("off", 3, 8);
    px("on again", 5, 8);
    CGContextSetLineDash(ctx, 0, NULL, 0);
    CGContextMoveToPoint(ctx, 0, 4.5f);
    CGContextAddLineToPoint(ctx, 16, 4.5f);
    CGContextStrokePath(ctx);
    px("solid again, where a gap was", 3, 4);
    CGContextRelease(ctx);

    ctx = bitmap16();
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 16, 16));
    CGContextSetAlpha(ctx, 0.5f);
    CGContextBeginTransparencyLayer(ctx, NULL);
    CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 8, 8));
    CGContextFillRect(ctx, CGRectMake(4, 0, 8, 8));
    CGContextEndTransparencyLayer(ctx);
    printf("a half-transparent layer of two overlapping blue squares over red:\n");
    px("one square", 1, 1);
    px("both squares, the same", 5, 1);
    px("neither", 14, 14);
    CGContextRelease(ctx);

    ctx = bitmap16();
    unsigned char tile[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef provider = CGDataProviderCreateWithData(NULL, tile, sizeof tile, NULL);
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 8, space, kCGImageAlphaPremultipliedLast, provider, NULL, false,
                                     kCGRenderingIntentDefault);
    CGContextDrawTiledImage(ctx, CGRectMake(0, 0, 2, 2), image);
    printf("tiled 2 x 2 image:\n");
    px("tile 0 0, bottom left", 0, 0);
    px("tile 2 2, bottom left", 4, 4);
    px("tile 7 7, top right", 15, 15);
    CGImageRelease(image);
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);

    CGContextSelectFont(ctx, "Helvetica", 12, kCGEncodingMacRoman);
    CGContextSetTextPosition(ctx, 1, 1);
    CGContextShowText(ctx, "Hi", 2);
    CGPoint after = CGContextGetTextPosition(ctx);
    printf("show text: the text position moved on %d, y kept %g\n", after.x > 8, after.y);
    CGContextShowTextAtPoint(ctx, 0, 5, "", 0);
    after = CGContextGetTextPosition(ctx);
    printf("show no text at 0 5: position %g %g\n", after.x, after.y);
    CGGlyph glyphs[] = {36, 37, 38};
    CGSize steps[] = {{3, 0}, {4, 1}, {5, 0}};
    CGContextSetTextPosition(ctx, 1, 2);
    CGContextShowGlyphsWithAdvances(ctx, glyphs, steps, 3);
    after = CGContextGetTextPosition(ctx);
    printf("glyphs with advances from 1 2: position %g %g\n", after.x, after.y);
    CGPoint at[] = {{2, 3}, {9, 9}};
    CGContextShowGlyphsAtPositions(ctx, glyphs, at, 2);
    CGContextSetFlatness(ctx, 0.5f);
    CGContextSetRenderingIntent(ctx, kCGRenderingIntentDefault);
    CGContextSetPatternPhase(ctx, CGSizeMake(1, 1));
    CGContextSynchronize(ctx);
    printf("glyphs at positions, flatness, intent, pattern phase and synchronize return\n");
    CGContextRelease(ctx);
}

static CGImageRef image_of(const unsigned char *rgba, size_t w, size_t h, CGBitmapInfo info, bool interpolate) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, rgba, w * h * 4, NULL);
    CGImageRef img = CGImageCreate(w, h, 8, 32, w * 4, rgb, info, p, NULL, interpolate, kCGRenderingIntentDefault);
    CGDataProviderRelease(p);
    CGColorSpaceRelease(rgb);
    return img;
}
static void alpha_row(const char *what, CGImageRef img) {
    CGContextRef ctx = bitmap16();
    CGContextDrawImage(ctx, CGRectMake(0, 0, 4, 1), img);
    printf("%s: alpha %u %u %u %u\n", what, bits[15 * 64 + 3], bits[15 * 64 + 7], bits[15 * 64 + 11], bits[15 * 64 + 15]);
    CGContextRelease(ctx);
}

static void images(void) {
    static const unsigned char opaque[] = {255, 0, 0, 255, 0, 255, 0, 255, 10, 20, 30, 255, 200, 200, 200, 255};
    CGImageRef img = image_of(opaque, 4, 1, kCGImageAlphaNoneSkipLast, false);
    CGImageRef copy = CGImageCreateCopy(img);
    CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray(), rgb = CGColorSpaceCreateDeviceRGB();
    CGImageRef in_gray = CGImageCreateCopyWithColorSpace(img, gray);
    CGImageRef in_rgb = CGImageCreateCopyWithColorSpace(img, rgb);
    printf("copies: %zu wide, in grey %s, in RGB %zu wide; interpolate %d, intent %d, mask %d, decode %s\n",
           CGImageGetWidth(copy), in_gray ? "made" : "NULL", CGImageGetWidth(in_rgb), CGImageGetShouldInterpolate(img),
           CGImageGetRenderingIntent(img), CGImageIsMask(img), CGImageGetDecode(img) ? "set" : "NULL");
    CGImageRelease(copy);
    CGImageRelease(in_rgb);

    /* 1-bit mask samples 0 1 0 1: paint where 0. */
    static const unsigned char samples[] = {0x50};
    CGDataProviderRef p = CGDataProviderCreateWithData(NULL, samples, 1, NULL);
    CGImageRef mask = CGImageMaskCreate(4, 1, 1, 1, 1, p, NULL, true);
    CGFloat reversed[] = {1, 0};
    CGImageRef inverse = CGImageMaskCreate(4, 1, 1, 1, 1, p, reversed, true);
    CGDataProviderRelease(p);
    printf("image mask: is mask %d, interpolate %d, copy in RGB %s\n", CGImageIsMask(mask), CGImageGetShouldInterpolate(mask),
           CGImageCreateCopyWithColorSpace(mask, rgb) ? "made" : "NULL");
    CGContextRef ctx = bitmap16();
    CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
    CGContextDrawImage(ctx, CGRectMake(0, 0, 4, 1), mask);
    printf("drawing the mask paints the fill colour where it is 0:\n");
    px("sample 0", 0, 0);
    px("sample 1", 1, 0);
    CGContextRelease(ctx);
    alpha_row("the image masked by it", CGImageCreateWithMask(img, mask));
    alpha_row("masked by the reversed decode", CGImageCreateWithMask(img, inverse));
    CGFloat keys[] = {0, 20, 10, 30, 20, 40};
    alpha_row("the image without colours 0-20 10-30 20-40", CGImageCreateWithMaskingColors(img, keys));
    printf("masking a mask %s, masking colours of an image with alpha %s\n", CGImageCreateWithMask(mask, mask) ? "made" : "NULL",
           CGImageCreateWithMaskingColors(image_of(opaque, 4, 1, kCGImageAlphaPremultipliedLast, true), keys) ? "made"
                                                                                                              : "NULL");

    ctx = bitmap16();
    CGContextClipToMask(ctx, CGRectMake(0, 0, 4, 1), mask);
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextFillRect(ctx, CGRectMake(0, 0, 16, 16));
    printf("clipped to the mask and filled:\n");
    px("sample 0", 2, 0);
    px("sample 1", 3, 0);
    px("outside its rectangle", 8, 8);
    CGContextRelease(ctx);
    CGImageRelease(mask);
    CGImageRelease(inverse);
    CGImageRelease(img);
    CGColorSpaceRelease(gray);
    CGColorSpaceRelease(rgb);
}

static const unsigned char direct_bytes[] = "direct provider bytes";
static int pointer_released = 0;
static const void *byte_pointer(void *info) { return direct_bytes; }
static void release_pointer(void *info, const void *p) { pointer_released += p == direct_bytes; }
static size_t bytes_at(void *info, void *buffer, long long position, size_t count) {
    size_t left = sizeof direct_bytes - 1 - (size_t)position;
    size_t n = count < left ? count : left;
    memcpy(buffer, direct_bytes + position, n);
    return n;
}

static void fonts_and_providers(void) {
    CGFontRef font = CGFontCreateWithFontName(CFSTR("Helvetica"));
    CFStringRef ps = CGFontCopyPostScriptName(font), full = CGFontCopyFullName(font);
    CGGlyph a = CGFontGetGlyphWithGlyphName(font, CFSTR("A"));
    CFStringRef name = CGFontCopyGlyphNameForGlyph(font, a);
    CGRect box = CGFontGetFontBBox(font), glyph_box;
    bool boxes = CGFontGetGlyphBBoxes(font, &a, 1, &glyph_box);
    printf("font: PostScript name %s, full name %s, glyph named A %s and named back %s, no such name %d, "
           "glyph box %d inside the font box %d, italic angle %g\n",
           CFStringGetLength(ps) > 0 ? "given" : "empty", CFStringGetLength(full) > 0 ? "given" : "empty",
           a ? "found" : "missing", [(NSString *)name UTF8String], CGFontGetGlyphWithGlyphName(font, CFSTR("no-such-glyph")),
           boxes && glyph_box.size.width > 0 && glyph_box.size.height > 0,
           glyph_box.origin.x >= box.origin.x && glyph_box.origin.y >= box.origin.y &&
               glyph_box.origin.y + glyph_box.size.height <= box.origin.y + box.size.height,
           CGFontGetItalicAngle(font));
    CFRelease(ps);
    CFRelease(full);
    CFRelease(name);
    CGFontRelease(font);

    CGDataProviderDirectCallbacks by_pointer = {0, byte_pointer, release_pointer, NULL, NULL};
    CGDataProviderRef p = CGDataProviderCreateDirect(NULL, 6, &by_pointer);
    CFDataRef d = CGDataProviderCopyData(p);
    printf("direct provider by pointer: %.*s (%ld bytes), pointer handed back %d\n", (int)CFDataGetLength(d),
           (const char *)CFDataGetBytePtr(d), (long)CFDataGetLength(d), pointer_released);
    CFRelease(d);
    CGDataProviderRelease(p);
    CGDataProviderDirectCallbacks by_position = {0, NULL, NULL, bytes_at, NULL};
    p = CGDataProviderCreateDirect(NULL, sizeof direct_bytes - 1, &by_position);
    d = CGDataProviderCopyData(p);
    printf("direct provider by position: %.*s\n", (int)CFDataGetLength(d), (const char *)CFDataGetBytePtr(d));
    CFRelease(d);
    CGDataProviderRelease(p);
    CGDataProviderDirectCallbacks none = {0, NULL, NULL, NULL, NULL};
    printf("direct provider without callbacks: %s\n", CGDataProviderCreateDirect(NULL, 4, &none) ? "made" : "NULL");
}

int main(void) {
    @autoreleasepool {
        geometry();
        paths();
        colors();
        contexts();
        images();
        fonts_and_providers();
    }
    return 0;
}
