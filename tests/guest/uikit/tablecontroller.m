/* UITableViewController in a launched app: the table view it makes or adopts from a nib, the
   reload and the deselection before it appears, setTableView:. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char events[512];

/* A table view that logs what the controller sends it. */
@interface LogTable : UITableView
@end
@implementation LogTable
- (void)reloadData {
    strcat(events, " reloadData");
    [super reloadData];
}
- (void)deselectRowAtIndexPath:(NSIndexPath *)path animated:(BOOL)animated {
    char b[64];
    snprintf(b, sizeof b, " deselect(%lu,%d)", (unsigned long)path.row, animated);
    strcat(events, b);
    [super deselectRowAtIndexPath:path animated:animated];
}
@end

/* One section of three rows. */
@interface Rows : UITableViewController
@end
@implementation Rows
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return 1; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return 3; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    return [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:nil] autorelease];
}
@end

static const char *frame(UIView *v) {
    static char b[64];
    CGRect f = v.frame;
    snprintf(b, sizeof b, "(%g %g %g %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
    return b;
}

@interface TableDelegate : UIResponder <UIApplicationDelegate>
@end
@implementation TableDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UITableViewController *c = [[UITableViewController alloc] init];
    printf("init: clears %d, view loaded %d\n", c.clearsSelectionOnViewWillAppear, [c isViewLoaded]);
    UITableView *t = c.tableView;
    printf("tableView: %s style %ld frame %s, data source and delegate the controller %d %d, mask %lu, the view %d\n",
           [NSStringFromClass([t class]) UTF8String], (long)t.style, frame(t), t.dataSource == (id)c,
           t.delegate == (id)c, (unsigned long)t.autoresizingMask, c.view == t);
    [c release];
    c = [[UITableViewController alloc] initWithStyle:UITableViewStyleGrouped];
    printf("initWithStyle: grouped: style %ld\n", (long)c.tableView.style);
    [c release];
    [application setStatusBarHidden:YES];
    c = [[UITableViewController alloc] init];
    printf("status bar hidden: frame %s\n", frame(c.tableView));
    [c release];
    [application setStatusBarHidden:NO];

    c = [[UITableViewController alloc] initWithNibName:@"TableNib" bundle:nil];
    printf("a nib holding a table view: tableView is the view %d, %s\n", c.tableView == c.view && c.view != nil,
           [NSStringFromClass([c.view class]) UTF8String]);
    [c release];
    c = [[UITableViewController alloc] initWithNibName:@"PlainNib" bundle:nil];
    printf("a nib holding a plain view: tableView %p, view %s\n", c.tableView, [NSStringFromClass([c.view class]) UTF8String]);
    [c release];

    Rows *r = [[Rows alloc] init];
    LogTable *table = [[[LogTable alloc] initWithFrame:CGRectMake(0, 0, 320, 400) style:UITableViewStylePlain] autorelease];
    table.dataSource = r;
    table.delegate = r;
    r.tableView = table;
    printf("setTableView: view is the table %d\n", r.view == table);
    [r viewWillAppear:YES];
    printf("viewWillAppear: on a table never loaded:%s, sections %ld\n", events, (long)table.numberOfSections);
    events[0] = 0;
    [table selectRowAtIndexPath:[NSIndexPath indexPathForRow:1 inSection:0] animated:NO scrollPosition:0];
    [r viewWillAppear:YES];
    printf("viewWillAppear: with row 1 selected:%s, selected now %p\n", events, table.indexPathForSelectedRow);
    events[0] = 0;
    r.clearsSelectionOnViewWillAppear = NO;
    [table selectRowAtIndexPath:[NSIndexPath indexPathForRow:2 inSection:0] animated:NO scrollPosition:0];
    [r viewWillAppear:NO];
    printf("viewWillAppear: with the flag cleared:%s, row %lu still selected\n", events,
           (unsigned long)table.indexPathForSelectedRow.row);
    r.tableView = nil;
    printf("setTableView: nil: view loaded %d\n", [r isViewLoaded]);
    [r release];
    fflush(stdout);
    exit(0);
}
@end

int main(int argc, char *argv[]) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, NSStringFromClass([TableDelegate class]));
    [pool drain];
    return status;
}
