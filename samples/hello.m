/* The bundled sample app: a UIKit hello world whose MainWindow.nib holds the window, an image view
   on the backdrop, a label, a text field, a rounded-rect button with an action and the app
   delegate with its outlets. The delegate prints what the nib connected, then the app ends. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIApplication (HelloWindows)
- (NSArray *)windows;
@end
@interface UIImage (HelloSize)
- (CGSize)size;
@end

@interface HelloAppDelegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
    UIView *background, *label, *field, *button;
    UIImage *backdrop;
    BOOL awake;
}
@end

static void outlet(const char *name, UIView *v) {
    CGRect f = [v frame];
    printf("%s: %s (%g, %g, %g, %g)\n", name, v ? class_getName(object_getClass(v)) : "nil", f.origin.x, f.origin.y,
           f.size.width, f.size.height);
}

@implementation HelloAppDelegate
- (void)setWindow:(UIWindow *)w { [w retain]; [window release]; window = w; }
- (void)setBackground:(UIView *)v { background = v; }
- (void)setBackdrop:(UIImage *)i { [i retain]; [backdrop release]; backdrop = i; }
- (void)setLabel:(UIView *)v { label = v; }
- (void)setField:(UIView *)v { field = v; }
- (void)setButton:(UIView *)v { button = v; }
- (void)sayHello:(id)sender { printf("hello from the button %p\n", (void *)sender); }
- (void)awakeFromNib { awake = window != nil && label != nil; }
- (void)finish:(NSTimer *)timer { exit(0); }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    printf("Hello, world!\n");
    printf("delegate set by the nib: %d, outlets before awakeFromNib: %d\n", [application delegate] == self, awake);
    outlet("window", window);
    outlet("background", background);
    outlet("label", label);
    outlet("field", field);
    outlet("button", button);
    printf("label text: %s, alignment %d, content mode %d\n", [[(UILabel *)label text] UTF8String],
           (int)[(UILabel *)label textAlignment], (int)[label contentMode]);
    CGSize s = [backdrop size];
    printf("backdrop: %g x %g\n", s.width, s.height);
    printf("key window is the nib's: %d, windows: %u\n", [application keyWindow] == window,
           (unsigned)[[application windows] count]);
    [NSTimer scheduledTimerWithTimeInterval:0.05 target:self selector:@selector(finish:) userInfo:nil repeats:NO];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, nil);
    [pool release];
    return status;
}
