/* Loops and set-ups the content-views benchmark calls from the host. */
#import <UIKit/UIKit.h>

@interface Counter : NSObject <UIScrollViewDelegate> {
@public
    unsigned scrolls;
}
@end
@implementation Counter
- (void)scrollViewDidScroll:(UIScrollView *)v { scrolls++; }
@end
static Counter *counter;

/* n scroll views with an animated scroll running; answers how many there are. */
unsigned bench_scroll_setup(unsigned n) {
    counter = [[Counter alloc] init];
    for (unsigned i = 0; i < n; i++) {
        UIScrollView *s = [[UIScrollView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
        [s setContentSize:CGSizeMake(320, 100000)];
        [s setDelegate:counter];
        [s setContentOffset:CGPointMake(0, 50000) animated:YES];
    }
    return n;
}
unsigned bench_scroll_count(unsigned n) { return counter->scrolls; }

@interface Rows : NSObject <UIPickerViewDataSource, UIPickerViewDelegate> {
@public
    NSInteger rows;
}
@end
@implementation Rows
- (NSInteger)numberOfComponentsInPickerView:(UIPickerView *)p { return 2; }
- (NSInteger)pickerView:(UIPickerView *)p numberOfRowsInComponent:(NSInteger)c { return rows; }
- (NSString *)pickerView:(UIPickerView *)p titleForRow:(NSInteger)row forComponent:(NSInteger)c { return @"Row"; }
@end

static unsigned draw_picker(unsigned n, NSInteger rows) {
    static UIPickerView *p;
    static Rows *source;
    if (!p) {
        p = [[UIPickerView alloc] initWithFrame:CGRectMake(0, 0, 320, 216)];
        source = [[Rows alloc] init];
        [p setDataSource:source];
        [p setDelegate:source];
    }
    source->rows = rows;
    [p selectRow:5 inComponent:0 animated:NO];
    UIGraphicsBeginImageContext(CGSizeMake(320, 216));
    for (unsigned i = 0; i < n; i++) [p drawRect:[p bounds]];
    UIGraphicsEndImageContext();
    return n;
}
/* n draws of a two-component picker with 10,000 rows, respectively 10 rows, a component. */
unsigned bench_picker_10k(unsigned n) { return draw_picker(n, 10000); }
unsigned bench_picker_10(unsigned n) { return draw_picker(n, 10); }

/* An image view showing an image; answers the view. */
unsigned bench_image_view(unsigned n) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return (unsigned)(uintptr_t)[[UIImageView alloc] initWithImage:image];
}

int main(void) { return 0; }
