/* View controllers: the lazy view and its nib (the class name, then without "Controller", else a
   plain full-screen view), viewDidLoad, setView:, a missing nib, the title, the responder chain,
   the orientation and a controller decoded from a nib; a tab bar controller whose three
   controllers come with their views in its nib, the first one's view asked for by the window's
   root connection and the second's also connected to its "view" outlet: viewDidLoad once each,
   with its outlets connected. */
#import <UIKit/UIKit.h>
#include <stdio.h>

static int loads;

@interface SettingsViewController : UIViewController
@end
@implementation SettingsViewController
- (void)viewDidLoad { loads++; }
@end
@interface OtherViewController : UIViewController
@end
@implementation OtherViewController
@end
@interface PlainViewController : UIViewController
@end
@implementation PlainViewController
- (void)viewDidLoad { loads++; }
@end
@interface MadeViewController : UIViewController
@end
@implementation MadeViewController
- (void)loadView {
    printf("loadView\n");
    UIView *v = [[UIView alloc] initWithFrame:CGRectMake(1, 2, 3, 4)];
    [self setView:v];
    [v release];
}
- (void)viewDidLoad { printf("viewDidLoad\n"); }
@end

static int awakes;

@interface InNibViewController : UIViewController {
    UILabel *label;
@public
    int didLoads;
}
@property(nonatomic, retain) UILabel *label;
@end
@implementation InNibViewController
@synthesize label;
- (void)awakeFromNib {
    awakes++;
}
- (void)viewDidLoad {
    didLoads++;
    printf("viewDidLoad %s: view tag %d, label %s, awake so far %d, in a window %d\n", [[self title] UTF8String],
           (int)[[self view] tag], label ? [[label text] UTF8String] : "nil", awakes, [[self view] window] != nil);
}
@end

static void show(const char *label, UIViewController *c) {
    CGRect f = [[c view] frame];
    printf("%s: tag %d frame (%g, %g, %g, %g)\n", label, (int)[[c view] tag], f.origin.x, f.origin.y, f.size.width,
           f.size.height);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UIViewController *bare = [UIViewController alloc];
    printf("alloc only: title %s, loaded %d\n", [bare title] ? "set" : "nil", [bare isViewLoaded]);
    show("alloc only", bare);

    SettingsViewController *settings = [[SettingsViewController alloc] init];
    show("class-named nib", settings);
    show("again", settings);
    printf("viewDidLoad sent: %d\n", loads);
    show("shortened nib", [[OtherViewController alloc] init]);
    PlainViewController *plain = [[PlainViewController alloc] initWithNibName:nil bundle:nil];
    show("no nib", plain);
    [plain setView:[plain view]];
    printf("same view kept: %d, loads %d\n", [plain isViewLoaded], loads);
    [plain setView:nil];
    printf("after nil: loaded %d\n", [plain isViewLoaded]);
    show("reloaded", plain);
    printf("viewDidLoad sent: %d\n", loads);

    MadeViewController *made = [[MadeViewController alloc] init];
    show("own loadView", made);
    show("own loadView again", made);

    UIViewController *missing = [[UIViewController alloc] initWithNibName:@"NoSuchNib" bundle:nil];
    printf("missing nib made: %d\n", missing != nil);
    @try {
        [missing view];
    } @catch (NSException *e) {
        printf("missing nib: %s: %s\n", [[e name] UTF8String], [[e reason] UTF8String]);
    }

    [settings setTitle:[NSMutableString stringWithString:@"Settings"]];
    printf("title: %s\n", [[settings title] UTF8String]);
    printf("next responder without superview: %s\n", [settings nextResponder] ? "set" : "nil");
    UIView *holder = [[UIView alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [holder addSubview:[settings view]];
    printf("next responder is the superview: %d\n", [settings nextResponder] == holder);
    printf("orientation: %d, rotates to 3: %d\n", (int)[settings interfaceOrientation],
           [settings shouldAutorotateToInterfaceOrientation:3]);
    [settings setEditing:YES animated:NO];
    [settings setWantsFullScreenLayout:YES];
    printf("editing %d full screen %d\n", [settings isEditing], [settings wantsFullScreenLayout]);

    NSArray *top = [[NSBundle mainBundle] loadNibNamed:@"Archived" owner:nil options:nil];
    UIViewController *archived = [top objectAtIndex:0];
    printf("archived: %s title %s\n", class_getName(object_getClass(archived)), [[archived title] UTF8String]);
    show("archived nib name", archived);

    printf("tabbed nib: loading\n");
    top = [[NSBundle mainBundle] loadNibNamed:@"Tabbed" owner:nil options:nil];
    UITabBarController *tabs = [top objectAtIndex:1];
    printf("tabbed nib: loaded, root is the tabs %d\n", [[top objectAtIndex:0] rootViewController] == tabs);
    for (InNibViewController *c in [tabs viewControllers]) {
        printf("%s: loaded %d before its view is asked for, viewDidLoad %d\n", [[c title] UTF8String],
               [c isViewLoaded], c->didLoads);
        [c view];
        [c view];
        printf("%s: viewDidLoad %d after two views\n", [[c title] UTF8String], c->didLoads);
    }
    InNibViewController *second = [[tabs viewControllers] objectAtIndex:1];
    [second setView:nil];
    show("second emptied and loaded again", second);
    printf("second: viewDidLoad %d\n", second->didLoads);
    [pool release];
    return 0;
}
