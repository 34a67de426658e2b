/* Asking whether a string converts to an encoding outside the known table ends the run. */
#import <Foundation/Foundation.h>
#import <Foundation/NSAdditions.h>
#include <stdio.h>

int main(void) {
    printf("known %d\n", [@"abc" canBeConvertedToEncoding:NSUTF8StringEncoding]);
    fflush(stdout);
    [@"abc" canBeConvertedToEncoding:3];
    printf("after\n");
    return 0;
}
