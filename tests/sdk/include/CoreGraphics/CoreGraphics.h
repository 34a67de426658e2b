/* Guest SDK: Core Graphics: geometry, colours and colour spaces, bitmap contexts and paths. */
#ifndef _VH_COREGRAPHICS_H
#define _VH_COREGRAPHICS_H
#include <sys/cdefs.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
/* Declares a C interface to Quartz 2D drawing in which small geometry structs travel by value and
   every other object is a pointer to an incomplete struct, so callers can hold one but not look
   inside or copy it. Pixels usually flow from a data provider and colour space into an image, and
   from there into a context. Vector shapes instead collect in the context's current path until a
   paint or clip call consumes it. Under the Core Foundation naming convention, results of Create,
   Copy and Retain functions need a matching release, while Get functions lend a reference. Apart
   from three inline constructors, the functions are prototypes only. */
__BEGIN_DECLS
#ifndef _VH_CGFLOAT_DEFINED
#define _VH_CGFLOAT_DEFINED
typedef float CGFloat;
#endif
/* CGFloat is a 4-byte float unless an earlier header has already set the guard, so a point takes 8
   bytes, a rectangle 16 and a transform 24. Code that passes these structs across a library
   boundary must agree on that width. Whole numbers stay exact only up to 16777216. */
struct CGPoint { CGFloat x, y; };
typedef struct CGPoint CGPoint;
struct CGSize { CGFloat width, height; };
typedef struct CGSize CGSize;
/* The size may be negative, in which case the origin is not the smallest corner. Read edges
   through the CGRectGet functions rather than from the fields. */
struct CGRect { CGPoint origin; CGSize size; };
typedef struct CGRect CGRect;
struct CGAffineTransform { CGFloat a, b, c, d, tx, ty; };
typedef struct CGAffineTransform CGAffineTransform;
typedef struct CGContext *CGContextRef;
typedef struct CGColorSpace *CGColorSpaceRef;
typedef struct CGColor *CGColorRef;
typedef struct CGImage *CGImageRef;
/* Both path types point at the same struct and differ only in const. A mutable path therefore
   passes wherever a CGPathRef is expected, while the reverse needs a cast, which keeps the
   path-building calls away from immutable paths. */
typedef const struct CGPath *CGPathRef;
typedef struct CGPath *CGMutablePathRef;
/* Option types are fixed-width integers and their constants sit in anonymous enums, so argument
   size does not depend on the compiler's choice of enum type. The price is that the compiler
   accepts a constant from the wrong group. */
typedef uint32_t CGBitmapInfo;
typedef int32_t CGColorSpaceModel;
typedef int32_t CGLineCap;
typedef int32_t CGLineJoin;
typedef int32_t CGTextDrawingMode;
typedef int32_t CGInterpolationQuality;

/* First and Last say whether alpha comes before or after the colour components. Premultiplied
   means colour is already scaled by alpha, so half-transparent pure red in 8 bits is stored as red
   128, alpha 128. The Skip forms reserve the space but ignore its contents. */
enum {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
};
enum {
    /* A CGBitmapInfo packs several fields, and this mask extracts the alpha constant. For example,
       0x2002 splits into 0x2002 & 0x1F = 2, premultiplied first, and 0x2002 & 0x7000 = 0x2000,
       32-bit little endian. */
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapFloatComponents = 1 << 8,
    /* Byte order is a number within three bits, not a set of flags: 3 << 12 has the bits of both 1
       << 12 and 2 << 12. Mask first and compare the whole field, because testing single bits
       confuses the orders. */
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrder16Little = 1 << 12,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrder16Big = 3 << 12,
    kCGBitmapByteOrder32Big = 4 << 12,
};

extern const CGRect CGRectZero;
/* The null rectangle means "no rectangle" and differs from CGRectZero, which is empty but still
   has a position. A union with null returns the other operand, so null is the right starting value
   when accumulating bounds; starting from zero would drag the origin into the result. */
extern const CGRect CGRectNull;
extern const CGRect CGRectInfinite;
extern const CGPoint CGPointZero;
extern const CGSize CGSizeZero;
extern const CGAffineTransform CGAffineTransformIdentity;

/* Being static inline, these constructors add no link dependency, and each file that includes the
   header gets its own copy. */
static inline CGPoint CGPointMake(CGFloat x, CGFloat y) { CGPoint p = {x, y}; return p; }
static inline CGSize CGSizeMake(CGFloat w, CGFloat h) { CGSize s = {w, h}; return s; }
/* The nested braces follow the field order of origin then size. Negative sizes are stored as
   given, not standardised. */
static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    CGRect r = {{x, y}, {w, h}};
    return r;
}
CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);

/* The edge and size getters work on the standardised rectangle. With x 10 and width -4, the
   minimum x is 6, the maximum x is 10 and the width is 4. */
CGFloat CGRectGetMinX(CGRect);
CGFloat CGRectGetMinY(CGRect);
CGFloat CGRectGetMaxX(CGRect);
CGFloat CGRectGetMaxY(CGRect);
CGFloat CGRectGetMidX(CGRect);
CGFloat CGRectGetMidY(CGRect);
CGFloat CGRectGetWidth(CGRect);
CGFloat CGRectGetHeight(CGRect);
bool CGRectIsNull(CGRect);
/* Empty covers null rectangles and those with zero width or height, so a null rectangle passes
   both tests while a zero-width one passes only this one. */
