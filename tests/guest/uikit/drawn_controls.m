/* The drawn controls: values and clamps, event orders from direct touch calls, and their pixels
   in UIGraphics image contexts. One line per case. */
#import <UIKit/UIKit.h>
#include "rects.h"
#include <math.h>
#include <stdio.h>
#include <string.h>

static unsigned char *pixels;
static size_t row_bytes;

static void begin(int w, int h) {
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    CGContextRef c = UIGraphicsGetCurrentContext();
    pixels = CGBitmapContextGetData(c);
    row_bytes = CGBitmapContextGetBytesPerRow(c);
}
static void end(void) { UIGraphicsEndImageContext(); }
static const char *hex(int x, int y) {
    static char b[4][16];
    static int n;
    const unsigned char *p = pixels + (size_t)y * row_bytes + 4 * (size_t)x;
    char *s = b[n++ & 3];
    snprintf(s, 16, "%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
    return s;
}

/* A touch at a settable point. */
@interface FakeTouch : NSObject
@end
static CGPoint touch_at;
@implementation FakeTouch
- (CGPoint)locationInView:(UIView *)view { return touch_at; }
@end
static NSSet *touches_at(float x, float y) {
    touch_at = CGPointMake(x, y);
    return [NSSet setWithObject:[[[FakeTouch alloc] init] autorelease]];
}

/* Logs each event it receives into one line. */
@interface Log : NSObject
@end
static char events[256];
@implementation Log
- (void)down { strcat(events, "down "); }
- (void)changed:(id)sender { strcat(events, "changed "); }
- (void)upInside { strcat(events, "up "); }
- (void)cancel { strcat(events, "cancel "); }
- (void)segment:(UISegmentedControl *)c {
    char b[32];
    snprintf(b, sizeof b, "changed(%ld) ", (long)c.selectedSegmentIndex);
    strcat(events, b);
}
@end
static Log *logger;
static void listen(UIControl *c) {
    [c addTarget:logger action:@selector(down) forControlEvents:UIControlEventTouchDown];
    [c addTarget:logger action:@selector(changed:) forControlEvents:UIControlEventValueChanged];
    [c addTarget:logger action:@selector(upInside) forControlEvents:UIControlEventTouchUpInside];
    [c addTarget:logger action:@selector(cancel) forControlEvents:UIControlEventTouchCancel];
}
static const char *take_events(void) {
    static char b[256];
    strcpy(b, events[0] ? events : "none");
    events[0] = 0;
    return b;
}

/* An app subclass whose initWithFrame: override must run once. */
@interface MySlider : UISlider
@end
static int my_inits;
@implementation MySlider
- (id)initWithFrame:(CGRect)frame {
    my_inits++;
    return [super initWithFrame:frame];
}
@end

static void print_frame(const char *name, UIView *v) {
    CGRect f = v.frame;
    printf("%s frame %g %g %g %g\n", name, f.origin.x, f.origin.y, f.size.width, f.size.height);
}

static void slider_cases(void) {
    UISlider *s = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 100, 0)];
    printf("slider new %g %g %g %d %d\n", s.value, s.minimumValue, s.maximumValue, s.isContinuous, s.isTracking);
    print_frame("slider height 0", s);
    s.value = 5.0f;
    printf("slider 5.0 -> %g\n", s.value);
    s.value = -1.0f;
    printf("slider -1.0 -> %g\n", s.value);
    s.minimumValue = 10.0f;
    printf("slider min 10 max 1 -> %g %g value %g\n", s.minimumValue, s.maximumValue, s.value);
    s.value = 20.0f;
    printf("slider 20 in reversed range -> %g\n", s.value);
    s.minimumValue = 0;
    s.maximumValue = 1;
    listen(s);
    [s touchesBegan:touches_at(0, 10) withEvent:nil];
    printf("slider continuous began %s value %g tracking %d\n", take_events(), s.value, s.isTracking);
    [s touchesMoved:touches_at(61.5f, 10) withEvent:nil];
    printf("slider continuous moved %s value %g\n", take_events(), s.value);
    [s touchesEnded:touches_at(200, 10) withEvent:nil];
    printf("slider continuous ended %s value %g tracking %d\n", take_events(), s.value, s.isTracking);
    s.continuous = NO;
    [s touchesBegan:touches_at(50, 10) withEvent:nil];
    [s touchesMoved:touches_at(60, 10) withEvent:nil];
    [s touchesEnded:touches_at(0, 10) withEvent:nil];
    printf("slider non-continuous drag %s value %g\n", take_events(), s.value);
    [s touchesBegan:touches_at(50, 10) withEvent:nil];
    [s touchesCancelled:touches_at(90, 10) withEvent:nil];
    printf("slider cancelled %s tracking %d\n", take_events(), s.isTracking);
    UIImage *img = [[[UIImage alloc] init] autorelease];
    [s setThumbImage:img forState:UIControlStateHighlighted];
    printf("slider thumb image for state 1 %s\n", [s thumbImageForState:0] ? "set" : "nil");
    [s release];

    /* Pixels: default colours, and the thumb at the left end with equal bounds. */
    s = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 100, 23)];
    s.value = 0.5f;
    begin(100, 23);
    [s drawRect:CGRectZero];
    printf("slider pixels min track %s max track %s thumb %s\n", hex(5, 11), hex(95, 11), hex(50, 11));
    end();
    s.minimumValue = 0.5f;
    s.maximumValue = 0.5f;
    begin(100, 23);
    [s drawRect:CGRectZero];
    printf("slider equal bounds thumb at left %s right track %s\n", hex(11, 11), hex(50, 11));
    end();
    /* A 10 × 10 red thumb image: drawn at the centre, with no ellipse rim around it. */
    UIGraphicsBeginImageContext(CGSizeMake(10, 10));
    [[UIColor redColor] setFill];
    UIRectFill(CGRectMake(0, 0, 10, 10));
    UIImage *thumb = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    s.minimumValue = 0;
    s.maximumValue = 1;
    s.value = 0.5f;
    [s setThumbImage:thumb forState:UIControlStateNormal];
    begin(100, 23);
    [s drawRect:CGRectZero];
    printf("slider thumb image centre %s, left of it %s\n", hex(50, 11), hex(44, 11));
    end();
    [s release];
    /* The red image as both value images: at either end, the track and the thumb between them. */
    s = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 100, 23)];
    s.minimumValueImage = thumb;
    s.maximumValueImage = thumb;
    begin(100, 23);
    [s drawRect:CGRectZero];
    printf("slider value images left %s right %s, thumb at the track's left end %s\n", hex(5, 11), hex(95, 11),
           hex(25, 11));
    end();
    [s touchesEnded:touches_at(50, 10) withEvent:nil];
    printf("slider value images: middle touch -> %g, images kept %d\n", s.value,
           s.minimumValueImage == thumb && s.maximumValueImage == thumb);
    [s release];

    my_inits = 0;
    MySlider *m = [[MySlider alloc] initWithFrame:CGRectMake(0, 0, 50, 10)];
    printf("subclass initWithFrame: ran %d time(s), is %s\n", my_inits, [m isKindOfClass:[UISlider class]] ? "slider" : "?");
    [m release];
}

