/* An unrecognized selector that nothing forwards ends the emulation with the exception's reason and
   whose class did not answer: the app's own (Foo), or with SYSTEM_CLASS a class of the system's. */
#include <stdio.h>
#import <Foundation/Foundation.h>

@interface Foo : NSObject
@end
@implementation Foo
@end
// Declared, never implemented.
@interface Foo (Missing)
- (void)bar;
@end
@interface NSString (Missing)
+ (void)bar;
@end

int main(void) {
    Foo *foo = [Foo new];
    printf("before\n");
#ifdef SYSTEM_CLASS
    (void)foo;
    [NSString bar];
#else
    [foo bar];
#endif
    printf("after\n");
    return 0;
}