bool CGRectIsEmpty(CGRect);
bool CGRectIsInfinite(CGRect);
bool CGRectEqualToRect(CGRect, CGRect);
CGRect CGRectStandardize(CGRect);
/* The insets apply to both opposite sides: {0, 0, 10, 10} inset by 2 and 3 becomes {2, 3, 6, 4}.
   Negative values grow the rectangle, and an inset that would leave a negative size yields the
   null rectangle. */
CGRect CGRectInset(CGRect, CGFloat, CGFloat);
CGRect CGRectOffset(CGRect, CGFloat, CGFloat);
/* Rounds outward, to the smallest whole-number rectangle containing the source: {0.5, 0.5, 1, 1}
   becomes {0, 0, 2, 2}, not a 1 by 1 result. */
CGRect CGRectIntegral(CGRect);
CGRect CGRectUnion(CGRect, CGRect);
/* Rectangles that do not meet give the null rectangle, so check with CGRectIsNull before using the
   origin. */
CGRect CGRectIntersection(CGRect, CGRect);
bool CGRectIntersectsRect(CGRect, CGRect);
bool CGRectContainsRect(CGRect, CGRect);
/* Minimum edges count as inside and maximum edges as outside. {0, 0, 10, 10} contains (0, 0) but
   not (10, 10), so adjoining rectangles never both claim a shared edge point. */
bool CGRectContainsPoint(CGRect, CGPoint);
/* A rotated rectangle cannot be held in a CGRect, so the result is the bounding box of the
   transformed corners. A 10 by 10 square turned 45 degrees gives about 14.14 by 14.14, and turning
   that back does not restore the original. */
CGRect CGRectApplyAffineTransform(CGRect, CGAffineTransform);

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat, CGFloat);
CGAffineTransform CGAffineTransformMakeScale(CGFloat, CGFloat);
/* Angles are in radians, here and in the arc and CTM calls. */
CGAffineTransform CGAffineTransformMakeRotation(CGFloat);
/* The new step acts on points before the existing transform. Translating a scale-by-2 transform by
   5 moves the origin to 10, because the offset is scaled too. CGAffineTransformScale and
   CGAffineTransformRotate compose the same way. */
CGAffineTransform CGAffineTransformTranslate(CGAffineTransform, CGFloat, CGFloat);
CGAffineTransform CGAffineTransformScale(CGAffineTransform, CGFloat, CGFloat);
CGAffineTransform CGAffineTransformRotate(CGAffineTransform, CGFloat);
/* Order matters: the first argument is applied to points first, then the second. */
CGAffineTransform CGAffineTransformConcat(CGAffineTransform, CGAffineTransform);
bool CGAffineTransformIsIdentity(CGAffineTransform);
/* A transform that has no inverse, such as one with zero scale, comes back unchanged, with no
   other sign of failure. */
CGAffineTransform CGAffineTransformInvert(CGAffineTransform);
bool CGAffineTransformEqualToTransform(CGAffineTransform, CGAffineTransform);
CGPoint CGPointApplyAffineTransform(CGPoint, CGAffineTransform);
/* A size has no position, so the translation part of the transform has no effect on it. */
CGSize CGSizeApplyAffineTransform(CGSize, CGAffineTransform);

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CGColorSpaceRef CGColorSpaceCreateDeviceGray(void);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef);
CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef);
void CGColorSpaceRelease(CGColorSpaceRef);
/* No array length is passed: the colour space decides how many values are read, plus one for
   alpha. An RGB colour needs four floats and a grey one two. */
CGColorRef CGColorCreate(CGColorSpaceRef, const CGFloat *);
CGColorSpaceRef CGColorGetColorSpace(CGColorRef);
/* The count includes alpha, so it is one more than the component count of the colour's space. */
size_t CGColorGetNumberOfComponents(CGColorRef);
CGColorRef CGColorRetain(CGColorRef);
void CGColorRelease(CGColorRef);
/* The array belongs to the colour and must not be freed or used after the colour is gone. */
const CGFloat *CGColorGetComponents(CGColorRef);
bool CGColorEqualToColor(CGColorRef, CGColorRef);
CGFloat CGColorGetAlpha(CGColorRef);
CGColorRef CGColorCreateCopy(CGColorRef);
CGColorRef CGColorCreateCopyWithAlpha(CGColorRef, CGFloat);

/* The arguments are data, width, height, bits per component, bytes per row, colour space and
   bitmap info. A caller's buffer must hold bytes per row times height, so 100 by 50 pixels at 400
   bytes per row need 20000 bytes, and it must outlive the context. Null data asks the library to
   allocate the memory. */
CGContextRef CGBitmapContextCreate(void *, size_t, size_t, size_t, size_t, CGColorSpaceRef, CGBitmapInfo);
void *CGBitmapContextGetData(CGContextRef);
size_t CGBitmapContextGetWidth(CGContextRef);
size_t CGBitmapContextGetHeight(CGContextRef);
size_t CGBitmapContextGetBytesPerRow(CGContextRef);
CGContextRef CGContextRetain(CGContextRef);
void CGContextRelease(CGContextRef);
/* Saves and restores work as a stack and must balance. The transform, clip, colours and line
   settings are saved; the current path is not. */
void CGContextSaveGState(CGContextRef);
void CGContextRestoreGState(CGContextRef);
/* Changes accumulate and affect only later calls, since path points are transformed as they are
   added. Saving and restoring the state is the usual way to undo one. */
