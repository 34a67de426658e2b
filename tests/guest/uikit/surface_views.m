/* Members of the view, device, picker, path, scroll view and table view classes from a launched
   app: the no-proximity and no-camera answers, the even-odd rule, dashes and alpha of a path's
   drawing, one-sided layers, a view transition swapping two views, the scroll view's bounce,
   deceleration, zoom and recognizer members, and a table's section geometry and row lists. One
   line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <objc/runtime.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void rect(const char *what, CGRect r) {
    printf("%s %g, %g, %g, %g\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static unsigned rc(id o) { return (unsigned)[o retainCount]; }
static const char *paths(NSArray *a) {
    static char text[256];
    if (!a) return "nil";
    text[0] = 0;
    for (NSIndexPath *p in a) snprintf(text + strlen(text), sizeof text - strlen(text), "[%d %d]", (int)[p section], (int)[p row]);
    return a.count ? text : "empty";
}

/* A view that logs the hooks of its moves and of its subviews' moves. */
static char hooks[512];
@interface Hooked : UIView
@end
@implementation Hooked
- (void)willMoveToSuperview:(UIView *)v { strcat(hooks, v ? " willMoveToSuperview" : " willMoveToSuperview:nil"); }
- (void)didMoveToSuperview { strcat(hooks, " didMoveToSuperview"); }
- (void)willMoveToWindow:(UIWindow *)w { strcat(hooks, " willMoveToWindow"); }
- (void)didAddSubview:(UIView *)v { strcat(hooks, " didAddSubview"); }
- (void)willRemoveSubview:(UIView *)v { strcat(hooks, " willRemoveSubview"); }
- (void)copy:(id)sender {}
@end

static void replaced_did_add_subview(id self, SEL _cmd, UIView *v) { strcat(hooks, " replaced didAddSubview"); }

static void views(UIWindow *w) {
    Hooked *parent = [[Hooked alloc] init], *child = [[Hooked alloc] init];
    [parent addSubview:child];
    printf("hooks of addSubview:%s\n", hooks);
    hooks[0] = 0;
    [child removeFromSuperview];
    printf("hooks of removeFromSuperview:%s\n", hooks);
    hooks[0] = 0;
    [w addSubview:child];
    printf("hooks of joining the window:%s\n", hooks);
    [child removeFromSuperview];
    /* An app's replacement of UIView's own hook is called for plain views too. */
    hooks[0] = 0;
    Method added = class_getInstanceMethod([UIView class], @selector(didAddSubview:));
    IMP original = method_setImplementation(added, (IMP)replaced_did_add_subview);
    UIView *plain = [[[UIView alloc] init] autorelease];
    [plain addSubview:[[[UIView alloc] init] autorelease]];
    method_setImplementation(added, original);
    [plain addSubview:[[[UIView alloc] init] autorelease]];
    printf("replaced UIView hook:%s\n", hooks);
    UIView *a = [[[UIView alloc] init] autorelease], *b = [[[UIView alloc] init] autorelease];
    [parent addSubview:a];
    [parent addSubview:b];
    [parent exchangeSubviewAtIndex:0 withSubviewAtIndex:1];
    printf("exchanged: b first %d, a second %d\n", [[parent subviews] objectAtIndex:0] == b,
           [[parent subviews] objectAtIndex:1] == a);
    @try {
        [parent exchangeSubviewAtIndex:0 withSubviewAtIndex:2];
    } @catch (NSException *e) {
        printf("exchange past the end: %s\n", [[e name] UTF8String]);
    }
    CGRect st = [a contentStretch];
    printf("content stretch: %g %g %g %g", st.origin.x, st.origin.y, st.size.width, st.size.height);
    [a setContentStretch:CGRectMake(0.25f, 0.25f, 0.5f, 0.5f)];
    st = [a contentStretch];
    printf(", set %g %g %g %g\n", st.origin.x, st.origin.y, st.size.width, st.size.height);
    printf("responder: can resign %d, copy: on the view %d, on its subview %d, paste: %d, undo manager %s, "
           "input view %s\n",
           [a canResignFirstResponder], [parent canPerformAction:@selector(copy:) withSender:nil],
           [a canPerformAction:@selector(copy:) withSender:nil], [a canPerformAction:@selector(paste:) withSender:nil],
           [a undoManager] ? "some" : "nil", [a inputView] ? "some" : "nil");
    [parent release];
    [child release];
}

