/* Actions wired to the nib's First Responder: a button's actions go up the responder chain from the
   button (its view, the view's controller, the window, the application, the application's
   delegate when it is a responder) to the first object that has a method for each; UIApplication's
   sendAction:to:from:forEvent: with a nil target does the same from the first responder and says
   whether one took it; the keyboard goes with a nil-target resignFirstResponder. With TAP the
   button is tapped from outside and the app ends when its last action arrives. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static const char *yn(int b) { return b ? "YES" : "NO"; }

@interface Panel : UIViewController {
    UIButton *stopButton;
    UITextField *field;
}
@property(nonatomic, retain) UIButton *stopButton;
@property(nonatomic, retain) UITextField *field;
@end
@implementation Panel
@synthesize stopButton, field;
- (void)stop:(id)sender {
    printf("Panel stop: from the button %s\n", yn(sender == stopButton));
}
- (void)fieldAction:(id)sender {
    printf("Panel fieldAction: from %s\n", sender == field ? "the field" : sender ? "another" : "nil");
}
@end

@interface AppDelegate : UIResponder {
    UIWindow *window;
    Panel *panel;
}
@property(nonatomic, retain) UIWindow *window;
@property(nonatomic, retain) Panel *panel;
@end
@implementation AppDelegate
@synthesize window, panel;
- (void)snap:(id)sender {
    printf("AppDelegate snap: from the button %s\n", yn(sender == [panel stopButton]));
#ifdef TAP
    exit(0);
#endif
}
- (void)keyboard:(NSNotification *)n {
    printf("  %s\n", [[n name] UTF8String]);
}
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    [window addSubview:[panel view]];
    [window makeKeyAndVisible];
#ifndef TAP
    UIButton *button = [panel stopButton];
    printf("touch up inside:\n");
    [button sendActionsForControlEvents:UIControlEventTouchUpInside];
    printf("sendAction stop: to nil from the button: %s\n",
           yn([application sendAction:@selector(stop:) to:nil from:button forEvent:nil]));
    printf("sendAction nobody: to nil: %s\n",
           yn([application sendAction:@selector(nobody:) to:nil from:button forEvent:nil]));

    UITextField *field = [panel field];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(keyboard:)
                                                 name:UIKeyboardWillHideNotification object:nil];
    printf("the field becomes first responder: %s\n", yn([field becomeFirstResponder]));
    printf("sendAction fieldAction: to nil from nil, up from the field: %s\n",
           yn([application sendAction:@selector(fieldAction:) to:nil from:nil forEvent:nil]));
    printf("sendAction resignFirstResponder to nil:\n");
    BOOL taken = [application sendAction:@selector(resignFirstResponder) to:nil from:nil forEvent:nil];
    printf("  taken %s, the field still first responder %s\n", yn(taken), yn([field isFirstResponder]));
    exit(0);
#endif
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
