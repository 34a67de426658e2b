/* A locale key that is not a string ends the run. */
#import <Foundation/Foundation.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [[NSLocale currentLocale] objectForKey:[NSNumber numberWithInt:5]];
    printf("after\n");
    return 0;
}
