/* Controls and bars that keep what their nib says, from the main nib (both encodings): a slider's
   range, value and continuity; a black, translucent navigation bar and a toolbar with a tint; a
   segmented control of three segments (titles, a disabled one, a fixed width) with its selection,
   style and tint, its UISegment views gone from its subviews; four views in the system colours
   that the phone draws as patterns, archived by name with components that are not theirs. The
   app prints what it reads; the screen is checked by the screenshot. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }

static void colour(const char *name, UIColor *c) {
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: (%.3f, %.3f, %.3f, %.3f)\n", name, r, g, b, a);
}

#include "ticker.h"

@interface AppDelegate : NSObject {
    UIWindow *window;
    UINavigationBar *bar;
    UIToolbar *toolbar;
    UISlider *slider;
    UISegmentedControl *segments;
    UIView *grouped, *flipside, *textured, *under;
}
@end
@implementation AppDelegate
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    printf("slider: value %g, minimum %g, maximum %g, continuous %d, value images %s %s\n", [slider value],
           [slider minimumValue], [slider maximumValue], [slider isContinuous],
           [slider minimumValueImage] ? "set" : "nil", [slider maximumValueImage] ? "set" : "nil");
    printf("navigation bar: style %d, translucent %d, tint %s, top item %s\n", (int)[bar barStyle],
           [bar isTranslucent], [bar tintColor] ? "set" : "nil", text([[bar topItem] title]));
    colour("toolbar tint", [toolbar tintColor]);
    printf("toolbar: style %d, translucent %d\n", (int)[toolbar barStyle], [toolbar isTranslucent]);
    printf("segments: %d, selected %d, style %d, momentary %d, subviews %d\n", (int)[segments numberOfSegments],
           (int)[segments selectedSegmentIndex], (int)[segments segmentedControlStyle], [segments isMomentary],
           (int)[[segments subviews] count]);
    for (int i = 0; i < (int)[segments numberOfSegments]; i++)
        printf("  segment %d: title %s, image %s, width %g, enabled %d\n", i, text([segments titleForSegmentAtIndex:i]),
               [segments imageForSegmentAtIndex:i] ? "set" : "nil", [segments widthForSegmentAtIndex:i],
               [segments isEnabledForSegmentAtIndex:i]);
    colour("segments tint", [segments tintColor]);
    colour("grouped", [grouped backgroundColor]);
    colour("flipside", [flipside backgroundColor]);
    colour("textured", [textured backgroundColor]);
    colour("under page", [under backgroundColor]);
    [window addSubview:[[[Ticker alloc] initWithFrame:CGRectMake(0, 479, 1, 1)] autorelease]];
    [window makeKeyAndVisible];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