static void device(void) {
    UIDevice *d = [UIDevice currentDevice];
    [d setProximityMonitoringEnabled:YES];
    printf("device: proximity state %d, monitoring %d\n", [d proximityState], [d isProximityMonitoringEnabled]);
    [d playInputClick];
}

@interface Shooter : NSObject <UIImagePickerControllerDelegate>
@end
static int pictures;
@implementation Shooter
- (void)imagePickerController:(UIImagePickerController *)picker didFinishPickingMediaWithInfo:(NSDictionary *)info {
    pictures++;
}
@end

static void camera(void) {
    printf("camera: flash rear %d front %d, capture modes %s\n", [UIImagePickerController isFlashAvailableForCameraDevice:0],
           [UIImagePickerController isFlashAvailableForCameraDevice:1],
           [UIImagePickerController availableCaptureModesForCameraDevice:0] ? "some" : "nil");
    UIImagePickerController *p = [[UIImagePickerController alloc] init];
    CGAffineTransform t = [p cameraViewTransform];
    printf("camera defaults: device %d, mode %d, flash %d, quality %d, max duration %g, controls %d, overlay %s, "
           "transform %g %g %g %g %g %g\n",
           (int)[p cameraDevice], (int)[p cameraCaptureMode], (int)[p cameraFlashMode], (int)[p videoQuality],
           [p videoMaximumDuration], [p showsCameraControls], [p cameraOverlayView] ? "set" : "nil", t.a, t.b, t.c, t.d,
           t.tx, t.ty);
    UIView *overlay = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    unsigned before = rc(overlay);
    [p setCameraDevice:1];
    [p setCameraCaptureMode:1];
    [p setCameraFlashMode:-1];
    [p setVideoQuality:0];
    [p setVideoMaximumDuration:30];
    [p setShowsCameraControls:NO];
    [p setCameraOverlayView:overlay];
    [p setCameraViewTransform:CGAffineTransformMake(2, 0, 0, 2, 5, 6)];
    t = [p cameraViewTransform];
    printf("camera set: device %d, mode %d, flash %d, quality %d, max duration %g, controls %d, overlay kept %d "
           "retained %d, transform %g %g %g %g %g %g\n",
           (int)[p cameraDevice], (int)[p cameraCaptureMode], (int)[p cameraFlashMode], (int)[p videoQuality],
           [p videoMaximumDuration], [p showsCameraControls], [p cameraOverlayView] == overlay, rc(overlay) == before + 1,
           t.a, t.b, t.c, t.d, t.tx, t.ty);
    Shooter *s = [[Shooter alloc] init];
    [p setDelegate:s];
    [p takePicture];
    printf("camera capture: video starts %d, pictures %d\n", [p startVideoCapture], pictures);
    [p stopVideoCapture];
    [p release];
    printf("camera released: overlay count back %d\n", rc(overlay) == before);
    [overlay release];
    [s release];
}

