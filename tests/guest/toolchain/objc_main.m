/* Linker check program (Objective-C): a category, a block, literals and @try/@catch. */
#import "shapes.h"

@implementation Shape (Describe)
- (NSString *)describe {
    return [NSString stringWithFormat:@"%@ with %d sides", [self name], self.sides];
}
@end

static int apply(int (^block)(int), int value) { return block(value); }

int main(int argc, char **argv) {
    Square *sq = [[Square alloc] init];
    sq.label = @"first";
    int base = argc;
    NSLog(@"%@ area %d label %@", [sq describe], [sq area], sq.label);
    NSLog(@"block %d", apply(^(int v) { return v * 10 + base; }, 4));
    @try {
        [NSException raise:NSInvalidArgumentException format:@"bad %d", 7];
    } @catch (NSException *e) {
        NSLog(@"caught %@", [e reason]);
    } @finally {
        NSLog(@"finally");
    }
    @try {
        @throw sq;
    } @catch (id any) {
        NSLog(@"caught object %@", [any name]);
    }
    [sq release];
    return 0;
}
