/* An encoding whose size passes guest memory: the copy faults before any host buffer is sized. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    int x = 0;
    printf("before\n");
    fflush(stdout);
    [NSValue valueWithBytes:&x objCType:"[1000000000i]"];
    printf("after\n");
    return 0;
}
