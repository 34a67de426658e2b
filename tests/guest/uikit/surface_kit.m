/* The rest of UIKit's members from the app's side, one line per case: colours by hue and white,
   fonts by family and size, resizable and animated images, windows becoming key, the screen's and
   the application's settings, the old cell actions, reversed and archived paths, single-line
   string drawing, NSValue's transforms and insets, the geometry strings, the frame and clip
   functions, PDF contexts and the photo album, the constants, and the accessibility protocol. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

static const char *yn(BOOL b) { return b ? "YES" : "NO"; }
static const char *text(NSString *s) { return s ? [s UTF8String] : "(nil)"; }

/* An RGBA bitmap of up to 32 x 32 pushed as the current UIKit context, white at first. */
static unsigned char pixels[32 * 32 * 4];
static CGContextRef push_bitmap(int w, int h) {
    memset(pixels, 255, sizeof pixels);
    CGContextRef ctx = CGBitmapContextCreate(pixels, w, h, 8, w * 4, CGColorSpaceCreateDeviceRGB(),
                                             kCGImageAlphaPremultipliedLast);
    UIGraphicsPushContext(ctx);
    return ctx;
}
static void pop_bitmap(CGContextRef ctx) {
    UIGraphicsPopContext();
    CGContextRelease(ctx);
}
/* One character a pixel of row y: '#' for black, '.' for white, '?' otherwise. */
static void print_row(const char *label, int y, int w) {
    char row[33];
    for (int x = 0; x < w; x++) {
        const unsigned char *p = pixels + (y * w + x) * 4;
        row[x] = p[0] < 40 && p[1] < 40 ? '#' : p[0] > 215 && p[1] > 215 ? '.' : p[0] > 200 ? 'r' : '?';
    }
    row[w] = 0;
    printf("%s row %d: %s\n", label, y, row);
}

/* An image of w x h pixels at scale 1: the left half black, the right half red. */
static UIImage *halves(int w, int h) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), NO, 1);
    [[UIColor blackColor] setFill];
    UIRectFill(CGRectMake(0, 0, w / 2, h));
    [[UIColor redColor] setFill];
    UIRectFill(CGRectMake(w / 2, 0, w - w / 2, h));
    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

static void colours(void) {
    struct { float h, s, b; } hsb[] = {{0, 1, 1}, {1.0f / 3, 1, 1}, {2.0f / 3, 1, 1}, {0.5f, 0.5f, 0.8f},
                                       {0.9f, 1, 0.5f}, {1, 1, 1}, {1.5f, -1, 2}};
    for (unsigned i = 0; i < sizeof hsb / sizeof hsb[0]; i++) {
        CGFloat r, g, b, a;
        [[UIColor colorWithHue:hsb[i].h saturation:hsb[i].s brightness:hsb[i].b alpha:0.5f]
            getRed:&r green:&g blue:&b alpha:&a];
        printf("hue %.3f sat %.1f bri %.1f: rgba %.3f %.3f %.3f %.2f\n", hsb[i].h, hsb[i].s, hsb[i].b, r, g, b, a);
    }
    struct { const char *what; UIColor *c; } back[] = {
        {"orange", [UIColor orangeColor]},
        {"grey", [UIColor colorWithWhite:0.25f alpha:1]},
        {"teal", [UIColor colorWithRed:0 green:0.5f blue:0.5f alpha:0.75f]},
        {"pattern", [UIColor colorWithPatternImage:halves(2, 2)]},
    };
    for (unsigned i = 0; i < sizeof back / sizeof back[0]; i++) {
        CGFloat h = -1, s = -1, b = -1, a = -1, w = -1, wa = -1;
        BOOL hsb_ok = [back[i].c getHue:&h saturation:&s brightness:&b alpha:&a];
        BOOL white_ok = [back[i].c getWhite:&w alpha:&wa];
        printf("%s: getHue %s %.3f %.3f %.3f %.2f, getWhite %s %.2f %.2f\n", back[i].what, yn(hsb_ok), h, s, b, a,
               yn(white_ok), w, wa);
    }
    UIColor *init = [[[UIColor alloc] initWithHue:0 saturation:0 brightness:0.5f alpha:1] autorelease];
    CGFloat w, a;
    printf("initWithHue grey: getWhite %s %.2f\n", yn([init getWhite:&w alpha:&a]), w);
    UIColor *fromCG = [[[UIColor alloc] initWithCGColor:[[UIColor blueColor] CGColor]] autorelease];
    printf("initWithCGColor equals blue: %s\n", yn(CGColorEqualToColor([fromCG CGColor], [[UIColor blueColor] CGColor])));
    printf("CIColor members: %s %s\n", [UIColor colorWithCIColor:nil] ? "object" : "nil",
           [[UIColor redColor] CIColor] ? "object" : "nil");
    UIColor *archived[] = {[UIColor colorWithRed:0.1f green:0.2f blue:0.3f alpha:0.4f],
                           [UIColor colorWithWhite:0.6f alpha:0.5f], [UIColor groupTableViewBackgroundColor]};
    for (unsigned i = 0; i < 3; i++) {
        NSData *data = [NSKeyedArchiver archivedDataWithRootObject:archived[i]];
        UIColor *back = [NSKeyedUnarchiver unarchiveObjectWithData:data];
        CGFloat r, g, b, al;
        [back getRed:&r green:&g blue:&b alpha:&al];
        printf("archived colour %u: %s %.2f %.2f %.2f %.2f equal %s\n", i, object_getClassName(back), r, g, b, al,
               yn(CGColorEqualToColor([back CGColor], [archived[i] CGColor])));
    }
}

