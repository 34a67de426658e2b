/* Picker views: heights, widths, selection rules, drawing, row views and their reuse, the data
   source's odd answers; built with DRIVEN the app's picker is dragged and tapped through the X
   server instead and logs the selections. One line per case. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Answers its counts and titles from fields; nil titles where asked. */
@interface Source : NSObject <UIPickerViewDataSource, UIPickerViewDelegate> {
@public
    NSInteger components, rows;
    BOOL nil_titles, empty_titles;
    char asked[256];
}
@end
@implementation Source
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)p { return components; }
- (NSInteger)pickerView:(UIPickerView *)p numberOfRowsInComponent:(NSInteger)c { return rows; }
- (NSString *)pickerView:(UIPickerView *)p titleForRow:(NSInteger)row forComponent:(NSInteger)c {
    char b[16];
    snprintf(b, sizeof b, "%ld ", (long)row);
    if (strlen(asked) < 200) strcat(asked, b);
    if (nil_titles) return nil;
    if (empty_titles) return @"";
    return [NSString stringWithFormat:@"Row %ld", (long)row];
}
- (void)pickerView:(UIPickerView *)p didSelectRow:(NSInteger)row inComponent:(NSInteger)c {
    printf("didSelectRow: %ld inComponent: %ld\n", (long)row, (long)c);
}
@end

/* A fixed first column; 0 leaves the second flexible. */
@interface FixedSource : Source
@end
@implementation FixedSource
- (CGFloat)pickerView:(UIPickerView *)p widthForComponent:(NSInteger)c { return c == 0 ? 100 : 0; }
@end

/* Row views, logging the ones offered back for reuse. */
@interface ViewSource : Source {
@public
    int made;
}
@end
@implementation ViewSource
- (UIView *)pickerView:(UIPickerView *)p viewForRow:(NSInteger)row forComponent:(NSInteger)c reusingView:(UIView *)v {
    if (v) {
        char b[32];
        snprintf(b, sizeof b, "%ld<-%ld ", (long)row, (long)[v tag]);
        if (strlen(asked) < 200) strcat(asked, b);
    } else {
        v = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 60, 0)] autorelease];
        made++;
    }
    [v setTag:row];
    return v;
}
@end

/* Dark pixels (text) in a rectangle of the picker drawn into an image context. */
static int dark_pixels(UIPickerView *p, CGRect r) {
    CGSize s = [p bounds].size;
    UIGraphicsBeginImageContext(s);
    CGContextRef c = UIGraphicsGetCurrentContext();
    [p drawRect:[p bounds]];
    unsigned char *px = CGBitmapContextGetData(c);
    size_t row_bytes = CGBitmapContextGetBytesPerRow(c);
    int n = 0;
    for (int y = (int)r.origin.y; y < (int)(r.origin.y + r.size.height); y++)
        for (int x = (int)r.origin.x; x < (int)(r.origin.x + r.size.width); x++)
            if (px[(size_t)y * row_bytes + 4 * x] < 100) n++;
    UIGraphicsEndImageContext();
    return n;
}

/* Ends the app after 30 frames, so that the screenshot of an early frame is taken however slowly
   the frames come. */
@interface FrameCounter : NSObject {
    int frames;
}
@end
@implementation FrameCounter
- (void)step:(CADisplayLink *)link {
    if (++frames == 30) exit(0);
}
@end

