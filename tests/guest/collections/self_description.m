/* An array that contains itself: its description stops on the host's nesting bound. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSMutableArray *a = [NSMutableArray array];
    [a performSelector:@selector(addObject:) withObject:a];
    printf("before\n");
    fflush(stdout);
    [a description];
    printf("after: must not happen\n");
    return 0;
}
