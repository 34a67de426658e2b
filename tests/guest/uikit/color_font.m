/* UIColor and UIFont from the app's side: the fixed colours' exact words, components kept as
   passed, the CGColor queries over the same objects, pattern colours, and the font constructors
   and metrics. One line per case. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static unsigned bits(float f) {
    unsigned u;
    memcpy(&u, &f, 4);
    return u;
}

static void print_words(const char *label, UIColor *c) {
    CGFloat r = -9, g = -9, b = -9, a = -9;
    BOOL ok = [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: %08x %08x %08x %08x%s\n", label, bits(r), bits(g), bits(b), bits(a), ok ? "" : " (NO)");
}

@interface MyColor : UIColor
@end
@implementation MyColor
@end

static void colours(void) {
    static const char *names[] = {"clearColor", "blackColor", "darkTextColor", "whiteColor", "grayColor",
                                  "lightGrayColor", "darkGrayColor", "redColor", "greenColor", "blueColor",
                                  "cyanColor", "yellowColor", "magentaColor", "orangeColor", "purpleColor",
                                  "brownColor", "lightTextColor", "groupTableViewBackgroundColor",
                                  "viewFlipsideBackgroundColor", "scrollViewTexturedBackgroundColor",
                                  "underPageBackgroundColor"};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++)
        print_words(names[i], [UIColor performSelector:sel_registerName(names[i])]);
    printf("fixed colours are new each time: %d\n", [UIColor redColor] != [UIColor redColor]);
    printf("subclass receiver: %s\n", object_getClassName([MyColor blueColor]));

    print_words("kept 1.5 -1 0 2", [UIColor colorWithRed:1.5f green:-1 blue:0 alpha:2]);
    print_words("white 0.25 alpha 0.5", [UIColor colorWithWhite:0.25f alpha:0.5f]);
    print_words("init with red", [[[UIColor alloc] initWithRed:0.1f green:0.2f blue:0.3f alpha:0.4f] autorelease]);
    print_words("alloc without init", [[UIColor alloc] autorelease]);
    CGFloat g = -9;
    printf("NULL pointers skipped: %d, green %g\n", [[UIColor greenColor] getRed:NULL green:&g blue:NULL alpha:NULL], g);

    UIColor *red = [UIColor redColor];
    printf("CGColor is the colour: %d\n", (id)[red CGColor] == red);
    print_words("colorWithCGColor of red", [UIColor colorWithCGColor:[red CGColor]]);
    print_words("colorWithCGColor of nil", [UIColor colorWithCGColor:NULL]);

    /* CGColorEqualToColor */
    UIColor *nan1 = [UIColor colorWithRed:NAN green:0 blue:0 alpha:1];
    UIColor *nan2 = [UIColor colorWithRed:NAN green:0 blue:0 alpha:1];
    UIColor *zero = [UIColor colorWithRed:0 green:0 blue:0 alpha:1];
    UIColor *minus = [UIColor colorWithRed:-0.0f green:-0.0f blue:-0.0f alpha:1];
    UIColor *bare = [[UIColor alloc] autorelease];
    struct { const char *what; id a, b; } eq[] = {
        {"black, dark text", [UIColor blackColor], [UIColor darkTextColor]},
        {"black, white", [UIColor blackColor], [UIColor whiteColor]},
        {"red, nil", red, nil},
        {"nil, nil", nil, nil},
        {"0, -0", zero, minus},
        {"NaN, NaN", nan1, nan2},
        {"NaN, itself", nan1, nan1},
        {"uninitialised, clear", bare, [UIColor clearColor]},
    };
    for (unsigned i = 0; i < sizeof eq / sizeof eq[0]; i++)
        printf("equal %s: %d\n", eq[i].what, CGColorEqualToColor((CGColorRef)eq[i].a, (CGColorRef)eq[i].b));

    /* Pattern colours: no plain state, a retained image. */
    UIGraphicsBeginImageContext(CGSizeMake(2, 2));
    UIImage *image = [UIGraphicsGetImageFromCurrentImageContext() retain];
    UIGraphicsEndImageContext();
    unsigned base = (unsigned)[image retainCount];
    UIColor *pattern = [[UIColor alloc] initWithPatternImage:image];
    print_words("pattern", pattern);
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    UIColor *copy = [[UIColor colorWithCGColor:[pattern CGColor]] retain];
    [inner release];
    printf("pattern image count +%u after colorWithCGColor\n", (unsigned)[image retainCount] - base);
    print_words("colorWithCGColor of pattern", copy);
    printf("equal pattern, its copy: %d; pattern, itself: %d\n",
           CGColorEqualToColor([pattern CGColor], [copy CGColor]),
           CGColorEqualToColor([pattern CGColor], [pattern CGColor]));
    [copy release];
    [pattern release];
    printf("pattern image count +%u after both released\n", (unsigned)[image retainCount] - base);
    print_words("pattern of nil image", [UIColor colorWithPatternImage:nil]);
    [image release];

    /* setFill touches the current context's fill colour; set both colours (its stroke below). */
    [[UIColor redColor] set];
    printf("set without a context: survived\n");
    UIGraphicsBeginImageContext(CGSizeMake(4, 1));
    CGContextRef ctx = UIGraphicsGetCurrentContext();
    [[UIColor blueColor] setFill];
    UIRectFill(CGRectMake(0, 0, 2, 1));
    [[UIColor colorWithPatternImage:nil] set];
    UIRectFill(CGRectMake(2, 0, 1, 1));
    const unsigned char *px = CGBitmapContextGetData(ctx);
    printf("setFill then pattern set: %02x%02x%02x%02x %02x%02x%02x%02x\n", px[0], px[1], px[2], px[3], px[8],
           px[9], px[10], px[11]);
    UIGraphicsEndImageContext();

    /* setStroke the stroke colour only, set both: a line two points wide covers the 4 x 2 image. */
    UIGraphicsBeginImageContext(CGSizeMake(4, 2));
    ctx = UIGraphicsGetCurrentContext();
    px = CGBitmapContextGetData(ctx);
    CGContextSetLineWidth(ctx, 2);
    [[UIColor greenColor] setFill];
    [[UIColor redColor] setStroke];
    CGContextMoveToPoint(ctx, 0, 1);
    CGContextAddLineToPoint(ctx, 4, 1);
    CGContextStrokePath(ctx);
    printf("setStroke: stroked %02x%02x%02x%02x", px[0], px[1], px[2], px[3]);
    UIRectFillUsingBlendMode(CGRectMake(0, 0, 1, 1), kCGBlendModeNormal);
    printf(", UIRectFillUsingBlendMode normal fills %02x%02x%02x%02x", px[0], px[1], px[2], px[3]);
    [[UIColor blueColor] set];
    CGContextMoveToPoint(ctx, 0, 1);
    CGContextAddLineToPoint(ctx, 4, 1);
    CGContextStrokePath(ctx);
    printf("; set strokes %02x%02x%02x%02x", px[12], px[13], px[14], px[15]);
    UIRectFill(CGRectMake(0, 0, 4, 2));
    printf(" and fills %02x%02x%02x%02x\n", px[0], px[1], px[2], px[3]);
    UIGraphicsEndImageContext();
    [[UIColor redColor] setStroke];
    UIRectFillUsingBlendMode(CGRectMake(0, 0, 1, 1), kCGBlendModeMultiply);
    printf("setStroke and UIRectFillUsingBlendMode without a context: survived\n");

    /* CGColorGetComponents: one block per colour, valid for the colour's life. */
    UIColor *kept = [[UIColor colorWithRed:0.25f green:0.5f blue:0.75f alpha:1] retain];
    const CGFloat *c1 = CGColorGetComponents([kept CGColor]);
    const CGFloat *c2 = CGColorGetComponents([kept CGColor]);
    [[NSRunLoop currentRunLoop] runUntilDate:[NSDate date]];
    printf("components: same pointer %d, after a run-loop turn %g %g %g %g\n", c1 == c2, c1[0], c1[1], c1[2], c1[3]);
    [kept release];
    const CGFloat *n = CGColorGetComponents(NULL);
    printf("components of nil: %g %g %g %g\n", n[0], n[1], n[2], n[3]);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGFloat made[] = {0.5f, 0, 1, 0.5f};
    CGColorRef cg = CGColorCreate(rgb, made);
    const CGFloat *m = CGColorGetComponents(cg);
    printf("components of CGColorCreate: %g %g %g %g, is a UIColor %d\n", m[0], m[1], m[2], m[3],
           [(id)cg isKindOfClass:[UIColor class]]);
    CGColorRelease(cg);
    CGColorSpaceRelease(rgb);
}

