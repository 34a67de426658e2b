/* UIButton's per-state content and drawing, and UILabel's attributes and drawing, read back from
   the pixels of UIGraphics image contexts. One line per case. */
#import <UIKit/UIKit.h>
#include "rects.h"
#include <stdio.h>
#include <string.h>

/* ---- pixels ---- */

static unsigned char *pixels;
static size_t row_bytes;
static int width, height;

static void begin(int w, int h) {
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    CGContextRef c = UIGraphicsGetCurrentContext();
    pixels = CGBitmapContextGetData(c);
    row_bytes = CGBitmapContextGetBytesPerRow(c);
    width = w;
    height = h;
}
static void end(void) { UIGraphicsEndImageContext(); }
static const unsigned char *at(int x, int y) { return pixels + (size_t)y * row_bytes + 4 * (size_t)x; }
static const char *hex(int x, int y) {
    static char b[4][16];
    static int n;
    const unsigned char *p = at(x, y);
    char *s = b[n++ & 3];
    snprintf(s, 16, "%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return s;
}
/* The ink's bounding box (alpha above 0), or -1s when there is none. */
static void ink(int *x0, int *y0, int *x1, int *y1) {
    *x0 = *y0 = *x1 = *y1 = -1;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (at(x, y)[3]) {
                if (*x0 < 0 || x < *x0) *x0 = x;
                if (*y0 < 0) *y0 = y;
                if (x > *x1) *x1 = x;
                *y1 = y;
            }
}
static UIImage *solid(int w, int h, UIColor *color) {
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    [color setFill];
    UIRectFill(CGRectMake(0, 0, w, h));
    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

@interface FakeTouch : NSObject
@end
@implementation FakeTouch
- (CGPoint)locationInView:(UIView *)view { return CGPointMake(1, 1); }
@end
static void press(UIControl *c) { [c touchesBegan:[NSSet setWithObject:[[[FakeTouch alloc] init] autorelease]] withEvent:nil]; }
static void lift(UIControl *c) { [c touchesEnded:[NSSet setWithObject:[[[FakeTouch alloc] init] autorelease]] withEvent:nil]; }

/* An object that logs its copies and releases. */
@interface Logger : NSObject {
@public
    const char *name;
}
@end
static int logging;
@implementation Logger
- (id)copyWithZone:(NSZone *)zone { if (logging) printf("  %s copied\n", name); return [self retain]; }
- (id)copy { return [self copyWithZone:NULL]; }
- (oneway void)release { if (logging) printf("  %s released\n", name); [super release]; }
@end
static Logger *logger(const char *name) {
    Logger *l = [[Logger alloc] init];
    l->name = name;
    return l;
}

@interface MyButton : UIButton
@end
@implementation MyButton
@end

static const char *title_of(UIButton *b) {
    NSString *t = [b currentTitle];
    return t ? [t UTF8String] : "nil";
}
static void print_color(const char *label, UIColor *c) {
    CGFloat r, g, b, a;
    [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: %.3f %.3f %.3f %.3f\n", label, r, g, b, a);
}

static void button_state(void) {
    UIButton *b = [UIButton buttonWithType:UIButtonTypeCustom];
    [b setTitle:@"high" forState:UIControlStateHighlighted];
    printf("title for 1 only: normal %s", title_of(b));
    press(b);
    printf(", highlighted %s", title_of(b));
    lift(b);
    printf(", titleForState:0 %s\n", [b titleForState:0] ? "set" : "nil");

    b = [UIButton buttonWithType:UIButtonTypeCustom];
    [b setTitle:@"normal" forState:UIControlStateNormal];
    [b setTitle:nil forState:UIControlStateHighlighted];
    [b setTitle:@"both" forState:5];
    [b setTitle:@"selected" forState:UIControlStateSelected];
    press(b);
    printf("nil for 1: highlighted %s, titleForState:1 %s, titleForState:5 %s\n", title_of(b),
           [b titleForState:1] ? "set" : "nil", [[b titleForState:5] UTF8String]);
    [b setSelected:YES];
    printf("highlighted and selected: %s\n", title_of(b));
    lift(b);
    printf("selected: %s\n", title_of(b));
    [b setEnabled:NO];
    printf("disabled and selected: %s\n", title_of(b));
    [b setTitle:@"off" forState:UIControlStateDisabled];
    printf("disabled with its own title: %s\n", title_of(b));

    printf("same state twice:\n");
    Logger *first = logger("first"), *second = logger("second");
    b = [UIButton buttonWithType:UIButtonTypeCustom];
    logging = 1;
    [b setImage:(id)first forState:0];
    printf("  (second set)\n");
    [b setImage:(id)second forState:0];
    logging = 0;
    [first release];
    [second release];
    printf("  image is second %d, current image is second %d\n", [b imageForState:0] == (id)second,
           [b currentImage] == (id)second);
    Logger *title = logger("title");
    logging = 1;
    [b setTitle:(id)title forState:0];
    logging = 0;
    [title release];

    b = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    print_color("rounded rect title colour, normal", [b currentTitleColor]);
    [b setSelected:YES];
    print_color("selected", [b currentTitleColor]);
    press(b);
    print_color("highlighted", [b currentTitleColor]);
    lift(b);
    [b setEnabled:NO];
    print_color("disabled", [b currentTitleColor]);
    print_color("custom", [[UIButton buttonWithType:UIButtonTypeCustom] currentTitleColor]);
    [b setTitleColor:[UIColor greenColor] forState:0];
    print_color("set for normal, disabled", [b currentTitleColor]);

    MyButton *mine = [MyButton buttonWithType:UIButtonTypeRoundedRect];
    printf("buttonWithType: on a subclass: %s\n", object_getClassName(mine));
    UIEdgeInsets in = [mine contentEdgeInsets];
    printf("insets never set: %g %g %g %g\n", in.top, in.left, in.bottom, in.right);
    [mine setContentEdgeInsets:UIEdgeInsetsMake(1, 2, 3, 4)];
    in = [mine contentEdgeInsets];
    printf("insets set: %g %g %g %g\n", in.top, in.left, in.bottom, in.right);
    [mine setTitleShadowColor:[UIColor redColor] forState:0];
    printf("shadow colour for 4 falls back to 0: %d, none for a fresh button: %d\n",
           [mine titleShadowColorForState:4] != nil,
           [[UIButton buttonWithType:0] titleShadowColorForState:0] == nil);
    UILabel *label = [mine titleLabel];
    printf("titleLabel: same %d, a UILabel %d, subviews %u, text %s\n", label == [mine titleLabel],
           [label isKindOfClass:[UILabel class]], (unsigned)[[mine subviews] count],
           [label text] ? "set" : "nil");

    /* The title label's text and colour follow the title and title colour of the current state;
       its font stays the one set on it. */
    UIButton *key = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    [key setFrame:CGRectMake(0, 0, 40, 40)];
    [key setTitle:@"7" forState:UIControlStateNormal];
    UILabel *held = [key titleLabel];
    printf("title label text, normal: %s\n", [[held text] UTF8String]);
    [key setTitle:@"h" forState:UIControlStateHighlighted];
    [key setTitle:@"s" forState:UIControlStateSelected];
    [key setTitle:@"d" forState:UIControlStateDisabled];
    press(key);
    printf("highlighted: %s", [[[key titleLabel] text] UTF8String]);
    lift(key);
    printf(", lifted: %s", [[[key titleLabel] text] UTF8String]);
    [key setSelected:YES];
    printf(", selected: %s", [[[key titleLabel] text] UTF8String]);
    [key setEnabled:NO];
    printf(", disabled and selected: %s", [[[key titleLabel] text] UTF8String]);
    [key setEnabled:YES];
    [key setSelected:NO];
    printf(", normal: %s\n", [[[key titleLabel] text] UTF8String]);
    print_color("title label colour, default", [[key titleLabel] textColor]);
    [key setTitleColor:[UIColor greenColor] forState:UIControlStateNormal];
    print_color("after setTitleColor", [held textColor]);
    [held setFont:[UIFont boldSystemFontOfSize:30]];
    [key setTitle:@"8" forState:UIControlStateNormal];
    printf("the held label after setTitle: %s, same label %d, font %g\n", [[held text] UTF8String],
           held == [key titleLabel], [[held font] pointSize]);
    [key setTitle:nil forState:UIControlStateNormal];
    printf("no normal title: %s\n", [[key titleLabel] text] ? "set" : "nil");
}

static void button_drawing(void) {
    UIButton *b = [[UIButton buttonWithType:UIButtonTypeRoundedRect] retain];
    [b setFrame:CGRectMake(0, 0, 100, 40)];
    begin(100, 40);
    [b drawRect:[b bounds]];
    printf("rounded rect: corner %s, (1,1) %s, (99,39) %s, (98,38) %s\n", hex(0, 0), hex(1, 1), hex(99, 39),
           hex(98, 38));
    end();
    press(b);
    begin(100, 40);
    [b drawRect:[b bounds]];
    printf("highlighted: corner %s, face %s\n", hex(0, 0), hex(50, 20));
    end();
    lift(b);

    [b setEnabled:NO];
    begin(100, 40);
    [b drawRect:[b bounds]];
    printf("disabled rounded rect stays opaque: %s %s\n", hex(0, 0), hex(50, 20));
    end();
    [b setEnabled:YES];

    [b setFrame:CGRectMake(0, 0, 1, 1)];
    begin(3, 3);
    [b drawRect:[b bounds]];
    printf("1 x 1: %s, beside %s\n", hex(0, 0), hex(1, 1));
    end();

    [b setFrame:CGRectMake(0, 0, 100, 40)];
    [b setBackgroundImage:solid(10, 10, [UIColor redColor]) forState:0];
    begin(100, 40);
    [b drawRect:[b bounds]];
    printf("background image alone: corner %s, middle %s\n", hex(0, 0), hex(50, 20));
    end();
    [b setEnabled:NO];
    begin(100, 40);
    [b drawRect:[b bounds]];
    printf("disabled background image: %s\n", hex(50, 20));
    end();
    [b release];

    UIButton *c = [UIButton buttonWithType:UIButtonTypeCustom];
    [c setFrame:CGRectMake(0, 0, 100, 40)];
    int x0, y0, x1, y1;
    begin(100, 40);
    [c drawRect:[c bounds]];
    ink(&x0, &y0, &x1, &y1);
    printf("empty custom button: ink %d %d %d %d\n", x0, y0, x1, y1);
    end();

    [c setImage:solid(20, 10, [UIColor blueColor]) forState:0];
    [c setContentHorizontalAlignment:2];
    [c setContentVerticalAlignment:2];
    begin(100, 40);
    [c drawRect:[c bounds]];
    ink(&x0, &y0, &x1, &y1);
    printf("image alone, right and bottom: ink %d %d %d %d\n", x0, y0, x1, y1);
    end();
    [c setContentHorizontalAlignment:1];
    [c setContentVerticalAlignment:1];
    [c setContentEdgeInsets:UIEdgeInsetsMake(3, 5, 0, 0)];
    begin(100, 40);
    [c drawRect:[c bounds]];
    ink(&x0, &y0, &x1, &y1);
    printf("left and top with insets 3, 5: ink %d %d %d %d\n", x0, y0, x1, y1);
    end();
    [c setContentEdgeInsets:UIEdgeInsetsMake(0, 0, 0, 0)];
    [c setContentVerticalAlignment:0];
    [c setContentHorizontalAlignment:2];
    [c setTitle:@"Go" forState:0];
    [c setTitleColor:[UIColor clearColor] forState:0];
    CGSize tw = [@"Go" sizeWithFont:[UIFont boldSystemFontOfSize:15]];
    begin(100, 40);
    [c drawRect:[c bounds]];
    ink(&x0, &y0, &x1, &y1);
    printf("image and title, right: image at x %d, expected %d\n", x0, (int)(100 - 20 - tw.width));
    end();
    /* An image and a title share the content box: the image's width first, the title truncated
       to what is left (none when nothing is), the pair centred. Blue image, red title. */
    UIButton *shared = [UIButton buttonWithType:UIButtonTypeCustom];
    [shared setFrame:CGRectMake(0, 0, 100, 40)];
    [shared setTitle:@"Options" forState:0];
    [shared setTitleColor:[UIColor redColor] forState:0];
    struct {
        int w, h;
        const char *name;
    } images[] = {{20, 10, "a small image"}, {80, 30, "an 80-point image"}, {200, 30, "a 200-point image"}};
    for (int i = 0; i < 3; i++) {
        [shared setImage:solid(images[i].w, images[i].h, [UIColor blueColor]) forState:0];
        begin(100, 40);
        [shared drawRect:[shared bounds]];
        int bx0 = -1, bx1 = -1, rx0 = -1, rx1 = -1;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 100; x++) {
                const unsigned char *q = at(x, y);
                if (q[2] && !q[0]) bx0 = bx0 < 0 || x < bx0 ? x : bx0, bx1 = x > bx1 ? x : bx1;
                if (q[0] && !q[2]) rx0 = rx0 < 0 || x < rx0 ? x : rx0, rx1 = x > rx1 ? x : rx1;
            }
        end();
        printf("title beside %s: image x %d..%d, title ink x %d..%d\n", images[i].name, bx0, bx1, rx0, rx1);
    }
    CGSize options = [@"Options" sizeWithFont:[UIFont boldSystemFontOfSize:15]];
    printf("  the whole title beside the small image starts at %d\n", (int)((100 - 20 - options.width) / 2 + 20));

    [c setImage:nil forState:0];
    [c setTitleColor:[UIColor colorWithPatternImage:solid(2, 2, [UIColor redColor])] forState:0];
    begin(100, 40);
    [c drawRect:[c bounds]];
    ink(&x0, &y0, &x1, &y1);
    printf("pattern title colour: ink %d %d %d %d\n", x0, y0, x1, y1);
    end();

    /* Shadow only: a clear title with a red shadow. */
    [c setTitleColor:[UIColor clearColor] forState:0];
    [c setTitleShadowColor:[UIColor redColor] forState:0];
    [c setContentHorizontalAlignment:0];
    begin(100, 40);
    [c drawRect:[c bounds]];
    int shadow_before;
    ink(&x0, &shadow_before, &x1, &y1);
    end();
    [c titleLabel];
    begin(100, 40);
    [c drawRect:[c bounds]];
    int shadow_after;
    ink(&x0, &shadow_after, &x1, &y1);
    end();
    [c setTitleColor:[UIColor blackColor] forState:0];
    [c setTitleShadowColor:nil forState:0];
    begin(100, 40);
    [c drawRect:[c bounds]];
    int title_top;
    ink(&x0, &title_top, &x1, &y1);
    end();
    printf("shadow top rows: before titleLabel %d, after %d (title %d)\n", shadow_before - title_top,
           shadow_after - title_top, title_top > 0);

    /* Disabled: the title at half its colour's alpha. */
    int strongest = 0;
    for (int pass = 0; pass < 2; pass++) {
        [c setEnabled:pass == 0];
        begin(100, 40);
        [c drawRect:[c bounds]];
        int best = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 100; x++)
                if (at(x, y)[3] > best) best = at(x, y)[3];
        end();
        if (pass == 0) strongest = best;
        else printf("title alpha: enabled %02x, disabled %02x\n", strongest, best);
    }
    [c setEnabled:YES];

    [c drawRect:[c bounds]];
    printf("no context: survived\n");
}

@interface RectLabel : UILabel
@end
@implementation RectLabel
- (void)drawTextInRect:(CGRect)r {
    printf("drawTextInRect: got %g %g %g %g\n", r.origin.x, r.origin.y, r.size.width, r.size.height);
}
@end

static void label_ink(UILabel *l, int w, int h, const char *label) {
    int x0, y0, x1, y1;
    begin(w, h);
    [l drawRect:CGRectMake(0, 0, [l bounds].size.width, [l bounds].size.height)];
    ink(&x0, &y0, &x1, &y1);
    printf("%s: ink %d %d %d %d", label, x0, y0, x1, y1);
    if (x0 >= 0) {
        /* the darkest-alpha pixel's colour, premultiplied */
        int bx = x0, by = y0, best = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (at(x, y)[3] > best) best = at(x, y)[3], bx = x, by = y;
        printf(", strongest %s", hex(bx, by));
    }
    printf("\n");
    end();
}

static void labels(void) {
    UILabel *l = [[[UILabel alloc] initWithFrame:CGRectMake(0, 0, 60, 30)] autorelease];
    print_color("label background", [l backgroundColor]);
    printf("content mode %u, interaction %d, font %s, lines %d, alignment %d, break %d, baseline %d\n",
           (unsigned)[l contentMode], [l isUserInteractionEnabled], [l font] ? "set" : "nil", (int)[l numberOfLines],
           (int)[l textAlignment], (int)[l lineBreakMode], (int)[l baselineAdjustment]);
    CGSize s = [l sizeThatFits:CGSizeMake(1, 1)];
    CGSize ref = [@"Hg" sizeWithFont:[UIFont systemFontOfSize:17]];
    printf("sizeThatFits: of nil text: %g x %g, one 17-point line %d\n", s.width, s.height,
           s.height == ref.height);
    [l setText:@"Hello"];
    s = [l sizeThatFits:CGSizeZero];
    CGSize hello = [@"Hello" sizeWithFont:[UIFont systemFontOfSize:17]];
    printf("sizeThatFits: Hello at 17 points %d\n", s.width == hello.width && s.height == hello.height);
    [l setFont:[UIFont systemFontOfSize:8]];
    printf("smaller font is narrower %d\n", [l sizeThatFits:CGSizeZero].width < s.width);
    /* A line feed, a carriage return and CR LF each break a line once; the width is the widest
       line's, no break drawn as a character. */
    const char *breaks[] = {"Hello\nHello", "Hello\rHello", "Hello\r\nHello", "Hello\r\n\r\nHello"};
    for (int i = 0; i < 4; i++) {
        CGSize m = [[NSString stringWithUTF8String:breaks[i]] sizeWithFont:[UIFont systemFontOfSize:17]
                                                          constrainedToSize:CGSizeMake(300, 1000)];
        printf("breaks %d: %g lines, one line wide %d\n", i, m.height / hello.height, m.width == hello.width);
    }
    [l setFont:nil];

    label_ink(l, 60, 30, "black by default");
    [l setTextColor:[UIColor redColor]];
    [l setHighlighted:YES];
    label_ink(l, 60, 30, "highlighted without a colour");
    [l setHighlightedTextColor:[UIColor blueColor]];
    label_ink(l, 60, 30, "highlighted with blue");
    [l setHighlighted:NO];
    label_ink(l, 60, 30, "not highlighted");
    [l setTextColor:[UIColor colorWithPatternImage:nil]];
    label_ink(l, 60, 30, "pattern text colour");
    [l setTextColor:[UIColor clearColor]];
    [l setShadowColor:[UIColor greenColor]];
    label_ink(l, 60, 30, "shadow alone");
    [l setShadowColor:nil];
    [l setTextColor:[UIColor greenColor]];
    label_ink(l, 60, 30, "text alone");
    [l setText:nil];
    label_ink(l, 60, 30, "nil text");

    UILabel *narrow = [[[UILabel alloc] initWithFrame:CGRectMake(0, 0, 50, 30)] autorelease];
    [narrow setText:@"A long line of text that cannot fit"];
    label_ink(narrow, 120, 30, "one line in 50 points");
    begin(120, 30);
    [narrow drawRect:[narrow bounds]];
    int x0, y0, x1, y1;
    ink(&x0, &y0, &x1, &y1);
    printf("no ink past the label's 50 points: %d\n", x1 >= 0 && x1 < 50);
    end();
    [narrow setNumberOfLines:0];
    label_ink(narrow, 120, 30, "as many lines as fit");

    UILabel *fit = [[[UILabel alloc] initWithFrame:CGRectMake(0, 0, 50, 30)] autorelease];
    [fit setText:@"A long line of text that cannot fit"];
    [fit setAdjustsFontSizeToFitWidth:YES];
    [fit setMinimumFontSize:4];
    label_ink(fit, 120, 30, "shrinks to fit 50 points");
    [fit setMinimumFontSize:12];
    label_ink(fit, 120, 30, "shrinks to 12 points, then cut short");
    [fit setNumberOfLines:2];
    label_ink(fit, 120, 30, "two lines do not shrink");

    RectLabel *r = [[[RectLabel alloc] initWithFrame:CGRectMake(0, 0, 10, 10)] autorelease];
    [r drawRect:CGRectMake(1, 2, 3, 4)];
    begin(4, 4);
    [r setText:@"x"];
    [r drawRect:CGRectMake(5, 6, 7, 8)];
    end();
}


/* The members read back: the type, per-state colours with the normal fall-back, the old font,
   line-break and shadow-offset members through the title label, the flags and insets, the image
   view, and the layout rectangles the drawing uses. */
static void button_members(void) {
    UIButton *b = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    UIColor *red = [UIColor redColor], *blue = [UIColor blueColor];
    [b setTitleColor:red forState:UIControlStateNormal];
    [b setTitleColor:blue forState:UIControlStateSelected];
    printf("button type %d, custom %d\n", (int)[b buttonType], (int)[[UIButton buttonWithType:UIButtonTypeCustom] buttonType]);
    printf("title colour for state: normal %d, selected %d, highlighted falls back %d\n",
           [b titleColorForState:UIControlStateNormal] == red, [b titleColorForState:UIControlStateSelected] == blue,
           [b titleColorForState:UIControlStateHighlighted] == red);
    [b setTitleShadowColor:blue forState:UIControlStateHighlighted];
    UIColor *before = [b currentTitleShadowColor];
    [b setHighlighted:YES];
    printf("current title shadow colour: normal %s, highlighted %d\n", before ? "set" : "nil",
           [b currentTitleShadowColor] == blue);
    [b setHighlighted:NO];
    printf("title shadow offset without a title label %g %g\n", [b titleShadowOffset].width,
           [b titleShadowOffset].height);
    [b setTitleShadowOffset:CGSizeMake(2, 3)];
    printf("title shadow offset set %g %g, the label's %g %g\n", [b titleShadowOffset].width,
           [b titleShadowOffset].height, [[b titleLabel] shadowOffset].width, [[b titleLabel] shadowOffset].height);
    UIFont *f = [b font];
    printf("font before: %s %g\n", [[f fontName] UTF8String], [f pointSize]);
    UIFont *small = [UIFont systemFontOfSize:11];
    [b setFont:small];
    printf("font set: the title label's %d, answered %d\n", [[b titleLabel] font] == small, [b font] == small);
    printf("line break mode %d", (int)[b lineBreakMode]);
    [b setLineBreakMode:UILineBreakModeWordWrap];
    printf(", set %d, the label's %d\n", (int)[b lineBreakMode], (int)[[b titleLabel] lineBreakMode]);
    printf("flags: shows touch %d", [b showsTouchWhenHighlighted]);
    [b setShowsTouchWhenHighlighted:YES];
    printf(" then %d; reverses shadow %d", [b showsTouchWhenHighlighted], [b reversesTitleShadowWhenHighlighted]);
    [b setReversesTitleShadowWhenHighlighted:YES];
    printf(" then %d; adjusts when disabled %d", [b reversesTitleShadowWhenHighlighted], [b adjustsImageWhenDisabled]);
    [b setAdjustsImageWhenDisabled:NO];
    printf(" then %d\n", [b adjustsImageWhenDisabled]);
    UIEdgeInsets t0 = [b titleEdgeInsets];
    [b setTitleEdgeInsets:UIEdgeInsetsMake(1, 2, 3, 4)];
    [b setImageEdgeInsets:UIEdgeInsetsMake(5, 6, 7, 8)];
    UIEdgeInsets t = [b titleEdgeInsets], i = [b imageEdgeInsets];
    printf("edge insets: title %g %g %g %g (from %g), image %g %g %g %g\n", t.top, t.left, t.bottom, t.right, t0.left,
           i.top, i.left, i.bottom, i.right);

    /* An image 20 x 10 points in a custom button 100 x 40: centred, moved by its insets, placed by
       the alignment; the title follows the image. */
    UIGraphicsBeginImageContext(CGSizeMake(20, 10));
    UIImage *img = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    UIButton *c = [UIButton buttonWithType:UIButtonTypeCustom];
    [c setFrame:CGRectMake(0, 0, 100, 40)];
    CGRect bounds = CGRectMake(0, 0, 100, 40);
    printf("image view: %s", [c imageView] ? "made" : "nil");
    UIImageView *iv = [c imageView];
    [c setImage:img forState:UIControlStateNormal];
    printf(", the same %d, shows the image %d\n", [c imageView] == iv, [[c imageView] image] == img);
    printf("background rect %s\n", rect_text([c backgroundRectForBounds:bounds]));
    [c setContentEdgeInsets:UIEdgeInsetsMake(5, 6, 7, 8)];
    printf("content rect %s\n", rect_text([c contentRectForBounds:bounds]));
    [c setContentEdgeInsets:UIEdgeInsetsMake(0, 0, 0, 0)];
    printf("image rect centred %s, no title %s\n", rect_text([c imageRectForContentRect:bounds]),
           rect_text([c titleRectForContentRect:bounds]));
    [c setImageEdgeInsets:UIEdgeInsetsMake(0, 10, 0, 0)];
    printf("image rect with a left inset of 10: %s\n", rect_text([c imageRectForContentRect:bounds]));
    [c setContentHorizontalAlignment:UIControlContentHorizontalAlignmentLeft];
    [c setContentVerticalAlignment:UIControlContentVerticalAlignmentTop];
    printf("left and top: %s\n", rect_text([c imageRectForContentRect:bounds]));
    [c setImageEdgeInsets:UIEdgeInsetsMake(0, 0, 0, 0)];
    [c setTitle:@"Go" forState:UIControlStateNormal];
    CGRect ir = [c imageRectForContentRect:bounds], tr = [c titleRectForContentRect:bounds];
    printf("title beside the image: starts at its right edge %d, top %g, wider than 0 %d\n",
           tr.origin.x == ir.origin.x + ir.size.width, tr.origin.y, tr.size.width > 0);
}

/* UILabel's readable flags and the text's rectangle within bounds. */
static void label_members(void) {
    UILabel *l = [[[UILabel alloc] initWithFrame:CGRectMake(0, 0, 100, 30)] autorelease];
    printf("label: shadow offset %g %g, adjusts %d, minimum %g, enabled %d\n", [l shadowOffset].width,
           [l shadowOffset].height, [l adjustsFontSizeToFitWidth], [l minimumFontSize], [l isEnabled]);
    [l setShadowOffset:CGSizeMake(1, 2)];
    [l setAdjustsFontSizeToFitWidth:YES];
    [l setMinimumFontSize:9];
    [l setEnabled:NO];
    printf("label set: shadow offset %g %g, adjusts %d, minimum %g, enabled %d\n", [l shadowOffset].width,
           [l shadowOffset].height, [l adjustsFontSizeToFitWidth], [l minimumFontSize], [l isEnabled]);
    printf("text rect without text %s\n", rect_text([l textRectForBounds:CGRectMake(3, 4, 100, 30) limitedToNumberOfLines:1]));
    [l setText:@"Hi"];
    CGSize fits = [l sizeThatFits:CGSizeZero];
    CGRect one = [l textRectForBounds:CGRectMake(3, 4, 100, 30) limitedToNumberOfLines:1];
    printf("one line: at the origin %d, the fitting size %d\n", one.origin.x == 3 && one.origin.y == 4,
           one.size.width == fits.width && one.size.height == fits.height);
    [l setText:@"one two three four five six seven eight nine ten"];
    CGRect cut = [l textRectForBounds:CGRectMake(0, 0, 100, 500) limitedToNumberOfLines:1];
    CGRect two = [l textRectForBounds:CGRectMake(0, 0, 100, 500) limitedToNumberOfLines:2];
    CGRect all = [l textRectForBounds:CGRectMake(0, 0, 100, 500) limitedToNumberOfLines:0];
    CGRect low = [l textRectForBounds:CGRectMake(0, 0, 100, 1.5f * fits.height) limitedToNumberOfLines:0];
    printf("long text: one line cut to %g wide, two lines %d, more than two for all %d, within the width %d, "
           "a box for 1.5 lines %d line\n",
           cut.size.width, (int)(two.size.height / fits.height + 0.5f),
           (int)(all.size.height / fits.height + 0.5f) > 2, all.size.width <= 100,
           (int)(low.size.height / fits.height + 0.5f));
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    button_state();
    button_drawing();
    labels();
    button_members();
    label_members();
    [pool release];
    return 0;
}
