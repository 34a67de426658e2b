// Taps through the X server on drawn controls in a window: a switch inside, near its far corner and
// outside, then a page control left and right of its centre. The icon badge counts the lines
// logged (1 once launched), so the window's title tells the driver when a tap has been answered.
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static void logged(void) {
  UIApplication *app = [UIApplication sharedApplication];
  [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
}

@interface TapDelegate : NSObject <UIApplicationDelegate>
@end
@implementation TapDelegate
- (void)changed:(UISwitch *)sender {
  printf("switch value changed: on %d\n", sender.isOn);
  logged();
}
- (void)up:(id)sender {
  printf("switch touch up inside\n");
  logged();
}
- (void)page:(UIPageControl *)sender {
  printf("page control value changed: page %ld\n", (long)sender.currentPage);
  // The last tap's action: end soon after it (a loaded machine may deliver the taps late).
  [self performSelector:@selector(quit) withObject:nil afterDelay:0.3];
}
- (void)quit {
  exit(0);
}
- (void)applicationDidFinishLaunching:(id)app {
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  UISwitch *s = [[[UISwitch alloc] initWithFrame:CGRectMake(100, 200, 0, 0)] autorelease];
  [s addTarget:self action:@selector(changed:) forControlEvents:UIControlEventValueChanged];
  [s addTarget:self action:@selector(up:) forControlEvents:UIControlEventTouchUpInside];
  [w addSubview:s];
  UIPageControl *p = [[[UIPageControl alloc] initWithFrame:CGRectMake(0, 300, 320, 36)] autorelease];
  p.numberOfPages = 3;
  [p addTarget:self action:@selector(page:) forControlEvents:UIControlEventValueChanged];
  [w addSubview:p];
  [w makeKeyAndVisible];
  [app setApplicationIconBadgeNumber:1];
  [self performSelector:@selector(quit) withObject:nil afterDelay:10.0];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"TapDelegate");
}
