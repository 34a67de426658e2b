/* UITableView from the app's side, without a window: loading (counts, heights, titles, header
   views and their order), the content size, row layout with reuse, the geometry questions,
   scrolling to rows, selection by the app's own methods, the reuse count while scrolling, and the
   separators a plain table draws below its last row. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <string.h>

static char logbuf[2048];
static void note(const char *what) {
    if (logbuf[0]) strlcat(logbuf, " ", sizeof logbuf);
    strlcat(logbuf, what, sizeof logbuf);
}
static void flush(const char *label) {
    printf("%s: %s\n", label, logbuf[0] ? logbuf : "(nothing)");
    logbuf[0] = 0;
}
static void show_rect(const char *name, CGRect r) {
    printf("%s: (%g, %g, %g, %g)\n", name, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
static void show_paths(const char *label, NSArray *paths) {
    char b[32];
    for (NSIndexPath *p in paths) {
        snprintf(b, sizeof b, "%u.%u", (unsigned)p.section, (unsigned)p.row);
        note(b);
    }
    flush(label);
}
static void show_path(const char *label, NSIndexPath *p) {
    if (p) printf("%s: [%u, %u]\n", label, (unsigned)p.section, (unsigned)p.row);
    else printf("%s: nil\n", label);
}
static void frame(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }

static int cells_made, cells_freed, reuse_prepared, cells_added, cells_asked;

@interface LogCell : UITableViewCell
@end
@implementation LogCell
- (id)initWithStyle:(UITableViewCellStyle)s reuseIdentifier:(NSString *)i {
    cells_made++;
    return [super initWithStyle:s reuseIdentifier:i];
}
- (void)prepareForReuse {
    reuse_prepared++;
    [super prepareForReuse];
}
- (void)didMoveToSuperview {
    cells_added++;
    [super didMoveToSuperview];
}
- (void)dealloc {
    cells_freed++;
    [super dealloc];
}
@end

/* Only rows: one section of n rows. */
@interface RowsOnly : NSObject {
@public
    NSInteger rows;
}
@end
@implementation RowsOnly
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s { return rows; }
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    LogCell *c = (LogCell *)[t dequeueReusableCellWithIdentifier:@"Row"];
    if (!c) c = [[[LogCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:@"Row"] autorelease];
    c.tag = p.row;
    return c;
}
@end

/* Sections with titles, a logging delegate with heights and header views. */
@interface Source : NSObject {
@public
    int sections, rows, logging, nil_title, use_identifier;
    const char *title;
    UIView *header;
    int will_display;
}
@end
@implementation Source
- (NSInteger)numberOfSectionsInTableView:(UITableView *)t {
    if (logging) note("sections");
    return sections;
}
- (NSInteger)tableView:(UITableView *)t numberOfRowsInSection:(NSInteger)s {
    if (logging) { char b[32]; snprintf(b, sizeof b, "rows(%d)", (int)s); note(b); }
    return rows;
}
- (NSString *)tableView:(UITableView *)t titleForHeaderInSection:(NSInteger)s {
    if (logging) { char b[32]; snprintf(b, sizeof b, "title(%d)", (int)s); note(b); }
    if (nil_title || !title) return nil;
    return [NSString stringWithUTF8String:title];
}
- (UITableViewCell *)tableView:(UITableView *)t cellForRowAtIndexPath:(NSIndexPath *)p {
    if (logging) { char b[32]; snprintf(b, sizeof b, "cell(%u.%u)", (unsigned)p.section, (unsigned)p.row); note(b); }
    cells_asked++;
    NSString *ident = use_identifier ? @"S" : nil;
    LogCell *c = ident ? (LogCell *)[t dequeueReusableCellWithIdentifier:ident] : nil;
    if (!c) c = [[[LogCell alloc] initWithStyle:UITableViewCellStyleDefault reuseIdentifier:ident] autorelease];
    return c;
}
@end

