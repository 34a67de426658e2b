// A game of the era that turns its own picture: it sets a landscape status-bar orientation and
// keeps its views portrait. The window shows the picture turned (960 x 640), the screen's bounds
// and the interface orientation stay portrait, the application frame leaves out the bar's strip
// on the side where it lies, and a touch on the turned window reaches the portrait point under it.
// Each ended touch counts in the window's title; the first turns the bar the other way, the second
// back upright.
#import <UIKit/UIKit.h>
#include <stdio.h>

static UIWindow *window;

static void show(const char *what) {
  UIApplication *app = [UIApplication sharedApplication];
  CGRect f = [[UIScreen mainScreen] applicationFrame], b = [[UIScreen mainScreen] bounds], s = [app statusBarFrame];
  printf("%s: bar %d, device %d, bounds (%g, %g, %g, %g), application frame (%g, %g, %g, %g), bar frame (%g, %g, %g, %g)\n",
         what, (int)[app statusBarOrientation], (int)[[UIDevice currentDevice] orientation], b.origin.x, b.origin.y,
         b.size.width, b.size.height, f.origin.x, f.origin.y, f.size.width, f.size.height, s.origin.x, s.origin.y,
         s.size.width, s.size.height);
}

@interface TapView : UIView
@end
@implementation TapView
- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event {
  CGPoint p = [[touches anyObject] locationInView:nil];
  printf("touch at (%g, %g)\n", p.x, p.y);
  UIApplication *app = [UIApplication sharedApplication];
  NSInteger n = [app applicationIconBadgeNumber];
  if (n == 1) {
    [app setStatusBarOrientation:UIInterfaceOrientationLandscapeLeft animated:NO];
    show("landscape left");
  } else {
    [app setStatusBarOrientation:UIInterfaceOrientationPortrait];
    show("portrait");
  }
  [app setApplicationIconBadgeNumber:n + 1];
}
@end

@interface BarDelegate : NSObject <UIApplicationDelegate>
@end
@implementation BarDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  show("launch");
  [app setStatusBarOrientation:UIInterfaceOrientationLandscapeRight];
  show("landscape right");
  window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
  TapView *v = [[TapView alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
  [window addSubview:v];
  [v release];
  [window makeKeyAndVisible];
  [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char **argv) {
  @autoreleasepool {
    return UIApplicationMain(argc, argv, nil, @"BarDelegate");
  }
}
