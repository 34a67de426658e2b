/* Loops the text-input benchmark times from the host. */
#import <UIKit/UIKit.h>

@interface BenchDelegate : NSObject <UITextFieldDelegate>
@end
@implementation BenchDelegate
- (BOOL)textField:(UITextField *)f shouldChangeCharactersInRange:(NSRange)r replacementString:(NSString *)s {
    return YES;
}
- (void)changed:(id)sender {
}
- (void)noted:(NSNotification *)n {
}
@end

static NSString *text_of(unsigned length) {
    NSMutableString *s = [NSMutableString stringWithCapacity:length];
    for (unsigned i = 0; i < length; i++) [s appendString:(i % 7) ? @"a" : @" "];
    return s;
}

static UITextField *typing;
static NSString *start_text;

/* One character typed into the focused field, n times; the text starts again at 10,000 characters
   every 100 characters. */
unsigned bench_keystroke(unsigned n) {
    if (!typing) {
        typing = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 300, 31)];
        BenchDelegate *d = [[BenchDelegate alloc] init];
        [typing setDelegate:d];
        [typing addTarget:d action:@selector(changed:) forControlEvents:UIControlEventEditingChanged];
        [[NSNotificationCenter defaultCenter] addObserver:d selector:@selector(noted:)
                                                     name:UITextFieldTextDidChangeNotification object:typing];
        start_text = [text_of(10000) retain];
        [typing becomeFirstResponder];
    }
    unsigned typed = 0;
    for (unsigned i = 0; i < n; i++) {
        if (i % 100 == 0) [typing setText:start_text];
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        [typing insertText:@"b"];
        [pool release];
        typed++;
    }
    return typed;
}

/* drawRect: of a focused field holding `length` characters, n times (the field made once). */
static unsigned draw_field(UITextField **slot, unsigned length, unsigned n) {
    if (!*slot) {
        *slot = [[UITextField alloc] initWithFrame:CGRectMake(0, 0, 300, 31)];
        [*slot setBorderStyle:UITextBorderStyleRoundedRect];
        [*slot setText:text_of(length)];
    }
    UITextField *f = *slot;
    [f becomeFirstResponder];
    UIGraphicsBeginImageContext(CGSizeMake(300, 31));
    for (unsigned i = 0; i < n; i++) [f drawRect:CGRectZero];
    UIGraphicsEndImageContext();
    [f resignFirstResponder];
    return n;
}
static UITextField *short_field, *long_field;
unsigned bench_draw_10k(unsigned n) { return draw_field(&short_field, 10000, n); }
unsigned bench_draw_100k(unsigned n) { return draw_field(&long_field, 100000, n); }

int main(void) { return 0; }
