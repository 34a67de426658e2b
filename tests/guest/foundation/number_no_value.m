/* An NSNumber made by alloc and init has no value: its first accessor ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    NSNumber *n = [[NSNumber alloc] init];
    printf("before\n");
    fflush(stdout);
    printf("%d\n", [n intValue]);
    return 0;
}
