/* Text fields drawn by the compositor over a grey window, for a screenshot: the three border
   styles, a background image with the text inset by 7 points, a placeholder, a field without a
   font drawn at 17 points, a too-wide right-aligned text shown from the left edge, and a nib field
   with an archived text in a 17-point font. Full blocks (U+2588) make the text's extent exact. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

#define BLOCK @"\xE2\x96\x88"

static UITextField *field(UIView *parent, CGRect frame, UITextBorderStyle style, NSString *text) {
    UITextField *f = [[UITextField alloc] initWithFrame:frame];
    [f setBorderStyle:style];
    [f setText:text];
    [parent addSubview:f];
    [f release];
    return f;
}

@interface DrawDelegate : NSObject <UIApplicationDelegate>
@end
@implementation DrawDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [w setBackgroundColor:[UIColor colorWithRed:0.5 green:0.5 blue:0.5 alpha:1]];
    UIFont *font17 = [UIFont systemFontOfSize:17];
    field(w, CGRectMake(10, 10, 100, 30), UITextBorderStyleLine, nil);
    field(w, CGRectMake(120, 10, 100, 30), UITextBorderStyleBezel, nil);
    field(w, CGRectMake(10, 50, 100, 30), UITextBorderStyleRoundedRect, nil);

    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 4, 4));
    UIImage *red = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    UITextField *imaged = field(w, CGRectMake(10, 90, 100, 30), UITextBorderStyleRoundedRect, BLOCK);
    [imaged setBackground:red];
    [imaged setFont:font17];

    UITextField *placeholder = field(w, CGRectMake(10, 130, 100, 30), UITextBorderStyleNone, nil);
    [placeholder setPlaceholder:BLOCK];
    UITextField *plain = field(w, CGRectMake(120, 130, 100, 30), UITextBorderStyleNone, BLOCK);
    printf("font of the plain field: %s\n", [plain font] ? "set" : "nil");
    NSMutableString *wide = [NSMutableString string];
    for (int i = 0; i < 20; i++) [wide appendString:BLOCK];
    UITextField *right = field(w, CGRectMake(10, 170, 100, 30), UITextBorderStyleNone, wide);
    [right setTextAlignment:UITextAlignmentRight];

    NSArray *nib = [[NSBundle mainBundle] loadNibNamed:@"Archived" owner:nil options:nil];
    [w addSubview:[nib objectAtIndex:0]];
    [w makeKeyAndVisible];  /* the app ends when the window closes */
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"DrawDelegate");
}
