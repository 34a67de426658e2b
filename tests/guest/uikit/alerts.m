// Alerts answered by taps on the modal overlay. Every scene shows its alerts at launch over a
// full-screen view that logs the touches reaching it. The icon badge counts the lines logged, so
// the window's title tells the driver how far the app has come before each tap.
//   SCENE_QUEUE: delegate order and retain counts, show twice, three alerts answered in order, a
//     touch outside the box, a new alert shown from the click, a dismissal from the click; taps
//     come through the X server, and the touch that reaches the view at the end ends the app.
//   SCENE_PRESENT: a dismissal from willPresentAlertView:; an alert without buttons shown at the first
//     touch of the view (a second tap at once meets it) and dismissed in code 0.9 s later; the next
//     touch of the view ends the app.
//   SCENE_ONE: one alert with one button (screenshots, landscape: the answer ends the app, else the
//     window's close); driven, with two buttons (drags between them, a rotation before the answer);
//     with TEXT, its message holds a tab and a CR LF.
#import <UIKit/UIKit.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "say.h"

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }
// Alerts are told apart by their tags.
static const char *names[] = {"?", "Loading failed", "Unshown", "Pick", "Later", "Are you sure?", "Quiet", "Gone",
                              "Bare", "Hello"};
static const char *name(UIView *a) { return names[[a tag]]; }

@interface AlertApp : NSObject <UIApplicationDelegate>
- (void)viewTouched;
@end
static AlertApp *app_delegate;

@interface LogView : UIView
@end
@implementation LogView
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
  CGPoint p = [[touches anyObject] locationInView:self];
  say("view touch at (%g, %g)\n", p.x, p.y);
  [app_delegate viewTouched];
}
@end

@interface Counted : UIAlertView
@end
@implementation Counted
- (void)dealloc {
  say("%s: dealloc\n", name(self));
#if defined(SCENE_ONE) && !defined(DRIVEN)
  [(id)[[UIApplication sharedApplication] delegate] performSelector:@selector(quit) withObject:nil afterDelay:0];
#endif
  [super dealloc];
}
@end

@interface Answerer : NSObject <UIAlertViewDelegate>
@property(nonatomic) int mode;  // 1 shows a new alert from the click, 2 dismisses there, 3 from willPresent
@end
@implementation Answerer
@synthesize mode;
- (void)willPresentAlertView:(UIAlertView *)a {
  say("%s: willPresent\n", name(a));
  if (mode == 3) [a dismissWithClickedButtonIndex:7 animated:NO];
}
- (void)didPresentAlertView:(UIAlertView *)a {
  say("%s: didPresent, visible %d\n", name(a), (int)[a isVisible]);
}
- (void)alertView:(UIAlertView *)a clickedButtonAtIndex:(NSInteger)i {
  say("%s: clicked %d (%s)\n", name(a), (int)i, text([a buttonTitleAtIndex:i]));
  if (mode == 1) {
    UIAlertView *next = [[Counted alloc] initWithTitle:@"Later" message:nil delegate:[[Answerer alloc] init]
                                     cancelButtonTitle:@"Fine" otherButtonTitles:nil];
    [next setTag:4];
    [next show];
    [next release];
  } else if (mode == 2) {
    [a dismissWithClickedButtonIndex:i animated:YES];
  }
}
- (void)alertView:(UIAlertView *)a willDismissWithButtonIndex:(NSInteger)i {
  say("%s: willDismiss %d, visible %d\n", name(a), (int)i, (int)[a isVisible]);
}
- (void)alertView:(UIAlertView *)a didDismissWithButtonIndex:(NSInteger)i {
  say("%s: didDismiss %d, visible %d\n", name(a), (int)i, (int)[a isVisible]);
}
@end

// A delegate that implements none of the optional methods.
@interface Silent : NSObject
@end
@implementation Silent
@end