static void switch_cases(void) {
    UISwitch *w = [[UISwitch alloc] initWithFrame:CGRectMake(10, 20, 200, 100)];
    print_frame("switch", w);
    listen(w);
    w.on = YES;
    printf("switch setOn: %d events %s\n", w.isOn, take_events());
    w.on = NO;
    [w touchesBegan:touches_at(5, 5) withEvent:nil];
    [w touchesEnded:touches_at(5, 5) withEvent:nil];
    printf("switch tap inside %s on %d\n", take_events(), w.isOn);
    [w touchesEnded:touches_at(79, 27) withEvent:nil];
    printf("switch tap on edge %s on %d\n", take_events(), w.isOn);
    [w touchesEnded:touches_at(80, 5) withEvent:nil];
    printf("switch tap outside %s on %d\n", take_events(), w.isOn);

    begin(79, 27);
    w.onTintColor = [UIColor redColor];
    [w drawRect:CGRectZero];
    printf("switch off border %s track %s knob rim %s knob %s\n", hex(47, 0), hex(47, 13), hex(0, 13), hex(13, 13));
    end();
    w.on = YES;
    begin(79, 27);
    [w drawRect:CGRectZero];
    printf("switch on track %s knob %s\n", hex(40, 13), hex(65, 13));
    end();
    [w release];
}

