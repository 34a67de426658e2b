/* Drawing a UIImage with a blend mode other than normal is fatal, with no context pushed too. */
#import <UIKit/UIKit.h>
#include <stdio.h>

int main(void) {
    UIImage *img = [UIImage imageWithCGImage:NULL];
    printf("before\n");
    fflush(stdout);
    [img drawAtPoint:CGPointMake(0, 0) blendMode:kCGBlendModeMultiply alpha:1];
    printf("not reached\n");
    return 0;
}
