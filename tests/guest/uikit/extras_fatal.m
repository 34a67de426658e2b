/* The program errors of the UIKit extras, one build per case: a window given a screen other than
   the main one (nil), an invalid image orientation, an orientation applied to an object that is
   no CGImage, and a collation selector that answers no string. */
#import <UIKit/UIKit.h>
#include <stdio.h>

@interface Thing : NSObject
@end
@implementation Thing
- (id)number { return [NSNumber numberWithInt:1]; }
@end

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_screen)
    UIWindow *w = [[UIWindow alloc] initWithFrame:CGRectMake(0, 0, 10, 10)];
    [w setScreen:nil];
#elif defined(FATAL_orientation)
    CGContextRef ctx = CGBitmapContextCreate(NULL, 1, 1, 8, 0, CGColorSpaceCreateDeviceRGB(), kCGImageAlphaPremultipliedLast);
    CGImageRef cg = CGBitmapContextCreateImage(ctx);
    [UIImage imageWithCGImage:cg scale:1 orientation:8];
#elif defined(FATAL_cgimage)
    [[UIImage alloc] initWithCGImage:(CGImageRef)[[NSObject alloc] init] scale:1 orientation:1];
#elif defined(FATAL_collation)
    [[UILocalizedIndexedCollation currentCollation] sectionForObject:[[Thing alloc] init]
                                              collationStringSelector:@selector(number)];
#endif
    printf("not reached\n");
    [pool drain];
    return 0;
}
