/* What the archive guest programs share: keyed archives written as XML text, and unarchiving
   them. U(n) is a reference to entry n of "$objects". */
#import <UIKit/UIKit.h>
#import "../foundation/cases.h"
#include <string.h>

#define U(n) "<dict><key>CF$UID</key><integer>" #n "</integer></dict>"
#define ARCHIVE(top, objects)                                                                  \
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"                  \
    "<key>$archiver</key><string>NSKeyedArchiver</string><key>$version</key><integer>100000</integer>" \
    "<key>$top</key><dict>" top "</dict><key>$objects</key><array><string>$null</string>" objects  \
    "</array></dict></plist>"
#define CLASSES(...) "<dict><key>$classes</key><array>" __VA_ARGS__ "</array></dict>"
#define NAME(n) "<string>" n "</string>"

/* Adds an object to an array, the array itself included. */
static inline void add_to(NSMutableArray *a, id obj) { [a addObject:obj]; }
static inline NSData *bytes_of(const char *text) { return [NSData dataWithBytes:text length:strlen(text)]; }
static inline id unarchive(const char *xml) { return [NSKeyedUnarchiver unarchiveObjectWithData:bytes_of(xml)]; }
