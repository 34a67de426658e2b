/* View-tree misuse that ends the emulation; each case is built on its own with -DFATAL_<name>. */
#import <UIKit/UIKit.h>
#include <stdio.h>

int main(void) {
    NSAutoreleasePool *pool = [[NSAutoreleasePool alloc] init];
    UIView *root = [[UIView alloc] initWithFrame:CGRectZero];
    UIView *mid = [[UIView alloc] initWithFrame:CGRectZero];
    UIView *leaf = [[UIView alloc] initWithFrame:CGRectZero];
    [root addSubview:mid];
    [mid addSubview:leaf];
    printf("before\n");
    fflush(stdout);
#if defined(FATAL_cycle)
    [leaf addSubview:root];
#elif defined(FATAL_deep)
    UIView *v = leaf;
    for (int i = 0; i < 5000; i++) {
        UIView *next = [[UIView alloc] initWithFrame:CGRectZero];
        [v addSubview:next];
        v = next;
    }
    [root layoutIfNeeded];
#elif defined(FATAL_uninit)
    [[UIView alloc] setFrame:CGRectMake(0, 0, 1, 1)];
#endif
    printf("after\n");
    [pool drain];
    return 0;
}