void CGContextConcatCTM(CGContextRef, CGAffineTransform);
void CGContextTranslateCTM(CGContextRef, CGFloat, CGFloat);
void CGContextScaleCTM(CGContextRef, CGFloat, CGFloat);
void CGContextRotateCTM(CGContextRef, CGFloat);
CGAffineTransform CGContextGetCTM(CGContextRef);
void CGContextSetLineWidth(CGContextRef, CGFloat);
void CGContextSetLineCap(CGContextRef, CGLineCap);
void CGContextSetLineJoin(CGContextRef, CGLineJoin);
/* Also switches the fill colour space to device RGB, which changes how many values a later
   CGContextSetFillColor reads. */
void CGContextSetRGBFillColor(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextSetRGBStrokeColor(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextSetGrayFillColor(CGContextRef, CGFloat, CGFloat);
void CGContextSetGrayStrokeColor(CGContextRef, CGFloat, CGFloat);
/* Reads as many values as the current fill colour space has components, plus alpha, so that space
   must be set first. The stroke variant depends on the stroke space in the same way. */
void CGContextSetFillColor(CGContextRef, const CGFloat *);
void CGContextSetStrokeColor(CGContextRef, const CGFloat *);
void CGContextSetFillColorWithColor(CGContextRef, CGColorRef);
void CGContextSetStrokeColorWithColor(CGContextRef, CGColorRef);
void CGContextSetFillColorSpace(CGContextRef, CGColorSpaceRef);
void CGContextSetStrokeColorSpace(CGContextRef, CGColorSpaceRef);
void CGContextSetAlpha(CGContextRef, CGFloat);
/* Antialiasing happens only when both this setting and the Allows setting below are on. The font
   smoothing, positioning and quantization pairs follow the same rule. */
void CGContextSetShouldAntialias(CGContextRef, bool);
void CGContextSetAllowsAntialiasing(CGContextRef, bool);
void CGContextSetInterpolationQuality(CGContextRef, CGInterpolationQuality);
void CGContextSetAllowsFontSmoothing(CGContextRef, bool);
void CGContextSetShouldSmoothFonts(CGContextRef, bool);
void CGContextSetAllowsFontSubpixelPositioning(CGContextRef, bool);
void CGContextSetShouldSubpixelPositionFonts(CGContextRef, bool);
void CGContextSetAllowsFontSubpixelQuantization(CGContextRef, bool);
void CGContextSetShouldSubpixelQuantizeFonts(CGContextRef, bool);
void CGContextFlush(CGContextRef);
void CGContextSetFontSize(CGContextRef, CGFloat);
void CGContextSetCharacterSpacing(CGContextRef, CGFloat);
void CGContextSetTextDrawingMode(CGContextRef, CGTextDrawingMode);
/* The text matrix is not part of the saved graphics state, so restoring the state does not bring
   it back. Set it before drawing text. */
void CGContextSetTextMatrix(CGContextRef, CGAffineTransform);
CGAffineTransform CGContextGetTextMatrix(CGContextRef);
/* The position is stored in the translation part of the text matrix, so setting either one affects
   the other. */
void CGContextSetTextPosition(CGContextRef, CGFloat, CGFloat);
CGPoint CGContextGetTextPosition(CGContextRef);

/* Fonts and glyphs. */
typedef struct CGFont *CGFontRef;
/* A glyph number is an index into one particular font, not a character code, and means nothing
   with another font. */
typedef uint16_t CGGlyph;
#ifndef _VH_CFSTRINGREF_DEFINED
#define _VH_CFSTRINGREF_DEFINED
/* The guard lets another header that uses the same macro supply this type first, avoiding a
   repeated typedef, which C before C11 rejects. */
typedef const struct __CFString *CFStringRef;
#endif
#ifndef _VH_CFDATAREF_DEFINED
#define _VH_CFDATAREF_DEFINED
typedef const struct __CFData *CFDataRef;
#endif
enum {
    kCGTextFill = 0,
    kCGTextStroke = 1,
    kCGTextFillStroke = 2,
    kCGTextInvisible = 3,
};
CGFontRef CGFontCreateWithFontName(CFStringRef);
void CGFontRelease(CGFontRef);
/* Metrics are integers in font units. Multiply by the point size and divide by units per em: an
   ascent of 1500 at 2000 units per em and size 16 is 12 points. Descent is normally negative. */
int CGFontGetAscent(CGFontRef);
int CGFontGetDescent(CGFontRef);
int CGFontGetLeading(CGFontRef);
int CGFontGetUnitsPerEm(CGFontRef);
size_t CGFontGetNumberOfGlyphs(CGFontRef);
int CGFontGetCapHeight(CGFontRef);
int CGFontGetXHeight(CGFontRef);
CGFontRef CGFontRetain(CGFontRef);
/* The output array needs one int per glyph, in font units. Check the return value before reading
   it. */
bool CGFontGetGlyphAdvances(CGFontRef, const CGGlyph *, size_t, int *);
/* The tag packs four ASCII characters with the first in the highest byte, so "head" is 0x68656164.
   The caller releases the returned data. */
CFDataRef CGFontCopyTableForTag(CGFontRef, uint32_t);
void CGContextSetFont(CGContextRef, CGFontRef);
void CGContextShowGlyphs(CGContextRef, const CGGlyph *, size_t);
void CGContextShowGlyphsAtPoint(CGContextRef, CGFloat, CGFloat, const CGGlyph *, size_t);

/* Starts a new path and discards any unpainted one. */
void CGContextBeginPath(CGContextRef);
void CGContextMoveToPoint(CGContextRef, CGFloat, CGFloat);
void CGContextAddLineToPoint(CGContextRef, CGFloat, CGFloat);
/* Moves to the first point and then draws lines to the rest, so the run is not joined to the
   earlier current point. */
void CGContextAddLines(CGContextRef, const CGPoint *, size_t);
void CGContextAddRect(CGContextRef, CGRect);
void CGContextAddEllipseInRect(CGContextRef, CGRect);
/* The floats are centre x and y, radius, start angle and end angle. If the path has a current
   point, a straight line joins it to the start of the arc. */
void CGContextAddArc(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, int);
void CGContextAddArcToPoint(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextAddQuadCurveToPoint(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextAddCurveToPoint(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextClosePath(CGContextRef);
void CGContextAddPath(CGContextRef, CGPathRef);
void CGContextFillRect(CGContextRef, CGRect);
/* Painting consumes the current path, so a following stroke call would find nothing. Use
   CGContextDrawPath with a combined mode to fill and stroke one path. */
void CGContextFillPath(CGContextRef);
/* The even-odd rule counts crossings and ignores direction. For two nested squares drawn the same
   way round, the inner area has winding number 2, so the normal fill paints it while this one
   leaves a hole. */
void CGContextEOFillPath(CGContextRef);
void CGContextStrokePath(CGContextRef);
typedef int32_t CGPathDrawingMode;
enum { kCGPathFill = 0, kCGPathEOFill = 1, kCGPathStroke = 2, kCGPathFillStroke = 3, kCGPathEOFillStroke = 4 };
void CGContextDrawPath(CGContextRef, CGPathDrawingMode);
/* Intersects the clip with the current path and then clears the path. Clipping can only shrink the
   area, so save the state beforehand if the wider clip is needed again. */
void CGContextClip(CGContextRef);
void CGContextEOClip(CGContextRef);
void CGContextStrokeRect(CGContextRef, CGRect);
void CGContextStrokeRectWithWidth(CGContextRef, CGRect, CGFloat);
/* Points are taken in pairs and the count is of points, not segments: four points make two
   separate lines. */
void CGContextStrokeLineSegments(CGContextRef, const CGPoint *, size_t);
void CGContextFillEllipseInRect(CGContextRef, CGRect);
void CGContextStrokeEllipseInRect(CGContextRef, CGRect);
void CGContextClipToRect(CGContextRef, CGRect);
CGRect CGContextGetClipBoundingBox(CGContextRef);
void CGContextClearRect(CGContextRef, CGRect);
void CGContextSetShadow(CGContextRef, CGSize, CGFloat);
/* A null colour turns shadowing off. */
void CGContextSetShadowWithColor(CGContextRef, CGSize, CGFloat, CGColorRef);
typedef int32_t CGBlendMode;
enum { kCGBlendModeNormal = 0, kCGBlendModeMultiply = 1 };
void CGContextSetBlendMode(CGContextRef, CGBlendMode);
typedef const struct __CFArray *CFArrayRef;
typedef struct CGGradient *CGGradientRef;
typedef uint32_t CGGradientDrawingOptions;
/* These values are separate bits and can be combined; 3 extends the gradient at both ends, and 0
   paints neither extension. */
enum { kCGGradientDrawsBeforeStartLocation = 1, kCGGradientDrawsAfterEndLocation = 2 };
/* Components hold one full colour with alpha per location, so three RGB stops need 12 floats. Null
   locations spread the stops evenly from 0 to 1. */
CGGradientRef CGGradientCreateWithColorComponents(CGColorSpaceRef, const CGFloat *, const CGFloat *, size_t);
CGGradientRef CGGradientCreateWithColors(CGColorSpaceRef, CFArrayRef, const CGFloat *);
void CGGradientRelease(CGGradientRef);
void CGContextDrawLinearGradient(CGContextRef, CGGradientRef, CGPoint, CGPoint, CGGradientDrawingOptions);
void CGContextDrawRadialGradient(CGContextRef, CGGradientRef, CGPoint, CGFloat, CGPoint, CGFloat,
                                 CGGradientDrawingOptions);

CGMutablePathRef CGPathCreateMutable(void);
CGPathRef CGPathCreateCopy(CGPathRef);
CGMutablePathRef CGPathCreateMutableCopy(CGPathRef);
/* Here and in the path calls below, a null transform means the coordinates are used as given. A
   supplied one is applied to the points as they are added and is not kept with the path. */
CGPathRef CGPathCreateWithRect(CGRect, const CGAffineTransform *);
CGPathRef CGPathRetain(CGPathRef);
void CGPathRelease(CGPathRef);
void CGPathMoveToPoint(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat);
void CGPathAddLineToPoint(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat);
void CGPathAddQuadCurveToPoint(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat, CGFloat, CGFloat);
void CGPathAddCurveToPoint(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat,
                           CGFloat);
void CGPathAddRect(CGMutablePathRef, const CGAffineTransform *, CGRect);
void CGPathAddEllipseInRect(CGMutablePathRef, const CGAffineTransform *, CGRect);
void CGPathAddArc(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat, bool);
void CGPathAddArcToPoint(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
void CGPathAddPath(CGMutablePathRef, const CGAffineTransform *, CGPathRef);
void CGPathCloseSubpath(CGMutablePathRef);
bool CGPathContainsPoint(CGPathRef, const CGAffineTransform *, CGPoint, bool);
bool CGPathIsEmpty(CGPathRef);
/* Includes the control points of curves, so it can be larger than the visible shape.
   CGPathGetPathBoundingBox covers only the curve itself. An empty path gives the null rectangle
   from both. */
CGRect CGPathGetBoundingBox(CGPathRef);
CGRect CGPathGetPathBoundingBox(CGPathRef);
CGPoint CGPathGetCurrentPoint(CGPathRef);

void CGImageRelease(CGImageRef);

/* Images, data providers and layers. */
typedef struct CGDataProvider *CGDataProviderRef;
CGFontRef CGFontCreateWithDataProvider(CGDataProviderRef);
typedef struct CGLayer *CGLayerRef;
typedef int32_t CGColorRenderingIntent;
typedef void (*CGDataProviderReleaseDataCallback)(void *info, const void *data, size_t size);
typedef size_t (*CGDataProviderGetBytesCallback)(void *info, void *buffer, size_t count);
typedef long long (*CGDataProviderSkipForwardCallback)(void *info, long long count);
typedef void (*CGDataProviderRewindCallback)(void *info);
typedef void (*CGDataProviderReleaseInfoCallback)(void *info);
/* Supplies data as a forward-only stream. getBytes returns how many bytes it copied, with 0
   meaning the end, and rewind restarts from the beginning so the data can be read again. */
struct CGDataProviderSequentialCallbacks {
    unsigned int version;
    CGDataProviderGetBytesCallback getBytes;
    CGDataProviderSkipForwardCallback skipForward;
    CGDataProviderRewindCallback rewind;
    CGDataProviderReleaseInfoCallback releaseInfo;
};
typedef struct CGDataProviderSequentialCallbacks CGDataProviderSequentialCallbacks;
#ifndef _VH_CFDATAREF_DEFINED
#define _VH_CFDATAREF_DEFINED
typedef const struct __CFData *CFDataRef;
#endif
enum { kCGRenderingIntentDefault = 0 };

/* The provider must supply at least bytesPerRow times height bytes, and bytesPerRow may include
   padding. A null decode array leaves sample values unmapped. */
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat *decode, bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat *decode,
                                            bool shouldInterpolate, CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef source, const CGFloat *decode,
                                             bool shouldInterpolate, CGColorRenderingIntent intent);
/* The image is a snapshot, so later drawing in the context does not alter it. */
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
size_t CGImageGetBitsPerComponent(CGImageRef image);
size_t CGImageGetBitsPerPixel(CGImageRef image);
size_t CGImageGetBytesPerRow(CGImageRef image);
uint32_t CGImageGetAlphaInfo(CGImageRef image);
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CGDataProviderRef CGImageGetDataProvider(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);

/* The bytes must stay valid and unchanged until releaseData runs, which is the point where the
   caller may free them. */
CGDataProviderRef CGDataProviderCreateWithData(void *info, const void *data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
CGDataProviderRef CGDataProviderCreateSequential(void *info, const CGDataProviderSequentialCallbacks *callbacks);
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);
#ifndef _VH_CFURLREF_DEFINED
#define _VH_CFURLREF_DEFINED
typedef const struct __CFURL *CFURLRef;
#endif
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CGDataProviderRef CGDataProviderCreateWithFilename(const char *filename);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, const void *auxiliaryInfo);
CGContextRef CGLayerGetContext(CGLayerRef layer);
CGSize CGLayerGetSize(CGLayerRef layer);
void CGContextDrawLayerInRect(CGContextRef context, CGRect rect, CGLayerRef layer);
void CGContextDrawLayerAtPoint(CGContextRef context, CGPoint point, CGLayerRef layer);
CGLayerRef CGLayerRetain(CGLayerRef layer);
void CGLayerRelease(CGLayerRef layer);
/* Dictionary forms, rectangle division, more of paths and colour spaces, type ids. */
#ifndef _VH_CFDICTIONARYREF_DEFINED
#define _VH_CFDICTIONARYREF_DEFINED
typedef const struct __CFDictionary *CFDictionaryRef;
#endif
typedef int32_t CGRectEdge;
enum { CGRectMinXEdge = 0, CGRectMinYEdge = 1, CGRectMaxXEdge = 2, CGRectMaxYEdge = 3 };
CFDictionaryRef CGPointCreateDictionaryRepresentation(CGPoint);
CFDictionaryRef CGSizeCreateDictionaryRepresentation(CGSize);
CFDictionaryRef CGRectCreateDictionaryRepresentation(CGRect);
/* Returns false if the dictionary does not describe a point, so test the result before using the
   output. The size and rectangle versions work alike. */
bool CGPointMakeWithDictionaryRepresentation(CFDictionaryRef, CGPoint *);
bool CGSizeMakeWithDictionaryRepresentation(CFDictionaryRef, CGSize *);
bool CGRectMakeWithDictionaryRepresentation(CFDictionaryRef, CGRect *);
/* The slice is measured inward from the chosen edge. Cutting 30 from the minimum x edge of {0, 0,
   100, 50} gives slice {0, 0, 30, 50} and remainder {30, 0, 70, 50}. */
void CGRectDivide(CGRect, CGRect *slice, CGRect *remainder, CGFloat amount, CGRectEdge edge);

typedef int32_t CGPathElementType;
enum {
    kCGPathElementMoveToPoint = 0,
    kCGPathElementAddLineToPoint = 1,
    kCGPathElementAddQuadCurveToPoint = 2,
    kCGPathElementAddCurveToPoint = 3,
    kCGPathElementCloseSubpath = 4,
};
/* The type fixes the number of valid points: one for a move or line, two for a quadratic curve,
   three for a cubic and none for a close. In curves the end point comes last. */
struct CGPathElement {
    CGPathElementType type;
    CGPoint *points;
};
typedef struct CGPathElement CGPathElement;
typedef void (*CGPathApplierFunction)(void *info, const CGPathElement *element);
enum { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };
enum { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
void CGPathAddLines(CGMutablePathRef, const CGAffineTransform *, const CGPoint *, size_t);
void CGPathAddRects(CGMutablePathRef, const CGAffineTransform *, const CGRect *, size_t);
/* The last two angles are the start and the signed sweep, not start and end as in CGPathAddArc. */
void CGPathAddRelativeArc(CGMutablePathRef, const CGAffineTransform *, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
CGPathRef CGPathCreateWithEllipseInRect(CGRect, const CGAffineTransform *);
CGPathRef CGPathCreateCopyByTransformingPath(CGPathRef, const CGAffineTransform *);
CGMutablePathRef CGPathCreateMutableCopyByTransformingPath(CGPathRef, const CGAffineTransform *);
/* Returns the outline of the stroke, so filling the result looks like stroking the source. The
   last float is the miter limit. */
CGPathRef CGPathCreateCopyByStrokingPath(CGPathRef, const CGAffineTransform *, CGFloat, CGLineCap, CGLineJoin, CGFloat);
CGPathRef CGPathCreateCopyByDashingPath(CGPathRef, const CGAffineTransform *, CGFloat, const CGFloat *, size_t);
bool CGPathEqualToPath(CGPathRef, CGPathRef);
bool CGPathIsRect(CGPathRef, CGRect *);
void CGPathApply(CGPathRef, void *, CGPathApplierFunction);

CGColorSpaceRef CGColorSpaceCreateDeviceCMYK(void);
/* The size argument is the last valid index, not the entry count. With 255 and an RGB base, the
   table holds 256 times 3, or 768 bytes. */
CGColorSpaceRef CGColorSpaceCreateIndexed(CGColorSpaceRef, size_t, const unsigned char *);
CGColorSpaceRef CGColorSpaceCreatePattern(CGColorSpaceRef);
extern const CFStringRef kCGColorSpaceGenericGray, kCGColorSpaceGenericGrayGamma2_2, kCGColorSpaceGenericRGB,
    kCGColorSpaceGenericRGBLinear, kCGColorSpaceSRGB, kCGColorSpaceAdobeRGB1998, kCGColorSpaceGenericCMYK;
CGColorSpaceRef CGColorSpaceCreateWithName(CFStringRef name);
CGColorSpaceRef CGColorSpaceCreateCalibratedGray(const CGFloat whitePoint[3], const CGFloat blackPoint[3], CGFloat gamma);
CGColorSpaceRef CGColorSpaceCreateCalibratedRGB(const CGFloat whitePoint[3], const CGFloat blackPoint[3],
                                                const CGFloat gamma[3], const CGFloat matrix[9]);
CGColorSpaceRef CGColorSpaceCreateICCBased(size_t nComponents, const CGFloat *range, CGDataProviderRef profile,
                                           CGColorSpaceRef alternate);
CFDataRef CGColorSpaceCopyICCProfile(CGColorSpaceRef space);
CGColorSpaceRef CGColorSpaceGetBaseColorSpace(CGColorSpaceRef);
size_t CGColorSpaceGetColorTableCount(CGColorSpaceRef);
/* The buffer must hold the table count times the component count of the base space, in bytes. */
void CGColorSpaceGetColorTable(CGColorSpaceRef, unsigned char *);

/* Type ids are compared with the result of CFGetTypeID to identify an object held through a
   generic Core Foundation reference. */
unsigned long CGColorGetTypeID(void);
unsigned long CGColorSpaceGetTypeID(void);
unsigned long CGContextGetTypeID(void);
unsigned long CGDataProviderGetTypeID(void);
unsigned long CGFontGetTypeID(void);
unsigned long CGGradientGetTypeID(void);
unsigned long CGImageGetTypeID(void);
unsigned long CGLayerGetTypeID(void);
unsigned long CGPathGetTypeID(void);
CGGradientRef CGGradientRetain(CGGradientRef);
/* More of the context. */
typedef void (*CGBitmapContextReleaseDataCallback)(void *releaseInfo, void *data);
/* Takes the same arguments as CGBitmapContextCreate, then a callback and its info pointer. The
   callback marks when the context has finished with the pixel memory. */
CGContextRef CGBitmapContextCreateWithData(void *, size_t, size_t, size_t, size_t, CGColorSpaceRef, CGBitmapInfo,
                                           CGBitmapContextReleaseDataCallback, void *);
uint32_t CGBitmapContextGetAlphaInfo(CGContextRef);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef);
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef);
void CGContextAddRects(CGContextRef, const CGRect *, size_t);
void CGContextFillRects(CGContextRef, const CGRect *, size_t);
void CGContextClipToRects(CGContextRef, const CGRect *, size_t);
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef);
CGPoint CGContextConvertPointToDeviceSpace(CGContextRef, CGPoint);
CGPoint CGContextConvertPointToUserSpace(CGContextRef, CGPoint);
CGSize CGContextConvertSizeToDeviceSpace(CGContextRef, CGSize);
CGSize CGContextConvertSizeToUserSpace(CGContextRef, CGSize);
CGRect CGContextConvertRectToDeviceSpace(CGContextRef, CGRect);
CGRect CGContextConvertRectToUserSpace(CGContextRef, CGRect);
bool CGContextIsPathEmpty(CGContextRef);
CGPoint CGContextGetPathCurrentPoint(CGContextRef);
CGRect CGContextGetPathBoundingBox(CGContextRef);
bool CGContextPathContainsPoint(CGContextRef, CGPoint, CGPathDrawingMode);
CGPathRef CGContextCopyPath(CGContextRef);
void CGContextReplacePathWithStrokedPath(CGContextRef);
void CGContextDrawTiledImage(CGContextRef, CGRect, CGImageRef);
/* Later drawing is gathered and composited as one object, so shadow and alpha apply to the group
   rather than to each shape. Each begin needs a matching CGContextEndTransparencyLayer. */
void CGContextBeginTransparencyLayer(CGContextRef, CFDictionaryRef);
void CGContextBeginTransparencyLayerWithRect(CGContextRef, CGRect, CFDictionaryRef);
void CGContextEndTransparencyLayer(CGContextRef);
typedef int32_t CGTextEncoding;
enum { kCGEncodingFontSpecific = 0, kCGEncodingMacRoman = 1 };
void CGContextSelectFont(CGContextRef, const char *, CGFloat, CGTextEncoding);
void CGContextShowText(CGContextRef, const char *, size_t);
void CGContextShowTextAtPoint(CGContextRef, CGFloat, CGFloat, const char *, size_t);
void CGContextShowGlyphsAtPositions(CGContextRef, const CGGlyph *, const CGPoint *, size_t);
void CGContextShowGlyphsWithAdvances(CGContextRef, const CGGlyph *, const CGSize *, size_t);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef);
void CGContextSetMiterLimit(CGContextRef, CGFloat);
/* The arguments are phase, lengths and count. Lengths alternate painted and unpainted, so {4, 2}
   paints 4 units and skips 2; null with count 0 restores a solid line. */
void CGContextSetLineDash(CGContextRef, CGFloat, const CGFloat *, size_t);
void CGContextSetCMYKFillColor(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextSetCMYKStrokeColor(CGContextRef, CGFloat, CGFloat, CGFloat, CGFloat, CGFloat);
void CGContextSetFlatness(CGContextRef, CGFloat);
void CGContextSetRenderingIntent(CGContextRef, CGColorRenderingIntent);
void CGContextSetPatternPhase(CGContextRef, CGSize);
void CGContextSynchronize(CGContextRef);
/* More of images. */
CGImageRef CGImageCreateCopy(CGImageRef);
CGImageRef CGImageCreateCopyWithColorSpace(CGImageRef, CGColorSpaceRef);
bool CGImageIsMask(CGImageRef);
bool CGImageGetShouldInterpolate(CGImageRef);
CGColorRenderingIntent CGImageGetRenderingIntent(CGImageRef);
const CGFloat *CGImageGetDecode(CGImageRef);
CGImageRef CGImageMaskCreate(size_t, size_t, size_t, size_t, size_t, CGDataProviderRef, const CGFloat *, bool);
CGImageRef CGImageCreateWithMask(CGImageRef, CGImageRef);
/* The array holds a minimum and maximum for each colour component, six values for RGB. Samples
   inside all the ranges are not painted. */
CGImageRef CGImageCreateWithMaskingColors(CGImageRef, const CGFloat *);
void CGContextClipToMask(CGContextRef, CGRect, CGImageRef);
/* More of fonts and data providers. */
CFStringRef CGFontCopyPostScriptName(CGFontRef);
CFStringRef CGFontCopyFullName(CGFontRef);
CFStringRef CGFontCopyGlyphNameForGlyph(CGFontRef, CGGlyph);
CGGlyph CGFontGetGlyphWithGlyphName(CGFontRef, CFStringRef);
CGRect CGFontGetFontBBox(CGFontRef);
bool CGFontGetGlyphBBoxes(CGFontRef, const CGGlyph *, size_t, CGRect *);
CGFloat CGFontGetItalicAngle(CGFontRef);
typedef const void *(*CGDataProviderGetBytePointerCallback)(void *info);
typedef void (*CGDataProviderReleaseBytePointerCallback)(void *info, const void *pointer);
typedef size_t (*CGDataProviderGetBytesAtPositionCallback)(void *info, void *buffer, long long position, size_t count);
/* Offers random access, unlike the sequential set, either through a pointer to the whole block or
   by copying from a position. Each pointer obtained is handed back through releaseBytePointer. */
struct CGDataProviderDirectCallbacks {
    unsigned int version;
    CGDataProviderGetBytePointerCallback getBytePointer;
    CGDataProviderReleaseBytePointerCallback releaseBytePointer;
    CGDataProviderGetBytesAtPositionCallback getBytesAtPosition;
    CGDataProviderReleaseInfoCallback releaseInfo;
};
typedef struct CGDataProviderDirectCallbacks CGDataProviderDirectCallbacks;
CGDataProviderRef CGDataProviderCreateDirect(void *, long long, const CGDataProviderDirectCallbacks *);
/* Functions, shadings and patterns. */
typedef struct CGFunction *CGFunctionRef;
typedef void (*CGFunctionEvaluateCallback)(void *info, const CGFloat *in, CGFloat *out);
typedef void (*CGFunctionReleaseInfoCallback)(void *info);
struct CGFunctionCallbacks {
    unsigned int version;
    CGFunctionEvaluateCallback evaluate;
    CGFunctionReleaseInfoCallback releaseInfo;
};
typedef struct CGFunctionCallbacks CGFunctionCallbacks;
/* The two counts are numbers of inputs and outputs, each followed by an array of lower and upper
   bounds. One input and four outputs need 2 domain and 8 range values, and evaluate then writes
   four floats per call. */
CGFunctionRef CGFunctionCreate(void *, size_t, const CGFloat *, size_t, const CGFloat *, const CGFunctionCallbacks *);
CGFunctionRef CGFunctionRetain(CGFunctionRef);
void CGFunctionRelease(CGFunctionRef);
unsigned long CGFunctionGetTypeID(void);
typedef struct CGShading *CGShadingRef;
/* The two flags extend the shading beyond its start and its end. */
CGShadingRef CGShadingCreateAxial(CGColorSpaceRef, CGPoint, CGPoint, CGFunctionRef, bool, bool);
CGShadingRef CGShadingCreateRadial(CGColorSpaceRef, CGPoint, CGFloat, CGPoint, CGFloat, CGFunctionRef, bool, bool);
CGShadingRef CGShadingRetain(CGShadingRef);
void CGShadingRelease(CGShadingRef);
unsigned long CGShadingGetTypeID(void);
void CGContextDrawShading(CGContextRef, CGShadingRef);
typedef struct CGPattern *CGPatternRef;
typedef int32_t CGPatternTiling;
enum { kCGPatternTilingNoDistortion = 0, kCGPatternTilingConstantSpacingMinimalDistortion = 1,
       kCGPatternTilingConstantSpacing = 2 };
typedef void (*CGPatternDrawPatternCallback)(void *info, CGContextRef c);
typedef void (*CGPatternReleaseInfoCallback)(void *info);
struct CGPatternCallbacks {
    unsigned int version;
    CGPatternDrawPatternCallback drawPattern;
    CGPatternReleaseInfoCallback releaseInfo;
};
typedef struct CGPatternCallbacks CGPatternCallbacks;
/* The final flag tells whether the pattern sets its own colours. If it is false, drawPattern acts
   as a stencil and the colour comes from the components passed when the pattern is set. */
CGPatternRef CGPatternCreate(void *, CGRect, CGAffineTransform, CGFloat, CGFloat, CGPatternTiling, bool,
                             const CGPatternCallbacks *);
CGPatternRef CGPatternRetain(CGPatternRef);
void CGPatternRelease(CGPatternRef);
unsigned long CGPatternGetTypeID(void);
/* A pattern colour space must be current before this call. For a coloured pattern the array holds
   just an alpha value; for an uncoloured one it holds the base space's components and then alpha. */
void CGContextSetFillPattern(CGContextRef, CGPatternRef, const CGFloat *);
void CGContextSetStrokePattern(CGContextRef, CGPatternRef, const CGFloat *);
CGColorRef CGColorCreateWithPattern(CGColorSpaceRef, CGPatternRef, const CGFloat *);
CGPatternRef CGColorGetPattern(CGColorRef);
CGColorSpaceRef CGColorSpaceCreateLab(const CGFloat whitePoint[3], const CGFloat blackPoint[3], const CGFloat range[4]);
/* Data consumers. */
typedef struct __CFData *CFMutableDataRef;
typedef struct CGDataConsumer *CGDataConsumerRef;
typedef size_t (*CGDataConsumerPutBytesCallback)(void *info, const void *buffer, size_t count);
typedef void (*CGDataConsumerReleaseInfoCallback)(void *info);
/* Unlike the provider callback structs, this one has no leading version field, so an initialiser
   starts with putBytes. That callback returns the number of bytes it accepted. */
struct CGDataConsumerCallbacks {
    CGDataConsumerPutBytesCallback putBytes;
    CGDataConsumerReleaseInfoCallback releaseConsumer;
};
typedef struct CGDataConsumerCallbacks CGDataConsumerCallbacks;
CGDataConsumerRef CGDataConsumerCreate(void *, const CGDataConsumerCallbacks *);
CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef);
CGDataConsumerRef CGDataConsumerCreateWithURL(CFURLRef);
CGDataConsumerRef CGDataConsumerRetain(CGDataConsumerRef);
void CGDataConsumerRelease(CGDataConsumerRef);
unsigned long CGDataConsumerGetTypeID(void);
/* Font tables, stems and variations. */
typedef int32_t CGFontPostScriptFormat;
enum { kCGFontPostScriptFormatType1 = 1, kCGFontPostScriptFormatType3 = 3, kCGFontPostScriptFormatType42 = 42 };
CFArrayRef CGFontCopyTableTags(CGFontRef);
CGFloat CGFontGetStemV(CGFontRef);
bool CGFontCanCreatePostScriptSubset(CGFontRef, CGFontPostScriptFormat);
CFArrayRef CGFontCopyVariationAxes(CGFontRef);
CFDictionaryRef CGFontCopyVariations(CGFontRef);
CGFontRef CGFontCreateCopyWithVariations(CGFontRef, CFDictionaryRef);
__END_DECLS
#endif
