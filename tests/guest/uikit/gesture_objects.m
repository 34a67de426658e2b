// Gesture recognizer objects by direct calls: defaults, target/action pairs, setState: with the
// delegate's and the failure requirements' say, actions with and without the argument, and the
// recognizer lists of views.
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface Target : NSObject {
 @public
  const char *name;
}
@end
@implementation Target
- (void)fire:(UIGestureRecognizer *)r {
  printf("  %s fire: state %d\n", name, (int)[r state]);
}
- (void)plain {
  printf("  %s plain\n", name);
}
@end

@interface Refuser : NSObject <UIGestureRecognizerDelegate>
@end
@implementation Refuser
- (BOOL)gestureRecognizerShouldBegin:(UIGestureRecognizer *)r {
  printf("  asked to begin in state %d\n", (int)[r state]);
  return NO;
}
@end

// The count of the view's recognizers, and whether it answers nil, without leaving an autoreleased
// array (which holds references) behind.
static unsigned count_of(UIView *v) {
  unsigned n;
  @autoreleasepool {
    NSArray *list = [v gestureRecognizers];
    n = list ? (unsigned)[list count] : 0;
  }
  return n;
}

int main(void) {
  Target *a = [[Target alloc] init], *b = [[Target alloc] init];
  a->name = "a";
  b->name = "b";

  UILongPressGestureRecognizer *lp = [[UILongPressGestureRecognizer alloc] init];
  UIPanGestureRecognizer *pan = [[UIPanGestureRecognizer alloc] init];
  UISwipeGestureRecognizer *swipe = [[UISwipeGestureRecognizer alloc] init];
  UIPinchGestureRecognizer *pinch = [[UIPinchGestureRecognizer alloc] init];
  printf("defaults: press %.1f, movement %.0f, direction %u, max touches %u, scale %.0f, enabled %d, cancels %d, "
         "delays began %d ended %d, state %d, view %s, touches %u\n",
         [lp minimumPressDuration], [lp allowableMovement], (unsigned)[swipe direction],
         (unsigned)[pan maximumNumberOfTouches], [pinch scale], [lp isEnabled], [lp cancelsTouchesInView],
         [lp delaysTouchesBegan], [lp delaysTouchesEnded], (int)[lp state], [lp view] ? "some" : "nil",
         (unsigned)[lp numberOfTouches]);

  UITapGestureRecognizer *none = [[UITapGestureRecognizer alloc] initWithTarget:nil action:@selector(fire:)];
  printf("nil target, setState 3:\n");
  [none setState:3];

  UIGestureRecognizer *r = [[UIGestureRecognizer alloc] initWithTarget:a action:@selector(fire:)];
  [r addTarget:a action:@selector(fire:)];
  [r addTarget:b action:@selector(fire:)];
  [r addTarget:b action:@selector(plain)];
  printf("setState 2 twice:\n");
  [r setState:2];
  [r setState:2];
  printf("setState 3 twice:\n");
  [r setState:3];
  [r setState:3];
  [r removeTarget:nil action:@selector(fire:)];
  printf("after removing fire: for every target, setState 4:\n");
  [r setState:4];
  [r removeTarget:nil action:0];
  printf("after removing everything, setState 1:\n");
  [r setState:1];
  printf("(nothing)\n");

  UIGestureRecognizer *refused = [[UIGestureRecognizer alloc] initWithTarget:a action:@selector(fire:)];
  Refuser *refuser = [[Refuser alloc] init];
  [refused setDelegate:refuser];
  printf("delegate refusing, setState 1:\n");
  [refused setState:1];
  printf("  state %d\n", (int)[refused state]);
  [refused setState:2];
  printf("  then setState 2 (not asked): state %d\n", (int)[refused state]);

  UIGestureRecognizer *first = [[UIGestureRecognizer alloc] init];
  UIGestureRecognizer *second = [[UIGestureRecognizer alloc] initWithTarget:b action:@selector(fire:)];
  [second requireGestureRecognizerToFail:first];
  [second requireGestureRecognizerToFail:first];
  [first setState:1];
  printf("required one began, setState 1:\n");
  [second setState:1];
  printf("  state %d\n", (int)[second state]);
  [first setState:5];
  [second setState:0];
  [second setState:3];
  printf("  required one failed, setState 3: state %d\n", (int)[second state]);

  [pan setTranslation:CGPointMake(5, -2) inView:nil];
  CGPoint t = [pan translationInView:nil], v = [pan velocityInView:nil];
  printf("pan translation (%g, %g), velocity (%g, %g)\n", t.x, t.y, v.x, v.y);

  UIView *viewA = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
  UIView *viewB = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
  @autoreleasepool {
    printf("recognizers of a bare view: %s\n", [viewA gestureRecognizers] ? "an array" : "nil");
  }
  UITapGestureRecognizer *tap = [[UITapGestureRecognizer alloc] init];
  [viewA addGestureRecognizer:tap];
  [viewA addGestureRecognizer:tap];
  printf("added twice to A: A has %u, view is A %s, retain count %u\n", count_of(viewA),
         [tap view] == viewA ? "yes" : "no", (unsigned)[tap retainCount]);
  [viewB addGestureRecognizer:tap];
  printf("moved to B: A %s, B has %u, view is B %s, retain count %u\n", count_of(viewA) ? "has some" : "none",
         count_of(viewB), [tap view] == viewB ? "yes" : "no",
         (unsigned)[tap retainCount]);
  @autoreleasepool {
    [viewA setGestureRecognizers:[NSArray arrayWithObjects:tap, tap, nil]];
  }
  printf("set on A twice: A has %u, B has %u, view is A %s, retain count %u\n",
         count_of(viewA), count_of(viewB),
         [tap view] == viewA ? "yes" : "no", (unsigned)[tap retainCount]);
  [viewB removeGestureRecognizer:tap];
  [viewA setGestureRecognizers:nil];
  printf("removed from B, A set to nil: view %s, retain count %u\n", [tap view] ? "some" : "nil",
         (unsigned)[tap retainCount]);
  [viewA addGestureRecognizer:tap];
  [viewA release];
  printf("view released: recognizer's view %s, retain count %u\n", [tap view] ? "some" : "nil",
         (unsigned)[tap retainCount]);
  return 0;
}
