/* An app subclass of NSString that has no host text and no UTF8String of its own: reading it as
   a string ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

id NSAllocateObject(Class cls, NSUInteger extra, NSZone *zone);

@interface NoText : NSString
@end
@implementation NoText
+ (id)alloc { return NSAllocateObject(self, 0, NULL); }
@end

int main(void) {
    printf("before\n");
    fflush(stdout);
    NoText *t = [NoText alloc];
    [NSString stringWithString:t];
    printf("after\n");
    return 0;
}
