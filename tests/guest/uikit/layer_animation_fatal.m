/* The program errors of adding animations: a key path outside the table (FATAL_keypath), a
   property animation that is neither basic nor keyframe (FATAL_class) and an unknown
   transition type (FATAL_type). */
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include <stdio.h>

int main(void) {
    CALayer *l = [CALayer layer];
    printf("before\n");
    fflush(stdout);
#ifdef FATAL_keypath
    [l addAnimation:[CABasicAnimation animationWithKeyPath:@"shadowOpacity"] forKey:nil];
#endif
#ifdef FATAL_class
    [l addAnimation:[CAPropertyAnimation animationWithKeyPath:@"opacity"] forKey:nil];
#endif
#ifdef FATAL_type
    CATransition *t = [CATransition animation];
    [t setType:@"cube"];
    [l addAnimation:t forKey:nil];
#endif
    printf("not reached\n");
    return 0;
}
