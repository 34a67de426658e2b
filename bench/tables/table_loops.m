/* Loops the table-view benchmark times from the host. */
#import <UIKit/UIKit.h>

@interface BenchSource : NSObject {
@public
    NSInteger sections, rows;
    BOOL titled;
}
@end
@implementation BenchSource
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t { return sections; }
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return rows; }
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)s { return titled ? @"Title" : nil; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    UITableViewCell *c = [t dequeueReusableCellWithIdentifier:@"b"];
    if (!c) c = [[[UITableViewCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"b"] autorelease];
    return c;
}
@end

@interface BenchHeights : NSObject
@end
@implementation BenchHeights
- (CGFloat)tableView:(UITableView *)t heightForRowAtIndexPath:(NSIndexPath *)p { return 44; }
- (CGFloat)plainHeight { return 44; }
@end

static UITableView *table_of(NSInteger sections, NSInteger rows, BOOL titled, id delegate) {
    BenchSource *s = [[BenchSource alloc] init];
    s->sections = sections;
    s->rows = rows;
    s->titled = titled;
    UITableView *t = [[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    t.dataSource = s;
    t.delegate = delegate;
    [t reloadData];
    return t;
}

/* n layout passes over a loaded 100,000-row table with the offset unchanged. */
unsigned bench_layout_100k(unsigned n) {
    static UITableView *t;
    if (!t) t = table_of(1, 100000, NO, nil);
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    for (unsigned i = 0; i < n; i++) [t layoutSubviews];
    [pool release];
    return (unsigned)[t visibleCells].count;
}

/* n reloads of 10,000 rows whose heights the delegate answers. */
unsigned bench_reload_10k(unsigned n) {
    static UITableView *t;
    if (!t) t = table_of(1, 10000, NO, [[BenchHeights alloc] init]);
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        [t reloadData];
        [pool release];
    }
    return (unsigned)[t numberOfRowsInSection:0];
}

/* n cache-hit sends of a float-answering guest method. */
unsigned bench_msgsend(unsigned n) {
    static BenchHeights *h;
    if (!h) h = [[BenchHeights alloc] init];
    float sum = 0;
    for (unsigned i = 0; i < n; i++) sum += [h plainHeight];
    return (unsigned)sum;
}

/* n layout passes (each places a new label per titled section) of 500 titled sections. */
unsigned bench_titled_500(unsigned n) {
    static UITableView *t;
    if (!t) t = table_of(500, 2, YES, nil);
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        [t layoutSubviews];
        [pool release];
    }
    return (unsigned)t.subviews.count;
}

int main(void) { return 0; }
