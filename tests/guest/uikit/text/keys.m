/* A text field from a nib with the text "Hi.", sentence capitalisation and the return key type Go.
   Without TAPS it becomes the first responder at launch and the screenshot shows the keyboard
   with its return key named "Go" and shift on at the start of the text. With TAPS it is driven
   through the X server: a tap on the field puts the caret after its text, the space bar types
   after "Hi." and turns shift on for the sentence that follows, "a" types "A" and shift ends,
   "b" types "b". Each line printed raises the badge, which the driver waits for in the title. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static void say(const char *format, const char *text) {
    printf(format, text);
    UIApplication *app = [UIApplication sharedApplication];
    [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
}

@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    if (++frames >= 5) exit(0);
    [self setNeedsDisplay];
}
@end

@interface AppDelegate : NSObject {
    UIWindow *window;
    UITextField *field;
}
@end
@implementation AppDelegate
- (void)changed:(UITextField *)f {
    say("text '%s'\n", [[f text] UTF8String]);
    if ([[f text] isEqualToString:@"Hi. Ab"]) exit(0);
}
- (void)began:(UITextField *)f { say("editing begins with '%s'\n", [[f text] UTF8String]); }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    [window setBackgroundColor:[UIColor whiteColor]];
    field = [[[[NSBundle mainBundle] loadNibNamed:@"Keys" owner:nil options:nil] objectAtIndex:0] retain];
    [field addTarget:self action:@selector(changed:) forControlEvents:UIControlEventEditingChanged];
    [field addTarget:self action:@selector(began:) forControlEvents:UIControlEventEditingDidBegin];
    [window addSubview:field];
    [window makeKeyAndVisible];
#ifdef TAPS
    say("return key type %s\n", [field returnKeyType] == 1 ? "Go" : "other");
#else
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(0, 0, 1, 1)] autorelease]];
    [field becomeFirstResponder];
#endif
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"AppDelegate");
    [pool release];
    return status;
}
