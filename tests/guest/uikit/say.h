// One logged line, counted by the icon badge: a driver that taps through the X server waits for
// the count in the window's title before its next step.
#import <UIKit/UIKit.h>
#include <stdarg.h>
#include <stdio.h>

static void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  static int lines;
  [[UIApplication sharedApplication] setApplicationIconBadgeNumber:++lines];
}
