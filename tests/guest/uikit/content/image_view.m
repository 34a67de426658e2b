/* Image views: sizes from images, the images each view shows on screen (checked in the
   screenshot taken at frame 120) and the ends of image animations. One line per case. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static UIImage *solid(CGFloat r, CGFloat g, CGFloat b, CGSize size, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, YES, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, r, g, b, 1);
    CGContextFillRect(c, CGRectMake(0, 0, size.width, size.height));
    UIImage *image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

@interface ImageDelegate : NSObject <UIApplicationDelegate>
- (void)frameDrawn:(int)frame;
@end
static ImageDelegate *app_delegate;

/* Counts the frames that draw it and asks to be drawn again each time. */
@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    frames++;
    [self setNeedsDisplay];
    [app_delegate frameDrawn:frames];
}
@end

@implementation ImageDelegate {
    UIWindow *window;
    UIImageView *short_run;
    NSDate *started;  /* of the 0.2-second animation, read in the first frame drawn 0.5 s later */
}
- (void)add:(UIImageView *)v at:(CGPoint)p {
    CGRect f = [v frame];
    f.origin = p;
    [v setFrame:f];
    [window addSubview:v];
    [v release];
}
- (BOOL)application:(UIApplication *)app didFinishLaunchingWithOptions:(NSDictionary *)options {
    app_delegate = self;
    window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [window setBackgroundColor:[UIColor whiteColor]];
    UIImage *red = solid(1, 0, 0, CGSizeMake(50, 30), 2);
    UIImage *green = solid(0, 1, 0, CGSizeMake(50, 30), 2);
    UIImage *blue = solid(0, 0, 1, CGSizeMake(50, 30), 1);
    UIImage *yellow = solid(1, 1, 0, CGSizeMake(50, 30), 1);

    UIImageView *plain = [[UIImageView alloc] initWithImage:red];
    CGRect f = [plain frame];
    CGSize fits = [plain sizeThatFits:CGSizeMake(500, 7)];
    printf("initWithImage: with 100 x 60 pixels at scale 2: frame %g %g %g %g, sizeThatFits: %g %g, "
           "userInteraction %d\n", f.origin.x, f.origin.y, f.size.width, f.size.height, fits.width, fits.height,
           [plain isUserInteractionEnabled]);
    [self add:plain at:CGPointMake(0, 0)];

    UIImageView *lit = [[UIImageView alloc] initWithImage:red highlightedImage:green];
    [lit setHighlighted:YES];
    [self add:lit at:CGPointMake(100, 0)];

    UIImageView *unlit = [[UIImageView alloc] initWithImage:red highlightedImage:nil];
    [unlit setHighlighted:YES];
    printf("nil highlighted image: highlighted %d, highlightedImage nil %d\n", [unlit isHighlighted],
           [unlit highlightedImage] == nil);
    [self add:unlit at:CGPointMake(200, 0)];

    UIImageView *running = [[UIImageView alloc] initWithFrame:CGRectMake(0, 0, 50, 30)];
    NSMutableArray *frames = [NSMutableArray arrayWithObjects:blue, yellow, nil];
    [running setAnimationImages:frames];
    [frames removeAllObjects];
    [running setAnimationDuration:600];
    [running setImage:red];
    [running startAnimating];
    [running startAnimating];
    printf("running: duration %g, repeat %ld, images copied %d, animating %d\n", [running animationDuration],
           (long)[running animationRepeatCount], (int)[[running animationImages] count], [running isAnimating]);
    [self add:running at:CGPointMake(0, 100)];

    UIImageView *empty = [[UIImageView alloc] initWithImage:nil];
    [empty startAnimating];
    f = [empty frame];
    printf("startAnimating without images: animating %d, nil image frame %g x %g\n", [empty isAnimating],
           f.size.width, f.size.height);
    [empty release];

    short_run = [[UIImageView alloc] initWithFrame:CGRectMake(0, 0, 50, 30)];
    [short_run setAnimationImages:[NSArray arrayWithObjects:blue, yellow, nil]];
    [short_run setAnimationDuration:0.2];
    [short_run setAnimationRepeatCount:1];
    [short_run setImage:green];
    [short_run startAnimating];
    printf("0.2 s once: animating at the start %d\n", [short_run isAnimating]);
    [self add:short_run at:CGPointMake(100, 100)];
    started = [[NSDate date] retain];

    Ticker *ticker = [[Ticker alloc] initWithFrame:CGRectMake(300, 460, 10, 10)];
    [window addSubview:ticker];
    [ticker release];
    [window makeKeyAndVisible];
    return YES;
}
- (void)shortDone {
    printf("0.2 s once after 0.5 s: animating %d\n", [short_run isAnimating]);
}
- (void)frameDrawn:(int)frame {
    if (started && [[NSDate date] timeIntervalSinceDate:started] >= 0.5) {
        [self shortDone];
        [started release];
        started = nil;
    }
    if (frame == 125) exit(0);
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"ImageDelegate");
}
