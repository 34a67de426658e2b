/* CGFont from the app's side with the pinned host faces: names to faces (told apart by the
   advance of 'A', glyph 36 in both), metrics and tables, the context's font and its retain rule,
   glyph drawing in each text drawing mode and the pen's movement. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const CGGlyph kA = 36, kg = 74;

/* tiny.ttf of the face-layer tests: 1000 units per em, ascender 800, descender -200, line gap 100,
   three glyphs advancing 500, 1000 and 1000. */
static const unsigned char kTinyFont[400] = {
    0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x40, 0x00, 0x02, 0x00, 0x30, 0x63, 0x6d, 0x61, 0x70,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7c, 0x00, 0x00, 0x00, 0x2c, 0x67, 0x6c, 0x79, 0x66,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xa8, 0x00, 0x00, 0x00, 0x50, 0x68, 0x65, 0x61, 0x64,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x00, 0x00, 0x00, 0x36, 0x68, 0x68, 0x65, 0x61,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x30, 0x00, 0x00, 0x00, 0x24, 0x68, 0x6d, 0x74, 0x78,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x54, 0x00, 0x00, 0x00, 0x0c, 0x6c, 0x6f, 0x63, 0x61,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x60, 0x00, 0x00, 0x00, 0x10, 0x6d, 0x61, 0x78, 0x70,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x70, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x04, 0x00, 0x20, 0x00, 0x00, 0x00, 0x04,
    0x00, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42, 0xff, 0xff, 0x00, 0x00, 0x00, 0x41, 0xff, 0xff,
    0xff, 0xc0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x64, 0x00, 0x00, 0x03, 0x84,
    0x03, 0x20, 0x00, 0x03, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x00, 0x64, 0x03, 0x20, 0x00, 0x00,
    0xfc, 0xe0, 0x00, 0x00, 0x00, 0x00, 0x03, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x64, 0x00, 0x00,
    0x03, 0x84, 0x03, 0x20, 0x00, 0x02, 0x00, 0x05, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00,
    0x00, 0x64, 0x01, 0x90, 0x01, 0x90, 0xfd, 0xa8, 0x00, 0xc8, 0x00, 0xc8, 0x00, 0x00, 0x03, 0x20,
    0xfc, 0xe0, 0x00, 0x64, 0x00, 0xc8, 0xff, 0x38, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x5f, 0x0f, 0x3c, 0xf5, 0x00, 0x00, 0x03, 0xe8, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0xe8, 0x03, 0x20, 0x00, 0x00, 0x00, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x03, 0x20, 0xff, 0x38, 0x00, 0x64, 0x03, 0xe8, 0x00, 0x00, 0x00, 0x00,
    0x03, 0xe8, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x03, 0x01, 0xf4, 0x00, 0x00, 0x03, 0xe8, 0x00, 0x64, 0x03, 0xe8, 0x00, 0x64,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00, 0x50,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};


static CGFontRef font_named(const char *name) {
    return CGFontCreateWithFontName(name ? (CFStringRef)[NSString stringWithUTF8String:name] : NULL);
}

static int advance_of_A(CGFontRef f) {
    int adv = -1;
    if (!CGFontGetGlyphAdvances(f, &kA, 1, &adv)) return -1;
    return adv;
}

/* FNV-1a over the pixels, with the count of painted pixels. */
static void print_pixels(const char *label, const unsigned char *p, size_t n) {
    unsigned long long h = 1469598103934665603ULL;
    unsigned painted = 0;
    for (size_t i = 0; i < n; i++) {
        h = (h ^ p[i]) * 1099511628211ULL;
        if (i % 4 == 3 && p[i]) painted++;
    }
    printf("%s: %u pixels painted, hash %016llx\n", label, painted, h);
}

static unsigned count(id o) { return (unsigned)[o retainCount]; }

