/* A view that draws nothing and asks to be drawn again; the app ends at its fifth frame, once the
   screenshot's frame (3) is behind. Added to the window last, at (0, 479, 1, 1). */
#import <UIKit/UIKit.h>
#include <stdlib.h>

@interface Ticker : UIView {
    int frames;
}
@end
@implementation Ticker
- (void)drawRect:(CGRect)rect {
    if (++frames >= 5) exit(0);
    [self setNeedsDisplay];
}
@end
