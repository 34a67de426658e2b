/* A still table screen: a tab bar controller over a navigation controller whose root is a grouped
   table of cells with two labels each; the cells' own layoutSubviews sets each label's alignment
   and frame to the values they already have, as apps of the era do. Nothing changes after
   launch. With POKE, a timer makes one cheap host call four times a second so that the statistics
   blocks keep coming; without it the app makes no host call until it ends after RUN_SECONDS. */
#import <UIKit/UIKit.h>
#include <stdlib.h>

@interface StillCell : UITableViewCell {
    UILabel *name, *value;
}
@end
@implementation StillCell
- (id)initWithStyle:(UITableViewCellStyle)style reuseIdentifier:(NSString *)identifier {
    if ((self = [super initWithStyle:style reuseIdentifier:identifier])) {
        name = [[UILabel alloc] initWithFrame:CGRectZero];
        value = [[UILabel alloc] initWithFrame:CGRectZero];
        [self addSubview:name];
        [self addSubview:value];
    }
    return self;
}
- (void)setRow:(NSInteger)row {
    name.text = [NSString stringWithFormat:@"Setting %d", (int)row];
    value.text = row % 2 ? @"On" : @"Off";
}
- (void)layoutSubviews {
    [super layoutSubviews];
    CGRect b = [self bounds];
    name.textAlignment = UITextAlignmentLeft;
    value.textAlignment = UITextAlignmentRight;
    name.frame = CGRectMake(10, 0, b.size.width / 2 - 10, b.size.height);
    value.frame = CGRectMake(b.size.width / 2, 0, b.size.width / 2 - 10, b.size.height);
}
- (void)dealloc {
    [name release];
    [value release];
    [super dealloc];
}
@end

@interface StillTable : UITableViewController
@end
@implementation StillTable
- (NSInteger)numberOfSectionsInTableView:(UITableView *)tableView {
    return 2;
}
- (NSInteger)tableView:(UITableView *)tableView numberOfRowsInSection:(NSInteger)section {
    return 6;
}
- (NSString *)tableView:(UITableView *)tableView titleForHeaderInSection:(NSInteger)section {
    return section ? @"More" : @"General";
}
- (UITableViewCell *)tableView:(UITableView *)tableView cellForRowAtIndexPath:(NSIndexPath *)path {
    StillCell *cell = (StillCell *)[tableView dequeueReusableCellWithIdentifier:@"still"];
    if (!cell) cell = [[[StillCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"still"] autorelease];
    [cell setRow:[path row] + 6 * [path section]];
    return cell;
}
@end

@interface StillDelegate : NSObject <UIApplicationDelegate>
@end
@implementation StillDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *window = [[UIWindow alloc] initWithFrame:[[UIScreen mainScreen] bounds]];
    StillTable *table = [[StillTable alloc] initWithStyle:UITableViewStyleGrouped];
    table.title = @"Settings";
    UINavigationController *nav = [[UINavigationController alloc] initWithRootViewController:table];
    UIViewController *other = [[UIViewController alloc] init];
    other.title = @"Other";
    UITabBarController *tabs = [[UITabBarController alloc] init];
    [tabs setViewControllers:[NSArray arrayWithObjects:nav, other, nil]];
    [window addSubview:[tabs view]];
    [window makeKeyAndVisible];
#ifdef POKE
    [NSTimer scheduledTimerWithTimeInterval:0.25 target:self selector:@selector(poke:) userInfo:nil repeats:YES];
#endif
    [self performSelector:@selector(finish) withObject:nil afterDelay:RUN_SECONDS];
}
- (void)poke:(NSTimer *)timer {
    [NSDate date];
}
/* One host call as the app ends, which writes the statistics block of a run without others. */
- (void)finish {
    [NSDate date];
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"StillDelegate");
    [pool drain];
    return status;
}