static void print_font(const char *label, UIFont *f) {
    printf("%s: %s / %s, %08x, ascender %08x, descender %08x, line height %g, leading %g\n", label,
           [[f fontName] UTF8String], [[f familyName] UTF8String], bits([f pointSize]), bits([f ascender]),
           bits([f descender]), [f lineHeight], [f leading]);
}

@interface MyFont : UIFont
@end
@implementation MyFont
@end

static void fonts(void) {
    printf("sizes: label %g, button %g, small %g, system %g\n", [UIFont labelFontSize], [UIFont buttonFontSize],
           [UIFont smallSystemFontSize], [UIFont systemFontSize]);
    print_font("system 17", [UIFont systemFontOfSize:17]);
    print_font("bold system 12", [UIFont boldSystemFontOfSize:12]);
    print_font("named 20", [UIFont fontWithName:@"Courier" size:20]);
    print_font("nil name 14", [UIFont fontWithName:nil size:14]);
    print_font("alloc and init", [[[UIFont alloc] init] autorelease]);
    printf("ascender - descender of 20: %d\n", [[UIFont systemFontOfSize:20] ascender] -
                                                   [[UIFont systemFontOfSize:20] descender] == 20.0f);
    /* Bold is chosen by the name alone; text drawn in the bold face is wider. */
    const char *names[] = {"Arial-BoldMT", "Arial-boldMT", "Helvetica-Bold", "Helvetica"};
    for (unsigned i = 0; i < 4; i++) {
        UIFont *f = [UIFont fontWithName:[NSString stringWithUTF8String:names[i]] size:20];
        CGSize s = [@"mmmm" sizeWithFont:f];
        printf("%s: width %s regular\n", names[i],
               s.width > [@"mmmm" sizeWithFont:[UIFont systemFontOfSize:20]].width ? "above" : "at");
    }
    printf("subclass receiver: %s, new each time %d\n", object_getClassName([MyFont systemFontOfSize:3]),
           [UIFont systemFontOfSize:3] != [UIFont systemFontOfSize:3]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    colours();
    fonts();
    [pool release];
    return 0;
}