static void fonts(void) {
    NSArray *families = [UIFont familyNames];
    printf("families: %u, has Helvetica %s, has Arial %s\n", (unsigned)[families count],
           yn([families containsObject:@"Helvetica"]), yn([families containsObject:@"Arial"]));
    printf("Helvetica faces: %s\n", [[[UIFont fontNamesForFamilyName:@"Helvetica"] componentsJoinedByString:@" "] UTF8String]);
    printf("unknown family faces: %u\n", (unsigned)[[UIFont fontNamesForFamilyName:@"No Such Family"] count]);
    UIFont *italic = [UIFont italicSystemFontOfSize:15];
    printf("italic system font: %s %.1f\n", text([italic fontName]), [italic pointSize]);
    UIFont *bold = [UIFont boldSystemFontOfSize:10];
    UIFont *bigger = [bold fontWithSize:20];
    printf("fontWithSize: %s %.1f, line height %.1f, receiver still %.1f\n", text([bigger fontName]),
           [bigger pointSize], [bigger lineHeight], [bold pointSize]);
    printf("cap and x height of 20 points: %.2f %.2f\n", [bigger capHeight], [bigger xHeight]);
    UIFont *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:bigger]];
    printf("archived font: %s %.1f\n", text([back fontName]), [back pointSize]);
}

static void images(void) {
    UIImage *image = halves(4, 4);
    UIImage *resizable = [image resizableImageWithCapInsets:UIEdgeInsetsMake(0, 1, 0, 1)];
    UIEdgeInsets in = [resizable capInsets];
    printf("capInsets: %.0f %.0f %.0f %.0f, leftCapWidth %d, receiver's %.0f\n", in.top, in.left, in.bottom, in.right,
           (int)[resizable leftCapWidth], [image capInsets].left);
    UIImage *stretch = [image stretchableImageWithLeftCapWidth:1 topCapHeight:0];
    in = [stretch capInsets];
    printf("stretchable capInsets: %.0f %.0f %.0f %.0f\n", in.top, in.left, in.bottom, in.right);
    /* The middle (columns 1 and 2: black, red) repeats between the one-pixel caps. */
    CGContextRef ctx = push_bitmap(10, 1);
    [resizable drawInRect:CGRectMake(0, 0, 10, 1)];
    print_row("resizable 10 wide", 0, 10);
    pop_bitmap(ctx);

    NSArray *frames = [NSArray arrayWithObjects:halves(2, 2), halves(4, 4), nil];
    UIImage *animated = [UIImage animatedImageWithImages:frames duration:0.5];
    printf("animated: %u frames, duration %.2f, size %.0fx%.0f, first frame's picture %s\n",
           (unsigned)[[animated images] count], [animated duration], [animated size].width, [animated size].height,
           yn([animated CGImage] == [[frames objectAtIndex:0] CGImage]));
    printf("animated of no images: %s; plain image images %s duration %.1f\n",
           [UIImage animatedImageWithImages:[NSArray array] duration:1] ? "object" : "nil",
           [image images] ? "array" : "nil", [image duration]);
    printf("animated by name: %s\n", [UIImage animatedImageNamed:@"NoSuchFrame" duration:1] ? "object" : "nil");

    [image setAccessibilityIdentifier:@"halves"];
    printf("image identifier: %s\n", text([image accessibilityIdentifier]));
    printf("CIImage members: %s %s\n", [UIImage imageWithCIImage:nil] ? "object" : "nil", [image CIImage] ? "object" : "nil");
    UIImage *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:image]];
    ctx = push_bitmap(4, 1);
    [back drawInRect:CGRectMake(0, 0, 4, 1)];
    printf("archived image: %.0fx%.0f scale %.0f\n", [back size].width, [back size].height, [back scale]);
    print_row("archived image", 0, 4);
    pop_bitmap(ctx);
}

