// The least UIKit app: a delegate whose launch asks for the process to end in the first turn of
// the main run loop, which is where the first frame tick runs.
#import <UIKit/UIKit.h>
#include <stdlib.h>

@interface MinimalDelegate : NSObject <UIApplicationDelegate>
@end
@implementation MinimalDelegate
- (void)quit {
  exit(0);
}
- (void)applicationDidFinishLaunching:(id)app {
  [self performSelector:@selector(quit) withObject:nil afterDelay:0];
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"MinimalDelegate");
}
