// Touch delivery: a view logging every phase it receives, inside a window (shorter than the
// screen, so its lower part hits nothing) whose sendEvent: override logs each event first. The
// taps come from the command line, and the app ends once the first touch has ended; built with
// DRIVEN they come from the pointer through the X server, and the app ends when the window closes.
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static UIWindow *window;

static const char *xy(CGPoint p) {
  static char buf[4][48];
  static int n;
  char *b = buf[n++ % 4];
  snprintf(b, 48, "(%g, %g)", p.x, p.y);
  return b;
}

@interface LogWindow : UIWindow
@end
@implementation LogWindow
- (void)sendEvent:(UIEvent *)event {
  UITouch *t = [[event allTouches] anyObject];
  printf("window sendEvent: %u touch, phase %d, type %d\n", (unsigned)[[event allTouches] count], (int)[t phase],
         (int)[event type]);
  [super sendEvent:event];
}
@end

@interface LogView : UIView
@end
@implementation LogView
- (void)log:(const char *)what touches:(NSSet *)touches event:(UIEvent *)event {
  UITouch *t = [touches anyObject];
  printf("%s at %s in view %s, previous %s, phase %d, taps %u, all %u, for view %u, view is self %s, window %s\n",
         what, xy([t locationInView:nil]), xy([t locationInView:self]), xy([t previousLocationInView:nil]),
         (int)[t phase], (unsigned)[t tapCount], (unsigned)[[event allTouches] count],
         (unsigned)[[event touchesForView:self] count], [t view] == self ? "yes" : "no",
         [t window] == window ? "ok" : "other");
}
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
  [self log:"began" touches:touches event:event];
}
- (void)touchesMoved:(NSSet *)touches withEvent:(UIEvent *)event {
  [self log:"moved" touches:touches event:event];
}
- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event {
  [self log:"ended" touches:touches event:event];
  UIApplication *app = [UIApplication sharedApplication];
#ifdef DRIVEN
  /* The window's title counts the ended touches, for the driver to wait on. */
  [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
#else
  [[app delegate] performSelector:@selector(quit) withObject:nil afterDelay:0];
#endif
}
- (void)touchesCancelled:(NSSet *)touches withEvent:(UIEvent *)event {
  [self log:"cancelled" touches:touches event:event];
}
@end

@interface TouchDelegate : NSObject <UIApplicationDelegate>
@end
@implementation TouchDelegate
- (void)quit {
  printf("done\n");
  exit(0);
}
- (void)applicationDidFinishLaunching:(id)app {
  UITouch *own = [[UITouch alloc] init];
  printf("own touch: taps %u, view %s, phase %d\n", (unsigned)[own tapCount], [own view] ? "some" : "nil",
         (int)[own phase]);
  [own release];
  window = [[LogWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 400)];
  LogView *v = [[LogView alloc] initWithFrame:CGRectMake(100, 100, 120, 200)];
  [window addSubview:v];
  [v release];
  [window makeKeyAndVisible];
  [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"TouchDelegate");
}