@interface Delegate : NSObject {
@public
    int logging, will_display;
    float header_height, footer_height;
    int answer_header, answer_footer, answer_rows;
    UIView *view;
}
@end
@implementation Delegate
- (CGFloat)tableView:(UITableView *)t heightForRowAtIndexPath:(NSIndexPath *)p {
    if (logging) { char b[32]; snprintf(b, sizeof b, "height(%u.%u)", (unsigned)p.section, (unsigned)p.row); note(b); }
    return 30 + p.row;
}
- (UIView *)tableView:(UITableView *)t viewForHeaderInSection:(NSInteger)s {
    if (logging) { char b[32]; snprintf(b, sizeof b, "view(%d)", (int)s); note(b); }
    return s == 0 ? view : nil;
}
- (CGFloat)tableView:(UITableView *)t heightForHeaderInSection:(NSInteger)s {
    if (logging) { char b[32]; snprintf(b, sizeof b, "hh(%d)", (int)s); note(b); }
    return header_height;
}
- (CGFloat)tableView:(UITableView *)t heightForFooterInSection:(NSInteger)s {
    if (logging) { char b[32]; snprintf(b, sizeof b, "fh(%d)", (int)s); note(b); }
    return footer_height;
}
- (void)tableView:(UITableView *)t willDisplayCell:(UITableViewCell *)c forRowAtIndexPath:(NSIndexPath *)p {
    will_display++;
}
@end

/* Only the footer and header heights (no row heights). */
@interface Heights : NSObject {
@public
    float header, footer;
    int footer_calls;
}
@end
@implementation Heights
- (CGFloat)tableView:(UITableView *)t heightForHeaderInSection:(NSInteger)s { return header; }
- (CGFloat)tableView:(UITableView *)t heightForFooterInSection:(NSInteger)s { footer_calls++; return footer; }
@end

static UITableView *table(float h, int style) {
    return [[[UITableView alloc] initWithFrame:CGRectMake(0, 0, 320, h) style:style] autorelease];
}
static float content(UITableView *t) { return t.contentSize.height; }
static unsigned labels_in(UITableView *t) {
    unsigned n = 0;
    for (UIView *v in t.subviews)
        if ([v isKindOfClass:[UILabel class]]) n++;
    return n;
}
static void colour(const char *label, UIColor *c) {
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: %.2f %.2f %.2f %.2f\n", label, r, g, b, a);
}