int main(void) {
    const char *names[] = {"Helvetica-Bold", "Arial Black", "HeavyMetal", "heavy", "Helvetica", "Courier", ""};
    for (unsigned i = 0; i < sizeof names / sizeof *names; i++) {
        CGFontRef f = font_named(names[i]);
        printf("font \"%s\": advance of A %d\n", names[i], advance_of_A(f));
        CGFontRelease(f);
    }
    CGFontRef null_name = font_named(NULL);
    printf("NULL name: advance of A %d\n", advance_of_A(null_name));
    CGFontRelease(null_name);

    CGFontRef regular = font_named("Helvetica"), bold = font_named("Helvetica-Bold");
    CGFontRef faces[] = {regular, bold};
    for (int i = 0; i < 2; i++)
        printf("%s: ascent %d descent %d leading %d units per em %d glyphs %u\n", i ? "bold" : "regular",
               CGFontGetAscent(faces[i]), CGFontGetDescent(faces[i]), CGFontGetLeading(faces[i]),
               CGFontGetUnitsPerEm(faces[i]), (unsigned)CGFontGetNumberOfGlyphs(faces[i]));
    printf("cap height %d x height %d, bold %d %d, not a font %d %d\n", CGFontGetCapHeight(regular),
           CGFontGetXHeight(regular), CGFontGetCapHeight(bold), CGFontGetXHeight(bold), CGFontGetCapHeight(NULL),
           CGFontGetXHeight(NULL));
    printf("retain answers the font %d\n", CGFontRetain(regular) == regular);
    CGFontRelease(regular);
    CGGlyph glyphs[3] = {kA, kg, 60000};
    int adv[3] = {0, 0, 0};
    printf("advances: %d, %d %d %d\n", CGFontGetGlyphAdvances(regular, glyphs, 3, adv), adv[0], adv[1], adv[2]);

    /* Not fonts: every metric 0, advances false with the buffer untouched, no tables. */
    id not_font = [NSString stringWithUTF8String:"not a font"];
    int untouched[2] = {0x7777, 0x7777};
    printf("not a font: advances %d, buffer %x %x, ascent %d, units %d, table %p\n",
           CGFontGetGlyphAdvances((CGFontRef)not_font, glyphs, 2, untouched), untouched[0], untouched[1],
           CGFontGetAscent((CGFontRef)not_font), CGFontGetUnitsPerEm(NULL),
           (void *)CGFontCopyTableForTag((CGFontRef)not_font, 'head'));

    NSData *head = (NSData *)CGFontCopyTableForTag(regular, 'head');
    const unsigned char *hb = [head bytes];
    printf("head: %u bytes, version %02x%02x%02x%02x, units per em %u\n", (unsigned)[head length], hb[0], hb[1],
           hb[2], hb[3], hb[18] << 8 | hb[19]);
    [head release];
    printf("missing table %p, tag 0 %p\n", (void *)CGFontCopyTableForTag(regular, 'zzzz'),
           (void *)CGFontCopyTableForTag(regular, 0));

    /* The context's font: one retain, the old font released only when no state names it. */
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(NULL, 64, 32, 8, 0, rgb, kCGImageAlphaPremultipliedLast);
    unsigned r0 = count((id)regular), b0 = count((id)bold);
    CGContextSetFont(c, regular);
    printf("set regular: +%u\n", count((id)regular) - r0);
    CGContextSaveGState(c);
    CGContextSetFont(c, bold);
    printf("saved, set bold: regular +%u, bold +%u\n", count((id)regular) - r0, count((id)bold) - b0);
    CGContextRestoreGState(c);
    CGContextSetFont(c, NULL);
    printf("restored, set NULL: regular +%u, bold +%u\n", count((id)regular) - r0, count((id)bold) - b0);

    /* The pen: 1401 × 12 / 2048 per 'A' along the text matrix, plus the character spacing. */
    CGContextSetFont(c, regular);
    CGContextSetFontSize(c, 12);
    CGGlyph two[2] = {kA, kA};
    CGContextSetTextPosition(c, 0, 0);
    CGContextSetTextDrawingMode(c, kCGTextInvisible);
    CGContextShowGlyphs(c, two, 2);
    CGPoint p = CGContextGetTextPosition(c);
    printf("two A: text position %.6f %.6f\n", p.x, p.y);
    CGContextSetCharacterSpacing(c, 1);
    CGContextSetTextPosition(c, 0, 0);
    CGContextShowGlyphs(c, two, 2);
    p = CGContextGetTextPosition(c);
    printf("two A, spacing 1: %.6f %.6f\n", p.x, p.y);
    CGContextSetCharacterSpacing(c, 0);
    CGContextSetTextMatrix(c, CGAffineTransformMake(0, 1, -1, 0, 0, 0));
    CGContextSetTextPosition(c, 3, 4);
    CGContextShowGlyphs(c, two, 1);
    p = CGContextGetTextPosition(c);
    printf("rotated text matrix: %.6f %.6f\n", p.x, p.y);
    CGContextSetTextMatrix(c, CGAffineTransformMake(1, 0, 0, 1, 0, 0));
    CGContextShowGlyphsAtPoint(c, 5, 6, two, 1);
    p = CGContextGetTextPosition(c);
    printf("at point (5, 6): %.6f %.6f\n", p.x, p.y);
    CGContextShowGlyphs(c, two, 0);
    p = CGContextGetTextPosition(c);
    printf("no glyphs: %.6f %.6f\n", p.x, p.y);
    unsigned char *px = CGBitmapContextGetData(c);
    print_pixels("mode 3", px, 64 * 32 * 4);

    /* "Ag" at 24 points in each painting mode. */
    const char *modes[] = {"mode 0 fill", "mode 1 stroke", "mode 2 fill and stroke"};
    CGGlyph ag[2] = {kA, kg};
    CGContextSetFontSize(c, 24);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    for (int mode = 0; mode < 3; mode++) {
        memset(px, 0, 64 * 32 * 4);
        CGContextSetTextDrawingMode(c, mode);
        CGContextShowGlyphsAtPoint(c, 2, 8, ag, 2);
        print_pixels(modes[mode], px, 64 * 32 * 4);
    }
    /* A font without a usable face draws nothing and leaves the position. */
    memset(px, 0, 64 * 32 * 4);
    CGContextSetTextDrawingMode(c, 0);
    CGContextSetFont(c, (CGFontRef)not_font);
    CGContextShowGlyphsAtPoint(c, 2, 8, ag, 2);
    p = CGContextGetTextPosition(c);
    print_pixels("not a font", px, 64 * 32 * 4);
    printf("not a font: text position %.6f %.6f\n", p.x, p.y);

    /* Fonts from the app's data: a copy of the provider's bytes, NULL for what is not a font. */
    CGDataProviderRef tiny = CGDataProviderCreateWithData(NULL, kTinyFont, sizeof kTinyFont, NULL);
    CGFontRef app_font = CGFontCreateWithDataProvider(tiny);
    CGGlyph three[3] = {0, 1, 2};
    int tiny_adv[3] = {0, 0, 0};
    bool got = CGFontGetGlyphAdvances(app_font, three, 3, tiny_adv);
    printf("app font: ascent %d descent %d leading %d units per em %d glyphs %u advances %d %d %d %d\n",
           CGFontGetAscent(app_font), CGFontGetDescent(app_font), CGFontGetLeading(app_font),
           CGFontGetUnitsPerEm(app_font), (unsigned)CGFontGetNumberOfGlyphs(app_font), got, tiny_adv[0],
           tiny_adv[1], tiny_adv[2]);
    /* No OS/2 table and no letters H or x: the heights are 0. */
    printf("app font: cap height %d x height %d\n", CGFontGetCapHeight(app_font), CGFontGetXHeight(app_font));
    CGDataProviderRef garbage = CGDataProviderCreateWithData(NULL, kTinyFont + 100, 200, NULL);
    printf("not font data %p, not a provider %p\n", (void *)CGFontCreateWithDataProvider(garbage),
           (void *)CGFontCreateWithDataProvider((CGDataProviderRef)not_font));
    CGFontRelease(app_font);
    CGDataProviderRelease(garbage);
    CGDataProviderRelease(tiny);

    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
    CGFontRelease(regular);
    CGFontRelease(bold);
    return 0;
}
