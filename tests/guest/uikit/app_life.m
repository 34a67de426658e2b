// The application's life: a principal UIApplication subclass and a delegate that logs every
// callback and the application notifications, from launch through four device rotations (driven
// by F2 from outside) to the window's close. Along the way: the one-instance alloc, sendAction
// with and without a target, remote registration with and without the failure callback, the
// status bar orientation, user notification settings and the badge in the window title.
#import <UIKit/UIKit.h>
#include <stdio.h>

static int rotations;

@interface LifeApp : UIApplication
@end

@implementation LifeApp
- (id)init {
  printf("LifeApp init: sharedApplication is self: %s\n", [UIApplication sharedApplication] == self ? "yes" : "no");
  return [super init];
}
@end

@interface Quiet : NSObject
@end
@implementation Quiet
@end

@interface LifeDelegate : NSObject <UIApplicationDelegate>
@end

@implementation LifeDelegate

- (id)init {
  self = [super init];
  printf("delegate init\n");
  NSNotificationCenter *c = [NSNotificationCenter defaultCenter];
  NSString *names[] = {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                       UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                       UIApplicationWillTerminateNotification, UIApplicationWillEnterForegroundNotification};
  for (int i = 0; i < 6; i++) [c addObserver:self selector:@selector(note:) name:names[i] object:nil];
  [c addObserver:self selector:@selector(rotated:) name:UIDeviceOrientationDidChangeNotification object:nil];
  return self;
}

- (void)note:(NSNotification *)n {
  printf("note %s, object is the app: %s, user info: %s\n", [[n name] UTF8String],
         [n object] == [UIApplication sharedApplication] ? "yes" : "no", [n userInfo] ? "some" : "nil");
}

- (void)rotated:(NSNotification *)n {
  rotations++;
  printf("rotation %d, object is the device: %s, status bar %d\n", rotations,
         [n object] == [UIDevice currentDevice] ? "yes" : "no",
         (int)[[UIApplication sharedApplication] statusBarOrientation]);
  static const int badges[] = {0, 5, -1, 0};
  [[UIApplication sharedApplication] setApplicationIconBadgeNumber:badges[(rotations - 1) % 4]];
}

- (void)act:(id)sender with:(id)event {
  printf("action sent: sender %s, event %s\n", [sender UTF8String], [event UTF8String]);
}

- (void)application:(id)application didFailToRegisterForRemoteNotificationsWithError:(NSError *)error {
  printf("remote registration failed: %s %d \"%s\"\n", [[error domain] UTF8String], (int)[error code],
         [[error localizedDescription] UTF8String]);
}

- (void)application:(id)application didRegisterUserNotificationSettings:(id)settings {
  printf("registered settings of types %u\n", (unsigned)[settings types]);
}

- (BOOL)application:(id)app didFinishLaunchingWithOptions:(NSDictionary *)options {
  printf("didFinishLaunchingWithOptions: app is shared: %s, options %s\n",
         app == [UIApplication sharedApplication] ? "yes" : "no", options ? "some" : "nil");
  printf("delegate is self: %s\n", [app delegate] == self ? "yes" : "no");
  @try {
    [UIApplication alloc];
    printf("second alloc succeeded\n");
  } @catch (NSException *e) {
    printf("second alloc: %s \"%s\"\n", [[e name] UTF8String], [[e reason] UTF8String]);
  }
  printf("sendAction to nil: %d\n", [app sendAction:@selector(act:with:) to:nil from:@"s" forEvent:nil]);
  printf("sendAction to self: %d\n", [app sendAction:@selector(act:with:) to:self from:@"s" forEvent:(id)@"e"]);

  [app registerForRemoteNotificationTypes:7];
  printf("after registering\n");
  Quiet *quiet = [[Quiet alloc] init];
  [app setDelegate:quiet];
  [app registerForRemoteNotificationTypes:7];
  printf("after registering without the failure callback\n");
  [app setDelegate:self];
  [app registerForRemoteNotifications];

  UIUserNotificationSettings *a = [app currentUserNotificationSettings], *b = [app currentUserNotificationSettings];
  printf("settings before registering: types %u, fresh each time: %s\n", (unsigned)[a types], a != b ? "yes" : "no");
  [app registerUserNotificationSettings:[UIUserNotificationSettings settingsForTypes:6 categories:nil]];
  printf("settings now: types %u\n", (unsigned)[[app currentUserNotificationSettings] types]);

  printf("status bar %d, hidden %d, state %d\n", (int)[app statusBarOrientation], [app isStatusBarHidden],
         (int)[app applicationState]);
  [app setStatusBarOrientation:UIInterfaceOrientationLandscapeRight animated:YES];
  [app setStatusBarHidden:YES];
  printf("status bar now %d, hidden %d, animation %.1f\n", (int)[app statusBarOrientation], [app isStatusBarHidden],
         [app statusBarOrientationAnimationDuration]);
  printf("windows %u, key window %s, openURL %d\n", (unsigned)[[app windows] count], [app keyWindow] ? "some" : "nil",
         [app openURL:nil]);
  [app setApplicationIconBadgeNumber:3];
  printf("badge %d\n", (int)[app applicationIconBadgeNumber]);
  return YES;
}

- (void)applicationDidFinishLaunching:(id)app {
  printf("applicationDidFinishLaunching (not expected beside the options form)\n");
}
- (void)applicationDidBecomeActive:(id)app {
  printf("applicationDidBecomeActive\n");
}
- (void)applicationWillResignActive:(id)app {
  printf("applicationWillResignActive\n");
}
- (void)applicationDidEnterBackground:(id)app {
  printf("applicationDidEnterBackground\n");
}
- (void)applicationWillTerminate:(id)app {
  printf("applicationWillTerminate after %d rotations\n", rotations);
  [[NSUserDefaults standardUserDefaults] setObject:@"kept" forKey:@"LifeSavedOnQuit"];
}

@end

int main(int argc, char *argv[]) {
  UIApplication *early = [UIApplication alloc];
  printf("alloc before UIApplicationMain: %s\n", early ? "an object" : "nil");
  return UIApplicationMain(argc, argv, @"LifeApp", @"LifeDelegate");
}
