/* Popovers on an iPad, in a launched app: the defaults, the content size, where a popover goes
   beside a rectangle or a bar button item for each permitted arrow direction, its content's
   appearance messages, dismissal in code and by a touch outside it (asking and telling the
   delegate), passthrough views, replaced content and the refusal of a view without a window.
   One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "rects.h"

static char events[1024];
static void note(const char *what) { strncat(events, what, sizeof events - strlen(events) - 1); }
static const char *taken(void) {
    static char copy[1024];
    strcpy(copy, events);
    events[0] = 0;
    return copy;
}
static const char *yn(BOOL b) { return b ? "YES" : "NO"; }
static const char *size_text(CGSize s) {
    static char b[4][64];
    static int n;
    char *t = b[n++ & 3];
    snprintf(t, 64, "%gx%g", s.width, s.height);
    return t;
}
/* Where the content's view is in the window. */
static const char *placed(UIViewController *c) {
    UIView *v = c.view;
    return v.window ? rect_text([v convertRect:v.bounds toView:nil]) : "off screen";
}

@interface Content : UIViewController
@end
@implementation Content
- (void)viewWillAppear:(BOOL)animated { [super viewWillAppear:animated]; note(" will-appear"); }
- (void)viewDidAppear:(BOOL)animated { [super viewDidAppear:animated]; note(" did-appear"); }
- (void)viewWillDisappear:(BOOL)animated { [super viewWillDisappear:animated]; note(" will-disappear"); }
- (void)viewDidDisappear:(BOOL)animated { [super viewDidDisappear:animated]; note(" did-disappear"); }
@end

@interface Judge : NSObject <UIPopoverControllerDelegate>
@property(nonatomic, assign) BOOL allows;
@end
@implementation Judge
@synthesize allows;
- (BOOL)popoverControllerShouldDismissPopover:(UIPopoverController *)p { note(" should-dismiss"); return allows; }
- (void)popoverControllerDidDismissPopover:(UIPopoverController *)p { note(" did-dismiss"); }
@end

@interface PopoverDelegate : NSObject <UIApplicationDelegate>
@property(nonatomic, retain) UIWindow *window;
@end
@implementation PopoverDelegate
@synthesize window;

/* A touch at the point goes to whatever the window's hit test finds there. */
- (UIView *)touchAt:(CGPoint)point {
    UIView *hit = [window hitTest:point withEvent:nil];
    [hit touchesBegan:[NSSet set] withEvent:nil];
    return hit;
}

