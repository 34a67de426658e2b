/* Text views: the defaults, the delegate as the scroll view's, focus refused when not editable,
   editing by message, the selected range, the content size and scrolling to a range; then, driven
   through the X server, a drag that scrolls without focusing, a tap that focuses, and Return, a
   letter, Tab and Escape as keys. Every delegate message and notification prints a line. The
   badge shows the stage: 1 set up, 2 editing ended. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>
#include <math.h>

static UITextView *tv;

@interface Log : NSObject <UITextViewDelegate>
@end
@implementation Log
- (BOOL)textViewShouldBeginEditing:(UITextView *)v { printf("shouldBegin\n"); return YES; }
- (void)textViewDidBeginEditing:(UITextView *)v { printf("didBegin\n"); }
- (void)textViewDidEndEditing:(UITextView *)v {
    printf("didEnd\n");
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:2];
}
- (BOOL)textView:(UITextView *)v shouldChangeTextInRange:(NSRange)r replacementText:(NSString *)t {
    printf("shouldChange (%u, %u) \"%s\"\n", (unsigned)r.location, (unsigned)r.length,
           [t isEqualToString:@"\n"] ? "\\n" : [t isEqualToString:@"\t"] ? "\\t" : [t UTF8String]);
    return YES;
}
- (void)textViewDidChange:(UITextView *)v { printf("didChange, %u units\n", (unsigned)[[v text] length]); }
- (void)scrollViewWillBeginDragging:(UIScrollView *)s { printf("will begin dragging\n"); }
- (void)note:(NSNotification *)n { printf("%s\n", [[n name] UTF8String]); }
@end

/* Answers NO to every question it is asked. */
@interface Refuser : NSObject <UITextViewDelegate>
@end
@implementation Refuser
- (BOOL)textViewShouldBeginEditing:(UITextView *)v { printf("refuser asked\n"); return NO; }
- (void)scrollViewDidScroll:(UIScrollView *)s { printf("refuser: did scroll to %g\n", [s contentOffset].y); }
@end

@interface ViewDelegate : NSObject <UIApplicationDelegate>
@end
@implementation ViewDelegate
- (void)applicationWillTerminate:(UIApplication *)app {
    NSRange r = [tv selectedRange];
    printf("end: %u units, caret %u, editing %d, offset y > 0: %d\n", (unsigned)[[tv text] length],
           (unsigned)r.location, [tv isEditing], [tv contentOffset].y > 0);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];

    UITextView *t = [[UITextView alloc] initWithFrame:CGRectMake(0, 300, 320, 100)];
    const CGFloat *white = CGColorGetComponents([[t backgroundColor] CGColor]);
    printf("defaults: editable %d editing %d font %s text \"%s\" background %g %g %g %g mode %d\n", [t isEditable],
           [t isEditing], [t font] ? "set" : "nil", [[t text] UTF8String], white[0], white[1], white[2], white[3],
           (int)[t contentMode]);
    Refuser *refuser = [[Refuser alloc] init];
    [t setDelegate:refuser];
    [t setContentOffset:CGPointMake(0, 5)];
    [t setEditable:NO];
    printf("not editable: becomeFirstResponder %d\n", [t becomeFirstResponder]);
    [t setEditable:YES];
    printf("editable: becomeFirstResponder %d\n", [t becomeFirstResponder]);
    [t setContentOffset:CGPointMake(0, 0)];
    [t setText:@"one two"];
    NSRange r = [t selectedRange];
    printf("setText: caret %u length %u\n", (unsigned)r.location, (unsigned)r.length);
    [t setSelectedRange:NSMakeRange(3, 2)];
    r = [t selectedRange];
    printf("setSelectedRange (3, 2): (%u, %u)\n", (unsigned)r.location, (unsigned)r.length);
    [t setSelectedRange:NSMakeRange(99, 0)];
    printf("setSelectedRange 99: %u\n", (unsigned)[t selectedRange].location);
    [t setText:@"two lines\nhere"];
    CGSize cs = [t contentSize];
    printf("content size of two lines: %g x %s\n", cs.width, cs.height > 16 && cs.height < 100 ? "two lines" : "?");
    [t scrollRangeToVisible:NSMakeRange(12, 0)];
    printf("scrollRangeToVisible on fitting text: offset %g\n", [t contentOffset].y);
    [t release];

    tv = [[UITextView alloc] initWithFrame:CGRectMake(0, 0, 320, 200)];
    Log *log = [[Log alloc] init];
    [tv setDelegate:log];
    NSMutableString *text = [NSMutableString string];
    for (int i = 0; i < 40; i++) [text appendFormat:@"line %d\n", i];
    [text appendString:@"end"];
    [tv setText:text];
    [tv scrollRangeToVisible:NSMakeRange([text length], 0)];
    CGFloat bottom = [tv contentSize].height - 200;
    printf("scrollRangeToVisible at the end: the last line's bottom plus the inset in view %d\n",
           fabs([tv contentOffset].y + 8 - bottom) < 0.01);
    [tv scrollRangeToVisible:NSMakeRange(0, 0)];
    printf("scrollRangeToVisible at the start: offset %g\n", [tv contentOffset].y);
    [w addSubview:tv];
    NSString *names[] = {UITextViewTextDidBeginEditingNotification, UITextViewTextDidEndEditingNotification,
                         UITextViewTextDidChangeNotification};
    for (int i = 0; i < 3; i++)
        [[NSNotificationCenter defaultCenter] addObserver:log selector:@selector(note:) name:names[i] object:tv];
    [w makeKeyAndVisible];
    [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"ViewDelegate");
}