static void loading(void) {
    UITableView *g = table(480, 1), *p = table(480, 0);
    [g reloadData];
    [p reloadData];
    printf("no data source: grouped %g, plain %g, sections %u, header heights %g %g\n", content(g), content(p),
           (unsigned)[g numberOfSections], g.sectionHeaderHeight, p.sectionHeaderHeight);
    colour("plain background", p.backgroundColor);
    colour("grouped background", g.backgroundColor);
    printf("defaults: row %g footer %g separator %d selection %d clips %d\n", p.rowHeight, p.sectionFooterHeight,
           (int)p.separatorStyle, p.allowsSelection, p.clipsToBounds);

    RowsOnly *three = [[[RowsOnly alloc] init] autorelease];
    three->rows = 3;
    p.dataSource = three;
    [p reloadData];
    printf("three rows: content %g, rows %u, rows in section 1 %u\n", content(p), (unsigned)[p numberOfRowsInSection:0],
           (unsigned)[p numberOfRowsInSection:1]);
    p.rowHeight = 10;
    printf("rowHeight 10 before reload: %g\n", content(p));
    [p reloadData];
    printf("after reload: %g\n", content(p));
    three->rows = -1;
    [p reloadData];
    printf("-1 rows: content %g, rows %u\n", content(p), (unsigned)[p numberOfRowsInSection:0]);

    Source *s = [[[Source alloc] init] autorelease];
    s->sections = 2;
    s->rows = 1;
    s->title = "T";
    const struct { int style, titled; } looks[] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; i++) {
        UITableView *t = table(480, looks[i].style);
        s->title = looks[i].titled ? "T" : NULL;
        t.dataSource = s;
        [t reloadData];
        printf("style %d titled %d: content %g, row 0 at %g, header labels %u\n", looks[i].style, looks[i].titled,
               content(t), [t rectForRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0]].origin.y,
               labels_in(t));
    }
    s->title = "";
    UITableView *e = table(480, 0);
    e.dataSource = s;
    [e reloadData];
    UILabel *first = nil;
    for (UIView *v in e.subviews)
        if ([v isKindOfClass:[UILabel class]]) { first = (UILabel *)v; break; }
    printf("empty title: content %g, labels %u, text \"%s\", font %g\n", content(e), labels_in(e),
           [first.text UTF8String], first.font.pointSize);
    colour("header label background", first.backgroundColor);
    show_rect("header label frame", first.frame);
    s->nil_title = 1;
    [e reloadData];
    printf("nil title: content %g, labels %u\n", content(e), labels_in(e));
    s->nil_title = 0;

    Heights *h = [[[Heights alloc] init] autorelease];
    const float answers[][2] = {{0, 0}, {-5, 3}, {7, 2}};
    for (int i = 0; i < 3; i++) {
        UITableView *t = table(480, 1);
        h->header = answers[i][0];
        h->footer = answers[i][1];
        h->footer_calls = 0;
        t.dataSource = s;
        t.delegate = h;
        [t reloadData];
        printf("delegate header %g footer %g (grouped, titled): content %g, footer asked %d times\n", answers[i][0],
               answers[i][1], content(t), h->footer_calls);
    }
    UITableView *ff = table(480, 0);
    ff.sectionFooterHeight = 50;
    s->title = NULL;
    ff.dataSource = s;
    [ff reloadData];
    printf("plain footer without delegate, sectionFooterHeight 50: content %g\n", content(ff));

    /* The order of the messages of one reload. */
    Delegate *d = [[[Delegate alloc] init] autorelease];
    d->header_height = 5;
    d->footer_height = 1;
    s->title = "T";
    s->rows = 2;
    s->logging = d->logging = 1;
    UITableView *o = table(40, 0);
    o.dataSource = s;
    o.delegate = d;
    [o reloadData];
    flush("reload order");
    printf("content %g (5 + 30 + 31 + 1, twice)\n", content(o));
    s->logging = d->logging = 0;

    /* Table header and footer views. */
    UIView *top = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)] autorelease];
    UIView *bottom = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 15)] autorelease];
    p.dataSource = nil;
    p.tableHeaderView = top;
    p.tableFooterView = bottom;
    printf("header and footer: content %g, retain count %u\n", content(p), (unsigned)[top retainCount]);
    p.tableHeaderView = top;
    printf("same header again: retain count %u, superview is table %d\n", (unsigned)[top retainCount],
           top.superview == p);
    show_rect("header frame", top.frame);
    show_rect("footer frame", bottom.frame);
    p.tableHeaderView = nil;
    printf("header removed: superview nil %d, retain count %u, content %g\n", top.superview == nil,
           (unsigned)[top retainCount], content(p));
    p.tableFooterView = nil;

    /* The delegate's header view is retained by the table while loaded. */
    UIView *hv = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 1, 1)] autorelease];
    d->view = hv;
    unsigned before = [hv retainCount];
    [o reloadData];
    printf("delegate header view: retained by the table %u more, placed %d\n", (unsigned)[hv retainCount] - before,
           hv.superview == o);
    d->view = nil;
    [o reloadData];
    printf("after a reload without it: %u more, superview nil %d\n", (unsigned)[hv retainCount] - before,
           hv.superview == nil);
}

