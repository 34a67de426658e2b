/* Labels and a text field from the main nib, and a button with an image larger than itself: labels
   that shrink their font to fit (down to their minimum, then cut short), one whose one letter is
   4/1000 of a point wider than it and one 2/100 wider, a label with a shadow from the nib; the text
   field's keys beyond the basic ones. Each label's ink is read from an image context it draws
   into; the screen is checked by the screenshot. With TAP the text field is tapped, which clears
   its text as the nib asks. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

/* The ink's bounding box of the view drawn into an image context of its own size, and the
   colour of its strongest pixel. */
static void ink(const char *name, UIView *v) {
    CGSize size = [v bounds].size;
    int w = (int)size.width + 1, h = (int)size.height;
    UIGraphicsBeginImageContext(CGSizeMake(w, h));
    CGContextRef c = UIGraphicsGetCurrentContext();
    [v drawRect:[v bounds]];
    const unsigned char *p = CGBitmapContextGetData(c);
    size_t row = CGBitmapContextGetBytesPerRow(c);
    int x0 = -1, y0 = -1, x1 = -1, y1 = -1, best = 0;
    unsigned colour = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char *q = p + (size_t)y * row + 4 * (size_t)x;
            if (!q[3]) continue;
            if (x0 < 0 || x < x0) x0 = x;
            if (y0 < 0) y0 = y;
            if (x > x1) x1 = x;
            y1 = y;
            if (q[3] > best) best = q[3], colour = (unsigned)q[0] << 24 | q[1] << 16 | q[2] << 8 | q[3];
        }
    UIGraphicsEndImageContext();
    printf("%s: ink %d %d %d %d, strongest %08x\n", name, x0, y0, x1, y1, colour);
}

#include "ticker.h"

@interface AppDelegate : NSObject <UITextFieldDelegate> {
    UIWindow *window;
    UILabel *shrink, *floor, *plain, *tight, *over, *shadow;
    UITextField *field;
}
@end
@implementation AppDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    ink("shrinks to fit", shrink);
    ink("shrinks to 14 points, then cut short", floor);
    ink("cut short at 17 points", plain);
    ink("one letter 0.004 wider", tight);
    ink("one letter 0.02 wider", over);
    ink("red shadow 2 right, 3 down", shadow);
    printf("field: text %s, clears on begin editing %d, capitalization %d, correction %d, adjusts %d, minimum %g, "
           "keyboard %d\n",
           [[field text] UTF8String], [field clearsOnBeginEditing], (int)[field autocapitalizationType],
           (int)[field autocorrectionType], [field adjustsFontSizeToFitWidth], [field minimumFontSize],
           (int)[field keyboardType]);
    [field setDelegate:self];

    /* A blue image twice the button's size either way: it shrinks to 80 x 40 in the middle. */
    UIGraphicsBeginImageContext(CGSizeMake(200, 100));
    [[UIColor blueColor] setFill];
    UIRectFill(CGRectMake(0, 0, 200, 100));
    UIImage *big = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    UIButton *button = [UIButton buttonWithType:UIButtonTypeCustom];
    [button setFrame:CGRectMake(10, 200, 100, 40)];
    [button setImage:big forState:UIControlStateNormal];
    [window addSubview:button];
    ink("button with a large image", button);
#ifndef TAP
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(0, 479, 1, 1)] autorelease]];
#endif
    [window makeKeyAndVisible];
}
- (void)textFieldDidBeginEditing:(UITextField *)textField {
    printf("editing begins: text '%s'\n", [[textField text] UTF8String]);
    exit(0);
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
