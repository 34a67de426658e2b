/* An NSNumber where a string is needed ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [@"abc" isEqualToString:(NSString *)[NSNumber numberWithInt:5]];
    printf("after\n");
    return 0;
}
