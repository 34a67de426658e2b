// Drawn controls driven through the X server's pointer (window pixels are half points): drags on a
// continuous and a non-continuous slider, taps on a segmented control (a disabled segment, a new
// one, the selected one, a press that ends on another segment) and on a momentary one (its
// selected segment and another). The app ends when the window closes.
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface DriveDelegate : NSObject <UIApplicationDelegate> {
  UISegmentedControl *momentary;
}
@end
@implementation DriveDelegate
- (void)down:(UISlider *)s { printf("%s slider touch down\n", s.isContinuous ? "continuous" : "non-continuous"); }
- (void)changed:(UISlider *)s {
  printf("%s slider value changed: %.2f\n", s.isContinuous ? "continuous" : "non-continuous", s.value);
}
- (void)up:(UISlider *)s {
  printf("%s slider touch up inside: %.2f\n", s.isContinuous ? "continuous" : "non-continuous", s.value);
}
- (void)segment:(UISegmentedControl *)c {
  printf("%s segment value changed: index %ld\n", c.isMomentary ? "momentary" : "normal", (long)c.selectedSegmentIndex);
}
- (void)applicationWillTerminate:(UIApplication *)app {
  printf("momentary index at the end: %ld\n", (long)momentary.selectedSegmentIndex);
}
- (UISlider *)slider:(CGFloat)y continuous:(BOOL)continuous in:(UIWindow *)w {
  UISlider *s = [[[UISlider alloc] initWithFrame:CGRectMake(20, y, 280, 23)] autorelease];
  s.continuous = continuous;
  [s addTarget:self action:@selector(down:) forControlEvents:UIControlEventTouchDown];
  [s addTarget:self action:@selector(changed:) forControlEvents:UIControlEventValueChanged];
  [s addTarget:self action:@selector(up:) forControlEvents:UIControlEventTouchUpInside];
  [w addSubview:s];
  return s;
}
- (UISegmentedControl *)segments:(NSArray *)items at:(CGFloat)y in:(UIWindow *)w {
  UISegmentedControl *c = [[[UISegmentedControl alloc] initWithItems:items] autorelease];
  c.frame = CGRectMake(20, y, 280, 30);
  [c addTarget:self action:@selector(segment:) forControlEvents:UIControlEventValueChanged];
  [w addSubview:c];
  return c;
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  [self slider:40 continuous:YES in:w];
  [self slider:100 continuous:NO in:w];
  UISegmentedControl *normal = [self segments:[NSArray arrayWithObjects:@"One", @"Two", @"Three", nil] at:160 in:w];
  [normal setEnabled:NO forSegmentAtIndex:2];
  normal.selectedSegmentIndex = 0;
  momentary = [self segments:[NSArray arrayWithObjects:@"A", @"B", nil] at:220 in:w];
  momentary.momentary = YES;
  momentary.selectedSegmentIndex = 1;
  [w makeKeyAndVisible];
  [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"DriveDelegate");
}
