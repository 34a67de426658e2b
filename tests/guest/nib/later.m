/* Methods that apps built for later systems call: the vendor identifier (the same for the apps
   com.example.one and com.example.two, which this program is built as), a colour with another alpha, the button's highlight flag, the scaled image
   constructors and the harmless answers. */
#import <UIKit/UIKit.h>
#include <objc/message.h>
#include <stdio.h>

@interface UIDevice (Later)
- (NSUUID *)identifierForVendor;
- (BOOL)isBatteryMonitoringEnabled;
@end
@interface UIColor (Later)
- (UIColor *)colorWithAlphaComponent:(CGFloat)alpha;
@end
@interface UIImage (Later)
+ (UIImage *)imageWithData:(NSData *)data scale:(CGFloat)scale;
- (id)initWithData:(NSData *)data scale:(CGFloat)scale;
- (CGSize)size;
@end
@interface UIViewController (Later)
- (BOOL)isBeingPresented;
- (id)transitioningDelegate;
@end

static void rgba(const char *label, UIColor *c) {
    CGFloat r = -1, g = -1, b = -1, a = -1;
    [c getRed:&r green:&g blue:&b alpha:&a];
    printf("%s: (%g, %g, %g, %g) %s\n", label, r, g, b, a, class_getName(object_getClass(c)));
}

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("vendor: %s\n", [[[[UIDevice currentDevice] identifierForVendor] UUIDString] UTF8String]);
    printf("battery monitoring: %d\n", [[UIDevice currentDevice] isBatteryMonitoringEnabled]);
    UIColor *red = [UIColor colorWithRed:1 green:0 blue:0 alpha:1];
    rgba("red with alpha 1.5", [red colorWithAlphaComponent:1.5]);
    rgba("red with alpha -2", [red colorWithAlphaComponent:-2]);

    UIButton *button = [UIButton buttonWithType:UIButtonTypeRoundedRect];
    printf("adjusts image when highlighted: %d", [button adjustsImageWhenHighlighted]);
    [button setAdjustsImageWhenHighlighted:NO];
    printf(", after NO: %d", [button adjustsImageWhenHighlighted]);
    /* Only the argument's low byte counts. */
    ((void (*)(id, SEL, int))objc_msgSend)(button, @selector(setAdjustsImageWhenHighlighted:), 0x100);
    printf(", after 256: %d\n", [button adjustsImageWhenHighlighted]);

    UIGraphicsBeginImageContext(CGSizeMake(4, 2));
    NSData *png = UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    UIImage *scaled = [UIImage imageWithData:png scale:0];
    printf("imageWithData:scale: 0: scale %g size %g x %g\n", [scaled scale], [scaled size].width, [scaled size].height);
    UIImage *twice = [[UIImage alloc] initWithData:png scale:2];
    printf("initWithData:scale: 2: scale %g size %g x %g\n", [twice scale], [twice size].width, [twice size].height);
    NSData *junk = [NSData dataWithBytes:"not an image" length:12];
    printf("no image: %s, %s\n", [UIImage imageWithData:junk scale:1] ? "image" : "nil",
           [[UIImage alloc] initWithData:junk scale:1] ? "image" : "nil");

    UIViewController *c = [[UIViewController alloc] init];
    printf("being presented: %d, transitioning delegate: %s\n", [c isBeingPresented],
           [c transitioningDelegate] ? "set" : "nil");
    [pool release];
    return 0;
}