/* An RGBA bitmap of w x h, cleared, pushed as the current UIKit context. */
static unsigned char pixels[40 * 40 * 4];
static CGContextRef push_bitmap(void) {
    memset(pixels, 0, sizeof pixels);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(pixels, 40, 40, 8, 160, rgb, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(rgb);
    UIGraphicsPushContext(c);
    return c;
}
static void pop_bitmap(CGContextRef c) {
    UIGraphicsPopContext();
    CGContextRelease(c);
}
/* Alpha of the pixel at (x, y) counted from the top row of the bitmap's memory. */
static int alpha_at(int x, int y) { return pixels[(y * 40 + x) * 4 + 3]; }

static void paths_drawing(void) {
    /* Two nested squares wound the same way: the inner one is a hole only by the even-odd rule. */
    UIBezierPath *p = [UIBezierPath bezierPathWithRect:CGRectMake(0, 0, 40, 40)];
    [p appendPath:[UIBezierPath bezierPathWithRect:CGRectMake(10, 10, 20, 20)]];
    printf("even-odd: default %d, contains the hole %d", [p usesEvenOddFillRule], [p containsPoint:CGPointMake(20, 20)]);
    [p setUsesEvenOddFillRule:YES];
    printf(", set %d, contains the hole %d, the ring %d\n", [p usesEvenOddFillRule], [p containsPoint:CGPointMake(20, 20)],
           [p containsPoint:CGPointMake(5, 5)]);
    CGContextRef c = push_bitmap();
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    [p fill];
    printf("even-odd fill: ring %d, hole %d\n", alpha_at(5, 5), alpha_at(20, 20));
    memset(pixels, 0, sizeof pixels);
    [p addClip];
    CGContextFillRect(c, CGRectMake(0, 0, 40, 40));
    printf("even-odd clip: ring %d, hole %d\n", alpha_at(5, 5), alpha_at(20, 20));
    pop_bitmap(c);

    UIBezierPath *line = [UIBezierPath bezierPath];
    [line moveToPoint:CGPointMake(0, 20)];
    [line addLineToPoint:CGPointMake(40, 20)];
    [line setLineWidth:4];
    c = push_bitmap();
    CGContextSetRGBStrokeColor(c, 1, 0, 0, 1);
    [line strokeWithBlendMode:kCGBlendModeNormal alpha:0.5f];
    printf("stroke at alpha 0.5: on the line %d, off it %d\n", alpha_at(20, 20), alpha_at(20, 10));

    CGFloat dash[] = {5, 5};
    [line setLineDash:dash count:2 phase:0];
    CGFloat got[4] = {0, 0, 0, 0}, phase = -1;
    NSInteger count = -1;
    [line getLineDash:got count:&count phase:&phase];
    printf("dash: count %d, pattern %g %g, phase %g\n", (int)count, got[0], got[1], phase);
    memset(pixels, 0, sizeof pixels);
    [line stroke];
    printf("dashed stroke: x 2 %d, x 7 %d, x 12 %d, x 17 %d\n", alpha_at(2, 20), alpha_at(7, 20), alpha_at(12, 20),
           alpha_at(17, 20));
    [line setLineDash:dash count:2 phase:5];
    memset(pixels, 0, sizeof pixels);
    [line stroke];
    printf("dash phase 5: x 2 %d, x 7 %d\n", alpha_at(2, 20), alpha_at(7, 20));
    [line setLineDash:NULL count:0 phase:0];
    [line getLineDash:NULL count:&count phase:NULL];
    memset(pixels, 0, sizeof pixels);
    [line stroke];
    printf("dash removed: count %d, x 7 %d\n", (int)count, alpha_at(7, 20));
    pop_bitmap(c);

    CGContextRef e = push_bitmap();
    CGContextAddRect(e, CGRectMake(0, 0, 40, 40));
    CGContextAddRect(e, CGRectMake(10, 10, 20, 20));
    CGContextEOClip(e);
    CGContextSetRGBFillColor(e, 0, 1, 0, 1);
    CGContextFillRect(e, CGRectMake(0, 0, 40, 40));
    printf("CGContextEOClip: ring %d, hole %d\n", alpha_at(5, 5), alpha_at(20, 20));
    pop_bitmap(e);
}

static void layers(void) {
    CALayer *l = [CALayer layer];
    printf("layer: double-sided %d", [l isDoubleSided]);
    [l setDoubleSided:NO];
    printf(", after NO %d\n", [l isDoubleSided]);
}

static void scroll(void) {
    UIScrollView *s = [[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    printf("scroll defaults: bounce vertical %d horizontal %d, bounces zoom %d, rate normal %d (%g), zooming %d %d\n",
           [s alwaysBounceVertical], [s alwaysBounceHorizontal], [s bouncesZoom],
           [s decelerationRate] == UIScrollViewDecelerationRateNormal, [s decelerationRate], [s isZooming],
           [s isZoomBouncing]);
    [s setAlwaysBounceVertical:YES];
    [s setBouncesZoom:NO];
    [s setDecelerationRate:UIScrollViewDecelerationRateFast];
    printf("scroll set: bounce vertical %d horizontal %d, bounces zoom %d, rate fast %d (%g)\n",
           [s alwaysBounceVertical], [s alwaysBounceHorizontal], [s bouncesZoom],
           [s decelerationRate] == UIScrollViewDecelerationRateFast, [s decelerationRate]);
    printf("scroll pinch without zoom room: %s\n", [s pinchGestureRecognizer] ? "some" : "nil");
    [s setMaximumZoomScale:4];
    [s zoomToRect:CGRectMake(0, 0, 160, 240) animated:NO];
    printf("zoomToRect: a half-size rectangle %g", [s zoomScale]);
    [s zoomToRect:CGRectMake(0, 0, 10, 10) animated:YES];
    printf(", tiny clamps to %g", [s zoomScale]);
    [s zoomToRect:CGRectMake(0, 0, 6400, 4800) animated:NO];
    printf(", huge clamps to %g\n", [s zoomScale]);
    UIPanGestureRecognizer *pan = [s panGestureRecognizer];
    UIPinchGestureRecognizer *pinch = [s pinchGestureRecognizer];
    printf("recognizers: pan %s the same %d, pinch %s the same %d\n", [NSStringFromClass([pan class]) UTF8String],
           pan == [s panGestureRecognizer], [NSStringFromClass([pinch class]) UTF8String], pinch == [s pinchGestureRecognizer]);
    UIButton *b = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    UIView *v = [[[UIView alloc] init] autorelease];
    printf("content touches: begin %d, cancel a button %d, a view %d\n",
           [s touchesShouldBegin:[NSSet set] withEvent:nil inContentView:v], [s touchesShouldCancelInContentView:b],
           [s touchesShouldCancelInContentView:v]);
    [pan retain];
    [s release];
    printf("pan after the scroll view: count %u\n", rc(pan));
    [pan release];
}

@interface Rows : NSObject <UITableViewDataSource>
@end
@implementation Rows
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return 2; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)section { return section == 0 ? 3 : 2; }
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)section { return @"Head"; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)path {
    UITableViewCell *c = [t dequeueReusableCellWithIdentifier:@"row"];
    if (!c) c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"row"] autorelease];
    return c;
}
@end

