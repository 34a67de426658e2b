// The image picker of a device without a camera and with an empty photo library, one line per
// case: the class methods, the settings, the refused camera, the one "Photos" screen, and its
// Cancel button's action with a delegate (only its message) and without one (dismissed).
#import <UIKit/UIKit.h>
#include <stdio.h>
#include <stdlib.h>

@interface UIViewController (Modal)
- (UIViewController *)modalViewController;
@end

static const char *text(NSString *s) { return s ? [s UTF8String] : "nil"; }

@interface PickerDelegate : NSObject <UIImagePickerControllerDelegate>
@end
@implementation PickerDelegate
- (void)imagePickerControllerDidCancel:(UIImagePickerController *)picker {
  printf("delegate: did cancel, same picker %d\n", (int)(picker != nil));
}
@end

@interface PickerApp : NSObject <UIApplicationDelegate>
@end
@implementation PickerApp {
  UIViewController *root;
}
- (void)pressCancel:(UIImagePickerController *)picker {
  UIBarButtonItem *cancel = [[[picker topViewController] navigationItem] rightBarButtonItem];
  [[cancel target] performSelector:[cancel action] withObject:cancel];
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  printf("available: library %d, camera %d, album %d, camera device %d\n",
         (int)[UIImagePickerController isSourceTypeAvailable:0], (int)[UIImagePickerController isSourceTypeAvailable:1],
         (int)[UIImagePickerController isSourceTypeAvailable:2],
         (int)[UIImagePickerController isCameraDeviceAvailable:0]);
  NSArray *types = [UIImagePickerController availableMediaTypesForSourceType:0];
  printf("media types: camera %s, library %u [%s]\n",
         [UIImagePickerController availableMediaTypesForSourceType:1] ? "some" : "nil", (unsigned)[types count],
         text([types objectAtIndex:0]));

  UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 320, 480)];
  root = [[UIViewController alloc] init];
  [w addSubview:[root view]];
  [w makeKeyAndVisible];

  UIImagePickerController *p = [[UIImagePickerController alloc] init];
  printf("picker: source %d, editing %d, media types %s\n", (int)[p sourceType], (int)[p allowsEditing],
         [p mediaTypes] ? "some" : "nil");
  [p setAllowsImageEditing:YES];
  [p setMediaTypes:types];
  [p setSourceType:2];
  printf("set: source %d, editing %d, image editing %d, media types %u\n", (int)[p sourceType], (int)[p allowsEditing],
         (int)[p allowsImageEditing], (unsigned)[[p mediaTypes] count]);
  @try {
    [p setSourceType:1];
    printf("camera accepted\n");
  } @catch (NSException *e) {
    printf("camera: %s: %s; source still %d\n", text([e name]), text([e reason]), (int)[p sourceType]);
  }
  UIViewController *screen = [p topViewController];
  UIView *label = [[[screen view] subviews] objectAtIndex:0];
  printf("screen: %u controller, title %s, label %s at y %g, cancel item %s\n", (unsigned)[[p viewControllers] count],
         text([screen title]), text([(UILabel *)label text]), [label frame].origin.y,
         [[screen navigationItem] rightBarButtonItem] ? "yes" : "no");

  PickerDelegate *d = [[PickerDelegate alloc] init];
  [p setDelegate:d];
  [root presentModalViewController:p animated:NO];
  [self pressCancel:p];
  printf("with delegate: still presented %d\n", (int)([root modalViewController] == p));
  [p setDelegate:nil];
  [self pressCancel:p];
  printf("without delegate: presented %s\n", [root modalViewController] ? "some" : "nil");
  [p release];
  printf("done\n");
  exit(0);
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"PickerApp");
}
