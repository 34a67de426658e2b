/* The bundled sample app: a UIKit hello world whose MainWindow.nib holds the window, an image view
   on the backdrop, a title label, an empty status label, two labelled switches, a spinner, a
   rounded-rect button with per-state titles, a text field and the app delegate with its outlets
   and actions. The delegate prints what the nib connected, and each action prints what it got.

   Built with HELLO_EXIT_AFTER_FRAMES=n the app ends once its spinner has been drawn n times (the
   compositor redraws an animating spinner in every frame), so a test can take a screenshot of an
   earlier frame first. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIApplication (HelloWindows)
- (NSArray *)windows;
@end
@interface UIImage (HelloSize)
- (CGSize)size;
@end

/* The nib's spinner, counting its frames. */
@interface HelloSpinner : UIActivityIndicatorView
@end
@implementation HelloSpinner
- (void)drawRect:(CGRect)rect {
    [super drawRect:rect];
#ifdef HELLO_EXIT_AFTER_FRAMES
    static int frames;
    if (++frames == HELLO_EXIT_AFTER_FRAMES) exit(0);
#endif
}
@end

@interface HelloAppDelegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
    UIImageView *background;
    UITextField *field;
    UILabel *title, *status;
    UISwitch *sound, *vibrate;
    UIActivityIndicatorView *spinner;
    UIButton *button;
    UIImage *backdrop;
    BOOL awake;
}
@end

static void outlet(const char *name, UIView *v) {
    CGRect f = [v frame];
    printf("%s: %s (%g, %g, %g, %g)\n", name, v ? class_getName(object_getClass(v)) : "nil", f.origin.x, f.origin.y,
           f.size.width, f.size.height);
}

@implementation HelloAppDelegate
- (void)setWindow:(UIWindow *)w { [w retain]; [window release]; window = w; }
- (void)setBackground:(UIImageView *)v { background = v; }
- (void)setBackdrop:(UIImage *)i { [i retain]; [backdrop release]; backdrop = i; }
- (void)setTitle:(UILabel *)v { title = v; }
- (void)setStatus:(UILabel *)v { status = v; }
- (void)setSound:(UISwitch *)v { sound = v; }
- (void)setVibrate:(UISwitch *)v { vibrate = v; }
- (void)setSpinner:(UIActivityIndicatorView *)v { spinner = v; }
- (void)setField:(UITextField *)v { field = v; }
- (void)setButton:(UIButton *)v { button = v; }
- (void)sayHello:(UIButton *)sender { printf("hello from the button: %d\n", sender == button); }
- (void)soundChanged:(UISwitch *)sender { printf("sound switch: on %d\n", [sender isOn]); }
- (void)vibrateChanged:(UISwitch *)sender { printf("vibrate switch: on %d\n", [sender isOn]); }
- (void)awakeFromNib { awake = window != nil && title != nil && sound != nil; }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    printf("Hello, world!\n");
    printf("delegate set by the nib: %d, outlets before awakeFromNib: %d\n", [application delegate] == self, awake);
    outlet("window", window);
    outlet("background", background);
    outlet("title", title);
    outlet("status", status);
    outlet("sound", sound);
    outlet("vibrate", vibrate);
    outlet("spinner", spinner);
    outlet("button", button);
    outlet("field", field);
    printf("title: %s, alignment %d, content mode %d; status: \"%s\"\n", [[title text] UTF8String],
           (int)[title textAlignment], (int)[title contentMode], [[status text] UTF8String]);
    printf("switches: sound on %d, vibrate on %d; spinner animating %d\n", [sound isOn], [vibrate isOn],
           [spinner isAnimating]);
    printf("field text: %s\n", [[field text] UTF8String]);
    printf("button titles: %s / %s\n", [[button titleForState:UIControlStateNormal] UTF8String],
           [[button titleForState:UIControlStateHighlighted] UTF8String]);
    CGSize s = [backdrop size];
    printf("backdrop: %g x %g, the cached image: %d, shown by the image view: %d\n", s.width, s.height,
           backdrop == [UIImage imageNamed:@"Backdrop.png"], [background image] == backdrop);
    printf("key window is the nib's: %d, windows: %u\n", [application keyWindow] == window,
           (unsigned)[[application windows] count]);
    fflush(stdout);
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
