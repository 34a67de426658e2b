// A command-line tap on a button: the touch reaches the control, whose tracking sends its actions;
// the app ends after the touch-up action.
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface TapDelegate : NSObject <UIApplicationDelegate>
@end
@implementation TapDelegate
- (void)down:(id)sender {
  printf("touch down\n");
}
- (void)up:(id)sender {
  printf("touch up inside\n");
  [self performSelector:@selector(quit) withObject:nil afterDelay:0];
}
- (void)quit {
  exit(0);
}
- (void)applicationDidFinishLaunching:(id)app {
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  UIButton *b = [UIButton buttonWithType:UIButtonTypeRoundedRect];
  [b setFrame:CGRectMake(100, 200, 120, 40)];
  [b addTarget:self action:@selector(down:) forControlEvents:UIControlEventTouchDown];
  [b addTarget:self action:@selector(up:) forControlEvents:UIControlEventTouchUpInside];
  [w addSubview:b];
  [w makeKeyAndVisible];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"TapDelegate");
}
