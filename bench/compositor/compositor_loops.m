/* The compositor bench's window, built by guest code: 47 coloured views, a view whose drawRect:
   fills it once, an image view and the window itself. */
#import <UIKit/UIKit.h>
#import <QuartzCore/QuartzCore.h>

@interface FilledView : UIView
@end
@implementation FilledView
- (void)drawRect:(CGRect)rect {
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 0.2, 0.6, 0.4, 1);
    UIRectFill([self bounds]);
}
@end

static UIColor *rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    CGFloat c[4] = {r, g, b, a};
    return (UIColor *)CGColorCreate(CGColorSpaceCreateDeviceRGB(), c);
}

UIWindow *bench_make_window(unsigned n) {
    UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window setBackgroundColor:rgba(0.1, 0.1, 0.1, 1)];
    for (unsigned i = 0; i + 3 < n; i++) {
        UIView *v = [[UIView alloc] initWithFrame:CGRectMake((i % 7) * 45, (i / 7) * 60, 40, 55)];
        [v setBackgroundColor:rgba(i / 50.0, 0.5, 1 - i / 50.0, 0.8)];
        [window addSubview:v];
    }
    [window addSubview:[[FilledView alloc] initWithFrame:CGRectMake(20, 400, 120, 60)]];
    CGContextRef ctx = CGBitmapContextCreate(NULL, 64, 64, 8, 256, CGColorSpaceCreateDeviceRGB(),
                                             kCGImageAlphaPremultipliedLast);
    CGContextSetRGBFillColor(ctx, 1, 0.5, 0, 1);
    CGContextFillRect(ctx, CGRectMake(8, 8, 48, 48));
    UIView *image = [[UIView alloc] initWithFrame:CGRectMake(180, 400, 120, 60)];
    [image setContentMode:1];
    [[image layer] setContents:(id)CGBitmapContextCreateImage(ctx)];
    [window addSubview:image];
    return window;
}

int main(void) { return 0; }
