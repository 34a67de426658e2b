/* Storyboards at launch and from code: the "~iphone" folder first, the initial controller as the
   root of a window made for a synthesized window property, the view nib inside the folder, two
   instantiations, a view nib whose placeholder names the scene's controller, no entry point, and
   the identifier errors. */
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIStoryboard : NSObject
+ (UIStoryboard *)storyboardWithName:(NSString *)name bundle:(NSBundle *)bundle;
- (id)instantiateInitialViewController;
- (id)instantiateViewControllerWithIdentifier:(NSString *)identifier;
@end
@interface UIViewController (Storyboard)
- (UIStoryboard *)storyboard;
@end

@interface LaunchController : UIViewController
@end
@implementation LaunchController
@end

static int placeholder_freed;
@interface PlaceholderController : UIViewController {
    UIView *badge;
}
@property (nonatomic, retain) UIView *badge;
@end
@implementation PlaceholderController
@synthesize badge;
- (void)dealloc {
    placeholder_freed = 1;
    [badge release];
    [super dealloc];
}
@end

@interface Delegate : NSObject <UIApplicationDelegate> {
    UIWindow *window;
}
@property (nonatomic, retain) UIWindow *window;
@end

static void reason_of(const char *name, void (^block)(void)) {
    @try {
        block();
        printf("%s: no exception\n", name);
    } @catch (NSException *e) {
        printf("%s: %s: %s\n", name, [[e name] UTF8String], [[e reason] UTF8String]);
    }
}

@implementation Delegate
@synthesize window;
- (void)finish:(NSTimer *)timer { exit(0); }
- (void)applicationDidFinishLaunching:(UIApplication *)application {
    UIViewController *root = [window rootViewController];
    CGRect f = [window frame];
    printf("launch window %g x %g, key %d, root %s titled %s, view tag %d\n", f.size.width, f.size.height,
           [application keyWindow] == window, class_getName(object_getClass(root)), [[root title] UTF8String],
           (int)[[root view] tag]);
    UIStoryboard *main = [UIStoryboard storyboardWithName:@"Main" bundle:nil];
    UIViewController *a = [main instantiateInitialViewController];
    UIViewController *b = [main instantiateViewControllerWithIdentifier:@"Initial"];
    printf("initial (of Main~iphone): %s titled %s; two instantiations distinct %d, both linked %d\n", class_getName(object_getClass(a)),
           [[a title] UTF8String], a != b, [a storyboard] == main && [b storyboard] == main);
    printf("by identifier: %s titled %s\n", class_getName(object_getClass(b)), [[b title] UTF8String]);
    printf("view nib inside the folder: tag %d\n", (int)[[b view] tag]);
    UIViewController *second = [main instantiateViewControllerWithIdentifier:@"Second"];
    printf("second: %s titled %s\n", class_getName(object_getClass(second)), [[second title] UTF8String]);
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    PlaceholderController *p = [[main instantiateViewControllerWithIdentifier:@"Placeholder"] retain];
    [pool release];
    printf("placeholder scene: view tag %d, badge through the placeholder tag %d, badge in the view %d\n",
           (int)[[p view] tag], (int)[[p badge] tag], [[p badge] superview] == [p view]);
    [p release];
    printf("placeholder controller freed when released: %d\n", placeholder_freed);
    UIStoryboard *empty = [UIStoryboard storyboardWithName:@"Empty" bundle:nil];
    printf("no entry point: %s\n", [empty instantiateInitialViewController] ? "controller" : "nil");
    reason_of("missing storyboard", ^{ [UIStoryboard storyboardWithName:@"Nope" bundle:nil]; });
    reason_of("identifier case", ^{ [main instantiateViewControllerWithIdentifier:@"initial"]; });
    reason_of("identifier without a string", ^{ [main instantiateViewControllerWithIdentifier:@"Odd"]; });
    [NSTimer scheduledTimerWithTimeInterval:0.05 target:self selector:@selector(finish:) userInfo:nil repeats:NO];
}
@end

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int status = UIApplicationMain(argc, argv, nil, @"Delegate");
    [pool release];
    return status;
}
