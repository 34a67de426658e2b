/* A formatter of a class that parses nothing stops the emulation. */
#import "cases.h"

@interface PlainFormatter : NSFormatter
@end
@implementation PlainFormatter
@end

int main(void) {
    printf("before\n");
    id value = nil;
    [[[PlainFormatter alloc] init] getObjectValue:&value forString:@"x" errorDescription:NULL];
    printf("after\n");
    return 0;
}