@interface KeyWatcher : NSObject
@end
@implementation KeyWatcher
- (void)note:(NSNotification *)n {
    printf("  %s: window %ld\n", [[n name] UTF8String], (long)[(UIView *)[n object] tag]);
}
@end

static void windows(void) {
    KeyWatcher *watcher = [[KeyWatcher alloc] init];
    NSNotificationCenter *nc = [NSNotificationCenter defaultCenter];
    [nc addObserver:watcher selector:@selector(note:) name:UIWindowDidBecomeKeyNotification object:nil];
    [nc addObserver:watcher selector:@selector(note:) name:UIWindowDidResignKeyNotification object:nil];
    UIWindow *one = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIWindow *two = [[UIWindow alloc] initWithFrame:CGRectMake(10, 20, 100, 100)];
    [one setTag:1];
    [two setTag:2];
    printf("make window 1 key:\n");
    [one makeKeyWindow];
    printf("make window 2 key:\n");
    [two makeKeyWindow];
    printf("make window 2 key again:\n");
    [two makeKeyWindow];
    printf("window 2 key %s, window 1 key %s\n", yn([two isKeyWindow]), yn([one isKeyWindow]));
    [nc removeObserver:watcher];
    CGPoint p = [two convertPoint:CGPointMake(5, 5) toWindow:one];
    CGPoint q = [two convertPoint:CGPointMake(5, 5) toWindow:nil];
    CGPoint r = [one convertPoint:CGPointMake(15, 25) fromWindow:two];
    CGRect rect = [two convertRect:CGRectMake(15, 25, 3, 4) fromWindow:one];
    printf("points: to window 1 (%.0f, %.0f), to the screen (%.0f, %.0f), from window 2 (%.0f, %.0f)\n", p.x, p.y, q.x,
           q.y, r.x, r.y);
    printf("rect from window 1: %s\n", [NSStringFromCGRect(rect) UTF8String]);
    printf("screen is the main screen: %s\n", yn([one screen] == [UIScreen mainScreen]));
    [one release];
    [two release];
    [watcher release];

    UIScreen *screen = [UIScreen mainScreen];
    printf("screen: overscan %ld, software dimming %s\n", (long)[screen overscanCompensation], yn([screen wantsSoftwareDimming]));
    [screen setOverscanCompensation:2];
    [screen setWantsSoftwareDimming:YES];
    printf("screen kept: overscan %ld, software dimming %s\n", (long)[screen overscanCompensation], yn([screen wantsSoftwareDimming]));
}

static void application(void) {
    /* No UIApplicationMain here: the one application object is made by hand. */
    UIApplication *app = [[UIApplication alloc] init];
    printf("app: protected data %s, layout direction %ld, keep-alive %s\n", yn([app isProtectedDataAvailable]),
           (long)[app userInterfaceLayoutDirection], yn([app setKeepAliveTimeout:600 handler:nil]));
    [app clearKeepAliveTimeout];
    printf("app: orientations for a window %lu\n", (unsigned long)[app supportedInterfaceOrientationsForWindow:nil]);

    UITableViewCell *cell = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    printf("cell defaults: edit action %s, target %s, hides accessory %s\n", [cell editAction] ? "set" : "none",
           [cell target] ? "set" : "nil", yn([cell hidesAccessoryWhenEditing]));
    [cell setEditAction:@selector(edit:)];
    [cell setTarget:app];
    [cell setHidesAccessoryWhenEditing:NO];
    printf("cell kept: edit action %s, target is the app %s, hides accessory %s\n", sel_getName([cell editAction]),
           yn([cell target] == app), yn([cell hidesAccessoryWhenEditing]));
}

