// Screens that stand still after something went by: the app ends one second after the last change,
// and the statistics block at the end counts the frames composed over the whole run.
//   SCENE_ALERT: an alert shown at launch and answered in code 0.2 s after it is presented.
//   SCENE_KEYBOARD: a text field focused at launch, which shows the keyboard, and let go of 0.2 s
//     later, which hides it.
//   SCENE_TABLE: a table of three cells whose own layoutSubviews sets their subviews' frames, with
//     a switch as accessory view, a section title, and table header and footer views.
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface StillApp : NSObject <UIApplicationDelegate, UIAlertViewDelegate, UITableViewDataSource>
@end

@interface SelfLaidCell : UITableViewCell {
  UILabel *name;
}
@end
@implementation SelfLaidCell
- (id)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)identifier {
  if ((self = [super initWithStyle:style reuseIdentifier:identifier])) {
    name = [[UILabel alloc] initWithFrame:CGRectZero];
    [[self contentView] addSubview:name];
    UISwitch *sw = [[UISwitch alloc] initWithFrame:CGRectZero];
    [self setAccessoryView:sw];
    [sw release];
  }
  return self;
}
- (void)layoutSubviews {
  [super layoutSubviews];
  CGRect b = [[self contentView] bounds];
  name.frame = CGRectMake(12, 4, b.size.width - 24, b.size.height - 8);
}
- (void)dealloc {
  [name release];
  [super dealloc];
}
@end

static UITextField *field;

@implementation StillApp
- (void)finish {
  printf("still for a second\n");
  exit(0);
}
- (void)stillFromNow {
  [self performSelector:@selector(finish) withObject:nil afterDelay:1.0];
}
- (void)answer:(UIAlertView *)alert {
  [alert dismissWithClickedButtonIndex:0 animated:NO];
}
- (void)didPresentAlertView:(UIAlertView *)alert {
  printf("alert presented\n");
  [self performSelector:@selector(answer:) withObject:alert afterDelay:0.2];
}
- (void)alertView:(UIAlertView *)alert didDismissWithButtonIndex:(NSInteger)index {
  printf("alert answered %d\n", (int)index);
  [self stillFromNow];
}
- (void)letGo {
  [field resignFirstResponder];
  printf("keyboard hidden\n");
  [self stillFromNow];
}
- (NSInteger)numberOfSectionsInTableView:(UITableView *)table {
  return 1;
}
- (NSInteger)tableView:(UITableView *)table numberOfRowsInSection:(NSInteger)section {
  return 3;
}
- (NSString *)tableView:(UITableView *)table titleForHeaderInSection:(NSInteger)section {
  return @"Settings";
}
- (UITableViewCell *)tableView:(UITableView *)table cellForRowAtIndexPath:(NSIndexPath *)path {
  SelfLaidCell *cell = (SelfLaidCell *)[table dequeueReusableCellWithIdentifier:@"cell"];
  if (!cell) cell = [[[SelfLaidCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"cell"] autorelease];
  return cell;
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  UIWindow *window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
  UIView *root = [[UIView alloc] initWithFrame:[window bounds]];
  [root setBackgroundColor:[UIColor whiteColor]];
  [window addSubview:root];
  [window makeKeyAndVisible];
#if defined(SCENE_ALERT)
  UIAlertView *alert = [[UIAlertView alloc] initWithTitle:@"Saved" message:@"All done." delegate:self
                                        cancelButtonTitle:@"OK" otherButtonTitles:nil];
  [alert show];
  [alert release];
#elif defined(SCENE_KEYBOARD)
  field = [[UITextField alloc] initWithFrame:CGRectMake(20, 40, 280, 31)];
  [root addSubview:field];
  [field becomeFirstResponder];
  printf("keyboard shown\n");
  [self performSelector:@selector(letGo) withObject:nil afterDelay:0.2];
#elif defined(SCENE_TABLE)
  UITableView *table = [[UITableView alloc] initWithFrame:[root bounds] style:UITableViewStyleGrouped];
  [table setDataSource:self];
  UILabel *header = [[UILabel alloc] initWithFrame:CGRectMake(0, 0, 320, 30)];
  [header setText:@"Header"];
  [table setTableHeaderView:header];
  [header release];
  UIView *footer = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 20)];
  [table setTableFooterView:footer];
  [footer release];
  [root addSubview:table];
  [table release];
  printf("table shown\n");
  [self stillFromNow];
#endif
}
@end

int main(int argc, char *argv[]) {
  NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
  int status = UIApplicationMain(argc, argv, nil, @"StillApp");
  [pool drain];
  return status;
}
