/* Scroll views from the app's side: defaults, offsets and the delegate messages they send,
   animated scrolling over the frame tick, scrollRectToVisible:animated: and the stored zoom.
   One line per case; each animated case is read out once its scrolling animation has ended (its
   end message schedules the reading), and the app ends itself when they are done. */
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char log_line[1024];
static SEL after_end;  /* what the next end of a scrolling animation schedules */
static id app_delegate;
static void note(const char *s) {
    strcat(log_line, s);
    strcat(log_line, " ");
}
static void flush(const char *label) {
    printf("%s: %s\n", label, log_line[0] ? log_line : "nothing");
    log_line[0] = 0;
}

@interface Watcher : NSObject <UIScrollViewDelegate>
@end
@implementation Watcher
- (void)scrollViewDidScroll:(UIScrollView *)v { note("didScroll"); }
- (void)scrollViewDidEndScrollingAnimation:(UIScrollView *)v {
    note("didEndScrollingAnimation");
    if (after_end) [app_delegate performSelector:after_end withObject:nil afterDelay:0];
    after_end = 0;
}
- (void)scrollViewDidEndDecelerating:(UIScrollView *)v { note("didEndDecelerating"); }
@end

static const char *pt(CGPoint p) {
    static char b[4][48];
    static int n;
    char *s = b[n++ & 3];
    snprintf(s, 48, "(%g, %g)", p.x, p.y);
    return s;
}

@interface ScrollDelegate : NSObject <UIApplicationDelegate>
@end
@implementation ScrollDelegate {
    UIWindow *window;
    UIScrollView *scroll;
    Watcher *watcher;
}
- (void)defaults {
    UIScrollView *s = [[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    CGSize c = [s contentSize];
    printf("defaults: scrollEnabled %d bounces %d paging %d zoom %g %g %g scrollsToTop %d delays %d canCancel %d "
           "indicators %d %d lock %d contentSize %g %g clips %d dragging %d tracking %d decelerating %d\n",
           [s isScrollEnabled], [s bounces], [s isPagingEnabled], [s zoomScale], [s minimumZoomScale],
           [s maximumZoomScale], [s scrollsToTop], [s delaysContentTouches], [s canCancelContentTouches],
           [s showsHorizontalScrollIndicator], [s showsVerticalScrollIndicator], [s isDirectionalLockEnabled], c.width,
           c.height, [s clipsToBounds], [s isDragging], [s isTracking], [s isDecelerating]);
    [s setZoomScale:5];
    [s setMinimumZoomScale:0.5];
    printf("zoom 5 with maximum 1: %g, minimum %g\n", [s zoomScale], [s minimumZoomScale]);
    [s setContentInset:UIEdgeInsetsMake(1, 2, 3, 4)];
    UIEdgeInsets in = [s contentInset];
    printf("inset %g %g %g %g, offset still %s\n", in.top, in.left, in.bottom, in.right, pt([s contentOffset]));
    [s release];
}
- (void)offsets {
    UIView *a = [[[UIView alloc] initWithFrame:CGRectMake(10, 10, 20, 20)] autorelease];
    UIView *b = [[[UIView alloc] initWithFrame:CGRectMake(50, 200, 20, 20)] autorelease];
    [scroll addSubview:a];
    [scroll addSubview:b];
    [scroll setContentOffset:CGPointMake(0, 0)];
    flush("setContentOffset: to the same offset");
    [scroll setContentOffset:CGPointMake(5, 40)];
    CGPoint pa = [a convertPoint:CGPointZero toView:window], pb = [b convertPoint:CGPointZero toView:window];
    printf("subviews on screen at %s %s\n", pt(pa), pt(pb));
    flush("setContentOffset: (5, 40)");
    [scroll setContentOffset:CGPointMake(0, 0) animated:NO];
    flush("setContentOffset:animated:NO");
    [scroll setContentOffset:CGPointMake(-50, 5000)];
    printf("outside the content: %s\n", pt([scroll contentOffset]));
    log_line[0] = 0;
    [scroll setContentOffset:CGPointMake(0, 100)];
    log_line[0] = 0;
    [scroll scrollRectToVisible:CGRectMake(10, 150, 20, 30) animated:NO];
    printf("visible rectangle: %s, ", pt([scroll contentOffset]));
    flush("sent");
    [scroll scrollRectToVisible:CGRectMake(10, 400, 20, 30) animated:NO];
    printf("rectangle below: %s (bottom edges meet at 430)\n", pt([scroll contentOffset]));
    [scroll scrollRectToVisible:CGRectMake(10, 20, 20, 500) animated:NO];
    printf("taller rectangle above: %s\n", pt([scroll contentOffset]));
    [scroll scrollRectToVisible:CGRectMake(10, 5000, 20, 30) animated:NO];
    printf("far below the content: %s (clamped to 1000 - 200)\n", pt([scroll contentOffset]));
    log_line[0] = 0;

    UIScrollView *s = [[[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)] autorelease];
    [s setContentSize:CGSizeMake(50, 50)];
    [s scrollRectToVisible:CGRectMake(80, 80, 50, 50) animated:NO];
    printf("short content never moves: %s\n", pt([s contentOffset]));
    NSObject *mute = [[[NSObject alloc] init] autorelease];
    [s setDelegate:mute];
    [s setContentOffset:CGPointMake(3, 4)];
    [s setContentOffset:CGPointMake(0, 0) animated:NO];
    printf("a delegate without methods: %s, delegate kept %d\n", pt([s contentOffset]), [s delegate] == mute);
    UIScrollView *odd = [[[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)] autorelease];
    [odd setContentSize:CGSizeMake(NAN, 1e30)];
    [odd setContentInset:UIEdgeInsetsMake(NAN, NAN, 0, 0)];
    [odd scrollRectToVisible:CGRectMake(500, 500, 10, 10) animated:NO];
    printf("NaN width and insets count as 0, a 1e30 height scrolls: %s\n", pt([odd contentOffset]));
}
- (void)animated {
    [scroll setContentOffset:CGPointMake(0, 300) animated:YES];
    printf("animated start: offset %s, ", pt([scroll contentOffset]));
    flush("sent");
    after_end = @selector(animatedDone);
}
- (void)animatedDone {
    const char *end = strstr(log_line, "didEndScrollingAnimation");
    int ends = 0;
    for (const char *p = log_line; (p = strstr(p, "didEnd")); p++) ends++;
    printf("animated end: offset %s, scrolled first %d, end messages %d, last is the end %d\n",
           pt([scroll contentOffset]), strncmp(log_line, "didScroll", 9) == 0, ends,
           end && strcmp(end, "didEndScrollingAnimation ") == 0);
    log_line[0] = 0;
    after_end = @selector(sameDone);
    [scroll scrollRectToVisible:CGRectMake(0, 300, 10, 10) animated:YES];
}
- (void)sameDone {
    flush("animated scrollRectToVisible: to the current offset");
    exit(0);
}
- (BOOL)application:(UIApplication *)app didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    scroll = [[UIScrollView alloc] initWithFrame:CGRectMake(20, 30, 200, 200)];
    [scroll setContentSize:CGSizeMake(400, 1000)];
    watcher = [[Watcher alloc] init];
    [scroll setDelegate:watcher];
    [window addSubview:scroll];
    [window makeKeyAndVisible];
    app_delegate = self;
    [self defaults];
    [self offsets];
    [self animated];
    return YES;
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"ScrollDelegate");
}
