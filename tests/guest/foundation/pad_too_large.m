/* Padding to more UTF-16 units than the guest's memory could hold ends the run. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAdditions.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [@"abc" stringByPaddingToLength:0xFFFFFFFF withString:@"x" startingAtIndex:0];
    printf("after\n");
    return 0;
}