static void paths(void) {
    UIBezierPath *path = [UIBezierPath bezierPath];
    [path moveToPoint:CGPointMake(0, 0)];
    [path addLineToPoint:CGPointMake(10, 0)];
    [path addLineToPoint:CGPointMake(10, 5)];
    [path moveToPoint:CGPointMake(20, 20)];
    [path addLineToPoint:CGPointMake(30, 20)];
    UIBezierPath *reversed = [path bezierPathByReversingPath];
    CGPoint end = [reversed currentPoint];
    printf("reversed: bounds %s, current point (%.0f, %.0f), original's (%.0f, %.0f)\n",
           [NSStringFromCGRect([reversed bounds]) UTF8String], end.x, end.y, [path currentPoint].x, [path currentPoint].y);
    [path setLineWidth:3];
    [path setUsesEvenOddFillRule:YES];
    CGFloat dash[] = {4, 2};
    [path setLineDash:dash count:2 phase:1];
    UIBezierPath *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:path]];
    NSInteger count = 0;
    CGFloat phase = 0, got[2] = {0, 0};
    [back getLineDash:got count:&count phase:&phase];
    printf("archived path: bounds %s, width %.0f, even-odd %s, dash %ld (%.0f %.0f) phase %.0f, contains (9, 1) %s\n",
           [NSStringFromCGRect([back bounds]) UTF8String], [back lineWidth], yn([back usesEvenOddFillRule]), (long)count,
           got[0], got[1], phase, yn([back containsPoint:CGPointMake(9, 1)]));
}

static void strings_and_values(void) {
    UIFont *font = [UIFont systemFontOfSize:20];
    NSString *s = @"Hello wide world\nsecond line";
    CGFloat actual = -1;
    CGSize full = [s sizeWithFont:font forWidth:1000 lineBreakMode:UILineBreakModeClip];
    CGSize fit = [s sizeWithFont:font minFontSize:10 actualFontSize:&actual forWidth:full.width / 2
                   lineBreakMode:UILineBreakModeClip];
    printf("shrunk to half the width: actual size below 20 %s, at least 10 %s, width within %s\n", yn(actual < 20),
           yn(actual >= 10), yn(fit.width <= ceil(full.width / 2)));
    actual = -1;
    [s sizeWithFont:font minFontSize:15 actualFontSize:&actual forWidth:10 lineBreakMode:UILineBreakModeClip];
    printf("minimum reached: %.0f\n", actual);
    actual = -1;
    [@"ab" sizeWithFont:font minFontSize:5 actualFontSize:&actual forWidth:1000 lineBreakMode:UILineBreakModeClip];
    printf("fits at once: %.0f\n", actual);
    CGContextRef ctx = push_bitmap(32, 32);
    /* Text is set in UIKit's y-down space, as drawRect: gets it. */
    CGContextTranslateCTM(ctx, 0, 32);
    CGContextScaleCTM(ctx, 1, -1);
    [[UIColor blackColor] set];
    CGSize drawn = [@"WWWWWWWW" drawAtPoint:CGPointMake(0, 0) forWidth:8 withFont:font lineBreakMode:UILineBreakModeClip];
    int inked = 0, inked_past = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            if (pixels[(y * 32 + x) * 4] >= 128) continue;
            if (x < 8) inked++;
            else inked_past++;
        }
    printf("drawn for width 8: size %.0f wide, ink within %s, ink past the width %d\n", drawn.width, yn(inked > 0),
           inked_past);
    CGSize sized = [@"x" drawAtPoint:CGPointZero forWidth:100 withFont:font fontSize:30 lineBreakMode:0
                  baselineAdjustment:0];
    printf("drawn at 30 points: height %.0f\n", sized.height);
    pop_bitmap(ctx);

    CGAffineTransform t = CGAffineTransformMake(1, 2, 3, 4, 5.5f, -6);
    NSValue *tv = [NSValue valueWithCGAffineTransform:t];
    CGAffineTransform tb = [tv CGAffineTransformValue];
    printf("transform value: %s, back %.1f %.1f %.1f %.1f %.1f %.1f\n", [tv objCType], tb.a, tb.b, tb.c, tb.d, tb.tx, tb.ty);
    NSValue *iv = [NSValue valueWithUIEdgeInsets:UIEdgeInsetsMake(1, 2, 3, 4)];
    UIEdgeInsets ib = [iv UIEdgeInsetsValue];
    printf("insets value: %s, back %.0f %.0f %.0f %.0f, equal %s\n", [iv objCType], ib.top, ib.left, ib.bottom,
           ib.right, yn([iv isEqual:[NSValue valueWithUIEdgeInsets:UIEdgeInsetsMake(1, 2, 3, 4)]]));
    UIEdgeInsets from_rect = [[NSValue valueWithCGRect:CGRectMake(7, 8, 9, 10)] UIEdgeInsetsValue];
    printf("insets of a rect value: %.0f %.0f %.0f %.0f\n", from_rect.top, from_rect.left, from_rect.bottom, from_rect.right);

    printf("strings: %s %s %s\n", [NSStringFromCGAffineTransform(t) UTF8String],
           [NSStringFromUIEdgeInsets(UIEdgeInsetsMake(1, 2.5f, -3, 4)) UTF8String],
           [NSStringFromUIOffset(UIOffsetMake(-1, 0.25f)) UTF8String]);
    CGAffineTransform pt = CGAffineTransformFromString(@"[1, 0, 0, 1, 10, -20]");
    UIEdgeInsets pi = UIEdgeInsetsFromString(@"{1, 2, 3, 4}");
    UIOffset po = UIOffsetFromString(@"{5, 6}");
    CGAffineTransform bad = CGAffineTransformFromString(@"nonsense");
    printf("parsed: %.0f %.0f %.0f %.0f %.0f %.0f | %.0f %.0f %.0f %.0f | %.0f %.0f | bad %.0f %.0f\n", pt.a, pt.b, pt.c,
           pt.d, pt.tx, pt.ty, pi.top, pi.left, pi.bottom, pi.right, po.horizontal, po.vertical, bad.a, bad.d);
}

