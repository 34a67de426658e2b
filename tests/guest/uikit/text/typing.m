/* Editing by the PC keyboard through the X server's key events (DRIVEN), or by the on-screen
   keyboard through pointer taps at its keys (TAPS): every delegate question, control event and
   notification prints one line as it comes. The app shows the badge 1 once it is set up; with
   TAPS the badge then counts the lines, so the window's title tells the driver how far the app
   has come before each tap. */
#import <UIKit/UIKit.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void say(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
#ifdef TAPS
    UIApplication *app = [UIApplication sharedApplication];
    [app setApplicationIconBadgeNumber:[app applicationIconBadgeNumber] + 1];
#endif
}

static UITextField *a, *b;
static UISearchBar *bar;
static const char *tag(id obj) {
    return obj == a ? "A" : obj == b ? "B" : (bar && obj == [[bar subviews] objectAtIndex:0]) ? "bar field"
                                                               : obj == bar ? "bar" : "other";
}

@interface Log : NSObject <UITextFieldDelegate>
@end
@implementation Log
- (BOOL)textFieldShouldBeginEditing:(UITextField *)f { say("shouldBegin %s\n", tag(f)); return YES; }
- (BOOL)textFieldShouldEndEditing:(UITextField *)f { say("shouldEnd %s\n", tag(f)); return YES; }
- (BOOL)textField:(UITextField *)f shouldChangeCharactersInRange:(NSRange)r replacementString:(NSString *)s {
    BOOL ok = ![s isEqualToString:@"x"];
    say("shouldChange %s (%u, %u) \"%s\" -> %s\n", tag(f), (unsigned)r.location, (unsigned)r.length, [s UTF8String],
           ok ? "YES" : "NO");
    return ok;
}
- (BOOL)textFieldShouldReturn:(UITextField *)f { say("shouldReturn %s\n", tag(f)); return YES; }
- (void)changed:(UITextField *)f { say("changed event %s\n", tag(f)); }
- (void)exited:(UITextField *)f {
    say("exit event %s, editing %d\n", tag(f), [f isEditing]);
    if (f == b) [bar becomeFirstResponder];
}
- (void)note:(NSNotification *)n {
    NSString *name = [n name];
    if ([name isEqualToString:UITextFieldTextDidChangeNotification])
        say("%s %s: \"%s\"\n", [name UTF8String], tag([n object]), [[[n object] text] UTF8String]);
    else
        say("%s %s\n", [name UTF8String], [n object] ? tag([n object]) : "nil");
    if ([name isEqualToString:UITextFieldTextDidEndEditingNotification] && [n object] == a) [b becomeFirstResponder];
}
@end

/* B's delegate answers only the change question. */
@interface Quiet : NSObject <UITextFieldDelegate>
@end
@implementation Quiet
- (BOOL)textField:(UITextField *)f shouldChangeCharactersInRange:(NSRange)r replacementString:(NSString *)s {
    say("B shouldChange \"%s\"\n", [s UTF8String]);
    return YES;
}
@end

@interface SearchLog : NSObject <UISearchBarDelegate>
@end
@implementation SearchLog
- (BOOL)searchBar:(UISearchBar *)sb shouldChangeTextInRange:(NSRange)r replacementText:(NSString *)t {
    say("searchBar shouldChange (%u, %u) \"%s\"\n", (unsigned)r.location, (unsigned)r.length, [t UTF8String]);
    return YES;
}
/* Each change report raises the badge, which the driving script waits for in the title. */
- (void)searchBar:(UISearchBar *)sb textDidChange:(NSString *)t {
    static int reports = 1;
    say("searchBar textDidChange \"%s\"\n", [t UTF8String]);
    [[UIApplication sharedApplication] setApplicationIconBadgeNumber:++reports];
}
- (void)searchBarSearchButtonClicked:(UISearchBar *)sb { say("searchBar search button\n"); }
@end

/* Taps that reach the app. */
@interface TapView : UIView
@end
@implementation TapView
- (void)touchesBegan:(NSSet *)t withEvent:(UIEvent *)e {
    CGPoint p = [[t anyObject] locationInView:nil];
    say("app touch at (%g, %g)\n", p.x, p.y);
}
@end

@interface TypingDelegate : NSObject <UIApplicationDelegate>
@end
@implementation TypingDelegate
- (void)applicationWillTerminate:(UIApplication *)app {
    printf("A \"%s\", B \"%s\", bar \"%s\"\n", [[a text] UTF8String], [[b text] UTF8String], [[bar text] UTF8String]);
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    TapView *back = [[TapView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    [w addSubview:back];
    Log *log = [[Log alloc] init];
    a = [[UITextField alloc] initWithFrame:CGRectMake(10, 20, 300, 30)];
    b = [[UITextField alloc] initWithFrame:CGRectMake(10, 60, 300, 30)];
    [a setDelegate:log];
    [b setDelegate:[[Quiet alloc] init]];
    bar = [[UISearchBar alloc] initWithFrame:CGRectMake(0, 100, 320, 44)];
    [bar setDelegate:[[SearchLog alloc] init]];
    UITextField *fields[] = {a, b, [[bar subviews] objectAtIndex:0]};
    for (int i = 0; i < 3; i++) {
        [fields[i] addTarget:log action:@selector(changed:) forControlEvents:UIControlEventEditingChanged];
        [fields[i] addTarget:log action:@selector(exited:) forControlEvents:UIControlEventEditingDidEndOnExit];
    }
    [w addSubview:a];
    [w addSubview:b];
    [w addSubview:bar];
    NSString *names[] = {UITextFieldTextDidChangeNotification, UITextFieldTextDidBeginEditingNotification,
                         UITextFieldTextDidEndEditingNotification, UIKeyboardDidShowNotification,
                         UIKeyboardDidHideNotification};
    for (int i = 0; i < 5; i++)
        [[NSNotificationCenter defaultCenter] addObserver:log selector:@selector(note:) name:names[i] object:nil];
    [w makeKeyAndVisible];
#ifdef TAPS
    UITextField *off = [[UITextField alloc] initWithFrame:CGRectMake(10, 160, 300, 30)];
    [off setUserInteractionEnabled:NO];
    [w addSubview:off];
#else
    [a setText:@"a\xF0\x9F\x98\x80"];
    [a becomeFirstResponder];
#endif
    [app setApplicationIconBadgeNumber:1];
}
@end

int main(int argc, char *argv[]) {
    return UIApplicationMain(argc, argv, nil, @"TypingDelegate");
}