- (void)applicationDidFinishLaunching:(UIApplication *)application {
    self.window = [[[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 768, 1024)] autorelease];
    [window makeKeyAndVisible];
    Content *content = [[[Content alloc] init] autorelease];
    UIPopoverController *p = [[UIPopoverController alloc] initWithContentViewController:content];
    printf("made: visible %s, arrow %u, content kept %s, size %s\n", yn([p isPopoverVisible]),
           (unsigned)[p popoverArrowDirection], yn([p contentViewController] == content),
           size_text([p popoverContentSize]));
    [content setContentSizeForViewInPopover:CGSizeMake(200, 300)];
    printf("content's size: %s\n", size_text([p popoverContentSize]));
    [p setPopoverContentSize:CGSizeMake(250, 150)];
    printf("own size: %s, content's still %s\n", size_text([p popoverContentSize]),
           size_text([content contentSizeForViewInPopover]));

    [p presentPopoverFromRect:CGRectMake(100, 100, 50, 40) inView:window permittedArrowDirections:UIPopoverArrowDirectionAny
                     animated:YES];
    printf("from a rect, any arrow: visible %s, arrow %u, content at %s, messages%s\n", yn([p isPopoverVisible]),
           (unsigned)[p popoverArrowDirection], placed(content), taken());
    [p presentPopoverFromRect:CGRectMake(100, 950, 50, 40) inView:window
        permittedArrowDirections:UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown animated:NO];
    printf("near the bottom, up or down: arrow %u, content at %s, messages%s\n", (unsigned)[p popoverArrowDirection],
           placed(content), taken());
    UIView *holder = [[[UIView alloc] initWithFrame:CGRectMake(300, 400, 200, 200)] autorelease];
    [window addSubview:holder];
    [p presentPopoverFromRect:CGRectMake(20, 20, 30, 30) inView:holder
        permittedArrowDirections:UIPopoverArrowDirectionLeft animated:NO];
    printf("left only, in another view: arrow %u, content at %s\n", (unsigned)[p popoverArrowDirection], placed(content));
    [p setPopoverContentSize:CGSizeMake(300, 2000) animated:NO];
    printf("taller than the screen: arrow %u, content at %s\n", (unsigned)[p popoverArrowDirection], placed(content));
    [p setPopoverContentSize:CGSizeMake(250, 150)];
    UIEdgeInsets m = [p popoverLayoutMargins];
    printf("default margins: %g %g %g %g\n", m.top, m.left, m.bottom, m.right);
    [p setPopoverLayoutMargins:UIEdgeInsetsMake(10, 10, 10, 300)];
    printf("wide right margin, left only: arrow %u, content at %s\n", (unsigned)[p popoverArrowDirection], placed(content));
    [p setPopoverLayoutMargins:UIEdgeInsetsMake(10, 10, 10, 10)];

    [p dismissPopoverAnimated:NO];
    printf("dismissed in code: visible %s, arrow %u, content %s, messages%s\n", yn([p isPopoverVisible]),
           (unsigned)[p popoverArrowDirection], placed(content), taken());

    Judge *judge = [[[Judge alloc] init] autorelease];
    [p setDelegate:judge];
    UIView *pass = [[[UIView alloc] initWithFrame:CGRectMake(600, 40, 100, 40)] autorelease];
    [window addSubview:pass];
    [p setPassthroughViews:[NSArray arrayWithObject:pass]];
    [p presentPopoverFromRect:CGRectMake(100, 100, 50, 40) inView:window permittedArrowDirections:UIPopoverArrowDirectionAny
                     animated:NO];
    taken();
    printf("touch on a passthrough view: reaches it %s, visible %s, messages%s\n", yn([self touchAt:CGPointMake(650, 60)] == pass),
           yn([p isPopoverVisible]), taken());
    UIView *inside = [self touchAt:CGPointMake(100, 200)];
    printf("touch inside: the content's %s, visible %s\n", yn(inside == content.view || [inside isDescendantOfView:content.view]),
           yn([p isPopoverVisible]));
    [self touchAt:CGPointMake(700, 900)];
    printf("touch outside, delegate refuses: visible %s, messages%s\n", yn([p isPopoverVisible]), taken());
    judge.allows = YES;
    [self touchAt:CGPointMake(700, 900)];
    printf("touch outside, delegate agrees: visible %s, messages%s\n", yn([p isPopoverVisible]), taken());
    [self touchAt:CGPointMake(700, 900)];
    printf("touch after: messages%s\n", taken());

    [p presentPopoverFromRect:CGRectMake(100, 100, 50, 40) inView:window permittedArrowDirections:UIPopoverArrowDirectionAny
                     animated:NO];
    Content *other = [[[Content alloc] init] autorelease];
    taken();
    [p setContentViewController:other animated:NO];
    printf("content replaced while shown: new at %s, old %s, kept %s\n", placed(other), placed(content),
           yn([p contentViewController] == other));
    [p dismissPopoverAnimated:NO];
    taken();

    UIToolbar *bar = [[[UIToolbar alloc] initWithFrame:CGRectMake(0, 20, 768, 44)] autorelease];
    UIBarButtonItem *item = [[[UIBarButtonItem alloc] initWithTitle:@"Go" style:UIBarButtonItemStyleBordered
                                                             target:nil action:NULL] autorelease];
    [bar setItems:[NSArray arrayWithObject:item]];
    [window addSubview:bar];
    [p presentPopoverFromBarButtonItem:item permittedArrowDirections:UIPopoverArrowDirectionAny animated:NO];
    printf("from a bar button item: arrow %u, content at %s\n", (unsigned)[p popoverArrowDirection], placed(other));
    [p dismissPopoverAnimated:NO];

    UIView *loose = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)] autorelease];
    @try {
        [p presentPopoverFromRect:CGRectMake(0, 0, 5, 5) inView:loose permittedArrowDirections:UIPopoverArrowDirectionAny
                         animated:NO];
        printf("from a view without a window: shown\n");
    } @catch (NSException *e) {
        printf("from a view without a window: %s: %s; visible %s\n", [[e name] UTF8String], [[e reason] UTF8String],
               yn([p isPopoverVisible]));
    }
    [p presentPopoverFromRect:CGRectMake(100, 100, 50, 40) inView:window permittedArrowDirections:UIPopoverArrowDirectionAny
                     animated:NO];
    [p release];
    printf("released while shown: content %s\n", placed(other));
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, NSStringFromClass([PopoverDelegate class]));
    [pool drain];
    return status;
}