static void drawing_functions(void) {
    CGContextRef ctx = push_bitmap(5, 4);
    [[UIColor blackColor] setFill];
    UIRectFrame(CGRectMake(0, 0, 5, 4));
    for (int y = 0; y < 4; y++) print_row("UIRectFrame", y, 5);
    pop_bitmap(ctx);
    ctx = push_bitmap(5, 1);
    CGContextSaveGState(ctx);
    UIRectClip(CGRectMake(1, 0, 2, 1));
    [[UIColor blackColor] setFill];
    UIRectFill(CGRectMake(0, 0, 5, 1));
    CGContextRestoreGState(ctx);
    print_row("UIRectClip", 0, 5);
    pop_bitmap(ctx);
    UIRectFrame(CGRectMake(0, 0, 5, 5));
    printf("frame without a context: nothing\n");

    NSMutableData *pdf = [NSMutableData data];
    UIGraphicsBeginPDFContextToData(pdf, CGRectMake(0, 0, 100, 100), nil);
    UIGraphicsBeginPDFPage();
    CGRect bounds = UIGraphicsGetPDFContextBounds();
    printf("PDF: to file %s, context %s, bounds %.0fx%.0f, data %u bytes\n",
           yn(UIGraphicsBeginPDFContextToFile(@"out.pdf", CGRectMake(0, 0, 10, 10), nil)),
           UIGraphicsGetCurrentContext() ? "current" : "none", bounds.size.width, bounds.size.height,
           (unsigned)[pdf length]);
    UIGraphicsEndPDFContext();
}

@interface AlbumWatcher : NSObject {
@public
    int calls;
}
@end
@implementation AlbumWatcher
- (void)image:(UIImage *)image didFinishSavingWithError:(NSError *)error contextInfo:(void *)context {
    printf("saved image: error %s %ld \"%s\", context %s\n", [[error domain] UTF8String], (long)[error code],
           [[error localizedDescription] UTF8String], context == (void *)self ? "kept" : "lost");
    calls++;
}
- (void)video:(NSString *)path didFinishSavingWithError:(NSError *)error contextInfo:(void *)context {
    printf("saved video %s: error code %ld\n", [path UTF8String], (long)[error code]);
    calls++;
}
@end

static void album(void) {
    AlbumWatcher *w = [[AlbumWatcher alloc] init];
    UIImageWriteToSavedPhotosAlbum(halves(2, 2), w, @selector(image:didFinishSavingWithError:contextInfo:), w);
    UISaveVideoAtPathToSavedPhotosAlbum(@"movie.mov", w, @selector(video:didFinishSavingWithError:contextInfo:), NULL);
    UIImageWriteToSavedPhotosAlbum(halves(2, 2), nil, NULL, NULL);
    printf("album: not told before the call returns %s, video compatible %s\n", yn(w->calls == 0),
           yn(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(@"movie.mov")));
    while (w->calls < 2) [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantFuture]];
    [w release];
}

