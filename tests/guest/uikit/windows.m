/* Windows and the screen inside UIApplicationMain: the window list of old and new SDKs, the key
   window, root controllers, UIScreen's answers, the responder chain up to the application and the
   layout pass of listed windows only. Built twice, for SDK 3.1 and 4.0. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIApplication (WindowsTest)
- (NSArray *)windows;
- (void)setStatusBarHidden:(BOOL)hidden;
@end

@interface App : UIApplication
@end
@implementation App
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
    printf("the application got the touch: %p %p\n", (void *)touches, (void *)event);
}
@end

@interface LayoutView : UIView {
@public
    int layouts;
}
@end
@implementation LayoutView
- (void)layoutSubviews { layouts++; }
@end

static void show_rect(const char *name, CGRect r) {
    printf("%s: (%g, %g, %g, %g)\n", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *unshown, *main_window;
    LayoutView *in_unshown, *in_main;
}
@end

@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIScreen *screen = [UIScreen mainScreen];
    [screen release];
    [screen release];
    printf("mainScreen survives releases: same %d\n", [UIScreen mainScreen] == screen);
    NSArray *screens = [UIScreen screens];
    printf("screens: %lu, the main one %d\n", (unsigned long)[screens count], [screens objectAtIndex:0] == screen);
    show_rect("bounds", [screen bounds]);
    printf("scale: %g\n", [screen scale]);
    show_rect("applicationFrame with the status bar", [screen applicationFrame]);
    [app setStatusBarHidden:YES];
    show_rect("applicationFrame without it", [screen applicationFrame]);
    [app setStatusBarHidden:NO];

    unshown = [[UIWindow alloc] initWithFrame:[screen bounds]];
    in_unshown = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [unshown addSubview:in_unshown];
    printf("windows after creating one: %lu, key %p\n", (unsigned long)[[app windows] count], (void *)[app keyWindow]);

    main_window = [[UIWindow alloc] initWithFrame:[screen bounds]];
    [main_window setHidden:YES];
    [main_window makeKeyAndVisible];
    [main_window makeKeyAndVisible];
    printf("makeKeyAndVisible twice: windows %lu, last is it %d, key %d, hidden %d\n",
           (unsigned long)[[app windows] count], [[app windows] lastObject] == main_window,
           [app keyWindow] == main_window, [main_window isHidden]);
    [unshown makeKeyWindow];
    printf("makeKeyWindow: key %d, windows %lu\n", [app keyWindow] == unshown, (unsigned long)[[app windows] count]);
    [main_window makeKeyWindow];

    in_main = [[LayoutView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [main_window addSubview:in_main];
    printf("responder chain: view -> window %d, window -> application %d, application -> %p\n",
           [in_main nextResponder] == main_window, [main_window nextResponder] == app, (void *)[app nextResponder]);
    [in_main touchesBegan:(NSSet *)0x1234 withEvent:(UIEvent *)0x5678];

    NSObject *first = [[NSObject alloc] init], *second = [[NSObject alloc] init];
    NSUInteger base = [first retainCount];
    printf("rootViewController at start: %p\n", (void *)[main_window rootViewController]);
    [main_window setRootViewController:first];
    printf("root set: same %d, retained +%lu\n", [main_window rootViewController] == first,
           (unsigned long)([first retainCount] - base));
    [main_window setRootViewController:second];
    printf("root replaced: same %d, old one +%lu\n", [main_window rootViewController] == second,
           (unsigned long)([first retainCount] - base));
    [main_window setRootViewController:nil];
    printf("root cleared: %p\n", (void *)[main_window rootViewController]);
    [first release];
    [second release];

    /* From the next run-loop turn, so that a frame tick (and its layout pass) comes between. */
    [self performSelector:@selector(soon) withObject:nil afterDelay:0];
}
- (void)soon {
    [self performSelector:@selector(later) withObject:nil afterDelay:0.1];
}
- (void)later {
    printf("after some frames: layouts in the unshown window %d, in the key window %d\n", in_unshown->layouts,
           in_main->layouts);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, @"App", @"Delegate");
    [pool drain];
    return status;
}