static void layout(void) {
    RowsOnly *rows = [[[RowsOnly alloc] init] autorelease];
    rows->rows = 100;
    UITableView *t = table(480, 0);
    t.dataSource = rows;
    cells_made = 0;
    [t reloadData];
    show_paths("480 points of 44-point rows", [t indexPathsForVisibleRows]);
    printf("cells made %d, visible cells %u\n", cells_made, (unsigned)[t visibleCells].count);
    UITableViewCell *row0 = [t cellForRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0]];
    printf("row 11 has no cell %d, row 0 has one %d\n",
           [t cellForRowAtIndexPath:[NSIndexPath indexPathForRow:11 inSection:0]] == nil, row0 != nil);
    show_path("indexPathForCell: of row 0", [t indexPathForCell:row0]);
    reuse_prepared = 0;
    t.contentOffset = CGPointMake(0, 44);
    [t layoutSubviews];
    show_paths("offset 44", [t indexPathsForVisibleRows]);
    printf("cells made %d, prepared for reuse %d, row 0 reused for row 11 %d\n", cells_made, reuse_prepared,
           [t cellForRowAtIndexPath:[NSIndexPath indexPathForRow:11 inSection:0]] == row0);
    t.contentOffset = CGPointMake(0, 0);
    [t layoutSubviews];
    show_paths("back at 0 (the new upper row last)", [t indexPathsForVisibleRows]);

    UITableView *edge = table(440, 0);
    edge.dataSource = rows;
    [edge reloadData];
    printf("440-point table: %u rows placed (row 10 starts at the bottom edge)\n",
           (unsigned)[edge indexPathsForVisibleRows].count);

    /* LIFO reuse, and cells without an identifier released when they leave. */
    Source *s = [[[Source alloc] init] autorelease];
    s->sections = 1;
    s->rows = 50;
    s->use_identifier = 1;
    UITableView *small = table(88, 0);
    small.dataSource = s;
    [small reloadData];
    UITableViewCell *a = [small cellForRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0]];
    UITableViewCell *b = [small cellForRowAtIndexPath:[NSIndexPath indexPathForRow:1 inSection:0]];
    small.contentOffset = CGPointMake(0, 440);
    s->logging = 1;
    [small layoutSubviews];
    flush("both rows replaced");
    printf("row 10 got %s, row 11 got %s\n",
           [small cellForRowAtIndexPath:[NSIndexPath indexPathForRow:10 inSection:0]] == b ? "B (last in)" : "?",
           [small cellForRowAtIndexPath:[NSIndexPath indexPathForRow:11 inSection:0]] == a ? "A" : "?");
    s->logging = 0;
    s->use_identifier = 0;
    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    [small reloadData];
    [inner release];
    cells_freed = 0;
    small.contentOffset = CGPointMake(0, 0);
    [small layoutSubviews];
    printf("cells without identifier freed when scrolled away: %d\n", cells_freed);

    /* Geometry over a header view and a titled section. */
    Source *g = [[[Source alloc] init] autorelease];
    g->sections = 2;
    g->rows = 3;
    g->title = "Title";
    UITableView *geo = table(480, 0);
    geo.dataSource = g;
    geo.tableHeaderView = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 100)] autorelease];
    [geo reloadData];
    show_rect("row 0 under a 100-point header view and a title", [geo rectForRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0]]);
    show_rect("row 9 of section 0", [geo rectForRowAtIndexPath:[NSIndexPath indexPathForRow:9 inSection:0]]);
    show_rect("one-index path [1]", [geo rectForRowAtIndexPath:[NSIndexPath indexPathWithIndex:1]]);
    const float ys[] = {50, 110, 122, 165.5f, 166, 254, 276, 386, 400};
    for (unsigned i = 0; i < sizeof ys / sizeof ys[0]; i++) {
        char label[48];
        snprintf(label, sizeof label, "row at y %g", ys[i]);
        show_path(label, [geo indexPathForRowAtPoint:CGPointMake(500, ys[i])]);
    }

    /* Scrolling to rows. */
    UITableView *sc = table(480, 0);
    rows->rows = 100;
    sc.dataSource = rows;
    [sc reloadData];
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:3 inSection:0] atScrollPosition:0 animated:YES];
    printf("position 0, visible row: offset %g\n", sc.contentOffset.y);
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:20 inSection:0] atScrollPosition:0 animated:NO];
    printf("position 0, row 20 below: offset %g (row bottom %g at the visible bottom)\n", sc.contentOffset.y,
           21 * 44.0 - 480);
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:5 inSection:0] atScrollPosition:0 animated:NO];
    printf("position 0, row 5 above: offset %g\n", sc.contentOffset.y);
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:50 inSection:0] atScrollPosition:2 animated:NO];
    printf("position 2, row 50: offset %g\n", sc.contentOffset.y);
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:99 inSection:0] atScrollPosition:1 animated:NO];
    printf("position 1, last row: offset %g (content %g)\n", sc.contentOffset.y, content(sc));
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:0 inSection:0] atScrollPosition:3 animated:NO];
    printf("position 3, row 0: offset %g\n", sc.contentOffset.y);
    show_paths("visible after scrolling to row 0", [sc indexPathsForVisibleRows]);
    [sc scrollToRowAtIndexPath:[NSIndexPath indexPathForRow:500 inSection:0] atScrollPosition:1 animated:NO];
    printf("row 500 does not exist: offset %g\n", sc.contentOffset.y);

    /* willDisplayCell: once per obtained cell; one header label per titled section. */
    Delegate *d = [[[Delegate alloc] init] autorelease];
    d->header_height = 22;
    d->footer_height = 0;
    UITableView *w = table(480, 0);
    g->rows = 2;
    w.dataSource = g;
    w.delegate = d;
    [w reloadData];
    int first = d->will_display;
    for (int i = 0; i < 5; i++) {
        [w layoutSubviews];
        frame();
    }
    printf("willDisplayCell: %d for %u cells, then %d after 5 passes; header labels %u\n", first,
           (unsigned)[w visibleCells].count, d->will_display - first, labels_in(w));

    /* The app's selection methods. */
    [sc selectRowAtIndexPath:[NSIndexPath indexPathForRow:50 inSection:0] animated:NO scrollPosition:1];
    printf("select row 50 at the top: offset %g, selected %d\n", sc.contentOffset.y,
           [sc cellForRowAtIndexPath:[NSIndexPath indexPathForRow:50 inSection:0]].isSelected);
    show_path("indexPathForSelectedRow", [sc indexPathForSelectedRow]);
    [sc reloadData];
    printf("after reloadData: the cell of row 50 selected %d\n",
           [sc cellForRowAtIndexPath:[NSIndexPath indexPathForRow:50 inSection:0]].isSelected);
    [sc deselectRowAtIndexPath:[NSIndexPath indexPathForRow:51 inSection:0] animated:NO];
    show_path("deselecting another row", [sc indexPathForSelectedRow]);
    [sc selectRowAtIndexPath:[NSIndexPath indexPathForRow:52 inSection:0] animated:NO scrollPosition:0];
    printf("select row 52 without scrolling: offset %g, 50 selected %d, 52 selected %d\n", sc.contentOffset.y,
           [sc cellForRowAtIndexPath:[NSIndexPath indexPathForRow:50 inSection:0]].isSelected,
           [sc cellForRowAtIndexPath:[NSIndexPath indexPathForRow:52 inSection:0]].isSelected);
    [sc deselectRowAtIndexPath:[NSIndexPath indexPathForRow:52 inSection:0] animated:NO];
    show_path("deselected", [sc indexPathForSelectedRow]);
}

