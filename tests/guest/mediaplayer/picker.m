/* The media picker over an empty library, one line per case: its settings, its one screen (frames
   for the device, whatever the orientation), and with TAPS its Cancel button tapped through the X
   server, first with a delegate that implements mediaPickerDidCancel: (told, the picker stays), then
   without one (dismissed). The window's title gains " (1)" once the picker is up and " (2)" once
   the first tap has been answered: the driver waits for each before it taps. */
#import <MediaPlayer/MediaPlayer.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIViewController (Modal)
- (UIViewController *)modalViewController;
@end

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
static void frame(const char *what, UIView *v) {
    CGRect r = [v frame];
    printf("%s: (%g, %g, %g, %g)\n", what, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

static int cancels;
@interface Listener : NSObject <MPMediaPickerControllerDelegate>
@end
@implementation Listener
- (void)mediaPickerDidCancel:(MPMediaPickerController *)picker {
    cancels++;
    printf("delegate: did cancel %d, picker given %d\n", cancels, picker != nil);
    /* The first tap is looked at once its touch has been handled to the end. */
    [[[UIApplication sharedApplication] delegate] performSelector:@selector(afterFirst) withObject:nil afterDelay:0];
}
@end
@interface Silent : NSObject
@end
@implementation Silent
@end

/* A controller that turns with the interface, to show the orientation the app runs in. */
@interface Turning : UIViewController
@end
@implementation Turning
- (BOOL)shouldAutorotateToInterfaceOrientation:(UIInterfaceOrientation)o { return YES; }
@end

@interface PickerApp : NSObject <UIApplicationDelegate>
@end
@implementation PickerApp {
    UIViewController *root;
    MPMediaPickerController *shown;
    Listener *listener;
}
- (void)settings {
    MPMediaPickerController *p = [[MPMediaPickerController alloc] init];
    printf("init: media types %#x, prompt %s, multiple %d, delegate %s\n", (unsigned)[p mediaTypes], text([p prompt]),
           (int)[p allowsPickingMultipleItems], [p delegate] ? "some" : "nil");
    [p release];
    p = [[MPMediaPickerController alloc] initWithMediaTypes:1];
    [p setAllowsPickingMultipleItems:(BOOL)2];
    printf("initWithMediaTypes 1: media types %u, multiple after 2: %d\n", (unsigned)[p mediaTypes],
           (int)[p allowsPickingMultipleItems]);
    NSMutableString *prompt = [NSMutableString stringWithString:@"Pick"];
    [p setPrompt:prompt];
    [prompt appendString:@" more"];
    printf("prompt: %s, a copy %d\n", text([p prompt]), [p prompt] != prompt);
    NSString *first = [[p prompt] retain];
    [p setPrompt:@"Second"];
    printf("second prompt: %s, first copy's count %u\n", text([p prompt]), (unsigned)[first retainCount]);
    [first release];
    [p setPrompt:nil];
    printf("prompt after nil: %s\n", text([p prompt]));
    Silent *d = [[Silent alloc] init];
    unsigned before = (unsigned)[d retainCount];
    [p setDelegate:(id)d];
    printf("delegate: retains +%u\n", (unsigned)[d retainCount] - before);
    [d release];
    printf("delegate after its release: address kept %d\n", (void *)[p delegate] == (void *)d);
    [p release];
}
- (void)screen:(MPMediaPickerController *)p {
    printf("interface orientation %d\n", (int)[root interfaceOrientation]);
    UIView *v = [p view];
    NSArray *subs = [v subviews];
    CGSize screen = [[UIScreen mainScreen] bounds].size;
    printf("screen %g x %g, view %s, %u subviews\n", screen.width, screen.height,
           [NSStringFromClass([v class]) UTF8String], (unsigned)[subs count]);
    frame("root", v);
    frame("bar", [subs objectAtIndex:0]);
    UILabel *title = [subs objectAtIndex:1];
    frame("title", title);
    UIButton *cancel = [subs objectAtIndex:2];
    frame("cancel", cancel);
    UILabel *message = [subs objectAtIndex:3];
    frame("message", message);
    printf("texts: %s, %s, %s; centred %d %d\n", text([title text]), text([cancel titleForState:UIControlStateNormal]),
           text([message text]), (int)[title textAlignment], (int)[message textAlignment]);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    [self settings];
    CGRect bounds = [[UIScreen mainScreen] bounds];
    UIWindow *w = [[UIWindow alloc] initWithFrame:bounds];
    root = [[Turning alloc] init];
    [w addSubview:[root view]];
    [w makeKeyAndVisible];
    shown = [[MPMediaPickerController alloc] init];
    [shown setPrompt:@"Ignored"];
    [shown setAllowsPickingMultipleItems:YES];
#ifdef TAPS
    listener = [[Listener alloc] init];
    [shown setDelegate:listener];
#endif
    [self screen:shown];
    [root presentModalViewController:shown animated:NO];
    CGRect r = [[shown view] frame];
    printf("presented %d, view at y %g\n", [root modalViewController] == shown, r.origin.y);
#ifdef TAPS
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:1];
#else
    printf("done\n");
    exit(0);
#endif
}
- (void)afterFirst {
    printf("after the first tap: cancels %d, still presented %d\n", cancels, [root modalViewController] == shown);
    [shown setDelegate:nil];
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:2];
    [self performSelector:@selector(afterSecond:) withObject:[NSDate dateWithTimeIntervalSinceNow:5] afterDelay:0.02];
}
/* Looks again every 20 ms until the picker has gone (or 5 s have passed). */
- (void)afterSecond:(NSDate *)giveUp {
    if ([root modalViewController] && [giveUp timeIntervalSinceNow] > 0) {
        [self performSelector:@selector(afterSecond:) withObject:giveUp afterDelay:0.02];
        return;
    }
    printf("after the second tap: cancels %d, presented %s\n", cancels, [root modalViewController] ? "some" : "nil");
    printf("done\n");
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"PickerApp");
}
