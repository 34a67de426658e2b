/* Key-value coding over typed values: scalar results of host methods come boxed, structures as
   NSValue, nil for a scalar goes to setNilValueForKey:, and observing user defaults reads them
   through valueForKey:. */
#import "cases.h"
#import <UIKit/UIKit.h>

@interface Shape : NSObject {
    CGPoint _corner;
    NSRange _span;
    CGSize bounds;
    int _sides;
    float weight;
    id _label;
}
@property(nonatomic) CGPoint corner;
@property(nonatomic) NSRange span;
@property(nonatomic) int sides;
@end
@implementation Shape
@synthesize corner = _corner, span = _span, sides = _sides;
- (id)init {
    if ((self = [super init])) {
        _corner = CGPointMake(1.5, -2);
        _span = NSMakeRange(4, 6);
        bounds = CGSizeMake(8, 9);
        _sides = 3;
        weight = 2.25f;
    }
    return self;
}
@end

@interface Forgiving : Shape
@end
@implementation Forgiving
- (void)setNilValueForKey:(NSString *)key {
    printf("setNilValueForKey: %s\n", [key UTF8String]);
    [self setValue:[NSNumber numberWithInt:0] forKey:key];
}
@end

@interface Watcher : NSObject
@end
@implementation Watcher
- (void)observeValueForKeyPath:(NSString *)path ofObject:(id)object change:(NSDictionary *)change
                       context:(void *)context {
    printf("observed %s new %s\n", [path UTF8String], [[[change objectForKey:NSKeyValueChangeNewKey] description] UTF8String]);
}
@end

static void show(const char *what, id v) {
    if ([v isKindOfClass:[NSNumber class]])
        printf("%-28s NSNumber %s\n", what, [[v description] UTF8String]);
    else if ([v isKindOfClass:[NSValue class]])
        printf("%-28s NSValue %s\n", what, [v objCType]);
    else
        printf("%-28s %s\n", what, v ? cls(v) : "nil");
}

int main(void) {
    @autoreleasepool {
        UIView *view = [[[UIView alloc] initWithFrame:CGRectMake(1, 2, 3, 4)] autorelease];
        [view setTag:12];
        Shape *shape = [[[Shape alloc] init] autorelease];
        show("NSString length", [@"abc" valueForKey:@"length"]);
        printf("length is 3 %d\n", [[@"abc" valueForKey:@"length"] intValue] == 3);
        show("NSArray count", [[NSArray arrayWithObject:@"x"] valueForKeyPath:@"@count"]);
        show("NSNumber doubleValue", [[NSNumber numberWithDouble:1.5] valueForKey:@"doubleValue"]);
        show("NSString boolValue", [@"YES" valueForKey:@"boolValue"]);
        show("UIView tag", [view valueForKey:@"tag"]);
        show("UIView hidden", [view valueForKey:@"hidden"]);
        show("UIView alpha", [view valueForKey:@"alpha"]);
        show("UIView frame", [view valueForKey:@"frame"]);
        CGRect f = [[view valueForKey:@"frame"] CGRectValue];
        printf("frame value %g %g %g %g\n", f.origin.x, f.origin.y, f.size.width, f.size.height);
        show("UIView superview", [view valueForKey:@"superview"]);
        show("lengths of an array", [[[NSArray arrayWithObjects:@"a", @"bb", nil] valueForKey:@"length"] lastObject]);

        show("property corner", [shape valueForKey:@"corner"]);
        CGPoint p = [[shape valueForKey:@"corner"] CGPointValue];
        printf("corner value %g %g\n", p.x, p.y);
        show("property span", [shape valueForKey:@"span"]);
        NSRange r = [[shape valueForKey:@"span"] rangeValue];
        printf("span value %u %u\n", (unsigned)r.location, (unsigned)r.length);
        show("ivar bounds", [shape valueForKey:@"bounds"]);
        CGSize b = [[shape valueForKey:@"bounds"] CGSizeValue];
        printf("bounds value %g %g\n", b.width, b.height);
        show("ivar weight", [shape valueForKey:@"weight"]);

        masked_reason_of("setValue:nil property sides", ^{ [shape setValue:nil forKey:@"sides"]; });
        masked_reason_of("setValue:nil ivar weight", ^{ [shape setValue:nil forKey:@"weight"]; });
        printf("sides still %d\n", [shape sides]);
        [shape setValue:nil forKey:@"label"];
        show("setValue:nil object ivar", [shape valueForKey:@"label"]);
        Forgiving *forgiving = [[[Forgiving alloc] init] autorelease];
        [forgiving setValue:nil forKey:@"sides"];
        printf("forgiving sides %d\n", [forgiving sides]);
        [view setValue:[NSNumber numberWithInt:77] forKey:@"tag"];
        printf("setValue: forKey:tag %d\n", (int)[view tag]);

        NSUserDefaults *defaults = [NSUserDefaults standardUserDefaults];
        [defaults setObject:@"loud" forKey:@"volume"];
        Watcher *w = [[[Watcher alloc] init] autorelease];
        [defaults addObserver:w forKeyPath:@"volume"
                      options:NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial context:NULL];
        [defaults setObject:@"quiet" forKey:@"volume"];
        [defaults didChangeValueForKey:@"volume"];
        [defaults removeObserver:w forKeyPath:@"volume"];
    }
    return 0;
}
