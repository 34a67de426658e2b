/* What cells draw, for a screenshot: a selected blue cell with a checkmark, a selected gray cell
   with a disclosure indicator, a highlighted cell of selection style none with a checkmark, and a
   table whose rows draw separators. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface Rows : NSObject
@end
@implementation Rows
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return 3; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    return [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
}
@end

/* Redraws itself every frame and ends the app after a few frames (the screenshot is taken at frame 3). */
@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    if (++frames == 8) exit(0);
    [self setNeedsDisplay];
}
@end

static UITableViewCell *cell(UIWindow *w, float y, int selection, int accessory) {
    UITableViewCell *c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
    c.frame = CGRectMake(0, y, 320, 44);
    c.selectionStyle = selection;
    c.accessoryType = accessory;
    [w addSubview:c];
    return c;
}

@interface DrawDelegate : NSObject <UIApplicationDelegate>
@end
@implementation DrawDelegate
- (void)applicationDidFinishLaunching:(id)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    w.backgroundColor = [UIColor blackColor];
    [cell(w, 0, UITableViewCellSelectionStyleBlue, UITableViewCellAccessoryCheckmark) setSelected:YES];
    [cell(w, 50, UITableViewCellSelectionStyleGray, UITableViewCellAccessoryDisclosureIndicator) setSelected:YES];
    cell(w, 100, UITableViewCellSelectionStyleNone, UITableViewCellAccessoryCheckmark).highlighted = YES;
    UITableView *t = [[[UITableView alloc] initWithFrame:CGRectMake(0, 200, 320, 200)] autorelease];
    t.dataSource = [[Rows alloc] init];
    [w addSubview:t];
    [w addSubview:[[Ticker alloc] initWithFrame:CGRectMake(319, 479, 1, 1)]];
    [w makeKeyAndVisible];
    printf("shown\n");
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"DrawDelegate");
}
