// UIApplicationMain's start-up stops (one per build, chosen by FATAL_<name>), and with none of
// them a delegate that prints the launch orientations and waits for the window to close.
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface NilDelegate : NSObject
@end
@implementation NilDelegate
- (id)init {
  [super init];
  return nil;
}
@end

@interface OrientDelegate : NSObject <UIApplicationDelegate>
@end
@implementation OrientDelegate
- (void)applicationDidFinishLaunching:(id)app {
  printf("status bar orientation %d\n", (int)[app statusBarOrientation]);
}
@end

int main(int argc, char *argv[]) {
  printf("before\n");
  fflush(stdout);
#if defined(FATAL_principal)
  return UIApplicationMain(argc, argv, @"NoSuchApplication", @"OrientDelegate");
#elif defined(FATAL_delegate)
  return UIApplicationMain(argc, argv, nil, @"NoSuchDelegate");
#elif defined(FATAL_nothing) || defined(FATAL_nib)
  return UIApplicationMain(argc, argv, nil, nil);
#elif defined(FATAL_nilinit)
  return UIApplicationMain(argc, argv, nil, @"NilDelegate");
#else
  return UIApplicationMain(argc, argv, nil, @"OrientDelegate");
#endif
}