static void constants(void) {
    printf("traits: %llu %llu %llu %llu %llu %llu %llu\n", UIAccessibilityTraitNone, UIAccessibilityTraitButton,
           UIAccessibilityTraitStaticText, UIAccessibilityTraitNotEnabled, UIAccessibilityTraitAdjustable,
           UIAccessibilityTraitCausesPageTurn, UIAccessibilityTraitHeader);
    printf("accessibility notifications: %u %u %u %u\n", UIAccessibilityScreenChangedNotification,
           UIAccessibilityLayoutChangedNotification, UIAccessibilityAnnouncementNotification,
           UIAccessibilityPageScrolledNotification);
    printf("levels %.0f %.0f, keep-alive %.0f, offset zero %.0f %.0f\n", UIWindowLevelNormal, UIWindowLevelAlert,
           UIMinimumKeepAliveTimeout, UIOffsetZero.horizontal, UIOffsetZero.vertical);
    NSString *names[] = {UIPasteboardNameGeneral, UIPasteboardNameFind, UITextAttributeFont, UINibExternalObjects,
                         UIApplicationLaunchOptionsLocationKey, UIAccessibilityVoiceOverStatusChanged,
                         UIScreenBrightnessDidChangeNotification, UIMenuControllerDidHideMenuNotification};
    for (unsigned i = 0; i < sizeof names / sizeof names[0]; i++) printf("name: %s\n", [names[i] UTF8String]);
    printf("type lists: string %s, url %s, image %u types, colour %s\n",
           [[UIPasteboardTypeListString objectAtIndex:0] UTF8String], [[UIPasteboardTypeListURL objectAtIndex:0] UTF8String],
           (unsigned)[UIPasteboardTypeListImage count], [[UIPasteboardTypeListColor lastObject] UTF8String]);
    printf("VoiceOver %s, mono audio %s, captions %s\n", yn(UIAccessibilityIsVoiceOverRunning()),
           yn(UIAccessibilityIsMonoAudioEnabled()), yn(UIAccessibilityIsClosedCaptioningEnabled()));
    UIAccessibilityPostNotification(UIAccessibilityAnnouncementNotification, @"hello");
}

static void accessibility(void) {
    NSObject *o = [[[NSObject alloc] init] autorelease];
    CGRect f = [o accessibilityFrame];
    printf("object defaults: element %s, label %s, traits %llu, frame %.0f, language %s, hidden %s, modal %s\n",
           yn([o isAccessibilityElement]), text([o accessibilityLabel]), [o accessibilityTraits], f.size.width,
           text([o accessibilityLanguage]), yn([o accessibilityElementsHidden]), yn([o accessibilityViewIsModal]));
    printf("object container: count %ld, element 0 %s, index %s; focused %s, escape %s, scroll %s\n",
           (long)[o accessibilityElementCount], [o accessibilityElementAtIndex:0] ? "object" : "nil",
           [o indexOfAccessibilityElement:o] == NSNotFound ? "NSNotFound" : "found", yn([o accessibilityElementIsFocused]),
           yn([o accessibilityPerformEscape]), yn([o accessibilityScroll:1]));
    NSMutableString *label = [NSMutableString stringWithString:@"Play"];
    [o setAccessibilityLabel:label];
    [label appendString:@" now"];
    [o setIsAccessibilityElement:YES];
    [o setAccessibilityTraits:UIAccessibilityTraitButton | UIAccessibilityTraitPlaysSound];
    [o setAccessibilityFrame:CGRectMake(1, 2, 3, 4)];
    [o setAccessibilityLanguage:@"fr"];
    [o setAccessibilityHint:@"Plays"];
    [o setAccessibilityValue:nil];
    [o setAccessibilityElementsHidden:YES];
    [o setAccessibilityViewIsModal:YES];
    [o accessibilityIncrement];
    [o accessibilityElementDidBecomeFocused];
    f = [o accessibilityFrame];
    printf("object kept: element %s, label %s, hint %s, value %s, traits %llu, frame %s, language %s, hidden %s, modal %s\n",
           yn([o isAccessibilityElement]), text([o accessibilityLabel]), text([o accessibilityHint]),
           text([o accessibilityValue]), [o accessibilityTraits], [NSStringFromCGRect(f) UTF8String],
           text([o accessibilityLanguage]), yn([o accessibilityElementsHidden]), yn([o accessibilityViewIsModal]));

    UIWindow *window = [[[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)] autorelease];
    UIView *box = [[[UIView alloc] initWithFrame:CGRectMake(10, 20, 30, 40)] autorelease];
    UIView *inner = [[[UIView alloc] initWithFrame:CGRectMake(1, 2, 3, 4)] autorelease];
    [window addSubview:box];
    [box addSubview:inner];
    UILabel *text_label = [[[UILabel alloc] initWithFrame:CGRectMake(0, 0, 10, 10)] autorelease];
    [text_label setText:@"Score"];
    UIButton *button = [UIButton buttonWithType:UIButtonTypeCustom];
    [button setTitle:@"Go" forState:UIControlStateNormal];
    UISlider *slider = [[[UISlider alloc] initWithFrame:CGRectMake(0, 0, 100, 20)] autorelease];
    [slider setEnabled:NO];
    struct { const char *what; UIView *v; } views[] = {
        {"view", box}, {"label", text_label}, {"button", button}, {"disabled slider", slider}};
    for (unsigned i = 0; i < sizeof views / sizeof views[0]; i++)
        printf("%s: element %s, label %s, traits %llu\n", views[i].what, yn([views[i].v isAccessibilityElement]),
               text([views[i].v accessibilityLabel]), [views[i].v accessibilityTraits]);
    [button setSelected:YES];
    printf("selected button traits %llu\n", [button accessibilityTraits]);
    [button setAccessibilityLabel:nil];
    [button setAccessibilityTraits:UIAccessibilityTraitNone];
    printf("button after setting: label %s, traits %llu\n", text([button accessibilityLabel]), [button accessibilityTraits]);
    printf("inner view frame on the screen: %s\n", [NSStringFromCGRect([inner accessibilityFrame]) UTF8String]);
    [inner setAccessibilityFrame:CGRectMake(5, 5, 5, 5)];
    printf("inner view frame set: %s\n", [NSStringFromCGRect([inner accessibilityFrame]) UTF8String]);
}

