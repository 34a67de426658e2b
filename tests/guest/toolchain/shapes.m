/* Linker check program (Objective-C): two classes with properties and a protocol. */
#import "shapes.h"

@implementation Shape
@synthesize sides = _sides, label = _label;
- (NSString *)name { return @"shape"; }
- (int)area { return 0; }
@end

@implementation Square
- (id)init {
    if ((self = [super init]))
        self.sides = 4;
    return self;
}
- (NSString *)name { return @"square"; }
- (int)area { return 16; }
@end
