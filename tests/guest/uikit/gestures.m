// Gesture recognition by taps and drags: a window of eight logging views in a 2 × 4 grid of
// 160 × 120 points, each with its own recognizers: a double tap with a single tap waiting for its
// failure, a pan, a swipe, a long press, a tap that leaves the view its touches, a pan and a swipe
// allowed together and the same pair refused, and a plain tap for a moved finger.
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

/* Every line the app logs also raises the icon badge by one, so the window's title counts the
   lines: the driver of the window waits for a count before its next touch. */
static void logged(void) {
  UIApplication *app = [UIApplication sharedApplication];
  [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
}

@interface LogView : UIView {
 @public
  const char *name;
}
@end
@implementation LogView
- (void)touchesBegan:(NSSet *)t withEvent:(UIEvent *)e {
  // The recognizers the touch went to first, and the event's touches for the first of them.
  NSArray *rs = [[t anyObject] gestureRecognizers];
  printf("%s touchesBegan (%u recognizers, %u touch for the first, subtype %d)\n", name, (unsigned)[rs count],
         [rs count] ? (unsigned)[[e touchesForGestureRecognizer:[rs objectAtIndex:0]] count] : 0u, (int)[e subtype]);
  logged();
}
- (void)touchesMoved:(NSSet *)t withEvent:(UIEvent *)e {
  printf("%s touchesMoved\n", name);
  logged();
}
- (void)touchesEnded:(NSSet *)t withEvent:(UIEvent *)e {
  printf("%s touchesEnded\n", name);
  logged();
}
- (void)touchesCancelled:(NSSet *)t withEvent:(UIEvent *)e {
  printf("%s touchesCancelled\n", name);
  logged();
}
@end

static const char *kind(UIGestureRecognizer *r) {
  if ([r isKindOfClass:[UITapGestureRecognizer class]])
    return [(UITapGestureRecognizer *)r numberOfTapsRequired] == 2 ? "double tap" : "tap";
  if ([r isKindOfClass:[UIPanGestureRecognizer class]]) return "pan";
  if ([r isKindOfClass:[UISwipeGestureRecognizer class]]) return "swipe";
  if ([r isKindOfClass:[UILongPressGestureRecognizer class]]) return "long press";
  return "?";
}

@interface Actions : NSObject <UIGestureRecognizerDelegate, UIApplicationDelegate> {
 @public
  BOOL allow;
}
@end
@implementation Actions
- (void)act:(UIGestureRecognizer *)r {
  printf("  %s of %s: state %d", kind(r), ((LogView *)[r view])->name, (int)[r state]);
  if ([r isKindOfClass:[UIPanGestureRecognizer class]]) {
    CGPoint t = [(UIPanGestureRecognizer *)r translationInView:nil];
    CGPoint v = [(UIPanGestureRecognizer *)r velocityInView:nil];
    printf(", translation (%g, %g), moving right %s", t.x, t.y, v.x > 0 ? "yes" : "no");
  }
  CGPoint p = [r locationInView:[r view]];
  printf(", at (%g, %g) in the view\n", p.x, p.y);
  logged();
}
- (BOOL)gestureRecognizer:(UIGestureRecognizer *)r shouldRecognizeSimultaneouslyWithGestureRecognizer:(UIGestureRecognizer *)o {
  return allow;
}
- (void)applicationDidFinishLaunching:(id)app {
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  static const char *names[] = {"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8"};
  LogView *v[8];
  for (int i = 0; i < 8; i++) {
    v[i] = [[LogView alloc] initWithFrame:CGRectMake((i % 2) * 160, (i / 2) * 120, 160, 120)];
    v[i]->name = names[i];
    [w addSubview:v[i]];
  }
  SEL act = @selector(act:);
  UITapGestureRecognizer *dbl = [[UITapGestureRecognizer alloc] initWithTarget:self action:act];
  [dbl setNumberOfTapsRequired:2];
  UITapGestureRecognizer *single = [[UITapGestureRecognizer alloc] initWithTarget:self action:act];
  [single requireGestureRecognizerToFail:dbl];
  [v[0] addGestureRecognizer:dbl];
  [v[0] addGestureRecognizer:single];
  [v[1] addGestureRecognizer:[[UIPanGestureRecognizer alloc] initWithTarget:self action:act]];
  [v[2] addGestureRecognizer:[[UISwipeGestureRecognizer alloc] initWithTarget:self action:act]];
  [v[3] addGestureRecognizer:[[UILongPressGestureRecognizer alloc] initWithTarget:self action:act]];
  UITapGestureRecognizer *keep = [[UITapGestureRecognizer alloc] initWithTarget:self action:act];
  [keep setCancelsTouchesInView:NO];
  [v[4] addGestureRecognizer:keep];
  Actions *allowing = [[Actions alloc] init], *refusing = [[Actions alloc] init];
  allowing->allow = YES;
  for (int i = 5; i <= 6; i++) {
    UIPanGestureRecognizer *pan = [[UIPanGestureRecognizer alloc] initWithTarget:self action:act];
    UISwipeGestureRecognizer *swipe = [[UISwipeGestureRecognizer alloc] initWithTarget:self action:act];
    [swipe setDelegate:i == 5 ? allowing : refusing];
    [v[i] addGestureRecognizer:pan];
    [v[i] addGestureRecognizer:swipe];
  }
  [v[7] addGestureRecognizer:[[UITapGestureRecognizer alloc] initWithTarget:self action:act]];
  [w makeKeyAndVisible];
  [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"Actions");
}
