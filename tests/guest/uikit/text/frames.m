/* The keyboard's userInfo frames in the device and orientation the app starts in. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static void print_rect(const char *name, NSDictionary *info, NSString *key) {
    CGRect r;
    [[info objectForKey:key] getValue:&r];
    printf("%s (%g, %g, %g, %g)", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

@interface FramesDelegate : NSObject <UIApplicationDelegate>
@end
@implementation FramesDelegate
- (void)shown:(NSNotification *)n {
    print_rect("begin", [n userInfo], UIKeyboardFrameBeginUserInfoKey);
    print_rect(", end", [n userInfo], UIKeyboardFrameEndUserInfoKey);
    printf("\n");
    exit(0);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    UITextField *f = [[UITextField alloc] initWithFrame:CGRectMake(10, 10, 200, 30)];
    [w addSubview:f];
    [w makeKeyAndVisible];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(shown:)
                                                 name:UIKeyboardWillShowNotification object:nil];
    [f becomeFirstResponder];
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"FramesDelegate");
}
