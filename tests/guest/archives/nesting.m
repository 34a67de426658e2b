/* A chain of 4096 objects, each decoding the next inside its initWithCoder:, decodes; one of 4097
   ends the run. */
#import "archive.h"
#include <stdlib.h>

@interface Link : NSObject {
@public
    Link *next;
}
@end
@implementation Link
- (id)initWithCoder:(NSCoder *)c {
    self = [super init];
    next = [[c decodeObjectForKey:@"next"] retain];
    return self;
}
@end

/* "$objects": $null, the description, then link i at entry i + 2 pointing at entry i + 3. */
static NSData *chain(int n) {
    NSMutableString *x = [NSMutableString stringWithUTF8String:
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>$archiver</key><string>NSKeyedArchiver</string>"
        "<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
        "<key>$objects</key><array><string>$null</string>"
        "<dict><key>$classes</key><array><string>Link</string></array></dict>"];
    for (int i = 0; i < n; i++)
        [x appendFormat:@"<dict><key>$class</key><dict><key>CF$UID</key><integer>1</integer></dict>"
                        "<key>next</key><dict><key>CF$UID</key><integer>%d</integer></dict></dict>",
                        i + 1 < n ? i + 3 : 0];
    [x appendString:@"</array></dict></plist>"];
    return bytes_of([x UTF8String]);
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    int length = 0;
    for (Link *l = [NSKeyedUnarchiver unarchiveObjectWithData:chain(4096)]; l; l = l->next) length++;
    printf("4096 links: decoded %d\n", length);
    fflush(stdout);
    [NSKeyedUnarchiver unarchiveObjectWithData:chain(4097)];
    printf("4097 links: decoded\n");
    [pool drain];
    return 0;
}
