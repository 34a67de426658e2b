/* A table view and a cell from a nib: the table's row height, style and separator style and its
   connections; the cell's identifier, accessory, style, selection style and label. */
#import <UIKit/UIKit.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *top = [[NSBundle mainBundle] loadNibNamed:@"Table" owner:nil options:nil];
    UITableView *t = [top objectAtIndex:0];
    UITableViewCell *c = [top objectAtIndex:1];
    printf("table: %s, row height %g, style %d, separator style %d, header height %g\n", object_getClassName(t),
           t.rowHeight, (int)t.style, (int)t.separatorStyle, t.sectionHeaderHeight);
    printf("connections: data source %s, same delegate %d, scroll enabled %d, content height %g\n",
           object_getClassName(t.dataSource), t.delegate == t.dataSource, [t isScrollEnabled], t.contentSize.height);
    printf("cell: identifier %s, accessory %d, selection style %d, label %s, content view nil %d\n",
           [c.reuseIdentifier UTF8String], (int)c.accessoryType, (int)c.selectionStyle,
           object_getClassName(c.textLabel), c.contentView == nil);
    [c layoutSubviews];
    CGRect f = c.textLabel.frame;
    printf("cell style 3 layout: label (%g, %g, %g, %g)\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
    [pool release];
    return 0;
}