@interface BoardWatcher : NSObject
@end
@implementation BoardWatcher
- (void)note:(NSNotification *)n {
    NSDictionary *info = [n userInfo];
    printf("  %s: added %s, removed %s\n", [[n name] UTF8String],
           [[[info objectForKey:@"UIPasteboardChangedTypesAddedKey"] componentsJoinedByString:@" "] UTF8String],
           [[[info objectForKey:@"UIPasteboardChangedTypesRemovedKey"] componentsJoinedByString:@" "] UTF8String]);
}
@end

static void pasteboards(void) {
    UIPasteboard *board = [UIPasteboard pasteboardWithUniqueName];
    UIPasteboard *other = [UIPasteboard pasteboardWithUniqueName];
    printf("unique boards differ %s, found by name %s, persistent %s, general persistent %s\n",
           yn(board != other && ![[board name] isEqual:[other name]]),
           yn([UIPasteboard pasteboardWithName:[board name] create:NO] == board), yn([board isPersistent]),
           yn([[UIPasteboard generalPasteboard] isPersistent]));
    BoardWatcher *watcher = [[BoardWatcher alloc] init];
    [[NSNotificationCenter defaultCenter] addObserver:watcher selector:@selector(note:)
                                                 name:UIPasteboardChangedNotification object:board];
    NSUInteger before = [board changeCount];
    [board setStrings:[NSArray arrayWithObjects:@"one", @"two", nil]];
    printf("strings: %ld items, string %s, strings %s, changes %lu\n", (long)[board numberOfItems], text([board string]),
           [[[board strings] componentsJoinedByString:@","] UTF8String], (unsigned long)([board changeCount] - before));
    NSDictionary *item = [NSDictionary dictionaryWithObjectsAndKeys:@"three", @"public.utf8-plain-text",
                                                                    [NSURL URLWithString:@"http://example.com/"], @"public.url", nil];
    [board addItems:[NSArray arrayWithObject:item]];
    printf("after addItems: %ld items, URL %s, URLs %u, types of item 2: %u\n", (long)[board numberOfItems],
           [[[board URL] absoluteString] UTF8String], (unsigned)[[board URLs] count],
           (unsigned)[[[board pasteboardTypesForItemSet:[NSIndexSet indexSetWithIndex:2]] objectAtIndex:0] count]);
    NSArray *url_type = [NSArray arrayWithObject:@"public.url"];
    NSIndexSet *with_url = [board itemSetWithPasteboardTypes:url_type];
    printf("item set with URLs: %lu items from %lu; first item has one %s, some item has one %s\n",
           (unsigned long)[with_url count], (unsigned long)[with_url firstIndex], yn([board containsPasteboardTypes:url_type]),
           yn([board containsPasteboardTypes:url_type inItemSet:nil]));
    NSArray *values = [board valuesForPasteboardType:@"public.utf8-plain-text" inItemSet:nil];
    NSArray *data = [board dataForPasteboardType:@"public.utf8-plain-text" inItemSet:[NSIndexSet indexSetWithIndex:1]];
    printf("values %s; data of item 1: %u bytes\n", [[values componentsJoinedByString:@","] UTF8String],
           (unsigned)[[data objectAtIndex:0] length]);
    [board setColor:[UIColor redColor]];
    printf("colour: %s, items %ld, first types %s\n", [board color] ? "kept" : "nil", (long)[board numberOfItems],
           [[[board pasteboardTypes] componentsJoinedByString:@","] UTF8String]);
    [board setImages:[NSArray arrayWithObjects:halves(2, 2), halves(4, 4), nil]];
    printf("images: %u, first %.0f wide, items as dictionaries %u\n", (unsigned)[[board images] count],
           [[board image] size].width, (unsigned)[[board items] count]);
    [[NSNotificationCenter defaultCenter] removeObserver:watcher];
    [watcher release];
    NSString *name = [[[board name] copy] autorelease];
    [UIPasteboard removePasteboardWithName:name];
    printf("removed: found %s, the old object's items %ld\n",
           yn([UIPasteboard pasteboardWithName:name create:NO] != nil), (long)[board numberOfItems]);
}