static void table(UIWindow *w) {
    Rows *rows = [[Rows alloc] init];
    UITableView *t = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, 200) style:UITableViewStylePlain];
    [t setDataSource:rows];
    UITableViewCell *cell = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    printf("cell: indentation width %g level %d, indents while editing %d, reorder control %d, editing %d, style %d",
           [cell indentationWidth], (int)[cell indentationLevel], [cell shouldIndentWhileEditing],
           [cell showsReorderControl], [cell isEditing], (int)[cell editingStyle]);
    [cell setIndentationLevel:2];
    [cell setEditingAccessoryType:UITableViewCellAccessoryCheckmark];
    [cell setEditing:NO animated:YES];
    printf(", set: level %d, editing accessory %d\n", (int)[cell indentationLevel], (int)[cell editingAccessoryType]);
    [w addSubview:t];
    [t reloadData];
    rect("section 0:", [t rectForSection:0]);
    rect("section 1 header:", [t rectForHeaderInSection:1]);
    rect("section 1 footer:", [t rectForFooterInSection:1]);
    rect("section 5:", [t rectForSection:5]);
    printf("rows in 50..110: %s\n", paths([t indexPathsForRowsInRect:CGRectMake(0, 50, 320, 60)]));
    printf("rows in the second header 154..176: %s\n", paths([t indexPathsForRowsInRect:CGRectMake(0, 154, 10, 22)]));
    printf("rows in everything: %s\n", paths([t indexPathsForRowsInRect:CGRectMake(0, 0, 320, 1000)]));
    printf("selected rows before: %s", paths([t indexPathsForSelectedRows]));
    [t selectRowAtIndexPath:[NSIndexPath indexPathForRow:1 inSection:1] animated:NO scrollPosition:UITableViewScrollPositionNone];
    printf(", after selecting [1 1]: %s\n", paths([t indexPathsForSelectedRows]));
    [t scrollToNearestSelectedRowAtScrollPosition:UITableViewScrollPositionTop animated:NO];
    printf("scrolled to the selected row: offset %g\n", [t contentOffset].y);
    printf("flags: multiple %d, during editing %d %d, index rows %d", [t allowsMultipleSelection],
           [t allowsSelectionDuringEditing], [t allowsMultipleSelectionDuringEditing],
           (int)[t sectionIndexMinimumDisplayRowCount]);
    [t setAllowsMultipleSelection:YES];
    [t setAllowsSelectionDuringEditing:YES];
    [t setSectionIndexMinimumDisplayRowCount:7];
    printf(", set: multiple %d, during editing %d, index rows %d\n", [t allowsMultipleSelection],
           [t allowsSelectionDuringEditing], (int)[t sectionIndexMinimumDisplayRowCount]);
    UIView *back = [[UIView alloc] init];
    unsigned before = rc(back);
    [t setBackgroundView:back];
    NSAutoreleasePool *looking = [[NSAutoreleasePool alloc] init];  /* the subviews array holds it too */
    printf("background view: kept %d, retained and a subview %d, at the back %d\n", [t backgroundView] == back,
           rc(back) == before + 2, [[t subviews] objectAtIndex:0] == back);
    [looking release];
    [t moveRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0] toIndexPath:[NSIndexPath indexPathForRow:1 inSection:0]];
    [t reloadSectionIndexTitles];
    printf("after a move: sections %d, rows %d\n", (int)[t numberOfSections], (int)[t numberOfRowsInSection:0]);
    [t removeFromSuperview];
    [t release];
    printf("background view after the table: count back %d\n", rc(back) == before);
    [back release];
    [rows release];
}

