/* A still UIKit screen: coloured views, a label, a button and a bordered layer, none of which
   changes after launch (no spinner, no caret). A timer makes one cheap host call four times a
   second, so the statistics blocks keep coming; the app exits after RUN_SECONDS. With
   HIDDEN_SPINNERS, two activity indicators animate where nothing shows them: one in a view that
   is in no window, one in a hidden view, and a third under an opaque view that covers it. With
   CARET, a text field holds the caret with the keyboard up. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdlib.h>

@interface StillDelegate : NSObject <UIApplicationDelegate>
@end
@implementation StillDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    window.backgroundColor = [UIColor whiteColor];
    for (int i = 0; i < 6; i++) {
        UIView *v = [[UIView alloc] initWithFrame:CGRectMake(10 + 50 * i, 40, 40, 300)];
        v.backgroundColor = [UIColor colorWithRed:0.15f * i green:0.5f blue:1.0f - 0.15f * i alpha:1.0f];
        [window addSubview:v];
        [v release];
    }
    UILabel *label = [[UILabel alloc] initWithFrame:CGRectMake(20, 360, 280, 30)];
    label.text = @"Nothing moves here";
    [window addSubview:label];
    [label release];
    UIButton *button = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    button.frame = CGRectMake(100, 400, 120, 40);
    [button setTitle:@"Still" forState:UIControlStateNormal];
    [window addSubview:button];
    CALayer *layer = [CALayer layer];
    layer.frame = CGRectMake(20, 10, 280, 20);
    layer.borderWidth = 2;
    layer.borderColor = [UIColor blackColor].CGColor;
    [window.layer addSublayer:layer];
#ifdef HIDDEN_SPINNERS
    UIView *offscreen = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UIView *hidden = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    hidden.hidden = YES;
    [window addSubview:hidden];
    UIView *holder = [[UIView alloc] initWithFrame:CGRectMake(20, 40, 60, 60)];
    [window addSubview:holder];
    UIView *spinner_parents[] = {offscreen, hidden, holder};
    for (int i = 0; i < 3; i++) {
        UIActivityIndicatorView *spinner =
            [[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:2 /* gray */];
        spinner.frame = CGRectMake(10, 10, 37, 37);
        [spinner_parents[i] addSubview:spinner];
        [spinner startAnimating];
        [spinner release];
    }
    UIView *cover = [[UIView alloc] initWithFrame:CGRectMake(10, 30, 100, 100)];
    cover.backgroundColor = [UIColor whiteColor];
    [window addSubview:cover];
    [cover release];
    [holder release];
    [hidden release];
#endif
#ifdef CARET
    UITextField *field = [[UITextField alloc] initWithFrame:CGRectMake(20, 120, 280, 31)];
    field.borderStyle = UITextBorderStyleRoundedRect;
    field.text = @"A caret blinks here";
    [window addSubview:field];
#endif
    [window makeKeyAndVisible];
#ifdef CARET
    [field becomeFirstResponder];
    [field release];
#endif
    [NSTimer scheduledTimerWithTimeInterval:0.25 target:self selector:@selector(poke:) userInfo:nil repeats:YES];
    [self performSelector:@selector(finish) withObject:nil afterDelay:RUN_SECONDS];
}
- (void)poke:(NSTimer *)timer {
    [NSDate date];
}
- (void)finish {
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"StillDelegate");
    [pool drain];
    return status;
}