static void local_notifications(void) {
    UILocalNotification *n = [[[UILocalNotification alloc] init] autorelease];
    printf("notification defaults: launch image %s, calendar %s\n", text([n alertLaunchImage]),
           [n repeatCalendar] ? "set" : "nil");
    [n setAlertLaunchImage:@"Launch.png"];
    [n setRepeatCalendar:[NSCalendar currentCalendar]];
    [n setAlertBody:@"Wake up"];
    [n setApplicationIconBadgeNumber:3];
    [n setRepeatInterval:16];  /* NSDayCalendarUnit */
    [n setHasAction:NO];
    [n setFireDate:[NSDate dateWithTimeIntervalSince1970:1000000]];
    UILocalNotification *back = [NSKeyedUnarchiver unarchiveObjectWithData:[NSKeyedArchiver archivedDataWithRootObject:n]];
    printf("archived notification: body %s, launch image %s, badge %ld, repeat %lu, action %s, fire %.0f, calendar %s\n",
           text([back alertBody]), text([back alertLaunchImage]), (long)[back applicationIconBadgeNumber],
           (unsigned long)[back repeatInterval], yn([back hasAction]), [[back fireDate] timeIntervalSince1970],
           [back repeatCalendar] ? "kept" : "nil");
}

static void content_views(void) {
    UIImageView *view = [[[UIImageView alloc] initWithFrame:CGRectMake(0, 0, 4, 4)] autorelease];
    NSMutableArray *frames = [NSMutableArray arrayWithObject:halves(2, 2)];
    printf("highlighted animation images: %s\n", [view highlightedAnimationImages] ? "set" : "nil");
    [view setHighlightedAnimationImages:frames];
    [frames addObject:halves(2, 2)];
    printf("highlighted animation images kept: %u (a copy), plain ones %s\n",
           (unsigned)[[view highlightedAnimationImages] count], [view animationImages] ? "set" : "nil");
    UIWebView *web = [[[UIWebView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)] autorelease];
    printf("web view defaults: scales %s, detectors %lu\n", yn([web scalesPageToFit]), (unsigned long)[web dataDetectorTypes]);
    [web setScalesPageToFit:YES];
    [web setDataDetectorTypes:6];
    printf("web view kept: scales %s, detectors %lu\n", yn([web scalesPageToFit]), (unsigned long)[web dataDetectorTypes]);
}

int main(void) {
    @autoreleasepool {
        colours();
        fonts();
        images();
        windows();
        application();
        paths();
        strings_and_values();
        drawing_functions();
        album();
        constants();
        accessibility();
        pasteboards();
        local_notifications();
        content_views();
    }
    return 0;
}
