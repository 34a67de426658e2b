/* A scan on a scanner that never got its text ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    int n;
    [[[NSScanner alloc] init] scanInt:&n];
    printf("after\n");
    return 0;
}
