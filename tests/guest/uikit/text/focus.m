/* Text fields from the app's side without UIApplicationMain: the defaults, nib keys, focus with
   its delegate questions, control events and notifications in order, the keyboard's userInfo,
   editing by message, and search bars. Every delegate, target and observer logs into one line
   per case. */
#import <UIKit/UIKit.h>
#include "../rects.h"
#include <stdio.h>
#include <string.h>

static char logbuf[2048];
static void note(const char *fmt, const char *arg) {
    char one[256];
    snprintf(one, sizeof one, fmt, arg);
    if (logbuf[0]) strcat(logbuf, " ");
    strcat(logbuf, one);
}
static void show(const char *name) {
    printf("%s: %s\n", name, logbuf[0] ? logbuf : "(nothing)");
    logbuf[0] = 0;
}
static const char *utf8(NSString *s) { return s ? [s UTF8String] : "nil"; }
static void frame(void) { [[NSRunLoop currentRunLoop] runMode:NSDefaultRunLoopMode beforeDate:[NSDate distantPast]]; }

static const char *tag(id obj);

@interface Observer : NSObject
@end
@implementation Observer
- (void)seen:(NSNotification *)n {
    NSString *name = [n name];
    if ([name hasPrefix:@"UIKeyboard"]) {
        note("%s", [[name substringFromIndex:10] UTF8String]);
        if ([n object]) note("(object %s)", tag([n object]));
    } else {
        char buf[128];
        snprintf(buf, sizeof buf, "%s(%s)", [[name substringFromIndex:2] UTF8String], tag([n object]));
        note("%s", buf);
    }
}
@end

@interface Delegate : NSObject <UITextFieldDelegate> {
@public
    BOOL refuseEnd, refuseBegin, refuseChange;
}
@end
@implementation Delegate
- (BOOL)textFieldShouldBeginEditing:(UITextField *)f { note("shouldBegin(%s)", tag(f)); return !refuseBegin; }
- (void)textFieldDidBeginEditing:(UITextField *)f { note("didBegin(%s)", tag(f)); }
- (BOOL)textFieldShouldEndEditing:(UITextField *)f { note("shouldEnd(%s)", tag(f)); return !refuseEnd; }
- (void)textFieldDidEndEditing:(UITextField *)f { note("didEnd(%s)", tag(f)); }
- (BOOL)textField:(UITextField *)f shouldChangeCharactersInRange:(NSRange)r replacementString:(NSString *)s {
    char buf[128];
    snprintf(buf, sizeof buf, "shouldChange(%s %u,%u \"%s\")", tag(f), (unsigned)r.location, (unsigned)r.length,
             [s UTF8String]);
    note("%s", buf);
    return !refuseChange;
}
@end

@interface Target : NSObject
@end
@implementation Target
- (void)began:(UITextField *)f { note("began-event(%s)", tag(f)); }
- (void)ended:(UITextField *)f { note("ended-event(%s)", tag(f)); }
- (void)changed:(UITextField *)f event:(UIEvent *)e { note("changed-event(%s)", e ? "event" : "nil"); }
@end

@interface SearchDelegate : NSObject <UISearchBarDelegate>
@end
@implementation SearchDelegate
- (void)searchBar:(UISearchBar *)b textDidChange:(NSString *)t { note("textDidChange(%s)", [t UTF8String]); }
@end

static UITextField *a, *b;
static const char *tag(id obj) { return !obj ? "nil" : obj == a ? "A" : obj == b ? "B" : "other"; }

