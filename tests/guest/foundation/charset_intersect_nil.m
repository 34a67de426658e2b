/* formIntersectionWithCharacterSet: with nil ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [[NSMutableCharacterSet letterCharacterSet] formIntersectionWithCharacterSet:nil];
    printf("after\n");
    return 0;
}