static void segmented_cases(void) {
    UISegmentedControl *c = [[UISegmentedControl alloc] initWithItems:nil];
    print_frame("segments nil", c);
    [c release];
    c = [[UISegmentedControl alloc] initWithItems:[NSArray arrayWithObjects:@"A", @"B", @"C", nil]];
    printf("segments three: %lu, height %g, wide enough %d, widths %g %g\n", (unsigned long)c.numberOfSegments,
           c.frame.size.height, c.frame.size.width >= 132, [c widthForSegmentAtIndex:0], [c widthForSegmentAtIndex:1]);
    c.selectedSegmentIndex = 1;
    [c insertSegmentWithTitle:@"Z" atIndex:99 animated:NO];
    printf("insert at 99: %lu segments, last %s\n", (unsigned long)c.numberOfSegments,
           [[c titleForSegmentAtIndex:3] UTF8String]);
    [c insertSegmentWithTitle:@"Y" atIndex:0 animated:NO];
    printf("insert before selected: selected %ld (%s)\n", (long)c.selectedSegmentIndex,
           [[c titleForSegmentAtIndex:c.selectedSegmentIndex] UTF8String]);
    [c removeSegmentAtIndex:2 animated:NO];
    printf("remove selected: %ld\n", (long)c.selectedSegmentIndex);
    c.selectedSegmentIndex = 5;
    long five = c.selectedSegmentIndex;
    c.selectedSegmentIndex = -7;
    printf("select 5 -> %ld, -7 -> %ld\n", five, (long)c.selectedSegmentIndex);
    [c setWidth:30 forSegmentAtIndex:0];
    [c setWidth:-3.0f forSegmentAtIndex:0];
    printf("width -3.0 -> %g\n", [c widthForSegmentAtIndex:0]);
    [c setImage:[[[UIImage alloc] init] autorelease] forSegmentAtIndex:0];
    [c setTitle:@"T" forSegmentAtIndex:0];
    printf("title after image: %s, image %s\n", [[c titleForSegmentAtIndex:0] UTF8String],
           [c imageForSegmentAtIndex:0] ? "set" : "nil");
    [c release];

    /* Layout in a 200-point control: one fixed at 50, then at 250. */
    c = [[UISegmentedControl alloc] initWithFrame:CGRectMake(0, 0, 200, 40)];
    [c insertSegmentWithTitle:@"a" atIndex:0 animated:NO];
    [c insertSegmentWithTitle:@"b" atIndex:1 animated:NO];
    [c setWidth:50 forSegmentAtIndex:0];
    listen(c);
    [c removeTarget:logger action:@selector(changed:) forControlEvents:UIControlEventValueChanged];
    [c addTarget:logger action:@selector(segment:) forControlEvents:UIControlEventValueChanged];
    [c touchesBegan:touches_at(199, 10) withEvent:nil];
    [c touchesEnded:touches_at(199, 10) withEvent:nil];
    printf("fixed 50: tap at 199 %s\n", take_events());
    [c touchesBegan:touches_at(199, 10) withEvent:nil];
    [c touchesEnded:touches_at(199, 10) withEvent:nil];
    printf("tap on selected segment %s\n", take_events());
    [c touchesBegan:touches_at(10, 10) withEvent:nil];
    [c touchesEnded:touches_at(100, 10) withEvent:nil];
    printf("began on 0 ended on 1 %s selected %ld\n", take_events(), (long)c.selectedSegmentIndex);
    [c setEnabled:NO forSegmentAtIndex:0];
    [c touchesBegan:touches_at(10, 10) withEvent:nil];
    [c touchesEnded:touches_at(10, 10) withEvent:nil];
    printf("disabled segment %s selected %ld\n", take_events(), (long)c.selectedSegmentIndex);
    [c setEnabled:YES forSegmentAtIndex:0];
    c.momentary = YES;
    [c touchesBegan:touches_at(199, 10) withEvent:nil];
    [c touchesEnded:touches_at(199, 10) withEvent:nil];
    printf("momentary on selected %s after %ld\n", take_events(), (long)c.selectedSegmentIndex);
    [c touchesBegan:touches_at(10, 10) withEvent:nil];
    [c touchesEnded:touches_at(10, 10) withEvent:nil];
    printf("momentary tap %s after %ld\n", take_events(), (long)c.selectedSegmentIndex);
    [c setWidth:250 forSegmentAtIndex:0];
    [c touchesBegan:touches_at(199, 10) withEvent:nil];
    [c touchesEnded:touches_at(199, 10) withEvent:nil];
    printf("fixed 250: tap at 199 %s\n", take_events());
    c.momentary = NO;
    [c setWidth:0 forSegmentAtIndex:0];
    c.selectedSegmentIndex = 0;
    [c setEnabled:NO forSegmentAtIndex:1];
    begin(200, 40);
    [c drawRect:CGRectZero];
    printf("faces selected upper %s lower %s, normal upper %s lower %s\n", hex(10, 5), hex(10, 30), hex(190, 5),
           hex(190, 30));
    printf("background %s\n", hex(0, 0));
    /* The darkest red of the disabled title's pixels, then of the same title enabled. */
    int dark[2] = {255, 255};
    for (int pass = 0; pass < 2; pass++) {
        if (pass) {
            end();
            [c setEnabled:YES forSegmentAtIndex:1];
            begin(200, 40);
            [c drawRect:CGRectZero];
        }
        for (int y = 21; y < 39; y++)
            for (int x = 101; x < 199; x++) {
                int r = pixels[(size_t)y * row_bytes + 4 * x];
                if (r < dark[pass]) dark[pass] = r;
            }
    }
    printf("title darkest red: disabled faded %d, enabled dark %d\n", dark[0] > 150 && dark[0] < 245, dark[1] < 120);
    end();
    c.segmentedControlStyle = 1;
    print_frame("style 1", c);
    c.segmentedControlStyle = 2;
    print_frame("style 2", c);
    begin(200, 30);
    [c drawRect:CGRectZero];
    printf("style 2 unselected lower %s upper %s\n", hex(190, 25), hex(190, 5));
    end();
    [c release];
}

