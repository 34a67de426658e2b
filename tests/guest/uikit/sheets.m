// Action sheets on the modal overlay, answered by taps through the X server at the button centres
// that the overlay's sheet layout gives: the initialiser's order and indices, show twice, each
// button pressed in turn (the sheet is shown again after each dismissal), a dismissal in code and
// one from willPresentActionSheet:, then a tap that reaches the app's view again. The icon badge
// counts the lines logged, for the driver to wait on; the app ends when the window closes.
#import <UIKit/UIKit.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "say.h"

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }

@interface LogView : UIView
@end
@implementation LogView
- (void)touchesBegan:(NSSet *)touches withEvent:(UIEvent *)event {
  CGPoint p = [[touches anyObject] locationInView:self];
  say("view touch at (%g, %g)\n", p.x, p.y);
}
@end

@interface SheetLog : NSObject <UIActionSheetDelegate>
@property(nonatomic) int mode;  // 1 shows the sheet again after each dismissal, 2 dismisses in willPresent
@property(nonatomic) int shown;
@end
@implementation SheetLog
@synthesize mode, shown;
- (void)willPresentActionSheet:(UIActionSheet *)s {
  say("%s: willPresent\n", text([s title]));
  if (mode == 2) [s dismissWithClickedButtonIndex:5 animated:NO];
}
- (void)didPresentActionSheet:(UIActionSheet *)s {
  say("%s: didPresent, visible %d\n", text([s title]), (int)[s isVisible]);
}
- (void)actionSheetCancel:(UIActionSheet *)s {
  say("%s: cancel\n", text([s title]));
}
- (void)actionSheet:(UIActionSheet *)s clickedButtonAtIndex:(NSInteger)i {
  say("%s: clicked %d (%s)\n", text([s title]), (int)i, text([s buttonTitleAtIndex:i]));
}
- (void)actionSheet:(UIActionSheet *)s willDismissWithButtonIndex:(NSInteger)i {
  say("%s: willDismiss %d, visible %d\n", text([s title]), (int)i, (int)[s isVisible]);
}
- (void)actionSheet:(UIActionSheet *)s didDismissWithButtonIndex:(NSInteger)i {
  say("%s: didDismiss %d, visible %d\n", text([s title]), (int)i, (int)[s isVisible]);
  if (mode == 1 && ++shown < 4) [s showInView:nil];
  else if (mode == 1) [[UIApplication sharedApplication].delegate performSelector:@selector(inCode)];
}
@end

@interface SheetApp : NSObject <UIApplicationDelegate>
@end
@implementation SheetApp {
  UIActionSheet *main_sheet;
}
- (void)applicationWillTerminate:(UIApplication *)app {
  printf("main sheet: retain count %u, visible %d\n", (unsigned)[main_sheet retainCount], (int)[main_sheet isVisible]);
  printf("done\n");
}
- (void)inCode {
  UIActionSheet *s = [[UIActionSheet alloc] initWithTitle:@"Code" delegate:[[SheetLog alloc] init]
                                        cancelButtonTitle:@"Cancel" destructiveButtonTitle:nil otherButtonTitles:nil];
  [s showFromRect:CGRectMake(1, 2, 3, 4) inView:nil animated:YES];
  [s dismissWithClickedButtonIndex:0 animated:YES];
  say("code: visible %d\n", (int)[s isVisible]);
  [s release];
  SheetLog *early = [[SheetLog alloc] init];
  [early setMode:2];
  UIActionSheet *e = [[UIActionSheet alloc] initWithTitle:@"Early" delegate:early cancelButtonTitle:nil
                                   destructiveButtonTitle:nil otherButtonTitles:@"X", nil];
  unsigned before = (unsigned)[e retainCount];
  [e showFromToolbar:nil];
  say("early: retain count %u then %u, visible %d\n", before, (unsigned)[e retainCount], (int)[e isVisible]);
  [e release];
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  LogView *v = [[LogView alloc] initWithFrame:[w bounds]];
  [w addSubview:v];
  [v release];
  [w makeKeyAndVisible];

  UIActionSheet *only = [[UIActionSheet alloc] initWithTitle:nil delegate:nil cancelButtonTitle:@"C"
                                      destructiveButtonTitle:nil otherButtonTitles:nil];
  say("only cancel: buttons %d, cancel %d, destructive %d, first other %d\n", (int)[only numberOfButtons],
         (int)[only cancelButtonIndex], (int)[only destructiveButtonIndex], (int)[only firstOtherButtonIndex]);
  int added = (int)[only addButtonWithTitle:@"Extra"];
  say("added: index %d, buttons %d, cancel %d, 1 %s, 2 %s\n", added, (int)[only numberOfButtons],
         (int)[only cancelButtonIndex], text([only buttonTitleAtIndex:1]), text([only buttonTitleAtIndex:2]));
  [only release];
  UIActionSheet *plain = [[UIActionSheet alloc] init];
  say("plain: cancel %d, destructive %d, first other %d\n", (int)[plain cancelButtonIndex],
         (int)[plain destructiveButtonIndex], (int)[plain firstOtherButtonIndex]);
  [plain release];

  SheetLog *log = [[SheetLog alloc] init];
  [log setMode:1];
  main_sheet = [[UIActionSheet alloc] initWithTitle:@"Choose" delegate:log cancelButtonTitle:@"C"
                                 destructiveButtonTitle:@"D" otherButtonTitles:@"A", @"B", nil];
  say("buttons %d: %s %s %s %s; destructive %d, cancel %d, first other %d\n", (int)[main_sheet numberOfButtons],
         text([main_sheet buttonTitleAtIndex:0]), text([main_sheet buttonTitleAtIndex:1]),
         text([main_sheet buttonTitleAtIndex:2]), text([main_sheet buttonTitleAtIndex:3]),
         (int)[main_sheet destructiveButtonIndex], (int)[main_sheet cancelButtonIndex],
         (int)[main_sheet firstOtherButtonIndex]);
  unsigned before = (unsigned)[main_sheet retainCount];
  [main_sheet showInView:v];
  [main_sheet showInView:v];
  say("shown twice: retain count %u then %u\n", before, (unsigned)[main_sheet retainCount]);
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"SheetApp");
}