/* Scrolling a long table frame by frame after its first screen makes no new cell. */
static void counted_reuse(void) {
    RowsOnly *rows = [[[RowsOnly alloc] init] autorelease];
    rows->rows = 1000;
    UIWindow *win = [[[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)] autorelease];
    UITableView *t = table(480, 0);
    [win addSubview:t];
    t.dataSource = rows;
    t.contentOffset = CGPointMake(0, 22);
    [t reloadData];
    int made = cells_made;
    for (int i = 1; i <= 60; i++) {
        t.contentOffset = CGPointMake(0, 22 + i * 7.5f);
        frame();
    }
    printf("60 frames of scrolling: %d cells made after the first screen, %u visible\n", cells_made - made,
           (unsigned)[t visibleCells].count);
}

/* Scrolling a table with a header and footer view and titled sections: a cell is added only when
   its row comes into view, the title labels stay the same views, and front to back the table's
   header and footer stay behind the rows and the rows behind the section titles. */
static void placed_once(void) {
    Source *s = [[[Source alloc] init] autorelease];
    s->sections = 2;
    s->rows = 6;
    s->title = "T";
    s->use_identifier = 1;
    UIWindow *win = [[[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)] autorelease];
    UITableView *t = table(200, 0);
    [win addSubview:t];
    UIView *header = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 30)] autorelease];
    UIView *footer = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 20)] autorelease];
    t.tableHeaderView = header;
    t.tableFooterView = footer;
    t.dataSource = s;
    [t reloadData];
    NSMutableArray *labels = [NSMutableArray array];
    for (UIView *v in t.subviews)
        if ([v isKindOfClass:[UILabel class]]) [labels addObject:v];
    cells_added = cells_asked = 0;
    for (int i = 1; i <= 40; i++) {
        t.contentOffset = CGPointMake(0, i * 9.5f);
        [t layoutIfNeeded];
    }
    int same = labels.count == 2, in_order = 1, last_back = -1, first_cell = -1, last_cell = -1, first_title = -1;
    NSArray *subs = t.subviews;
    for (int i = 0; i < (int)subs.count; i++) {
        UIView *v = [subs objectAtIndex:i];
        if (v == header || v == footer) last_back = i;
        else if ([v isKindOfClass:[LogCell class]]) { if (first_cell < 0) first_cell = i; last_cell = i; }
        else if ([v isKindOfClass:[UILabel class]]) { if (first_title < 0) first_title = i; same = same && [labels containsObject:v]; }
    }
    in_order = last_back < first_cell && last_cell < first_title;
    printf("40 scroll steps: cells added %d for %d asked, title labels the same %d, back to front header and "
           "footer, rows, titles %d\n", cells_added, cells_asked, same, in_order);
}