static void page_cases(void) {
    UIPageControl *p = [[UIPageControl alloc] initWithFrame:CGRectMake(0, 0, 100, 36)];
    p.numberOfPages = -3;
    printf("pages -3 -> %ld\n", (long)p.numberOfPages);
    p.numberOfPages = 5;
    p.currentPage = 4;
    p.numberOfPages = 2;
    printf("5 pages at 4, then 2 pages -> %ld\n", (long)p.currentPage);
    p.numberOfPages = 3;
    p.currentPage = 9;
    printf("9 of 3 -> %ld\n", (long)p.currentPage);
    CGSize s1 = [p sizeForNumberOfPages:1], s3 = [p sizeForNumberOfPages:3], s0 = [p sizeForNumberOfPages:0];
    printf("sizes %g %g, %g %g, %g %g\n", s1.width, s1.height, s3.width, s3.height, s0.width, s0.height);
    p.currentPage = 0;
    listen(p);
    [p touchesEnded:touches_at(10, 10) withEvent:nil];
    printf("left of centre on page 0 %s page %ld\n", take_events(), (long)p.currentPage);
    [p touchesEnded:touches_at(50, 10) withEvent:nil];
    printf("on the centre %s page %ld\n", take_events(), (long)p.currentPage);
    p.defersCurrentPageDisplay = YES;
    [p touchesEnded:touches_at(90, 10) withEvent:nil];
    /* Row of 3 dots in 100 points: 39 wide, dots at 30.5, 46.5 and 62.5. */
    begin(100, 36);
    [p drawRect:CGRectZero];
    printf("deferred: page %ld, dot 1 %s dot 2 %s between %s\n", (long)p.currentPage, hex(50, 18), hex(66, 18),
           hex(42, 18));
    end();
    [p updateCurrentPageDisplay];
    begin(100, 36);
    [p drawRect:CGRectZero];
    printf("updated: dot 1 %s dot 2 %s\n", hex(50, 18), hex(66, 18));
    end();
    p.numberOfPages = 1;
    p.hidesForSinglePage = YES;
    printf("single page hidden %d", p.isHidden);
    p.numberOfPages = 3;
    printf(", 3 pages hidden %d\n", p.isHidden);
    p.numberOfPages = 10000000;
    p.currentPage = 5000000;
    begin(100, 36);
    [p drawRect:CGRectZero];
    /* The current dot lands at 54.5, its neighbours at 38.5 and 70.5. */
    printf("10^7 pages: current dot %s next %s gap %s\n", hex(58, 18), hex(74, 18), hex(66, 18));
    end();
    [p release];
}