@interface PickerDelegate : NSObject <UIApplicationDelegate>
@end
@implementation PickerDelegate {
    UIWindow *window;
}
- (void)direct {
    UIPickerView *p = [[[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 100)] autorelease];
    UIPickerView *flat = [[[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 0)] autorelease];
    printf("heights: from 100 %g, from 0 %g, clips %d\n", [p frame].size.height, [flat frame].size.height,
           [p clipsToBounds]);
    printf("no data source: components %ld, selectedRowInComponent: %ld\n", (long)[p numberOfComponents],
           (long)[p selectedRowInComponent:0]);

    Source *s = [[[Source alloc] init] autorelease];
    s->components = 2;
    s->rows = 10;
    [p setDataSource:s];
    [p setDelegate:s];
    FixedSource *fs = [[[FixedSource alloc] init] autorelease];
    fs->components = 2;
    fs->rows = 10;
    UIPickerView *q = [[[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 216)] autorelease];
    [q setDataSource:fs];
    [q setDelegate:fs];
    printf("widths: flexible %g %g, first fixed %g %g, row height %g, out of range %g\n",
           [p rowSizeForComponent:0].width, [p rowSizeForComponent:1].width, [q rowSizeForComponent:0].width,
           [q rowSizeForComponent:1].width, [p rowSizeForComponent:0].height, [p rowSizeForComponent:5].width);

    [p selectRow:25 inComponent:1 animated:YES];
    [p selectRow:-3 inComponent:0 animated:NO];
    [p selectRow:4 inComponent:2 animated:NO];
    printf("selectRow: past the end %ld, negative %ld, no such component %ld (nothing sent)\n",
           (long)[p selectedRowInComponent:1], (long)[p selectedRowInComponent:0], (long)[p selectedRowInComponent:2]);

    s->asked[0] = 0;
    [p selectRow:5 inComponent:0 animated:NO];
    [p selectRow:0 inComponent:1 animated:NO];
    int titled = dark_pixels(p, CGRectMake(20, 98, 120, 20));
    printf("titles asked while drawing: %s\n", s->asked);
    s->nil_titles = YES;
    int nil_drawn = dark_pixels(p, CGRectMake(20, 98, 120, 20));
    s->nil_titles = NO;
    s->empty_titles = YES;
    int empty_drawn = dark_pixels(p, CGRectMake(20, 98, 120, 20));
    s->empty_titles = NO;
    printf("text drawn in the centre row: a title %d, nil (\"?\") %d, an empty title %d\n", titled > 0, nil_drawn > 0,
           empty_drawn);

    s->rows = -5;
    [p reloadAllComponents];
    printf("negative row count: selected %ld, rows %ld\n", (long)[p selectedRowInComponent:0],
           (long)[p numberOfRowsInComponent:0]);
    s->components = -1;
    printf("negative component count: components %ld, selectedRowInComponent: %ld\n", (long)[p numberOfComponents],
           (long)[p selectedRowInComponent:0]);
    s->components = 1;
    s->rows = 0x7fffffff;
    [p selectRow:0x7ffffff0 inComponent:0 animated:NO];
    s->asked[0] = 0;
    dark_pixels(p, CGRectMake(0, 0, 10, 10));
    printf("huge row count: selected %ld, titles asked %s\n", (long)[p selectedRowInComponent:0], s->asked);

    ViewSource *vs = [[[ViewSource alloc] init] autorelease];
    vs->components = 1;
    vs->rows = 100;
    UIPickerView *v = [[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 216)];
    [v setDataSource:vs];
    [v setDelegate:vs];
    [v reloadAllComponents];
    UIView *row2 = [v viewForRow:2 forComponent:0];
    CGRect f = [row2 frame];
    printf("row views: made %d, subviews %d, row 2 frame %g %g %g %g, row 9 %s\n", vs->made,
           (int)[[v subviews] count], f.origin.x, f.origin.y, f.size.width, f.size.height,
           [v viewForRow:9 forComponent:0] ? "placed" : "nil");
    vs->asked[0] = 0;
    vs->made = 0;
    [v selectRow:20 inComponent:0 animated:NO];
    printf("after selecting row 20: made %d, reused %s, subviews %d\n", vs->made, vs->asked, (int)[[v subviews] count]);
    [v release];
}
- (BOOL)application:(UIApplication *)app didFinishLaunchingWithOptions:(NSDictionary *)options {
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window setBackgroundColor:[UIColor whiteColor]];
    UIPickerView *shown = [[[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 216)] autorelease];
    [window addSubview:shown];
#ifdef DRIVEN
    Source *s = [[Source alloc] init];
    s->components = 1;
    s->rows = 10;
    [shown setDataSource:s];
    [shown setDelegate:s];
    [shown selectRow:3 inComponent:0 animated:NO];
#else
    [self direct];
    [[CADisplayLink displayLinkWithTarget:[[FrameCounter alloc] init] selector:@selector(step:)]
        addToRunLoop:[NSRunLoop mainRunLoop] forMode:NSDefaultRunLoopMode];
#endif
    [window makeKeyAndVisible];
#ifdef DRIVEN
    /* The window's title gains " (1)": the driver waits for it before it touches the picker. */
    [app setApplicationIconBadgeNumber:1];
#endif
    return YES;
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"PickerDelegate");
}
