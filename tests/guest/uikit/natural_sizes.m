/* The natural sizes of the view classes: what sizeThatFits: answers for a size of 123 x 456, and
   the frame sizeToFit leaves on a view framed (5, 6, 200, 300). One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>

static void show(const char *name, UIView *v) {
    CGSize fit = [v sizeThatFits:CGSizeMake(123, 456)];
    v.frame = CGRectMake(5, 6, 200, 300);
    [v sizeToFit];
    CGRect f = v.frame;
    printf("%s: fits %g x %g, sized to (%g, %g, %g, %g)\n", name, fit.width, fit.height, f.origin.x, f.origin.y,
           f.size.width, f.size.height);
}
static UIImage *image_of(CGFloat w, CGFloat h) {
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    UIImage *i = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return i;
}
static UITextField *field(UITextBorderStyle style, NSString *text) {
    UITextField *f = [[[UITextField alloc] initWithFrame:CGRectZero] autorelease];
    f.borderStyle = style;
    f.font = [UIFont systemFontOfSize:17];
    f.text = text;
    return f;
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    show("navigation bar", [[[UINavigationBar alloc] initWithFrame:CGRectZero] autorelease]);
    show("toolbar", [[[UIToolbar alloc] initWithFrame:CGRectZero] autorelease]);
    show("search bar", [[[UISearchBar alloc] initWithFrame:CGRectZero] autorelease]);
    show("tab bar", [[[UITabBar alloc] initWithFrame:CGRectZero] autorelease]);

    /* A code-made toolbar sized to fit before the app places it: 44 high, no width of its own. */
    UIToolbar *made = [[[UIToolbar alloc] init] autorelease];
    [made sizeToFit];
    CGRect mf = made.frame;
    printf("toolbar made with init, sized to fit: (%g, %g, %g, %g)\n", mf.origin.x, mf.origin.y, mf.size.width,
           mf.size.height);

    UISwitch *sw = [[[UISwitch alloc] initWithFrame:CGRectMake(10, 20, 200, 100)] autorelease];
    CGRect sf = sw.frame;
    printf("switch initWithFrame: (10, 20, 200, 100) gives (%g, %g, %g, %g)\n", sf.origin.x, sf.origin.y,
           sf.size.width, sf.size.height);
    show("switch", sw);
    show("slider", [[[UISlider alloc] initWithFrame:CGRectZero] autorelease]);
    UISlider *thumbed = [[[UISlider alloc] initWithFrame:CGRectZero] autorelease];
    [thumbed setThumbImage:image_of(30, 31) forState:UIControlStateNormal];
    show("slider with a 30 x 31 thumb", thumbed);
    show("progress view, default style",
         [[[UIProgressView alloc] initWithProgressViewStyle:UIProgressViewStyleDefault] autorelease]);
    show("progress view, bar style", [[[UIProgressView alloc] initWithProgressViewStyle:UIProgressViewStyleBar] autorelease]);

    UISegmentedControl *seg =
        [[[UISegmentedControl alloc] initWithItems:[NSArray arrayWithObjects:@"A", @"B", nil]] autorelease];
    show("segmented control, two short titles", seg);
    seg.segmentedControlStyle = UISegmentedControlStyleBordered;
    show("  bordered", seg);
    seg.segmentedControlStyle = UISegmentedControlStyleBar;
    show("  bar style", seg);
    [seg setWidth:100 forSegmentAtIndex:0];
    show("  bar style, the first segment 100 wide", seg);
    UISegmentedControl *pictures =
        [[[UISegmentedControl alloc] initWithItems:[NSArray arrayWithObjects:image_of(10, 10), image_of(10, 10),
                                                                             image_of(10, 10), nil]] autorelease];
    show("segmented control, three images", pictures);
    show("segmented control, no segments", [[[UISegmentedControl alloc] initWithFrame:CGRectZero] autorelease]);

    UIPageControl *pages = [[[UIPageControl alloc] initWithFrame:CGRectZero] autorelease];
    show("page control, no pages", pages);
    pages.numberOfPages = 3;
    show("page control, 3 pages", pages);

    show("activity indicator, white large",
         [[[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:UIActivityIndicatorViewStyleWhiteLarge]
             autorelease]);
    show("activity indicator, white",
         [[[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:UIActivityIndicatorViewStyleWhite] autorelease]);
    show("activity indicator, gray",
         [[[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:UIActivityIndicatorViewStyleGray] autorelease]);

    show("text field, no border", field(UITextBorderStyleNone, @"Hello"));
    show("text field, line", field(UITextBorderStyleLine, @"Hello"));
    show("text field, bezel", field(UITextBorderStyleBezel, @"Hello"));
    show("text field, rounded rect", field(UITextBorderStyleRoundedRect, @"Hello"));
    UITextField *empty = field(UITextBorderStyleRoundedRect, nil);
    empty.placeholder = @"Hello";
    show("text field, rounded rect, the placeholder", empty);

    show("picker", [[[UIPickerView alloc] initWithFrame:CGRectZero] autorelease]);

    UIButton *b = [UIButton buttonWithType:UIButtonTypeCustom];
    show("button, custom, empty", b);
    [b setTitle:@"Tap" forState:UIControlStateNormal];
    b.titleLabel.font = [UIFont boldSystemFontOfSize:15];
    show("button, custom, title", b);
    b.contentEdgeInsets = UIEdgeInsetsMake(2, 10, 4, 6);
    show("  with content insets 2 10 4 6", b);
    b.titleEdgeInsets = UIEdgeInsetsMake(50, 50, 50, 50);
    show("  title insets play no part", b);
    [b setImage:image_of(16, 40) forState:UIControlStateNormal];
    show("  beside a 16 x 40 image", b);
    UIButton *backed = [UIButton buttonWithType:UIButtonTypeCustom];
    [backed setBackgroundImage:image_of(60, 30) forState:UIControlStateNormal];
    show("button, a 60 x 30 background image only", backed);

    UILabel *label = [[[UILabel alloc] initWithFrame:CGRectZero] autorelease];
    label.font = [UIFont systemFontOfSize:17];
    label.text = @"Hello";
    show("label", label);
    show("image view, 16 x 40", [[[UIImageView alloc] initWithImage:image_of(16, 40)] autorelease]);
    show("plain view", [[[UIView alloc] initWithFrame:CGRectZero] autorelease]);
    [pool drain];
    return 0;
}
