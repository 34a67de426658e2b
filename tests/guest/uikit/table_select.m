/* Selection by taps on a table in a window: did-select alone, a will-select refusing and one
   redirecting, the order of the messages when another row is selected, a tap on the selected
   row, taps on a section header, the table header view and empty space, taps while selection is
   off; built with DRIVEN, a drag through the X server that selects nothing. One line per tap. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char logbuf[1024];
static void note(const char *what) {
    if (logbuf[0]) strlcat(logbuf, ", ", sizeof logbuf);
    strlcat(logbuf, what, sizeof logbuf);
}
static void note_path(const char *what, NSIndexPath *p) {
    char b[64];
    snprintf(b, sizeof b, "%s [%u, %u]", what, (unsigned)p.section, (unsigned)p.row);
    note(b);
}

static UITableView *theTable;

/* Answers only did-select. */
@interface DidOnly : NSObject
@end
@implementation DidOnly
- (void)tableView:(UITableView *)t didSelectRowAtIndexPath:(NSIndexPath *)p { note_path("did-select", p); }
@end

/* All four, with a will-select answer chosen per tap. */
@interface Full : NSObject {
@public
    int refuse;
    NSIndexPath *redirect;
}
@end
@implementation Full
- (NSIndexPath *)tableView:(UITableView *)t willSelectRowAtIndexPath:(NSIndexPath *)p {
    note_path("will-select", p);
    if (refuse) return nil;
    return redirect ? redirect : p;
}
- (NSIndexPath *)tableView:(UITableView *)t willDeselectRowAtIndexPath:(NSIndexPath *)p {
    note_path("will-deselect", p);
    return p;
}
- (void)tableView:(UITableView *)t didDeselectRowAtIndexPath:(NSIndexPath *)p {
    note_path("did-deselect", p);
    if (![t indexPathForSelectedRow]) note("(none selected)");
}
- (void)tableView:(UITableView *)t didSelectRowAtIndexPath:(NSIndexPath *)p { note_path("did-select", p); }
@end

@interface Rows : NSObject
@end
@implementation Rows
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return 2; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return s == 0 ? 5 : 3; }
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)s { return s == 0 ? @"A" : @"B"; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    UITableViewCell *c = [t dequeueReusableCellWithIdentifier:@"c"];
    if (!c) c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"c"] autorelease];
    c.textLabel.text = [NSString stringWithFormat:@"Row %d.%d", (int)p.section, (int)p.row];
    return c;
}
@end

static DidOnly *didOnly;
static Full *full;
static int taps;

static void prepare(int tap) {
    full->refuse = 0;
    full->redirect = nil;
    theTable.allowsSelection = YES;
    switch (tap) {
        case 1: theTable.delegate = didOnly; break;
        case 2: theTable.delegate = full; full->refuse = 1; break;
        case 3: full->redirect = [[NSIndexPath indexPathForRow:0 inSection:1] retain]; break;
        case 9: theTable.allowsSelection = NO; break;
        default: break;
    }
}

@interface TapTable : UITableView
@end
@implementation TapTable
- (void)touchesEnded:(NSSet *)touches withEvent:(UIEvent *)event {
    [super touchesEnded:touches withEvent:event];
    taps++;
    NSIndexPath *sel = [self indexPathForSelectedRow];
    char b[48];
    if (sel) snprintf(b, sizeof b, "selected [%u, %u]", (unsigned)sel.section, (unsigned)sel.row);
    else snprintf(b, sizeof b, "selected none");
    printf("tap %d: %s; %s\n", taps, logbuf[0] ? logbuf : "nothing sent", b);
    logbuf[0] = 0;
    if (sel) {
        UITableViewCell *c = [self cellForRowAtIndexPath:sel];
        if (taps == 1) printf("  its cell selected %d, label highlighted %d\n", c.isSelected, [c.textLabel isHighlighted]);
    }
#ifndef DRIVEN
    if (taps == 9) exit(0);
    prepare(taps + 1);
#endif
    /* The window's title counts the taps seen: the driver waits for each before the next. */
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:taps + 1];
}
@end

@interface TapDelegate : NSObject <UIApplicationDelegate>
@end
@implementation TapDelegate
- (void)late {
    printf("taps seen: %d\n", taps);
    exit(1);
}
- (void)applicationDidFinishLaunching:(id)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    theTable = [[TapTable alloc] initWithFrame:CGRectMake(0, 0, 320, 480) style:UITableViewStylePlain];
    theTable.dataSource = [[Rows alloc] init];
    theTable.tableHeaderView = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 40)] autorelease];
    didOnly = [[DidOnly alloc] init];
    full = [[Full alloc] init];
    theTable.delegate = full;
    prepare(1);
    [w addSubview:theTable];
    [w makeKeyAndVisible];
#ifndef DRIVEN
    [self performSelector:@selector(late) withObject:nil afterDelay:15];
#endif
    /* The window's title gains " (1)": the driver waits for it before it touches the table. */
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"TapDelegate");
}
