/* Table-view program errors: a nil cell from the data source, editing mode, and more rows than a
   table holds. Each case prints "before" and then stops. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface Source : NSObject
@end
@implementation Source
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s {
#ifdef FATAL_rows
    return 16777217;
#else
    return 1;
#endif
}
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p { return nil; }
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UITableView *t = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    t.dataSource = [[Source alloc] init];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_editing
    [t setEditing:NO];
    [t setEditing:YES animated:NO];
#else
    [t reloadData];
#endif
    printf("after\n");
    [pool release];
    return 0;
}