static UIView *from_view, *to_view, *stay_view;

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@end

@implementation Delegate
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    [window makeKeyAndVisible];
    views(window);
    device();
    camera();
    paths_drawing();
    layers();
    scroll();
    table(window);

    UIView *holder = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)] autorelease];
    [window addSubview:holder];
    from_view = [[UIView alloc] init];
    to_view = [[UIView alloc] init];
    stay_view = [[UIView alloc] init];
    [holder addSubview:from_view];
    [holder addSubview:stay_view];
    NSDate *start = [[NSDate date] retain];
    [UIView transitionFromView:from_view toView:to_view duration:0.2 options:UIViewAnimationOptionTransitionFlipFromLeft
                    completion:^(BOOL finished) {
                        printf("transition done: finished %d, after the duration %d\n", finished,
                               [[NSDate date] timeIntervalSinceDate:start] >= 0.19);
                        [to_view setHidden:YES];
                        [UIView transitionFromView:to_view toView:from_view duration:0
                                           options:UIViewAnimationOptionShowHideTransitionViews
                                        completion:^(BOOL done) {
                                            printf("show-hide: first hidden %d, second shown %d, first still placed %d\n",
                                                   [to_view isHidden], ![from_view isHidden],
                                                   [to_view superview] == holder);
                                            exit(0);
                                        }];
                    }];
    printf("transition at once: from's superview %s, to at index %d\n", [from_view superview] ? "kept" : "nil",
           (int)[[holder subviews] indexOfObject:to_view]);
    return YES;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