@implementation AlertApp {
  UIAlertView *kept;
  UIAlertView *bare;
  int touched;
}
// The present scene shows its bare alert at the first touch that reaches the view.
- (void)viewTouched {
#ifdef SCENE_QUEUE
  [self performSelector:@selector(quit) withObject:nil afterDelay:0];
#endif
#ifdef SCENE_PRESENT
  if (touched++ == 0) [self showBare];
  else [self performSelector:@selector(quit) withObject:nil afterDelay:0];
#endif
}
- (void)quit {
#ifdef SCENE_QUEUE
  say("kept alert: retain count %u, visible %d\n", (unsigned)[kept retainCount], (int)[kept isVisible]);
#endif
  say("done\n");
  exit(0);
}
- (UIAlertView *)alert:(int)tag message:(NSString *)message delegate:(id)d cancel:(NSString *)cancel
                 other:(NSString *)other {
  UIAlertView *a = [[Counted alloc] initWithTitle:[NSString stringWithUTF8String:names[tag]] message:message
                                         delegate:d cancelButtonTitle:cancel otherButtonTitles:other, nil];
  [a setTag:tag];
  return a;
}
#if defined(SCENE_ONE) && !defined(DRIVEN)
- (void)applicationWillTerminate:(UIApplication *)app {
  say("done\n");
}
#endif
- (void)dismissBare {
  say("dismissing the bare alert\n");
  [bare dismissWithClickedButtonIndex:0 animated:NO];
  [bare release];
}
- (void)showBare {
  bare = [self alert:8 message:nil delegate:nil cancel:nil other:nil];
  say("bare: buttons %d\n", (int)[bare numberOfButtons]);
  [bare show];
  [self performSelector:@selector(dismissBare) withObject:nil afterDelay:0.9];
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  app_delegate = self;
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  LogView *v = [[LogView alloc] initWithFrame:[w bounds]];
  [v setBackgroundColor:[UIColor whiteColor]];
  [w addSubview:v];
  [v release];
  [w makeKeyAndVisible];
#if defined(SCENE_QUEUE)
  kept = [self alert:1 message:@"Try again" delegate:[[Answerer alloc] init] cancel:@"Cancel" other:@"Retry"];
  say("buttons %d, cancel %d, -1 %s, 2 %s, 1 %s\n", (int)[kept numberOfButtons], (int)[kept cancelButtonIndex],
         text([kept buttonTitleAtIndex:-1]), text([kept buttonTitleAtIndex:2]), text([kept buttonTitleAtIndex:1]));
  // The alert's own members, on an alert never shown (printf: the driver counts only said lines).
  UIAlertView *members = [[UIAlertView alloc] initWithTitle:@"T" message:@"M" delegate:nil cancelButtonTitle:@"No"
                                          otherButtonTitles:@"Yes", @"Maybe", nil];
  [members setTitle:@"Title"];
  [members setMessage:nil];
  printf("members: title %s, message %s, first other %d, style %d", text([members title]), text([members message]),
         (int)[members firstOtherButtonIndex], (int)[members alertViewStyle]);
  [members setCancelButtonIndex:-1];
  printf(", without a cancel button first other %d", (int)[members firstOtherButtonIndex]);
  @try {
    [members textFieldAtIndex:0];
    printf(", a field of the default style");
  } @catch (NSException *e) {
    printf(", a field of the default style: %s", [[e name] UTF8String]);
  }
  [members setAlertViewStyle:UIAlertViewStyleLoginAndPasswordInput];
  UITextField *login = [members textFieldAtIndex:0], *password = [members textFieldAtIndex:1];
  printf("; login style: fields %d, secure %d %d, the same again %d\n", login && password && login != password,
         [login isSecureTextEntry], [password isSecureTextEntry], [members textFieldAtIndex:1] == password);
  [members release];
  say("before show: retain count %u, visible %d\n", (unsigned)[kept retainCount], (int)[kept isVisible]);
  [kept show];
  [kept show];
  say("after show twice: retain count %u, visible %d\n", (unsigned)[kept retainCount], (int)[kept isVisible]);
  // Never shown: the dismissal sends nothing.
  UIAlertView *unshown = [self alert:2 message:nil delegate:[[Answerer alloc] init] cancel:@"X" other:nil];
  [unshown dismissWithClickedButtonIndex:0 animated:NO];
  [unshown release];
  Answerer *chain = [[Answerer alloc] init];
  [chain setMode:1];
  UIAlertView *pick = [[Counted alloc] initWithTitle:@"Pick" message:nil delegate:chain cancelButtonTitle:nil
                                   otherButtonTitles:@"One", @"Two", @"Three", nil];
  [pick setTag:3];
  say("pick: buttons %d, cancel %d, 0 %s\n", (int)[pick numberOfButtons], (int)[pick cancelButtonIndex],
         text([pick buttonTitleAtIndex:0]));
  [pick show];
  [pick addButtonWithTitle:@"Late"];
  [pick release];
  Answerer *self_dismiss = [[Answerer alloc] init];
  [self_dismiss setMode:2];
  UIAlertView *sure = [self alert:5 message:nil delegate:self_dismiss cancel:@"OK" other:nil];
  [sure show];
  [sure release];
  UIAlertView *quiet = [self alert:6 message:nil delegate:[[Silent alloc] init] cancel:@"OK" other:nil];
  [quiet show];
  [quiet release];
#elif defined(SCENE_PRESENT)
  Answerer *early = [[Answerer alloc] init];
  [early setMode:3];
  UIAlertView *gone = [self alert:7 message:nil delegate:early cancel:@"OK" other:nil];
  [gone show];
  say("gone: visible %d\n", (int)[gone isVisible]);
  [gone release];
#else
#ifdef DRIVEN
  UIAlertView *one = [self alert:9 message:nil delegate:[[Answerer alloc] init] cancel:@"OK" other:@"Other"];
#elif defined(TEXT)
  UIAlertView *one = [self alert:9 message:@"A\tB\r\nC" delegate:[[Answerer alloc] init] cancel:@"OK" other:nil];
#else
  UIAlertView *one = [self alert:9 message:nil delegate:[[Answerer alloc] init] cancel:@"OK" other:nil];
#endif
  [one show];
  [one release];
#endif
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"AlertApp");
}