/* A 4 x 4 image of one opaque colour. */
static UIImage *solid_image(float r, float g, float b) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), r, g, b, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 4, 4));
    UIImage *i = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return i;
}

static void progress_cases(void) {
    UIProgressView *v = [[UIProgressView alloc] initWithProgressViewStyle:1];
    print_frame("progress style 1", v);
    printf("progress new %g\n", v.progress);
    [v release];
    v = [[UIProgressView alloc] initWithProgressViewStyle:0];
    print_frame("progress style 0", v);
    [v release];
    v = [[UIProgressView alloc] initWithProgressViewStyle:2];
    print_frame("progress style 2", v);
    v.progressViewStyle = 1;
    print_frame("after setProgressViewStyle: 1", v);
    v.progress = 1.5f;
    float high = v.progress;
    v.progress = -0.2f;
    printf("progress 1.5 -> %g, -0.2 -> %g\n", high, v.progress);
    v.progressViewStyle = 0;
    v.progress = 0.5f;
    begin(150, 9);
    [v drawRect:CGRectZero];
    printf("progress outline %s fill upper %s fill lower %s track %s\n", hex(0, 0), hex(30, 2), hex(30, 7), hex(120, 5));
    end();
    v.progress = NAN;
    begin(150, 9);
    [v drawRect:CGRectZero];
    printf("progress NaN left %s\n", hex(30, 7));
    end();
    /* Images in place of the tints: the progress image over the filled half, the track image
       over the whole track. */
    UIImage *red = solid_image(1, 0, 0), *green = solid_image(0, 1, 0);
    [v setProgressImage:red];
    [v setTrackImage:green];
    v.progress = 0.5f;
    begin(150, 9);
    [v drawRect:CGRectZero];
    printf("progress images: kept %d %d, filled %s, track %s, outline %s\n", [v progressImage] == red,
           [v trackImage] == green, hex(30, 4), hex(120, 4), hex(0, 0));
    end();
    [v release];
}

