/* Scroll views dragged through the X server (2 window pixels a point), one scroll view a
   60-point band: the 8-point threshold and the touch take-over, narrow and short content,
   rubber-banding with and without bounces, page snaps, a disabled scroll view inside an enabled
   one, a touch during deceleration, and a view released while it decelerates. The delegate and
   the touched views log one line per message; the app ends when its window closes. */
#import <UIKit/UIKit.h>
#include <stdarg.h>
#include <stdio.h>

/* One logged line; the icon badge counts the lines in the window's title, so the driver waits
   for a gesture's lines before it starts the next. */
static void say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    UIApplication *app = [UIApplication sharedApplication];
    [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
}

static const char *name_of(UIView *v) {
    static const char *names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    NSInteger t = [v tag];
    return t >= 1 && t <= 8 ? names[t - 1] : "?";
}

@interface Logger : NSObject <UIScrollViewDelegate>
@end
@implementation Logger
- (void)scrollViewWillBeginDragging:(UIScrollView *)v { say("%s willBeginDragging\n", name_of(v)); }
- (void)scrollViewDidScroll:(UIScrollView *)v {
    if ([v isDragging]) say("%s didScroll (%g, %g)\n", name_of(v), [v contentOffset].x, [v contentOffset].y);
}
- (void)scrollViewDidEndDragging:(UIScrollView *)v willDecelerate:(BOOL)d {
    say("%s didEndDragging willDecelerate %d\n", name_of(v), d);
}
- (void)scrollViewWillBeginDecelerating:(UIScrollView *)v {
    say("%s willBeginDecelerating\n", name_of(v));
    if ([v tag] == 3) {
        say("C removed and released\n");
        [v removeFromSuperview];
        [v release];
    }
}
- (void)scrollViewDidEndDecelerating:(UIScrollView *)v {
    say("%s didEndDecelerating at (%g, %g)\n", name_of(v), [v contentOffset].x, [v contentOffset].y);
}
- (void)scrollViewDidEndScrollingAnimation:(UIScrollView *)v {
    say("%s didEndScrollingAnimation, decelerating %d\n", name_of(v), [v isDecelerating]);
}
@end

@interface Dying : UIScrollView
@end
@implementation Dying
- (void)dealloc {
    say("%s dealloc\n", name_of(self));
    [super dealloc];
}
@end

@interface Child : UIView
@end
@implementation Child
- (void)log:(const char *)what { say("%s child %s\n", name_of([self superview]), what); }
- (void)touchesBegan:(NSSet *)t withEvent:(UIEvent *)e { [self log:"began"]; }
- (void)touchesMoved:(NSSet *)t withEvent:(UIEvent *)e { [self log:"moved"]; }
- (void)touchesEnded:(NSSet *)t withEvent:(UIEvent *)e { [self log:"ended"]; }
- (void)touchesCancelled:(NSSet *)t withEvent:(UIEvent *)e { [self log:"cancelled"]; }
@end

@interface DragDelegate : NSObject <UIApplicationDelegate>
@end
@implementation DragDelegate {
    UIWindow *window;
    Logger *logger;
}
- (UIScrollView *)band:(int)k content:(CGSize)c bounces:(BOOL)b child:(BOOL)child {
    UIScrollView *s = [[(k == 2 ? [Dying class] : [UIScrollView class]) alloc]
        initWithFrame:CGRectMake(0, 60 * k, 320, 60)];
    [s setTag:k + 1];
    [s setContentSize:c];
    [s setBounces:b];
    [s setDelegate:logger];
    if (child) [s addSubview:[[[Child alloc] initWithFrame:CGRectMake(0, 0, c.width, c.height)] autorelease]];
    [window addSubview:s];
    if (k != 2) [s release];
    return s;
}
- (BOOL)application:(UIApplication *)app didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    logger = [[Logger alloc] init];
    [self band:0 content:CGSizeMake(320, 1000) bounces:NO child:YES];
    [self band:1 content:CGSizeMake(320, 60) bounces:NO child:YES];
    [self band:2 content:CGSizeMake(320, 30) bounces:YES child:NO];
    [self band:3 content:CGSizeMake(320, 30) bounces:NO child:NO];
    [self band:4 content:CGSizeMake(320, 1000) bounces:YES child:NO];
    [self band:5 content:CGSizeMake(320, 1000) bounces:NO child:NO];
    [[self band:6 content:CGSizeMake(960, 60) bounces:NO child:NO] setPagingEnabled:YES];
    UIScrollView *outer = [self band:7 content:CGSizeMake(320, 1000) bounces:YES child:NO];
    UIScrollView *inner = [[[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 320, 60)] autorelease];
    [inner setContentSize:CGSizeMake(320, 1000)];
    [inner setScrollEnabled:NO];
    [outer addSubview:inner];
    [window makeKeyAndVisible];
    /* The window's title gains " (1)": the driver waits for it before it drags. */
    [app setApplicationIconBadgeNumber:1];
    return YES;
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"DragDelegate");
}
