/* An unrecognized selector that nothing forwards ends the emulation with the exception's reason. */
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

int main(void) {
    Foo *foo = [Foo new];
    printf("before\n");
    [foo bar];
    printf("after\n");
    return 0;
}