static void spinner_cases(void) {
    UIActivityIndicatorView *a = [[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:0];
    print_frame("spinner 0", a);
    printf("spinner new hidden %d color %s hides %d\n", a.isHidden, a.color ? "set" : "nil", a.hidesWhenStopped);
    [a startAnimating];
    printf("started hidden %d animating %d\n", a.isHidden, a.isAnimating);
    [a stopAnimating];
    printf("stopped hidden %d\n", a.isHidden);
    a.hidesWhenStopped = NO;
    [a startAnimating];
    [a stopAnimating];
    printf("stopped without hiding: hidden %d\n", a.isHidden);
    [a release];
    UIActivityIndicatorView *b = [[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:1];
    UIActivityIndicatorView *g = [[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:2];
    print_frame("spinner 1", b);
    print_frame("spinner 2", g);
    /* Spoke 0 points right (x from 14.5 to 19), spoke 11 up and to the right of it. */
    begin(20, 20);
    [g drawRect:CGRectZero];
    int a0 = pixels[(size_t)10 * row_bytes + 4 * 17 + 3];
    printf("stopped gray spoke 0 alpha %d, colour %s; spoke 11 %s\n", a0, hex(17, 10), hex(16, 6));
    end();
    b.color = [UIColor redColor];
    begin(20, 20);
    [b drawRect:CGRectZero];
    printf("red spoke 0 %s\n", hex(17, 10));
    end();
    [b startAnimating];
    [g startAnimating];
    g.color = [UIColor redColor];
    begin(40, 20);
    [b drawRect:CGRectZero];
    /* More than a spoke's step (a twelfth of a second) passes between the two draws, within one
       frame: the spinners still show one phase. */
    NSDate *later = [NSDate dateWithTimeIntervalSinceNow:0.1];
    while ([later timeIntervalSinceNow] > 0) {
    }
    CGContextTranslateCTM(UIGraphicsGetCurrentContext(), 20, 0);
    [g drawRect:CGRectZero];
    int same = 1;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++)
            if (memcmp(pixels + (size_t)y * row_bytes + 4 * x, pixels + (size_t)y * row_bytes + 4 * (x + 20), 4)) same = 0;
    printf("two animating spinners in the same phase %d\n", same);
    end();
    [b setBounds:CGRectMake(0, 0, 0, 20)];
    begin(20, 20);
    [b drawRect:CGRectZero];
    int ink = 0;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) ink |= pixels[(size_t)y * row_bytes + 4 * x + 3];
    printf("zero width ink %d\n", ink);
    end();
    [b release];
    [g release];
}

static UIImage *image_of(float w, float h) {
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    UIImage *i = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return i;
}

/* The slider's rectangles as it draws them, the customisations kept by the switch and the
   segmented control, and the segments apportioned by their content. */
static void surface_cases(void) {
    UISlider *s = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 200, 23)];
    CGRect bounds = CGRectMake(0, 0, 200, 23);
    CGRect track = [s trackRectForBounds:bounds];
    printf("slider track %s\n", rect_text(track));
    printf("slider thumb at 0 %s, at 1 %s, at 0.5 %s, past the range %s\n",
           rect_text([s thumbRectForBounds:bounds trackRect:track value:0]),
           rect_text([s thumbRectForBounds:bounds trackRect:track value:1]),
           rect_text([s thumbRectForBounds:bounds trackRect:track value:0.5f]),
           rect_text([s thumbRectForBounds:bounds trackRect:track value:7]));
    printf("slider value images without images: %s, %s\n", rect_text([s minimumValueImageRectForBounds:bounds]),
           rect_text([s maximumValueImageRectForBounds:bounds]));
    [s setMinimumValueImage:image_of(10, 8)];
    [s setMaximumValueImage:image_of(12, 6)];
    printf("slider value images: %s, %s; track %s\n", rect_text([s minimumValueImageRectForBounds:bounds]),
           rect_text([s maximumValueImageRectForBounds:bounds]), rect_text([s trackRectForBounds:bounds]));
    UIImage *m = image_of(4, 4);
    printf("current track images: %s", [s currentMinimumTrackImage] ? "set" : "nil");
    [s setMinimumTrackImage:m forState:UIControlStateNormal];
    [s setMaximumTrackImage:m forState:UIControlStateNormal];
    printf(", then %d %d\n", [s currentMinimumTrackImage] == m, [s currentMaximumTrackImage] == m);
    [s release];

    UISwitch *w = [[UISwitch alloc] initWithFrame:CGRectZero];
    UIImage *on = [image_of(2, 2) retain];
    unsigned before = (unsigned)[on retainCount];
    [w setOnImage:on];
    [w setOffImage:m];
    UIColor *red = [UIColor redColor];
    [w setTintColor:red];
    printf("switch: on image %d (retained %d), off image %d, tint %d\n", [w onImage] == on,
           (unsigned)[on retainCount] == before + 1, [w offImage] == m, [w tintColor] == red);
    [w release];
    printf("switch released: count back %d\n", (unsigned)[on retainCount] == before);
    [on release];

    UISegmentedControl *c = [[UISegmentedControl alloc] initWithItems:[NSArray arrayWithObjects:@"A", @"A much longer title", nil]];
    [c setFrame:CGRectMake(0, 0, 300, 40)];
    [c setBackgroundImage:m forState:UIControlStateSelected barMetrics:0];
    [c setDividerImage:m forLeftSegmentState:UIControlStateNormal rightSegmentState:UIControlStateSelected barMetrics:0];
    NSMutableDictionary *attrs = [NSMutableDictionary dictionaryWithObject:@"v" forKey:@"k"];
    [c setTitleTextAttributes:attrs forState:UIControlStateNormal];
    [attrs setObject:@"changed" forKey:@"k"];
    printf("segmented: background selected %d normal %s, divider %d reversed %s, attributes copied %s, highlighted %s\n",
           [c backgroundImageForState:UIControlStateSelected barMetrics:0] == m,
           [c backgroundImageForState:UIControlStateNormal barMetrics:0] ? "set" : "nil",
           [c dividerImageForLeftSegmentState:UIControlStateNormal rightSegmentState:UIControlStateSelected barMetrics:0] == m,
           [c dividerImageForLeftSegmentState:UIControlStateSelected rightSegmentState:UIControlStateNormal barMetrics:0] ? "set" : "nil",
           [[[c titleTextAttributesForState:UIControlStateNormal] objectForKey:@"k"] UTF8String],
           [c titleTextAttributesForState:UIControlStateHighlighted] ? "set" : "nil");
    [c setContentOffset:CGSizeMake(3, -2) forSegmentAtIndex:1];
    printf("content offsets: 1 is %g %g, 0 is %g %g\n", [c contentOffsetForSegmentAtIndex:1].width,
           [c contentOffsetForSegmentAtIndex:1].height, [c contentOffsetForSegmentAtIndex:0].width,
           [c contentOffsetForSegmentAtIndex:0].height);
    /* A touch at 120 of 300 points: in the first of two equal halves, in the second once the
       short title's segment takes only its own share. */
    printf("apportions %d", [c apportionsSegmentWidthsByContent]);
    [c touchesBegan:touches_at(120, 20) withEvent:nil];
    [c touchesEnded:touches_at(120, 20) withEvent:nil];
    printf(": touch selects %ld", (long)[c selectedSegmentIndex]);
    [c setApportionsSegmentWidthsByContent:YES];
    [c touchesBegan:touches_at(120, 20) withEvent:nil];
    [c touchesEnded:touches_at(120, 20) withEvent:nil];
    printf("; apportioned %d: touch selects %ld\n", [c apportionsSegmentWidthsByContent], (long)[c selectedSegmentIndex]);
    [c release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    logger = [[Log alloc] init];
    slider_cases();
    switch_cases();
    segmented_cases();
    page_cases();
    progress_cases();
    spinner_cases();
    surface_cases();
    [pool release];
    return 0;
}
