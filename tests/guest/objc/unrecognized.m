/* An unrecognized selector that nothing forwards ends the emulation with the exception's reason. */
#include <stdio.h>
#import <Foundation/Foundation.h>

@interface Foo : NSObject
- (void)bar;
@end
@implementation Foo
@end

int main(void) {
    Foo *foo = [Foo new];
    printf("before\n");
    [foo bar];
    printf("after\n");
    return 0;
}
