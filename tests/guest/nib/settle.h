/* The nib apps' pacing view: added to the window, it draws nothing and asks to be drawn again;
   the app ends once the screenshot's frame is behind, or with TAPS it shows the badge that
   signal_ready asked for three frames after it was asked for (the driver waits for it in the
   window's title). */
#import <UIKit/UIKit.h>
#include <stdlib.h>

static int badge, badge_frames;
static void signal_ready(int n) {
    badge = n;
    badge_frames = 3;
}
@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
#ifdef TAPS
    if (badge && --badge_frames <= 0) {
        [[UIApplication sharedApplication] setApplicationIconBadgeNumber:badge];
        badge = 0;
    }
#else
    if (++frames >= 5) exit(0);
#endif
    [self setNeedsDisplay];
}
@end
