/* Loops the drawn-controls benchmark times from the host. */
#import <UIKit/UIKit.h>

static UIView *controls[60];
static CGSize sizes[60];

static void make_controls(void) {
    if (controls[0]) return;
    for (int i = 0; i < 10; i++) {
        UISlider *s = [[UISlider alloc] initWithFrame:CGRectMake(0, 0, 120, 23)];
        s.value = 0.1f * i;
        controls[i] = s;
        UISwitch *w = [[UISwitch alloc] initWithFrame:CGRectZero];
        w.on = i & 1;
        controls[10 + i] = w;
        UISegmentedControl *c = [[UISegmentedControl alloc] initWithItems:[NSArray arrayWithObjects:@"One", @"Two", nil]];
        c.selectedSegmentIndex = i & 1;
        controls[20 + i] = c;
        UIPageControl *p = [[UIPageControl alloc] initWithFrame:CGRectMake(0, 0, 120, 36)];
        p.numberOfPages = 5;
        p.currentPage = i % 5;
        controls[30 + i] = p;
        UIProgressView *v = [[UIProgressView alloc] initWithProgressViewStyle:0];
        v.progress = 0.1f * i;
        controls[40 + i] = v;
        UIActivityIndicatorView *a = [[UIActivityIndicatorView alloc] initWithActivityIndicatorStyle:i & 1];
        [a startAnimating];
        controls[50 + i] = a;
    }
    for (int i = 0; i < 60; i++) sizes[i] = controls[i].bounds.size;
}

/* Every control drawn into its own image context, n times over. */
unsigned bench_redraw_60(unsigned n) {
    make_controls();
    unsigned drawn = 0;
    for (unsigned k = 0; k < n; k++)
        for (int i = 0; i < 60; i++) {
            UIGraphicsBeginImageContext(sizes[i]);
            [controls[i] drawRect:controls[i].bounds];
            UIGraphicsEndImageContext();
            drawn++;
        }
    return drawn / n;
}

/* drawRect: of a 320-point page control with ten million pages, n times. */
unsigned bench_many_pages(unsigned n) {
    UIPageControl *p = [[UIPageControl alloc] initWithFrame:CGRectMake(0, 0, 320, 36)];
    p.numberOfPages = 10000000;
    p.currentPage = 5000000;
    UIGraphicsBeginImageContext(CGSizeMake(320, 36));
    for (unsigned i = 0; i < n; i++) [p drawRect:CGRectZero];
    UIGraphicsEndImageContext();
    [p release];
    return n;
}

int main(void) { return 0; }