static void print_frames(NSDictionary *info) {
    CGRect r;
    [[info objectForKey:UIKeyboardFrameBeginUserInfoKey] getValue:&r];
    printf("begin (%g, %g, %g, %g) %s", r.origin.x, r.origin.y, r.size.width, r.size.height,
           [[info objectForKey:UIKeyboardFrameBeginUserInfoKey] objCType]);
    [[info objectForKey:UIKeyboardFrameEndUserInfoKey] getValue:&r];
    printf(", end (%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    [[info objectForKey:UIKeyboardBoundsUserInfoKey] getValue:&r];
    printf(", bounds (%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    CGPoint p;
    [[info objectForKey:UIKeyboardCenterBeginUserInfoKey] getValue:&p];
    printf(", centres (%g, %g) %s", p.x, p.y, [[info objectForKey:UIKeyboardCenterBeginUserInfoKey] objCType]);
    [[info objectForKey:UIKeyboardCenterEndUserInfoKey] getValue:&p];
    printf(" (%g, %g)", p.x, p.y);
    NSNumber *d = [info objectForKey:UIKeyboardAnimationDurationUserInfoKey];
    NSNumber *c = [info objectForKey:UIKeyboardAnimationCurveUserInfoKey];
    printf(", duration %g %s, curve %d %s, %u entries\n", [d doubleValue], [d objCType], [c intValue], [c objCType],
           (unsigned)[info count]);
}

@interface InfoObserver : NSObject
@end
@implementation InfoObserver
- (void)show:(NSNotification *)n {
    printf("%s ", [[n name] UTF8String]);
    print_frames([n userInfo]);
}
@end


/* A field that pads its text: the other rectangles and the drawing follow its override. */
@interface PaddedField : UITextField
@end
@implementation PaddedField
- (CGRect)textRectForBounds:(CGRect)bounds { return CGRectInset(bounds, 10, 2); }
- (void)drawTextInRect:(CGRect)rect { printf("drawn: text in %s\n", rect_text(rect)); }
- (void)drawPlaceholderInRect:(CGRect)rect { printf("drawn: placeholder in %s\n", rect_text(rect)); }
@end

/* The field's rectangles, its side views by their modes, and the kept traits of fields and views. */
static void field_members(void) {
    CGRect bounds = CGRectMake(0, 0, 200, 30);
    UITextField *f = [[UITextField alloc] initWithFrame:bounds];
    printf("field rects: border %s, text %s", rect_text([f borderRectForBounds:bounds]), rect_text([f textRectForBounds:bounds]));
    [f setBorderStyle:UITextBorderStyleRoundedRect];
    printf(", rounded text %s, placeholder %s, editing %s, clear button %s\n", rect_text([f textRectForBounds:bounds]),
           rect_text([f placeholderRectForBounds:bounds]), rect_text([f editingRectForBounds:bounds]),
           rect_text([f clearButtonRectForBounds:bounds]));
    [f setBorderStyle:UITextBorderStyleNone];
    UIView *left = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 20, 10)] autorelease];
    UIView *right = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 30, 30)] autorelease];
    printf("side views: none %s, modes %d %d", rect_text([f leftViewRectForBounds:bounds]), (int)[f leftViewMode],
           (int)[f rightViewMode]);
    [f setLeftView:left];
    [f setRightView:right];
    printf("; left %s in the field %d, right %s, text while never shown %s\n", rect_text([f leftViewRectForBounds:bounds]),
           [left superview] == f, rect_text([f rightViewRectForBounds:bounds]), rect_text([f textRectForBounds:bounds]));
    [f setLeftViewMode:UITextFieldViewModeAlways];
    [f setRightViewMode:UITextFieldViewModeWhileEditing];
    [f layoutIfNeeded];
    printf("left always, right while editing: text %s, left frame %s hidden %d, right hidden %d\n",
           rect_text([f textRectForBounds:bounds]), rect_text([left frame]), [left isHidden], [right isHidden]);
    [f setRightViewMode:UITextFieldViewModeUnlessEditing];
    [f layoutIfNeeded];
    printf("right unless editing: text %s, right frame %s hidden %d\n", rect_text([f textRectForBounds:bounds]),
           rect_text([right frame]), [right isHidden]);
    [f setLeftView:nil];
    printf("left view taken away: out of the field %d, view %s\n", [left superview] == nil, [f leftView] ? "set" : "nil");
    UIImage *img = [[[UIImage alloc] init] autorelease];
    [f setDisabledBackground:img];
    printf("disabled background %d, spell checking %d", [f disabledBackground] == img, (int)[f spellCheckingType]);
    [f setSpellCheckingType:UITextSpellCheckingTypeYes];
    printf(" then %d\n", (int)[f spellCheckingType]);
    [f release];

    PaddedField *p = [[PaddedField alloc] initWithFrame:bounds];
    printf("padded: placeholder %s, editing %s\n", rect_text([p placeholderRectForBounds:bounds]),
           rect_text([p editingRectForBounds:bounds]));
    UIGraphicsBeginImageContext(CGSizeMake(200, 30));
    [p setPlaceholder:@"Name"];
    [p drawRect:bounds];
    [p setText:@"Ann"];
    [p drawRect:bounds];
    UIGraphicsEndImageContext();
    [p release];

    /* The search bar's kept settings, and the traits it passes to its field. */
    UISearchBar *bar = [[UISearchBar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
    UITextField *inner = [[bar subviews] objectAtIndex:0];
    [bar setScopeButtonTitles:[NSArray arrayWithObjects:@"All", @"Mine", nil]];
    [bar setSelectedScopeButtonIndex:1];
    [bar setShowsScopeBar:YES];
    [bar setTranslucent:YES];
    [bar setImage:img forSearchBarIcon:0 state:UIControlStateNormal];
    [bar setPositionAdjustment:UIOffsetMake(2, 3) forSearchBarIcon:0];
    [bar setSearchTextPositionAdjustment:UIOffsetMake(-1, 4)];
    UIView *accessory = [[[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 30)] autorelease];
    [bar setInputAccessoryView:accessory];
    [bar setSpellCheckingType:UITextSpellCheckingTypeNo];
    UIOffset icon = [bar positionAdjustmentForSearchBarIcon:0], text_at = [bar searchTextPositionAdjustment];
    printf("search bar: scopes %u, selected %d, shows scope bar %d, bookmark %d, translucent %d, icon image %d "
           "other state %s, icon offset %g %g, text offset %g %g; the field's accessory %d, spell checking %d\n",
           (unsigned)[[bar scopeButtonTitles] count], (int)[bar selectedScopeButtonIndex], [bar showsScopeBar],
           [bar showsBookmarkButton], [bar isTranslucent], [bar imageForSearchBarIcon:0 state:UIControlStateNormal] == img,
           [bar imageForSearchBarIcon:0 state:UIControlStateHighlighted] ? "set" : "nil", icon.horizontal, icon.vertical,
           text_at.horizontal, text_at.vertical, [inner inputAccessoryView] == accessory, (int)[inner spellCheckingType]);
    [bar release];

    UITextView *v = [[UITextView alloc] initWithFrame:CGRectMake(0, 0, 100, 100)];
    printf("text view: data detectors %u, spell checking %d", (unsigned)[v dataDetectorTypes], (int)[v spellCheckingType]);
    [v setDataDetectorTypes:3];
    [v setSpellCheckingType:UITextSpellCheckingTypeNo];
    printf(", set %u %d\n", (unsigned)[v dataDetectorTypes], (int)[v spellCheckingType]);
    [v release];
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSNotificationCenter *nc = [NSNotificationCenter defaultCenter];
    Observer *obs = [[Observer alloc] init];
    NSString *names[] = {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification,
                         UIKeyboardWillHideNotification, UIKeyboardDidHideNotification,
                         UITextFieldTextDidBeginEditingNotification, UITextFieldTextDidEndEditingNotification,
                         UITextFieldTextDidChangeNotification};
    for (int i = 0; i < 7; i++) [nc addObserver:obs selector:@selector(seen:) name:names[i] object:nil];

    UITextField *bare = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 100, 30)];
    printf("defaults: text \"%s\" placeholder %s font %s color %s alignment %d border %d editing %d secure %d "
           "keyboard %d return %d hasText %d delegate %s first %d can %d min %g\n",
           utf8([bare text]), utf8([bare placeholder]), [bare font] ? "set" : "nil", [bare textColor] ? "set" : "nil",
           (int)[bare textAlignment], (int)[bare borderStyle], [bare isEditing], [bare isSecureTextEntry],
           (int)[bare keyboardType], (int)[bare returnKeyType], [bare hasText], tag([bare delegate]),
           [bare isFirstResponder], [bare canBecomeFirstResponder], [bare minimumFontSize]);
    [bare setMinimumFontSize:9.5f];
    [bare setPlaceholder:@"Name"];
    [bare setPlaceholder:nil];
    printf("stored: min %g placeholder %s\n", [bare minimumFontSize], utf8([bare placeholder]));

    NSArray *nib = [[NSBundle mainBundle] loadNibNamed:@"Fields" owner:nil options:nil];
    for (NSUInteger i = 0; i < [nib count]; i++) {
        UITextField *f = [nib objectAtIndex:i];
        if ([f isKindOfClass:[UITextView class]]) {
            UITextView *v = (UITextView *)f;
            printf("nib view %u: %s text \"%s\" editable %d scrolls %d content height above 16 %d\n", (unsigned)i,
                   [NSStringFromClass([v class]) UTF8String], utf8([v text]), [v isEditable], [v isScrollEnabled],
                   [v contentSize].height > 16);
            continue;
        }
        printf("nib field %u: %s text \"%s\" placeholder %s font %g alignment %d border %d secure %d keyboard %d "
               "return %d editing %d\n",
               (unsigned)i, [NSStringFromClass([f class]) UTF8String], utf8([f text]), utf8([f placeholder]),
               [f font] ? [[f font] pointSize] : 0.0, (int)[f textAlignment], (int)[f borderStyle],
               [f isSecureTextEntry], (int)[f keyboardType], (int)[f returnKeyType], [f isEditing]);
    }

    UIView *root = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
    a = [[UITextField alloc] initWithFrame:CGRectMake(10, 10, 200, 30)];
    b = [[UITextField alloc] initWithFrame:CGRectMake(10, 50, 200, 30)];
    [root addSubview:a];
    [root addSubview:b];
    Delegate *da = [[Delegate alloc] init], *db = [[Delegate alloc] init];
    [a setDelegate:da];
    [b setDelegate:db];
    Target *t = [[Target alloc] init];
    UITextField *both[] = {a, b};
    for (int i = 0; i < 2; i++) {
        UITextField *f = both[i];
        [f addTarget:t action:@selector(began:) forControlEvents:UIControlEventEditingDidBegin];
        [f addTarget:t action:@selector(ended:) forControlEvents:UIControlEventEditingDidEnd];
        [f addTarget:t action:@selector(changed:event:) forControlEvents:UIControlEventEditingChanged];
    }

    BOOL r = [a becomeFirstResponder];
    note("-> %s", r ? "YES" : "NO");
    show("focus A");
    r = [a becomeFirstResponder];
    note("-> %s", r ? "YES" : "NO");
    show("focus A again");
    r = [b becomeFirstResponder];
    note("-> %s", r ? "YES" : "NO");
    show("move to B");
    db->refuseEnd = YES;
    r = [b resignFirstResponder];
    note("-> %s", r ? "YES" : "NO");
    note("editing %s", [b isEditing] ? "YES" : "NO");
    show("refused end");
    r = [root endEditing:NO];
    note("-> %s", r ? "YES" : "NO");
    show("endEditing NO");
    r = [a endEditing:YES];
    note("-> %s (not inside)", r ? "YES" : "NO");
    show("endEditing on A");
    r = [root endEditing:YES];
    note("-> %s", r ? "YES" : "NO");
    note("editing %s", [b isEditing] ? "YES" : "NO");
    show("endEditing YES");
    db->refuseEnd = NO;
    da->refuseBegin = YES;
    r = [a becomeFirstResponder];
    note("-> %s", r ? "YES" : "NO");
    show("refused begin");
    da->refuseBegin = NO;

    [a setText:@"hello"];
    [a setClearsOnBeginEditing:YES];
    [a becomeFirstResponder];
    note("text \"%s\"", [[a text] UTF8String]);
    show("clears on begin");

    [a setText:@"abc"];
    note("text \"%s\"", [[a text] UTF8String]);
    [a insertText:@"de"];
    note("then \"%s\"", [[a text] UTF8String]);
    show("setText then insertText");
    da->refuseChange = YES;
    [a insertText:@"x"];
    note("text \"%s\"", [[a text] UTF8String]);
    show("refused change");
    da->refuseChange = NO;
    [a setText:@"a\xF0\x9F\x98\x80"];
    [a deleteBackward];
    note("text \"%s\"", [[a text] UTF8String]);
    show("deleteBackward after an emoji");
    [a setText:@""];
    [a deleteBackward];
    show("deleteBackward at 0");
    [b insertText:@"not editing"];
    [b deleteBackward];
    note("text \"%s\"", utf8([b text]));
    show("insert and delete on an idle field");

    [a resignFirstResponder];
    show("resign A");

    InfoObserver *io = [[InfoObserver alloc] init];
    [nc addObserver:io selector:@selector(show:) name:UIKeyboardWillShowNotification object:nil];
    [nc addObserver:io selector:@selector(show:) name:UIKeyboardDidHideNotification object:nil];
    [b becomeFirstResponder];
    [b resignFirstResponder];
    [nc removeObserver:io];
    show("show and hide");

    NSAutoreleasePool *inner = [[NSAutoreleasePool alloc] init];
    UITextField *c = [[UITextField alloc] initWithFrame:CGRectMake(10, 90, 200, 30)];
    [c setDelegate:da];
    [c becomeFirstResponder];
    [inner release];
    show("focus C before its release");
    [c release];
    show("release focused C");
    [a becomeFirstResponder];
    show("then focus A");
    [a resignFirstResponder];
    logbuf[0] = 0;

    UISearchBar *bar = [[UISearchBar alloc] initWithFrame:CGRectMake(0, 0, 320, 0)];
    UITextField *field = [[bar subviews] objectAtIndex:0];
    CGRect ff = [field frame];
    printf("search bar: field %s (%g, %g, %g, %g) border %d return %d autoresizing %d delegate is bar %d, bar height %g\n",
           [NSStringFromClass([field class]) UTF8String], ff.origin.x, ff.origin.y, ff.size.width, ff.size.height,
           (int)[field borderStyle], (int)[field returnKeyType], (int)[field autoresizingMask],
           [field delegate] == (id)bar, [bar frame].size.height);
    [bar setShowsCancelButton:YES];
    [bar setPlaceholder:@"Search"];
    printf("search bar: cancel %d placeholder %s text \"%s\"\n", [bar showsCancelButton], utf8([bar placeholder]),
           utf8([bar text]));
    SearchDelegate *sd = [[SearchDelegate alloc] init];
    [bar setDelegate:sd];
    [bar becomeFirstResponder];
    logbuf[0] = 0;
    [field insertText:@"k"];
    note("%s", "(turn)");
    frame();
    show("search bar edit");
    [bar resignFirstResponder];
    logbuf[0] = 0;
    printf("search bar without a field: text %s\n", utf8([[UISearchBar alloc] text]));
    UISearchBar *bare_bar = [[UISearchBar alloc] init];
    printf("bare search bar: field frame width %g\n", [[[bare_bar subviews] objectAtIndex:0] frame].size.width);
    [bar release];
    field_members();
    [pool release];
    printf("done\n");
    return 0;
}
