/* Linker check program built with automatic reference counting. */
#import <Foundation/Foundation.h>

@interface Counter : NSObject
@property (nonatomic, strong) NSString *label;
@property (nonatomic, weak) id owner;
@end

@implementation Counter
@end

int main(void) {
    @autoreleasepool {
        Counter *c = [Counter new];
        c.label = [NSString stringWithFormat:@"n%d", 1];
        c.owner = c;
        NSLog(@"%@", c.label);
    }
    return 0;
}
