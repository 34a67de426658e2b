/* Loops the bar benchmarks times from the host. */
#import <UIKit/UIKit.h>

@interface Counter : NSObject
@end
static unsigned shown;
@implementation Counter
- (void)navigationController:(UINavigationController *)nc willShowViewController:(UIViewController *)c
                    animated:(BOOL)a {
    shown++;
}
- (void)navigationController:(UINavigationController *)nc didShowViewController:(UIViewController *)c
                    animated:(BOOL)a {
    shown++;
}
@end

static UINavigationController *nav;
static UIViewController *pushed;

/* n pushes and pops of one controller on a navigation controller shown in a window; answers the
   delegate messages per round trip. */
unsigned bench_push_pop(unsigned n) {
    if (!nav) {
        UIWindow *window = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
        nav = [[UINavigationController alloc] initWithRootViewController:[[UIViewController alloc] init]];
        nav.delegate = [[Counter alloc] init];
        [window addSubview:nav.view];
        pushed = [[UIViewController alloc] init];
        pushed.title = @"Pushed";
    }
    shown = 0;
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        [nav pushViewController:pushed animated:YES];
        [nav popViewControllerAnimated:YES];
        [pool drain];
    }
    return shown / n;
}

/* n layouts of a toolbar holding three titled items, a system item and a flexible space; answers the
   views the last layout placed. */
unsigned bench_toolbar_layout(unsigned n) {
    static UIToolbar *bar;
    if (!bar) {
        bar = [[UIToolbar alloc] initWithFrame:CGRectMake(0, 0, 320, 44)];
        bar.items = [NSArray
            arrayWithObjects:[[UIBarButtonItem alloc] initWithTitle:@"Edit" style:1 target:nil action:NULL],
                             [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemFlexibleSpace
                                                                           target:nil action:NULL],
                             [[UIBarButtonItem alloc] initWithBarButtonSystemItem:UIBarButtonSystemItemAdd
                                                                           target:nil action:NULL],
                             [[UIBarButtonItem alloc] initWithTitle:@"Done" style:2 target:nil action:NULL],
                             [[UIBarButtonItem alloc] initWithTitle:@"More" style:1 target:nil action:NULL], nil];
    }
    for (unsigned i = 0; i < n; i++) {
        NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
        [bar layoutSubviews];
        [pool drain];
    }
    return (unsigned)bar.subviews.count;
}

int main(void) { return 0; }
