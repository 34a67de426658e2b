/* Nib and storyboard failures that stop the app: a nib that does not parse, and a main storyboard
   whose application delegate cannot take the window it needs. */
#import <UIKit/UIKit.h>
#include <stdio.h>

#ifdef FATAL_setwindow
@interface Delegate : NSObject <UIApplicationDelegate>
@end
@implementation Delegate
- (void)applicationDidFinishLaunching:(UIApplication *)application { printf("launched (must not happen)\n"); }
@end
#endif

int main(int argc, char **argv) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_nib
    [[NSBundle mainBundle] loadNibNamed:@"Broken" owner:nil options:nil];
#endif
#ifdef FATAL_setwindow
    UIApplicationMain(argc, argv, nil, @"Delegate");
#endif
    printf("after (must not happen)\n");
    [pool release];
    return 0;
}