/* The rows of the table's own drawing (its bounds drawn into an image context at one pixel a
   point) that hold separator grey: a plain table draws them a row height apart below its last row,
   from its top when it has none, down to its bottom. */
static void separator_rows(const char *label, UITableView *t) {
    CGRect b = t.bounds;
    UIGraphicsBeginImageContext(b.size);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextTranslateCTM(c, -b.origin.x, -b.origin.y);
    [t drawRect:b];
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t row = CGBitmapContextGetBytesPerRow(c);
    char buf[16];
    for (int y = 0; y < (int)b.size.height; y++) {
        const unsigned char *q = p + (size_t)y * row + 4 * 160;
        if (q[3]) {
            snprintf(buf, sizeof buf, "%d:%02x", y + (int)b.origin.y, q[0]);
            note(buf);
        }
    }
    UIGraphicsEndImageContext();
    flush(label);
}
static void filler_separators(void) {
    RowsOnly *rows = [[[RowsOnly alloc] init] autorelease];
    rows->rows = 2;
    UITableView *t = table(200, 0);
    t.dataSource = rows;
    [t layoutIfNeeded];
    separator_rows("plain, 2 rows in 200", t);
    rows->rows = 0;
    [t reloadData];
    separator_rows("plain, empty", t);
    rows->rows = 3;
    [t reloadData];
    t.rowHeight = 30;
    [t reloadData];
    t.contentOffset = CGPointMake(0, 40);
    [t layoutIfNeeded];
    separator_rows("plain, 3 rows of 30, scrolled 40", t);
    t.tableFooterView = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 1)] autorelease];
    separator_rows("with a footer view", t);
    t = table(200, 1);
    t.dataSource = rows;
    [t layoutIfNeeded];
    separator_rows("grouped", t);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    loading();
    layout();
    counted_reuse();
    placed_once();
    filler_separators();
    [pool release];
    return 0;
}
