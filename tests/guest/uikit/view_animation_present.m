/* The compositor draws a view's in-flight UIView animation values: a red view whose alpha animates
   to 0 after a 100-second delay is still drawn opaque, although its alpha already answers 0; a
   green view moved with a 100-second delay is drawn at its old place. The app ends when the window
   closes. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@end

@implementation Delegate
- (BOOL)application:(UIApplication *)application didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window setBackgroundColor:[UIColor blackColor]];
    UIView *red = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    [red setBackgroundColor:[UIColor redColor]];
    [window addSubview:red];
    UIView *green = [[UIView alloc] initWithFrame:CGRectMake(0, 200, 100, 100)];
    [green setBackgroundColor:[UIColor greenColor]];
    [window addSubview:green];
    [window makeKeyAndVisible];
    [UIView animateWithDuration:1 delay:100 options:0 animations:^{
        [red setAlpha:0];
        [green setCenter:CGPointMake(250, 250)];
    } completion:nil];
    printf("alpha answers %g, center answers %g,%g\n", [red alpha], [green center].x, [green center].y);
    return YES;
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool drain];
    return status;
}
