/* A still UIKit screen: coloured views, a label, a button and a bordered layer, none of which
   changes after launch (no spinner, no caret). A timer makes one cheap host call four times a
   second, so the statistics blocks keep coming; the app exits after RUN_SECONDS. */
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
    [window makeKeyAndVisible];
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
