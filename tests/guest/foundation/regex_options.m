/* Option bits above 127 of NSRegularExpression are not implemented: creating one ends the run. */
#import <Foundation/Foundation.h>
#import <Foundation/NSRegularExpression.h>
#include <stdio.h>

int main(void) {
    printf("before\n");
    fflush(stdout);
    [NSRegularExpression regularExpressionWithPattern:@"a" options:128 | 1 error:NULL];
    printf("after\n");
    return 0;
}
