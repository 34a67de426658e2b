/* A coder the app made itself decodes nothing: its key decoders, and a keyed initWithCoder: of a
   Foundation or UIKit class handed it, raise NSInvalidArgumentException, which the app catches;
   the app goes on. */
#import "archive.h"

@interface MyCoder : NSCoder
@end
@implementation MyCoder
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    NSCoder *plain = [[[NSCoder alloc] init] autorelease];
    MyCoder *mine = [[[MyCoder alloc] init] autorelease];
    reason_of("an NSCoder's decodeCGRectForKey", ^{ [plain decodeCGRectForKey:@"frame"]; });
    reason_of("an app coder's decodeIntForKey", ^{ [mine decodeIntForKey:@"n"]; });
    reason_of("NSDictionary initWithCoder with an app coder", ^{ [(id)[NSDictionary alloc] initWithCoder:mine]; });
    reason_of("UIView initWithCoder with an NSCoder", ^{ [[UIView alloc] initWithCoder:plain]; });
    printf("after\n");
    [pool release];
    return 0;
}
