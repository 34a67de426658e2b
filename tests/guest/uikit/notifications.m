// Local notifications: presenting from a delegate callback, the listed schedule without due
// entries, cancelling by identity and by equal body and date, delivery to the delegate while the
// window has the focus, repeats (a minute late by 150 s, a second unit, -infinity, the distant
// past) and, once the focus is gone (taken away from outside), the badge in the window title.
#import <UIKit/UIKit.h>
#include <math.h>
#include <stdio.h>

static UILocalNotification *make(NSString *body, NSDate *date, NSUInteger repeat) {
  UILocalNotification *n = [[[UILocalNotification alloc] init] autorelease];
  [n setAlertBody:body];
  [n setFireDate:date];
  [n setRepeatInterval:repeat];
  return n;
}

@interface NoteDelegate : NSObject <UIApplicationDelegate> {
  int received;
}
@end
@implementation NoteDelegate
- (unsigned)listed {
  return (unsigned)[[[UIApplication sharedApplication] scheduledLocalNotifications] count];
}
- (void)application:(UIApplication *)app didReceiveLocalNotification:(UILocalNotification *)n {
  received++;
  printf("received \"%s\", repeat %u, listed now %u\n", [[n alertBody] UTF8String], (unsigned)[n repeatInterval],
         [self listed]);
  if (received == 1) {
    [app presentLocalNotificationNow:make(@"from the callback", nil, 0)];
    printf("presented from the callback\n");
  }
  if (received == 6) {
    NSArray *left = [app scheduledLocalNotifications];
    for (UILocalNotification *l in left) printf("still scheduled: \"%s\"\n", [[l alertBody] UTF8String]);
    [app cancelAllLocalNotifications];
    UILocalNotification *later = make(@"unfocused", [NSDate dateWithTimeIntervalSinceNow:0.5], 0);
    [later setApplicationIconBadgeNumber:7];
    [app scheduleLocalNotification:later];
    [app setApplicationIconBadgeNumber:1];
  }
}
- (void)applicationDidFinishLaunching:(UIApplication *)app {
  UILocalNotification *n = make(@"copied", [NSDate dateWithTimeIntervalSinceNow:100], 0);
  [n setApplicationIconBadgeNumber:4];
  [n setUserInfo:[NSDictionary dictionaryWithObject:@"v" forKey:@"k"]];
  UILocalNotification *c = [[n copy] autorelease];
  printf("copy: body \"%s\", same body object %s, badge %d, user info %s, has action %d\n",
         [[c alertBody] UTF8String], [c alertBody] == [n alertBody] ? "yes" : "no",
         (int)[c applicationIconBadgeNumber], [[[c userInfo] objectForKey:@"k"] UTF8String], [c hasAction]);

  [app scheduleLocalNotification:n];
  [app scheduleLocalNotification:make(@"past", [NSDate dateWithTimeIntervalSinceNow:-5], 0)];
  NSArray *listed = [app scheduledLocalNotifications];
  printf("listed %u (the due one left out), a copy %s\n", (unsigned)[listed count],
         [listed objectAtIndex:0] != n ? "yes" : "no");
  [app cancelLocalNotification:[listed objectAtIndex:0]];
  printf("cancelled by identity: listed %u\n", [self listed]);

  NSDate *when = [NSDate dateWithTimeIntervalSinceNow:200];
  [app scheduleLocalNotification:make(@"twin", when, 0)];
  [app scheduleLocalNotification:make(@"twin", [when addTimeInterval:0], 0)];
  [app scheduleLocalNotification:make(@"other", when, 0)];
  [app cancelLocalNotification:make(@"twin", [NSDate dateWithTimeIntervalSinceReferenceDate:
                                                         [when timeIntervalSinceReferenceDate]], 0)];
  printf("cancelled by equal body and date: listed %u\n", [self listed]);

  [app scheduleLocalNotification:make(@"minute, 150 s late", [NSDate dateWithTimeIntervalSinceNow:-150], 64)];
  [app scheduleLocalNotification:make(@"second unit", nil, 128)];
  [app scheduleLocalNotification:make(@"minus infinity", [NSDate dateWithTimeIntervalSinceReferenceDate:-INFINITY], 64)];
  [app scheduleLocalNotification:make(@"distant past", [NSDate distantPast], 16)];
  [app presentLocalNotificationNow:nil];
  [app scheduleLocalNotification:nil];
  printf("launched: listed %u\n", [self listed]);
}
@end

int main(int argc, char *argv[]) {
  return UIApplicationMain(argc, argv, nil, @"NoteDelegate");
}
