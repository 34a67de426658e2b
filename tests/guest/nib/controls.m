/* Controls decoded from a nib: a button's per-state content, its type and control flags, the
   switch's archived state and fixed size, and spinners archived animating or stopped. The same
   program runs over keyed nibs and over NIB archives. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface LoggingSwitch : UISwitch
@end
@implementation LoggingSwitch
- (void)setFrame:(CGRect)f {
    printf("LoggingSwitch setFrame: (%g, %g, %g, %g)\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
    [super setFrame:f];
}
@end

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }

static void frame_of(UIView *v) {
    CGRect f = [v frame];
    printf(" frame (%g, %g, %g, %g)", f.origin.x, f.origin.y, f.size.width, f.size.height);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSArray *top = [[NSBundle mainBundle] loadNibNamed:@"Controls" owner:nil options:nil];
    NSUInteger i = 0;
    UIButton *rounded = [top objectAtIndex:i++];
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [[rounded currentTitleColor] getRed:&r green:&g blue:&b alpha:&a];
    printf("rounded: %s enabled %d selected %d\n", class_getName(object_getClass(rounded)),
           [rounded isEnabled], [rounded isSelected]);
    printf("titles: normal %s, highlighted %s, selected %s (a non-content entry is skipped)\n",
           text([rounded titleForState:UIControlStateNormal]), text([rounded titleForState:UIControlStateHighlighted]),
           text([rounded titleForState:UIControlStateSelected]));
    printf("title colour (%g, %g, %g, %g), font %s %g\n", r, g, b, a, text([[[rounded titleLabel] font] fontName]),
           [[[rounded titleLabel] font] pointSize]);
    /* The type shows in the default title colour: blue for rounded-rect buttons, white otherwise. */
    const char *buttons[] = {"rounded-rect archived as type 0", "rounded-rect without a type", "plain button"};
    for (int k = 0; k < 3; k++) {
        UIButton *button = [top objectAtIndex:i++];
        [[button currentTitleColor] getRed:&r green:&g blue:&b alpha:&a];
        printf("%s: title colour (%.3g, %.3g, %.3g), title %s\n", buttons[k], r, g, b,
               text([button titleForState:UIControlStateNormal]));
    }

    const char *switches[] = {"0.5", "1.0", "YES", "2", "missing", "-1e300", "the text YES"};
    for (int k = 0; k < 7; k++) {
        UISwitch *s = [top objectAtIndex:i++];
        printf("UISwitchOn %s: on %d", switches[k], [s isOn]);
        frame_of(s);
        printf("\n");
    }
    for (int k = 0; k < 2; k++) {
        UISwitch *s = [top objectAtIndex:i++];
        printf("%s: on %d", class_getName(object_getClass(s)), [s isOn]);
        frame_of(s);
        printf("\n");
    }

    const char *spinners[] = {"animating", "stopped", "kept", "real keys"};
    for (int k = 0; k < 4; k++) {
        UIActivityIndicatorView *v = [top objectAtIndex:i++];
        printf("spinner %s: style %d animating %d hidden %d hidesWhenStopped %d", spinners[k],
               (int)[v activityIndicatorViewStyle], [v isAnimating], [v isHidden], [v hidesWhenStopped]);
        frame_of(v);
        printf("\n");
    }
    UIActivityIndicatorView *animating = [top objectAtIndex:i - 4];
    [animating stopAnimating];
    printf("stopped after archived animating: hidden %d\n", [animating isHidden]);
    printf("objects: %u\n", (unsigned)[top count]);
    [pool release];
    return 0;
}
