/* A grouped table as the phone draws it, for a screenshot: two titled sections of three rows and
   one, the cells full width with their content inset 10 points, white groups with rounded ends,
   a grey border and lines between the rows, on the grouped background; the titles in slate blue.
   The geometry is printed, one line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface Rows : NSObject <UITableViewDataSource>
@end
@implementation Rows
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return 2; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return s == 0 ? 3 : 1; }
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)s { return s == 0 ? @"First" : @"Second"; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    UITableViewCell *c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    c.textLabel.text = [NSString stringWithFormat:@"Row %d", (int)p.row];
    if (p.section == 1) c.accessoryType = UITableViewCellAccessoryDisclosureIndicator;
    return c;
}
@end

/* Prints the geometry once the table is laid out, then ends the app after a few frames (the
   screenshot is taken at frame 3). */
@interface Ticker : UIView {
    int frames;
@public
    UITableView *table;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    if (++frames == 2) {
        UITableViewCell *c = [table cellForRowAtIndexPath:[NSIndexPath indexPathForRow:1 inSection:0]];
        CGRect f = c.frame, v = c.contentView.frame, l = c.textLabel.frame;
        printf("cell frame: %g %g %g %g\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
        printf("content view: %g %g %g %g\n", v.origin.x, v.origin.y, v.size.width, v.size.height);
        printf("text label: %g %g %g %g\n", l.origin.x, l.origin.y, l.size.width, l.size.height);
        UITableViewCell *d = [table cellForRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:1]];
        CGRect dv = d.contentView.frame;
        printf("with a disclosure indicator: %g %g %g %g\n", dv.origin.x, dv.origin.y, dv.size.width, dv.size.height);
    }
    if (frames == 8) exit(0);
    [self setNeedsDisplay];
}
@end

@interface GroupedDelegate : NSObject <UIApplicationDelegate>
@end
@implementation GroupedDelegate
- (void)applicationDidFinishLaunching:(id)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    UITableView *t = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, 480) style:UITableViewStyleGrouped];
    t.dataSource = [[Rows alloc] init];
    [w addSubview:t];
    Ticker *ticker = [[Ticker alloc] initWithFrame:CGRectMake(319, 479, 1, 1)];
    ticker->table = t;
    [w addSubview:ticker];
    [w makeKeyAndVisible];
    printf("shown\n");
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"GroupedDelegate");
}
